// The solid cube, cylinder and cone of the geometry sink as triangles, for consumers that have
// no GLUT to draw them (export, and GL drawing in a context GLUT did not make, as the command
// line's offscreen render). Coordinates are in the sink's frame: the cube centred on the
// origin, the cylinder and cone standing on z = 0 along +z.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "entities/Vector3d.h"

namespace towerloom {

// Receives one triangle: corners counter-clockwise from outside, and the normal of each corner.
using SolidTriangleFn = std::function<void(const Vector3d (&corner)[3], const Vector3d (&normal)[3])>;

void tessellateCube(float size, const SolidTriangleFn& emit);  // 12 triangles
// 2 * slices * stacks side triangles and slices per cap; slices < 3 or stacks < 1 give nothing.
void tessellateCylinder(float radius, float height, int slices, int stacks, const SolidTriangleFn& emit);
// 2 * slices * stacks side triangles (the last ring meets at the tip) and slices for the base.
void tessellateCone(float base, float height, int slices, int stacks, const SolidTriangleFn& emit);

enum class SolidKind { Cube, Cylinder, Cone };

// A solid's tessellation as indexed vertices in its own frame, its corners one vertex where
// position and normal agree; the triangles are the tessellation's, in its order.
struct IndexedSolid {
    std::vector<Vector3d> positions, normals;
    std::vector<std::uint32_t> indices;
    // Room for a consumer's normals of the solid as last placed, under the normal matrix
    // `placedNormalsOf`: solids placed alike (a shaft's cables, turned the same way) share them.
    mutable std::vector<Vector3d> placedNormals;
    mutable float placedNormalsOf[9] = {};
};

// The tessellation of a cube of edge `a`, or a cylinder or cone of radius `a` and height `b`,
// made once per thread and measures: builders make the same shafts' solids piece after piece.
// The reference holds until the thread's next call.
const IndexedSolid& indexedSolid(SolidKind kind, float a, float b, int slices, int stacks);

}  // namespace towerloom
