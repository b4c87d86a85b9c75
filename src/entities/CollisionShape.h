// Collision shapes: flat quads in world coordinates that block the walking character from
// their front side, recorded while geometry is built; and the pointer list a query gathers.
#pragma once

#include <array>

#include "entities/Vector3d.h"

namespace towerloom {

struct CollisionShape {
    Vector3d normal;                  // unit normal normalise(cross(c1 - c0, c2 - c0)); zero if degenerate
    std::array<Vector3d, 4> corners;  // c0..c3 going around the quad
    float planeD = 0.0f;              // -dot(normal, c0): dot(normal, p) + planeD == 0 on the plane
    Vector3d boundsCentre;            // ((c0 + c1) + c2 + c3) / 4
    float boundsRadius = 0.0f;        // largest corner distance from boundsCentre
};

constexpr int kShapesPerOwner = 40;  // per grid cell and per car
constexpr int kShapeListCapacity = 600;

// Fixed storage of one owner (a grid cell or a car).
struct ShapeStore {
    std::array<CollisionShape, kShapesPerOwner> shapes;
    int count = 0;
};

// Records the quad c0..c3 given in drawing coordinates, transformed by the column-major
// model-view matrix m, into the owner. A 41st quad is dropped silently.
void addQuad(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, const float m[16],
             CollisionShape* shapes, int& count);
inline void addQuad(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, const float m[16],
                    ShapeStore& owner) {
    addQuad(c0, c1, c2, c3, m, owner.shapes.data(), owner.count);
}

// Pointers into shape owners, gathered for one collision query; appending to a full list does nothing.
struct ShapeList {
    std::array<const CollisionShape*, kShapeListCapacity> items{};
    int count = 0;

    void append(const CollisionShape* shape) {
        if (count < kShapeListCapacity) items[count++] = shape;
    }
    bool full() const { return count >= kShapeListCapacity; }
};

}  // namespace towerloom
