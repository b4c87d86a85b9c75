// Vehicle: an elevator car. It climbs one storey per 10 000 ms of running time, resting at its
// home floor in the middle of each cycle, records its walls as collision shapes every time it
// moves and tells its observers when it stops, departs and moves (the World has its rider answer).
#pragma once

#include <cstdint>

#include "entities/ObserverList.h"
#include "entities/ScriptableEntity.h"
#include "entities/Vector3d.h"

namespace towerloom {

class Vehicle;

// Told about a car's movements. All operations do nothing by default.
class VehicleObserver {
public:
    virtual ~VehicleObserver() = default;
    virtual void vehicleStopped(Vehicle* car) {}   // car came to rest at its home floor
    virtual void vehicleDeparted(Vehicle* car) {}  // car started moving again
    virtual void vehicleMoved(Vehicle* car) {}     // after every update of the car's position
};

constexpr int kMaxVehicleObservers = 4;
// The vehicle-observer list (the World's: the World is its only entry; it collects what the cars
// did and lets the character answer once all cars have moved).
class VehicleObservers : public ObserverList<VehicleObserver, kMaxVehicleObservers> {};

constexpr std::int64_t kVehicleCycleMs = 10000;  // one storey climbed per cycle
constexpr float kVehicleRestLimit = 0.001f;      // |offset fraction| below which the car counts as at rest

class Vehicle : public ScriptableEntity {
public:
    // observers: not owned, may be null (then nobody is told); must outlive the car.
    explicit Vehicle(VehicleObservers* observers = nullptr) : observers_(observers) {}

    // position: floor centre in world units; size: width, depth, height; angle: degrees about z.
    // Hides the body until the next update.
    void setup(const Vector3d& position, const Vector3d& size, float angle);

    void render(GeometrySink& sink) const override;  // three walls, roof and floor; nothing before the first update
    void update(std::int64_t timeMs) override;       // timeMs: running time; moves, records shapes, notifies
    void rebuildShapes() override;                   // 3 wall shapes, plus 2 door shapes unless at rest last update

    // True when p lies strictly inside the axis-aligned box of half-extents size / 2 around
    // `position` and within sphereRadius + r of sphereCentre (r widens only the sphere test).
    bool containsPoint(const Vector3d& p, float r) const;

    VehicleObservers* observers() const { return observers_; }

    Vector3d sphereCentre;      // position after the last setup or update
    float sphereRadius = 0.0f;  // largest of size.x, size.y, size.z
    Vector3d position;          // floor centre; x and y fixed by setup
    Vector3d size;              // width (x), depth (y), height (z) of the body
    float angle = 0.0f;         // body rotation about z, degrees
    float baseZ = 0.0f;         // z of the home floor
    bool atRest = false;        // whether the car stood still at its last update

private:
    VehicleObservers* observers_;
};

}  // namespace towerloom
