/*
 * Plain component arithmetic in float, with no error reporting: overflow and division by zero show
 * up as non-finite components, which isFinite can detect.
 */
#include "entities/Vector3d.h"

#include <cmath>

namespace towerloom {

Vector3d add(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3d subtract(const Vector3d& a, const Vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3d negate(const Vector3d& a) { return {-a.x, -a.y, -a.z}; }
Vector3d scale(const Vector3d& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vector3d divide(const Vector3d& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
bool isFinite(const Vector3d& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

Vector3d cross(const Vector3d& a, const Vector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float length(const Vector3d& a) {
    // Squares can leave the float range: a component of 1e20 gives an infinite length, one of
    // 1e-30 alone gives 0.
    const float sum = a.x * a.x + a.y * a.y + a.z * a.z;
    return std::sqrt(sum);
}

Vector3d normalise(const Vector3d& a) {
    const float l = length(a);
    // Avoids 0 / 0, which would fill the result with NaN.
    if (l == 0.0f) return {};
    return divide(a, l);
}

// A zero vector has no direction and stays zero for any finite s; a negative s reverses the
// vector.
Vector3d setLength(const Vector3d& a, float s) { return scale(normalise(a), s); }

Vector3d transformPoint(const float m[16], const Vector3d& p) {
    // Includes the translation in m[12] to m[14], so directions must be formed by subtracting
    // transformed points.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

}  // namespace towerloom
