#include "entities/Character.h"

#include <cmath>

#include "entities/GeometrySink.h"

namespace towerloom {

namespace {

constexpr float kStoreyHeight = 2.0f;
constexpr float kMinMotion = 0.00001f;  // shorter motions are no motion at all

// Floor of the storey nearest to z, plus the eye height; halves of z / 2 round away from zero.
// Non-finite or enormous heights are left alone rather than pushed through an integer cast.
float snappedEyeHeight(float z) {
    const float storeys = std::round(z / kStoreyHeight);
    if (!std::isfinite(storeys)) return z;
    return kStoreyHeight * storeys + kEyeAboveFloor;
}

// The storey whose floor lies at or below an eye at height z.
float storeyBelow(float z) { return std::floor(z / kStoreyHeight); }

}  // namespace

CharacterMove& CharacterMove::operator|=(const CharacterMove& other) {
    moved = moved || other.moved;
    storeyChanged = storeyChanged || other.storeyChanged;
    boarded = boarded || other.boarded;
    setDown = setDown || other.setDown;
    return *this;
}

Character::Character() {
    reset();
    lastReported = Position;
    boardingRadius = kBoardingRadius;
}

void Character::reset() {
    Position = {0.0f, 0.0f, kEyeAboveFloor};
    leave();
    TurnAngle = 0.0f;
    UpAngle = kLevelUpAngle;
    aim();
}

void Character::aim() {
    const float s = std::sin(UpAngle);
    const Vector3d direction{std::cos(TurnAngle) * s, std::sin(TurnAngle) * s, std::cos(UpAngle)};
    Lookat = add(Position, direction);
}

CharacterMove Character::move(int forward, int strafe, int rise, bool snap, int elapsedMs, const ShapeQuery& world) {
    forgetVanishedRide(world);

    const float t = TurnAngle;
    const float right = t - kPi / 2.0f;
    Vector3d v = add(scale(Vector3d{std::cos(t), std::sin(t), 0.0f}, static_cast<float>(forward)),
                     scale(Vector3d{std::cos(right), std::sin(right), 0.0f}, static_cast<float>(strafe)));
    if (!snap) v = add(v, Vector3d{0.0f, 0.0f, static_cast<float>(rise)});
    // Same speed in every direction, diagonals included.
    v = scale(scale(normalise(v), static_cast<float>(elapsedMs)), kWalkUnitsPerMs);

    const bool moving = length(v) > kMinMotion;
    if (moving) collideMove(world, Position, v);
    if (snap) Position.z = snappedEyeHeight(Position.z);
    if (!moving && !snap) return {};
    const CharacterMove result = reportMove();
    aim();
    return result;
}

void Character::look(float dTurn, float dUp) {
    TurnAngle += dTurn;
    UpAngle -= dUp;
    if (UpAngle < kMinUpAngle) UpAngle = kMinUpAngle;
    if (UpAngle > kMaxUpAngle) UpAngle = kMaxUpAngle;
    aim();
}

CharacterMove Character::reportMove() {
    CharacterMove result;
    result.moved = true;
    result.storeyChanged = storeyBelow(Position.z) != storeyBelow(lastReported.z);
    lastReported = Position;
    return result;
}

void Character::drawMarker(GeometrySink& sink, float z) const {
    sink.push();
    sink.translate(Position.x, Position.y, z);
    sink.scale(1.0f, 1.0f, 0.2f);
    sink.rotate(-90.0f, 1.0f, 0.0f, 0.0f);
    sink.rotate(-TurnAngle / kPi * 180.0f + 90.0f, 0.0f, 1.0f, 0.0f);
    sink.translate(0.0f, 0.0f, -1.0f / 6.0f);
    sink.solidCone(0.125f, 1.0f / 3.0f, 20, 5);
    sink.pop();
}

void Character::board(const Vehicle& car) {
    // A different car starts a new ride: the previous car's heights mean nothing for it.
    if (rideIdentity_ != car.identity()) rideHeight_.reset();
    rideIdentity_ = car.identity();
}

void Character::leave() {
    rideIdentity_ = 0;
    rideHeight_.reset();
}

CharacterMove Character::carStopped(const Vehicle& car) {
    if (!riding() || car.identity() != rideIdentity_) return {};
    leave();
    Position.z = std::floor(Position.z) + kEyeAboveFloor;
    CharacterMove result = reportMove();
    result.setDown = true;
    return result;
}

CharacterMove Character::carDeparted(const Vehicle& car) {
    if (!car.containsPoint(lastReported, boardingRadius)) return {};
    CharacterMove result;
    result.boarded = rideIdentity_ != car.identity();
    board(car);
    return result;
}

CharacterMove Character::carMoved(const Vehicle& car) {
    CharacterMove result;
    if (!riding() || car.identity() != rideIdentity_) {
        if (car.atRest || !car.containsPoint(lastReported, boardingRadius)) return result;
        board(car);
        result.boarded = true;
    }
    float h = car.position.z;
    // The car wrapped from the top of its cycle to the bottom: keep climbing into the storey above.
    if (rideHeight_.has_value() && *rideHeight_ > h) h += kStoreyHeight;
    Position.z = h + kEyeAboveFloor;
    result |= reportMove();
    rideHeight_ = h;
    aim();
    return result;
}

void Character::forgetVanishedRide(const ShapeQuery& world) {
    if (riding() && !world.listsEntity(rideIdentity_)) leave();
}

void Character::readXml(const XmlElement& element) {
    Camera::readXml(element);
    readReal(element, "TurnAngle", TurnAngle);
    readReal(element, "UpAngle", UpAngle);
    aim();
}

void Character::writeXml(XmlElement& element) const {
    writeReal(element, "TurnAngle", TurnAngle);
    writeReal(element, "UpAngle", UpAngle);
    Camera::writeXml(element);
}

}  // namespace towerloom
