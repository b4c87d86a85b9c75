#include "entities/Vehicle.h"

#include <algorithm>
#include <cmath>

#include "entities/GeometrySink.h"
#include "entities/ShapeRecorder.h"

namespace towerloom {

namespace {

// The car's wall in its unit frame: the plane x = 0, one unit wide and high.
constexpr Vector3d kWall0{0.0f, -0.5f, 0.0f};
constexpr Vector3d kWall1{0.0f, -0.5f, 1.0f};
constexpr Vector3d kWall2{0.0f, 0.5f, 1.0f};
constexpr Vector3d kWall3{0.0f, 0.5f, 0.0f};

void wall(GeometrySink& sink) { sink.quadGrid(kWall0, kWall1, kWall2, kWall3, 1, 1); }

// The three closed sides (local +y, -x, -y) in the body frame (origin on the floor centre, the
// body one unit wide, deep and high). Drawn they face out of the car; as collision shapes they
// are turned to face into it. The one description of the walls, for the picture and the shapes.
void closedWalls(GeometrySink& sink, bool facingIn) {
    for (const float turn : {-90.0f, 0.0f, 90.0f}) {
        sink.push();
        sink.rotate(turn, 0, 0, 1);
        sink.translate(-0.5f, 0, 0);
        if (facingIn) sink.rotate(180.0f, 0, 0, 1);
        wall(sink);
        sink.pop();
    }
}

}  // namespace

void Vehicle::setup(const Vector3d& where, const Vector3d& bodySize, float degrees) {
    baseZ = where.z;
    position = where;
    sphereCentre = where;
    size = bodySize;
    angle = degrees;
    sphereRadius = std::max({bodySize.x, bodySize.y, bodySize.z});
    placed = false;
}

void Vehicle::update(std::int64_t timeMs) {
    // Offset from the home floor as a fraction of a storey: an eased ramp from -0.5 to 0.5
    // whose slope is zero in the middle of the cycle, where the car rests.
    const float phase = static_cast<float>(timeMs % kVehicleCycleMs) / 10000.0f - 0.5f;
    const double wave = std::sin(static_cast<double>(kTwoPi * phase)) / static_cast<double>(kTwoPi);
    const float f = static_cast<float>(static_cast<double>(phase) - wave);

    placed = true;
    position.z = baseZ + 2.0f * f;
    rebuildShapes();

    const bool at = std::fabs(f) < kVehicleRestLimit;
    if (at != atRest && observers_ != nullptr) {
        if (at)
            observers_->forEach([this](VehicleObserver& o) { o.vehicleStopped(this); });
        else
            observers_->forEach([this](VehicleObserver& o) { o.vehicleDeparted(this); });
    }
    atRest = at;
    sphereCentre = position;
    if (observers_ != nullptr) observers_->forEach([this](VehicleObserver& o) { o.vehicleMoved(this); });
}

void Vehicle::rebuildShapes() {
    shapes.count = 0;
    ShapeRecorder rec(&shapes);

    rec.push();
    rec.translate(position.x, position.y, position.z);
    rec.rotate(angle, 0, 0, 1);
    rec.scale(size.x, size.y, size.z);
    closedWalls(rec, true);
    rec.pop();
    if (atRest) return;

    // While moving, the open +x side is closed twice: at the home floor, facing out of the
    // shaft (keeps walkers out), and on the car itself, facing in (keeps the rider in).
    rec.push();
    rec.translate(position.x, position.y, baseZ);
    rec.rotate(angle, 0, 0, 1);
    rec.scale(size.x, size.y, size.z);
    rec.translate(0.5f, 0, 0);
    rec.rotate(180.0f, 0, 0, 1);
    wall(rec);
    rec.pop();

    rec.push();
    rec.translate(position.x, position.y, position.z);
    rec.rotate(angle, 0, 0, 1);
    rec.scale(size.x, size.y, size.z);
    rec.translate(0.5f, 0, 0);
    wall(rec);
    rec.pop();
}

void Vehicle::render(GeometrySink& sink) const {
    sink.push();
    sink.translate(position.x, position.y, position.z);
    if (placed) {
        sink.push();
        sink.rotate(angle, 0, 0, 1);
        sink.scale(size.x, size.y, size.z);
        closedWalls(sink, false);
        sink.pop();

        // Roof and floor are not turned with the body. The roof faces down into the car, the
        // floor up, where the rider stands.
        const float a = size.x / 2.0f;
        const float b = size.y / 2.0f;
        const Vector3d r0{a, b, 0}, r1{a, -b, 0}, r2{-a, -b, 0}, r3{-a, b, 0};
        sink.push();
        sink.translate(0, 0, size.z);
        sink.quadGrid(r0, r1, r2, r3, 1, 1);
        sink.translate(0, 0, -size.z);
        sink.quadGrid(r0, r3, r2, r1, 1, 1);
        sink.pop();
    }
    sink.pop();
}

bool Vehicle::containsPoint(const Vector3d& p, float r) const {
    if (!(length(subtract(p, sphereCentre)) < sphereRadius + r)) return false;
    return std::fabs(p.x - position.x) < size.x / 2.0f && std::fabs(p.y - position.y) < size.y / 2.0f &&
           std::fabs(p.z - position.z) < size.z / 2.0f;
}

}  // namespace towerloom
