// Character: the first-person walker. A camera whose eye is a sphere of radius 0.1 that walks,
// flies, snaps to storey floors, collides with the shapes around it and rides elevator cars.
// Angles are radians: TurnAngle 0 looks along +x and grows towards +y; UpAngle is measured from
// +z (pi/2 looks level).
#pragma once

#include <cstdint>
#include <optional>

#include "entities/Camera.h"
#include "entities/Collision.h"
#include "entities/Vehicle.h"

namespace towerloom {

class GeometrySink;

constexpr float kLevelUpAngle = 1.5707963f;  // pi/2: looking level
constexpr float kMinUpAngle = 0.7853981f;    // pi/4: mouse look stops here looking up
constexpr float kMaxUpAngle = 2.3561945f;    // 3pi/4: and here looking down
constexpr float kWalkUnitsPerMs = 1.0f / 1100.0f;
constexpr float kEyeAboveFloor = 0.1f;       // the eye stands this high above a storey floor
constexpr float kBoardingRadius = 0.1f;

class Character : public Camera, public VehicleObserver {
public:
    // observers: not owned, may be null; told about every move (World first, then the top-down camera).
    explicit Character(CharacterObservers* observers = nullptr);

    // Position (0, 0, 0.1), level view along +x, no ride; neither notifies nor touches lastNotified.
    void reset() override;

    // One walking tick. forward: +1 "w" / -1 "s"; strafe: +1 "d" (right) / -1 "a"; rise: +1 space /
    // -1 "c" (ignored while snapping); snap: "p" held, puts the eye onto the nearest storey floor.
    // Covers elapsedMs / 1100 units, collides with `world`, then notifies and aims if anything moved.
    // First ends a ride whose car `world` no longer lists (see forgetVanishedRide).
    void move(int forward, int strafe, int rise, bool snap, int elapsedMs, const ShapeQuery& world);
    // Mouse look: TurnAngle += dTurn, UpAngle -= dUp (clamped to [pi/4, 3pi/4]); aims, no notification.
    void look(float dTurn, float dUp);
    // lastNotified = Position; characterMoved(Position) on every observer in list order.
    void notifyMoved();
    // The top-down marker: a flattened cone at (Position.x, Position.y, z) pointing along the
    // heading. The caller binds the marker's texture first (the drawing code owns it).
    void drawMarker(GeometrySink& sink, float z) const;

    // Rides: a ride is remembered by the car's identity, never by its address, so a car destroyed
    // with its storey (no callback arrives) can never be followed or mistaken for a later car.
    void vehicleStopped(Vehicle* car) override;   // the ridden car stopped: set down on the floor below the eye
    void vehicleDeparted(Vehicle* car) override;  // board a departing car that contains the character
    void vehicleMoved(Vehicle* car) override;     // board a moving car containing it; follow the ridden car's height
    // Ends a ride whose car the world no longer lists (it was destroyed with its storey).
    void forgetVanishedRide(const ShapeQuery& world);

    bool riding() const { return rideIdentity_ != 0; }
    std::uint64_t rideIdentity() const { return rideIdentity_; }  // identity() of the ridden car, 0 when none
    std::optional<float> rideHeight() const { return rideHeight_; }

    // Reads the Camera part, then TurnAngle and UpAngle (unclamped), then re-aims; no notification.
    void readXml(const XmlElement& element) override;
    // Writes TurnAngle, UpAngle, then the Camera children.
    void writeXml(XmlElement& element) const override;

    float TurnAngle = 0.0f;             // heading about z, radians, never wrapped
    float UpAngle = kLevelUpAngle;      // from +z, radians
    Vector3d lastNotified;              // position last sent to the character observers
    float boardingRadius = kBoardingRadius;  // sphere widening when asking a car whether it holds the character

private:
    void aim();  // Lookat = Position + look direction
    void board(const Vehicle& car);
    void leave();

    CharacterObservers* observers_;
    std::uint64_t rideIdentity_ = 0;
    std::optional<float> rideHeight_;  // car height of the previous tick, after the wrap correction
};

}  // namespace towerloom
