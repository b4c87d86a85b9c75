#include "entities/GeometrySink.h"

#include <cmath>

namespace towerloom {

namespace {

// A length that can serve as a divisor: positive and finite (NaN fails both).
bool usableLength(float l) { return l > 0.0f && std::isfinite(l); }

}  // namespace

bool isDegenerateQuad(const Vector3d (&c)[4], const Vector3d (&w)[4]) {
    if (!usableLength(length(subtract(c[1], c[0]))) || !usableLength(length(subtract(c[3], c[0])))) return true;
    const Vector3d e1 = subtract(w[1], w[0]);
    const Vector3d e2 = subtract(w[2], w[0]);
    const Vector3d e3 = subtract(w[3], w[0]);
    // The drawn normal uses c1 and c3, the recorded one c1 and c2: both must exist.
    return !usableLength(length(cross(e1, e3))) || !usableLength(length(cross(e1, e2)));
}

bool isDegenerateQuad(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3,
                      const float m[16]) {
    const Vector3d c[4] = {c0, c1, c2, c3};
    const Vector3d w[4] = {transformPoint(m, c0), transformPoint(m, c1), transformPoint(m, c2), transformPoint(m, c3)};
    return isDegenerateQuad(c, w);
}

}  // namespace towerloom
