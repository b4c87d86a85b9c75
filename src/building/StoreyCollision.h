// StoreyCollision: the shape query the walking character collides through, answered from the
// level cache's built storeys. Collision itself (entities/Collision.h) knows nothing of storeys;
// it asks a ShapeQuery for the shapes around a point, and this is the program's one.
#pragma once

#include <cstdint>

#include "entities/Collision.h"

namespace towerloom {

class BuiltStorey;
class LevelGrid;
struct GridMapping;

// The cached storeys a walking step collides with (the level cache's view of itself).
struct CollisionWorld : ShapeQuery {
    const GridMapping* mapping = nullptr;    // maps world x, y to cells of both storeys; null: no shapes at all
    const LevelGrid* lowerLayout = nullptr;  // layout of the character's storey (null: its cells give nothing)
    const BuiltStorey* lower = nullptr;      // the character's storey: cells around it and its cars (may be null)
    const BuiltStorey* upper = nullptr;  // the storey above: only its cars, and only while it is ready (may be null)

    CollisionWorld() = default;
    CollisionWorld(const GridMapping* mapping, const LevelGrid* lowerLayout, const BuiltStorey* lower,
                   const BuiltStorey* upper)
        : mapping(mapping), lowerLayout(lowerLayout), lower(lower), upper(upper) {}

    // The cell (i, j) under floor(position + 0.5); then the upper storey's cars (when ready),
    // then the lower storey's 3 x 3 cells around it and its cars, of both storeys only the car
    // walls within kCarReach of position.
    void shapesAround(const Vector3d& position, ShapeList& list) const override;
    // Whether the lower or the upper storey lists a car of this identity.
    bool listsEntity(std::uint64_t identity) const override;
};

// A car wall whose bounds lie farther than this from the character is not gathered: a step
// reaches no farther than the walls of the 3 x 3 cells around it. A shaft tower's storey holds
// up to a hundred cars of five walls: gathered all, they would fill the list of 600 before the
// walls around the character (or the car it rides) had their turn, and it would walk through them.
constexpr float kCarReach = 2.0f;

// Appends to `list` the shapes of the 3 x 3 cells around (i, j), clamped to the mapping's used
// window (each feature once, by its centre cell's serial in `layout`), then the shapes of the
// entities of `built` near `position` (gatherEntityShapes). Stops adding at the list's 600.
void gatherShapes(int i, int j, const LevelGrid& layout, const BuiltStorey& built, ShapeList& list,
                  const GridMapping& mapping, const Vector3d& position);
// Appends the shapes of the entities of `built` in list order (the storey above offers only
// these), each shape only when its bounds come within kCarReach of `position`.
void gatherEntityShapes(const BuiltStorey& built, ShapeList& list, const Vector3d& position);

}  // namespace towerloom
