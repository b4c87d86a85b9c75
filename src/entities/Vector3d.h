// Vector3d: the one 3-component float vector (positions, directions, normals, quad corners).
// Right-handed, z up. Plain value type; every operation returns a new vector. Its scene-file
// form lives apart (entities/VectorXml.h), so geometry code never pulls in the XML library.
#pragma once

#include <cmath>
#include <numbers>

namespace towerloom {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2.0f * kPi;

struct Vector3d {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const Vector3d&, const Vector3d&) = default;
};

// Defined here so that the builders' inner loops inline them; each is the same float
// arithmetic wherever it is compiled (no fused multiply-adds: -ffp-contract=off).
inline Vector3d add(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3d subtract(const Vector3d& a, const Vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3d negate(const Vector3d& a) { return {-a.x, -a.y, -a.z}; }
inline Vector3d scale(const Vector3d& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3d divide(const Vector3d& a, float s) { return {a.x / s, a.y / s, a.z / s}; }  // no test for s == 0
inline Vector3d cross(const Vector3d& a, const Vector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// sqrt of the float-rounded sum of squares
inline float length(const Vector3d& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// zero vector when the length is exactly 0
inline Vector3d normalise(const Vector3d& a) {
    const float l = length(a);
    if (l == 0.0f) return {};
    return divide(a, l);
}
inline Vector3d setLength(const Vector3d& a, float s) { return scale(normalise(a), s); }
// all three components finite
inline bool isFinite(const Vector3d& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// m: 16 floats, column-major (as glGetFloatv returns); bottom row ignored, no division by w.
inline Vector3d transformPoint(const float m[16], const Vector3d& p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

}  // namespace towerloom
