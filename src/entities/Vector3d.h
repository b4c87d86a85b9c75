// Vector3d: the one 3-component float vector (positions, directions, normals, quad corners).
// Right-handed, z up. Plain value type; every operation returns a new vector. Its scene-file
// form lives apart (entities/VectorXml.h), so geometry code never pulls in the XML library.
#pragma once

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

Vector3d add(const Vector3d& a, const Vector3d& b);
Vector3d subtract(const Vector3d& a, const Vector3d& b);
Vector3d negate(const Vector3d& a);
Vector3d scale(const Vector3d& a, float s);
Vector3d divide(const Vector3d& a, float s);  // no test for s == 0
Vector3d cross(const Vector3d& a, const Vector3d& b);
float dot(const Vector3d& a, const Vector3d& b);
float length(const Vector3d& a);                 // sqrt of the float-rounded sum of squares
Vector3d normalise(const Vector3d& a);           // zero vector when the length is exactly 0
Vector3d setLength(const Vector3d& a, float s);  // scale(normalise(a), s)
bool isFinite(const Vector3d& a);                // all three components finite
// m: 16 floats, column-major (as glGetFloatv returns); bottom row ignored, no division by w.
Vector3d transformPoint(const float m[16], const Vector3d& p);

}  // namespace towerloom
