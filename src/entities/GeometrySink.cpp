#include "entities/GeometrySink.h"

#include <cmath>

namespace towerloom {

namespace {

// A length that can serve as a divisor: positive and finite (NaN fails both).
bool usableLength(float l) { return l > 0.0f && std::isfinite(l); }

}  // namespace

bool isDegenerateQuad(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3,
                      const float m[16]) {
    if (!usableLength(length(subtract(c1, c0))) || !usableLength(length(subtract(c3, c0)))) return true;
    const Vector3d w0 = transformPoint(m, c0);
    const Vector3d e1 = subtract(transformPoint(m, c1), w0);
    const Vector3d e2 = subtract(transformPoint(m, c2), w0);
    const Vector3d e3 = subtract(transformPoint(m, c3), w0);
    // The drawn normal uses c1 and c3, the recorded one c1 and c2: both must exist.
    return !usableLength(length(cross(e1, e3))) || !usableLength(length(cross(e1, e2)));
}

}  // namespace towerloom
