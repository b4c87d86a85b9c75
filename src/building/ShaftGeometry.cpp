#include "building/ShaftGeometry.h"

#include "building/CellPieces.h"
#include "entities/GeometrySink.h"
#include "entities/Vehicle.h"
#include "layers/LevelGrid.h"

namespace towerloom {

namespace {

// Shaft-frame measures, in feature units across.
constexpr float kRailU = 1.0f / 6.0f;      // the rails' axes, from the shaft axis
constexpr float kRailHalf = 1.0f / 18.0f;  // half-width of a rail bar (and of the notch it passes)
constexpr float kNotchIn = 2.0f / 9.0f;    // the notch behind a rail spans u from here ...
constexpr float kOpening = 5.0f / 18.0f;   // ... to the opening's half-width, where the kerb runs
constexpr float kPoleRadius = 0.1110811119389534f;
constexpr float kDrawnKerb = 0.05f;          // drawn kerb and notch height; recorded ones reach h
constexpr float kHeightEpsilon = 0.00001f;   // a neighbour lower than this counts as lower
constexpr float kNarrowDoor = 0.058333337f;  // door half-width towards a node that links back
constexpr float kWideDoor = 1.0f / 6.0f;     // towards one that does not

Vector3d uvz(float u, float v, float z) { return {u, v, z}; }

// A frame quad: drawn nU x nV; in the record pass also recorded with its back face (v negated),
// so that it stops the character from both sides when asked.
void wallQuad(GeometrySink& sink, const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3,
              bool withBack) {
    emitQuad(sink, c0, c1, c2, c3, 2, 2);
    if (withBack) {
        auto flip = [](Vector3d c) { return Vector3d{c.x, -c.y, c.z}; };
        emitQuad(sink, flip(c0), flip(c1), flip(c2), flip(c3), 1, 1);
    }
}

void side(GeometrySink& sink, const GridCell& cell, const NeighbourFacts& facts, int part, int d,
          VehicleObservers* observers, ShaftCars& cars) {
    const bool recording = part == kRecordPass;
    const bool frame = part == 2 || recording;
    const float h = cell.nodeHeight();
    const float k = recording ? h : kDrawnKerb;
    const float r = kRailHalf;

    if (part == 1) {
        // Three faces of the square rail bar, each the same quad turned about the rail's axis.
        for (const float turn : {-90.0f, 0.0f, 90.0f}) {
            sink.push();
            sink.translate(kRailU, 0.0f, 0.0f);
            sink.rotate(turn, 0.0f, 0.0f, 1.0f);
            sink.translate(-r, 0.0f, 0.0f);
            emitQuad(sink, uvz(0, -r, -1), uvz(0, -r, 1), uvz(0, r, 1), uvz(0, r, -1), 3, 3);
            sink.pop();
        }
    }

    if (recording && cars.count < kCarsPerShaft) {
        auto car = std::make_unique<Vehicle>(observers);
        car->setup(transformPoint(sink.matrix().top(), uvz(kRailU, 0, 0)), kShaftCarSize,
                   90.0f - 90.0f * static_cast<float>(d));
        cars.cars[cars.count++] = std::move(car);
    }

    // Floors are wound to face up (u, then v), the ring's ceiling at h to face down (v, then u).
    if (part == 2)
        emitQuad(sink, uvz(kNotchIn, -r, 0), uvz(kOpening, -r, 0), uvz(kOpening, r, 0), uvz(kNotchIn, r, 0), 1, 1);
    if (frame) {
        // Notch sides, then the kerb along the opening, broken where the rail passes.
        emitQuad(sink, uvz(kNotchIn, -r, 0), uvz(kNotchIn, -r, k), uvz(kOpening, -r, k), uvz(kOpening, -r, 0), 1, 1);
        emitQuad(sink, uvz(kOpening, r, 0), uvz(kOpening, r, k), uvz(kNotchIn, r, k), uvz(kNotchIn, r, 0), 1, 1);
        emitQuad(sink, uvz(kOpening, kOpening, 0), uvz(kOpening, kOpening, k), uvz(kOpening, r, k), uvz(kOpening, r, 0),
                 1, 1);
        emitQuad(sink, uvz(kOpening, -r, 0), uvz(kOpening, -r, k), uvz(kOpening, -kOpening, k),
                 uvz(kOpening, -kOpening, 0), 1, 1);
    }
    if (part == 2) {
        emitQuad(sink, uvz(kOpening, -0.5f, 0), uvz(0.5f, -0.5f, 0), uvz(0.5f, kOpening, 0), uvz(kOpening, kOpening, 0),
                 2, 2);
        emitQuad(sink, uvz(kOpening, -0.5f, h), uvz(kOpening, kOpening, h), uvz(0.5f, kOpening, h), uvz(0.5f, -0.5f, h),
                 2, 2);
    }

    const bool linked = hasLink(facts.acceptingLinks, d);
    if (frame) {
        if (!linked) {
            wallQuad(sink, uvz(0.5f, -0.5f, 0), uvz(0.5f, -0.5f, h), uvz(0.5f, 0.5f, h), uvz(0.5f, 0.5f, 0), recording);
        } else if (facts.neighbourKinds[d] != kShaft) {
            const float w = hasLink(facts.linkingBack, d) ? kNarrowDoor : kWideDoor;
            const float hh = h - facts.neighbourHeights[d] > kHeightEpsilon ? facts.neighbourHeights[d] : h;
            wallQuad(sink, uvz(0.5f, -0.5f, 0), uvz(0.5f, -0.5f, hh), uvz(0.5f, -w, hh), uvz(0.5f, -w, 0), recording);
            wallQuad(sink, uvz(0.5f, w, 0), uvz(0.5f, w, hh), uvz(0.5f, 0.5f, hh), uvz(0.5f, 0.5f, 0), recording);
        }
        // Towards another shaft the side stays open: the shafts run into each other.
    }
    if (part == 2 && linked && h - facts.neighbourHeights[d] > kHeightEpsilon) {
        const float low = facts.neighbourHeights[d];
        emitQuad(sink, uvz(0.5f, -0.5f, low), uvz(0.5f, -0.5f, h), uvz(0.5f, 0.5f, h), uvz(0.5f, 0.5f, low), 2, 2);
    }
}

}  // namespace

ShaftCars shaftMesh(GeometrySink& sink, const GridCell& cell, const NeighbourFacts& facts, int part,
                    VehicleObservers* observers) {
    ShaftCars cars;
    sink.push();
    sink.translate(cell.centerX, cell.centerY, 0.0f);
    sink.scale(static_cast<float>(cell.sizeX), static_cast<float>(cell.sizeY), 1.0f);
    if (part == 0) {
        sink.push();
        sink.translate(0.0f, 0.0f, -1.0f);
        sink.solidCylinder(kPoleRadius, 2.0f, 40, 10);
        sink.pop();
    }
    for (int d = 0; d < 4; ++d) {
        sink.push();
        sink.rotate(90.0f - 90.0f * static_cast<float>(d), 0.0f, 0.0f, 1.0f);  // +u towards side d
        side(sink, cell, facts, part, d, observers, cars);
        sink.pop();
    }
    sink.pop();
    return cars;
}

}  // namespace towerloom
