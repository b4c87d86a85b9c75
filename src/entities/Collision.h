// Collision of the walking character: a sphere of radius 0.1 swept along its motion against
// the collision shapes near it, stopping at the nearest front-face contact and sliding the rest
// of the motion along the contact plane, a bounded number of times. Collision reaches the world
// only through a ShapeQuery, so it knows nothing of storeys, grids or caches.
#pragma once

#include <cstdint>

#include "entities/CollisionShape.h"
#include "entities/Vector3d.h"

namespace towerloom {

constexpr float kCharacterRadius = 0.1f;       // sphere centred at the eye
constexpr float kCharacterRadiusSq = 0.01f;    // its square, as used by the edge test
constexpr float kCollisionEpsilon = 0.00001f;  // near-zero threshold of lengths and dot products
constexpr int kMaxSweepPasses = 5;

// What a walking step may collide with, as the world answers it.
class ShapeQuery {
public:
    virtual ~ShapeQuery() = default;
    // Appends to `list` the shapes near an eye at `position` (the list's capacity applies).
    virtual void shapesAround(const Vector3d& position, ShapeList& list) const = 0;
    // Whether an entity (a car) of this identity still exists in the world.
    virtual bool listsEntity(std::uint64_t identity) const = 0;
};

// A world with nothing in it: free flight, and no car exists.
class EmptyWorld : public ShapeQuery {
public:
    void shapesAround(const Vector3d&, ShapeList&) const override {}
    bool listsEntity(std::uint64_t) const override { return false; }
};

// Asks `world` for the shapes around `position` and sweeps; leaves the reachable end point in `position`.
void collideMove(const ShapeQuery& world, Vector3d& position, const Vector3d& motion);

// Moves `position` as far along `motion` as the shapes allow, sliding along them; at most
// kMaxSweepPasses passes. Only a shape's front face blocks; an empty list moves freely.
void sweep(const ShapeList& list, Vector3d& position, const Vector3d& motion);

}  // namespace towerloom
