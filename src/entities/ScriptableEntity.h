// ScriptableEntity: the base of everything a storey owns besides its cells (elevator cars).
#pragma once

#include <cstdint>

#include "entities/CollisionShape.h"

namespace towerloom {

class BuiltStorey;
class GeometrySink;

class ScriptableEntity {
public:
    ScriptableEntity();
    virtual ~ScriptableEntity() = default;

    virtual void render(GeometrySink& sink) const {}  // draws the entity's body through the sink
    virtual void update(std::int64_t timeMs) {}       // running (pause-aware) time in ms
    virtual void addShapes(ShapeList& list) const;    // appends pointers to the used shapes
    virtual void rebuildShapes() {}

    // Process-unique identity, never reused: lets a rider forget a car that was destroyed.
    std::uint64_t identity() const { return identity_; }

    BuiltStorey* storey = nullptr;  // built storey whose entity list holds this entity (not owned)
    bool placed = false;            // set by the first update; the body is drawn only while true
    ShapeStore shapes;              // collision shapes in world coordinates

private:
    std::uint64_t identity_;
};

}  // namespace towerloom
