#include "entities/ScriptableEntity.h"

#include <atomic>

namespace towerloom {

namespace {
std::atomic<std::uint64_t> nextEntityIdentity{1};  // 0 means "no entity"; cars are made on several threads
}

ScriptableEntity::ScriptableEntity() : identity_(nextEntityIdentity.fetch_add(1, std::memory_order_relaxed)) {}

void ScriptableEntity::addShapes(ShapeList& list) const {
    for (int i = 0; i < shapes.count; ++i) list.append(&shapes.shapes[i]);
}

}  // namespace towerloom
