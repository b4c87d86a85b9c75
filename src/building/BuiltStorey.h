// BuiltStorey: what the mesh builder made from one storey's layout (a LevelGrid): the collision
// shapes of every cell, the storey's elevator cars, which it owns, and whether the build is
// complete. The level cache keeps one beside each grid and clears both together.
//
// A built storey takes about 2.9 MB (room for the collision shapes of all 900 cells): allocate
// it on the heap, once, and clear it in place.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "entities/CollisionShape.h"
#include "entities/ScriptableEntity.h"
#include "layers/LevelGrid.h"

namespace towerloom {

constexpr int kMaxEntities = 100;  // entities (cars) per built storey

class BuiltStorey {
public:
    BuiltStorey() = default;
    ~BuiltStorey();  // destroys the listed entities
    BuiltStorey(const BuiltStorey&) = delete;
    BuiltStorey& operator=(const BuiltStorey&) = delete;

    // No shapes in any cell, every entity destroyed, not ready.
    void clear();

    // Shapes recorded for cell (i, j) of the layout (i along x, j along y, both 0..29).
    ShapeStore& cellShapes(int i, int j) { return shapesByCell[i][j]; }
    const ShapeStore& cellShapes(int i, int j) const { return shapesByCell[i][j]; }

    // Entities: the storey owns them. Refuses (destroying the offer) when 100 are listed; sets entity->storey.
    bool addEntity(std::unique_ptr<ScriptableEntity> entity);
    ScriptableEntity& entity(int k) { return *entities[k]; }  // k in [0, entityCount)
    const ScriptableEntity& entity(int k) const { return *entities[k]; }
    void destroyEntities();                          // deletes every listed entity; entityCount = 0
    void updateEntities(std::int64_t timeMs);        // update(timeMs) on each listed entity (GL state is the caller's)
    bool listsEntity(std::uint64_t identity) const;  // true when an entity with this identity() is listed

    bool ready = false;  // set by the mesh builder once the drawing parts and shapes are built
    std::array<std::array<ShapeStore, kGridSide>, kGridSide> shapesByCell;  // shapesByCell[i][j]
    std::array<std::unique_ptr<ScriptableEntity>, kMaxEntities> entities;   // first entityCount in use
    int entityCount = 0;
};

}  // namespace towerloom
