// ShapeRecorder: a geometry sink that turns every quad into a world-space collision shape
// (its corners transformed by the sink's own matrix) in a target shape store. Triangles,
// cubes, cylinders and cones are ignored: they never block the walking character.
#pragma once

#include "entities/CollisionShape.h"
#include "entities/GeometrySink.h"

namespace towerloom {

class ShapeRecorder : public GeometrySink {
public:
    ShapeRecorder() = default;
    explicit ShapeRecorder(ShapeStore* target) : target_(target) {}

    void setTarget(ShapeStore* target) { target_ = target; }  // not owned; null records nothing
    ShapeStore* target() const { return target_; }

    // Records c0..c3 with addQuad (nU, nV ignored); zero-extent quads and a full store record nothing.
    void quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int nU,
                  int nV) override;

private:
    ShapeStore* target_ = nullptr;
};

}  // namespace towerloom
