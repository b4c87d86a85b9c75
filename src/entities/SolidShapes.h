// The solid cube, cylinder and cone of the geometry sink as triangles, for consumers that have
// no GLUT to draw them (export, and GL drawing in a context GLUT did not make, as the command
// line's offscreen render). Coordinates are in the sink's frame: the cube centred on the
// origin, the cylinder and cone standing on z = 0 along +z.
#pragma once

#include <functional>

#include "entities/Vector3d.h"

namespace towerloom {

// Receives one triangle: corners counter-clockwise from outside, and the normal of each corner.
using SolidTriangleFn = std::function<void(const Vector3d (&corner)[3], const Vector3d (&normal)[3])>;

void tessellateCube(float size, const SolidTriangleFn& emit);  // 12 triangles
// 2 * slices * stacks side triangles and slices per cap; slices < 3 or stacks < 1 give nothing.
void tessellateCylinder(float radius, float height, int slices, int stacks, const SolidTriangleFn& emit);
// 2 * slices * stacks side triangles (the last ring meets at the tip) and slices for the base.
void tessellateCone(float base, float height, int slices, int stacks, const SolidTriangleFn& emit);

}  // namespace towerloom
