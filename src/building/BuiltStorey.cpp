/*
 * Owns a storey's cars in a packed array whose first entityCount slots are filled, which lets the
 * other loops dereference them unchecked.
 */
#include "building/BuiltStorey.h"

namespace towerloom {

BuiltStorey::~BuiltStorey() { destroyEntities(); }

void BuiltStorey::clear() {
    // Nothing may keep a car of a storey that is being replaced: they go with it.
    destroyEntities();
    ready = false;
    // Only the counts are reset; the stores stay in place for the next build.
    for (auto& column : shapesByCell)
        for (ShapeStore& store : column) store.count = 0;
}

bool BuiltStorey::addEntity(std::unique_ptr<ScriptableEntity> entity) {
    if (!entity || entityCount >= kMaxEntities) return false;
    // The back pointer is set before the move, which leaves `entity` null.
    entity->storey = this;
    entities[entityCount++] = std::move(entity);
    return true;
}

void BuiltStorey::destroyEntities() {
    // Resetting the slots before zeroing the count matters: the count bounds this loop.
    for (int k = 0; k < entityCount; ++k) entities[k].reset();
    entityCount = 0;
}

void BuiltStorey::updateEntities(std::int64_t timeMs) {
    for (int k = 0; k < entityCount; ++k) entities[k]->update(timeMs);
}

bool BuiltStorey::listsEntity(std::uint64_t identity) const {
    for (int k = 0; k < entityCount; ++k)
        if (entities[k]->identity() == identity) return true;
    return false;
}

}  // namespace towerloom
