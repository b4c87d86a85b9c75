/*
 * Turns a drawn quad into a world-space blocker, with plane and bounding sphere computed once so
 * that sweeps needn't repeat it.
 */
#include "entities/CollisionShape.h"

#include <algorithm>
#include <cmath>

namespace towerloom {

void addQuad(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, const float m[16],
             CollisionShape* shapes, int& count) {
    if (count >= kShapesPerOwner) return;
    CollisionShape& s = shapes[count++];
    s.corners = {transformPoint(m, c0), transformPoint(m, c1), transformPoint(m, c2), transformPoint(m, c3)};
    const auto& c = s.corners;
    // Corner order picks the blocking side: (0,0,0), (1,0,0), (1,1,0) gives normal +z, so
    // reversing it blocks from below.
    s.normal = normalise(cross(subtract(c[1], c[0]), subtract(c[2], c[0])));
    s.planeD = -dot(s.normal, c[0]);
    s.boundsCentre = divide(add(add(add(c[1], c[0]), c[2]), c[3]), 4.0f);
    float largest = 0.0f;
    for (const Vector3d& corner : c) {
        const Vector3d d = subtract(corner, s.boundsCentre);
        largest = std::max(largest, dot(d, d));
    }
    s.boundsRadius = std::sqrt(largest);
}

}  // namespace towerloom
