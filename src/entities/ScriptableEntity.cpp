/*
 * Gives each default-constructed entity the next number of a shared counter and passes on its
 * shapes by address.
 */
#include "entities/ScriptableEntity.h"

namespace towerloom {

namespace {
std::uint64_t nextEntityIdentity = 1;  // 0 means "no entity"
}

ScriptableEntity::ScriptableEntity() : identity_(nextEntityIdentity++) {}

void ScriptableEntity::addShapes(ShapeList& list) const {
    for (int i = 0; i < shapes.count; ++i) list.append(&shapes.shapes[i]);
}

}  // namespace towerloom
