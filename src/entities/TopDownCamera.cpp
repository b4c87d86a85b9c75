#include "entities/TopDownCamera.h"

namespace towerloom {

void TopDownCamera::characterMoved(Vector3d p) {
    const Vector3d offset = subtract(p, Lookat);
    Position = add(offset, Position);
    Lookat = p;
}

void TopDownCamera::pan(float dx, float dy) {
    // d.x and d.y belong to the 3D unit view direction: a steep view pans forward more slowly.
    const Vector3d d = normalise(subtract(Lookat, Position));
    const float a = 10.0f * dx;
    if (a != 0.0f) {
        Lookat.x += a * d.y;
        Lookat.y -= a * d.x;
        Position.x += a * d.y;
        Position.y -= a * d.x;
    }
    const float b = 10.0f * dy;
    if (b != 0.0f) {
        Lookat.x -= b * d.x;
        Lookat.y -= b * d.y;
        Position.x -= b * d.x;
        Position.y -= b * d.y;
    }
}

void TopDownCamera::zoom(float dy) {
    const Vector3d offset = subtract(Position, Lookat);
    float distance = length(offset) + 10.0f * dy;
    if (!(distance > kZoomFloor)) distance = kZoomFloor;
    Position = add(setLength(offset, distance), Lookat);
}

}  // namespace towerloom
