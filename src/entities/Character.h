// Character: the first-person walker. A camera whose eye is a sphere of radius 0.1 that walks,
// flies, snaps to storey floors, collides with the shapes around it and rides elevator cars.
// Angles are radians: TurnAngle 0 looks along +x and grows towards +y; UpAngle is measured from
// +z (pi/2 looks level).
//
// The character tells nobody anything: a step and every answer to a car return what happened
// (CharacterMove), and the caller (the World) acts on it once all cars have moved.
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
constexpr float kEyeAboveFloor = 0.1f;  // the eye stands this high above a storey floor
constexpr float kBoardingRadius = 0.1f;

// What one step of the character, or its answer to one car, did. The caller acts on it: the
// World's cache and the top-down camera follow a move.
struct CharacterMove {
    bool moved = false;          // the eye moved (Position is the new place, lastReported too)
    bool storeyChanged = false;  // the eye is above another storey's floor than before the move
    bool boarded = false;        // a car took the character on
    bool setDown = false;        // the ridden car stopped: the ride ended on its floor

    CharacterMove& operator|=(const CharacterMove& other);
};

class Character : public Camera {
public:
    Character();

    // Position (0, 0, 0.1), level view along +x, no ride; does not touch lastReported.
    void reset() override;

    // One walking tick. forward: +1 "w" / -1 "s"; strafe: +1 "d" (right) / -1 "a"; rise: +1 space /
    // -1 "c" (ignored while snapping); snap: "p" held, puts the eye onto the nearest storey floor.
    // Covers elapsedMs / 1100 units, collides with `world`, then reports and aims if anything moved.
    // First ends a ride whose car `world` no longer lists (see forgetVanishedRide).
    CharacterMove move(int forward, int strafe, int rise, bool snap, int elapsedMs, const ShapeQuery& world);
    // Mouse look: TurnAngle += dTurn, UpAngle -= dUp (clamped to [pi/4, 3pi/4]); aims; a turn is no move.
    void look(float dTurn, float dUp);
    // The position as it is now is taken as reported (lastReported = Position): a move, as a
    // placement by hand is one. storeyChanged compares with the position reported before.
    CharacterMove reportMove();
    // The top-down marker: a flattened cone at (Position.x, Position.y, z) pointing along the
    // heading. The caller binds the marker's texture first (the drawing code owns it).
    void drawMarker(GeometrySink& sink, float z) const;

    // Answers to what a car did in its update, in the order the cars moved. A ride is remembered
    // by the car's identity, never by its address, so a car destroyed with its storey can never
    // be followed or mistaken for a later car. "Contains" asks the car about lastReported.
    CharacterMove carStopped(const Vehicle& car);   // the ridden car stopped: set down on the floor below the eye
    CharacterMove carDeparted(const Vehicle& car);  // board a departing car that contains the character
    CharacterMove carMoved(const Vehicle& car);     // board a moving car containing it; follow the ridden car's height
    // Ends a ride whose car the world no longer lists (it was destroyed with its storey).
    void forgetVanishedRide(const ShapeQuery& world);

    bool riding() const { return rideIdentity_ != 0; }
    std::uint64_t rideIdentity() const { return rideIdentity_; }  // identity() of the ridden car, 0 when none
    std::optional<float> rideHeight() const { return rideHeight_; }

    // Reads the Camera part, then TurnAngle and UpAngle (unclamped), then re-aims; no notification.
    void readXml(const XmlElement& element) override;
    // Writes TurnAngle, UpAngle, then the Camera children.
    void writeXml(XmlElement& element) const override;

    float TurnAngle = 0.0f;                  // heading about z, radians, never wrapped
    float UpAngle = kLevelUpAngle;           // from +z, radians
    Vector3d lastReported;                   // position of the last move reported to the caller
    float boardingRadius = kBoardingRadius;  // sphere widening when asking a car whether it holds the character

private:
    void aim();  // Lookat = Position + look direction
    void board(const Vehicle& car);
    void leave();

    std::uint64_t rideIdentity_ = 0;
    std::optional<float> rideHeight_;  // car height of the previous tick, after the wrap correction
};

}  // namespace towerloom
