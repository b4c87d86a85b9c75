// Collision of the walking character: a sphere of radius 0.1 swept along its motion against
// the collision shapes near it, stopping at the nearest front-face contact and sliding the rest
// of the motion along the contact plane, a bounded number of times.
#pragma once

#include "entities/CollisionShape.h"
#include "entities/Vector3d.h"

namespace towerloom {

class LevelGrid;
struct GridMapping;

constexpr float kCharacterRadius = 0.1f;        // sphere centred at the eye
constexpr float kCharacterRadiusSq = 0.01f;     // its square, as used by the edge test
constexpr float kCollisionEpsilon = 0.00001f;   // near-zero threshold of lengths and dot products
constexpr int kMaxSweepPasses = 5;

// The cached storeys a walking step collides with (the level cache's view of itself).
struct CollisionWorld {
    const GridMapping* mapping = nullptr;  // maps world x, y to cells of both grids; null: no shapes at all
    const LevelGrid* lower = nullptr;      // the character's storey: cells around it and its cars (may be null)
    const LevelGrid* upper = nullptr;      // the storey above: only its cars, and only while it is ready (may be null)
};

// Appends to `list` the shapes of the 3 x 3 cells around (i, j), clamped to the mapping's used
// window (unless skipCells; each feature once, by its centre cell's serial), then the shapes of
// every entity of `grid` in list order. Stops adding at the list's 600.
void gatherShapes(int i, int j, const LevelGrid& grid, ShapeList& list, const GridMapping& mapping,
                  bool skipCells);

// Gathers the shapes of both storeys around `position` (upper first, cars only) and sweeps;
// leaves the reachable end point in `position`.
void collideMove(const CollisionWorld& world, Vector3d& position, const Vector3d& motion);

// Moves `position` as far along `motion` as the shapes allow, sliding along them; at most
// kMaxSweepPasses passes. Only a shape's front face blocks; an empty list moves freely.
void sweep(const ShapeList& list, Vector3d& position, const Vector3d& motion);

}  // namespace towerloom
