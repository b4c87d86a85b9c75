/*
 * Keeps a stack of column-major 4x4 matrices and changes only the top one, at depth_. Each
 * operation multiplies on the right, so the transform issued last reaches a point first.
 * Translation and scaling update the affected columns directly, while rotation builds a full
 * matrix from looked-up or computed sines and goes through multiply. A push copies the top, so a
 * pop returns to the matrix as it stood before.
 */
#include "entities/MatrixStack.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace towerloom {

namespace {

constexpr std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct SineCosine {
    float s, c;
};

// Sine and cosine in double, rounded once, as the GL implementations do.
SineCosine sineCosine(float angleDeg) {
    const double radians = static_cast<double>(angleDeg) * std::numbers::pi / 180.0;
    return {static_cast<float>(std::sin(radians)), static_cast<float>(std::cos(radians))};
}

// The builders turn mostly by whole quarter turns, a few times for every face they make: those
// angles' values are computed once, by the same arithmetic, and looked up.
SineCosine turnOf(float angleDeg) {
    static const std::array<SineCosine, 9> kQuarterTurns = [] {
        std::array<SineCosine, 9> turns{};
        // Entry k holds the turn 90 * (k - 4), from -360 at index 0 to 360 at index 8.
        for (int k = 0; k < 9; ++k) turns[k] = sineCosine(static_cast<float>(90 * (k - 4)));
        return turns;
    }();
    // -0 is left to the arithmetic: its sine is -0, the table's +0.
    const bool negativeZero = angleDeg == 0.0f && std::signbit(angleDeg);
    // The range test also turns NaN away and keeps the index within 0..8. For 90, quarters is 1
    // and entry 5 is used; 45 rounds to 1 as well, but 90 != 45 sends it to the arithmetic.
    if (angleDeg >= -360.0f && angleDeg <= 360.0f && !negativeZero) {
        const int quarters = static_cast<int>(std::lround(angleDeg / 90.0f));
        if (static_cast<float>(90 * quarters) == angleDeg) return kQuarterTurns[static_cast<std::size_t>(quarters) + 4];
    }
    return sineCosine(angleDeg);
}

}  // namespace

MatrixStack::MatrixStack() { stack_[0] = kIdentity; }

void MatrixStack::loadIdentity() { stack_[depth_] = kIdentity; }

void MatrixStack::translate(float x, float y, float z) {
    float* m = stack_[depth_].data();
    // Only the last column changes, along the current axes: after scale(2, 2, 2), a translate by x
    // = 1 moves the origin by 2.
    for (int r = 0; r < 4; ++r) m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

void MatrixStack::scale(float x, float y, float z) {
    float* m = stack_[depth_].data();
    for (int r = 0; r < 4; ++r) {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
}

void MatrixStack::rotate(float angleDeg, float x, float y, float z) {
    const float mag = std::sqrt(x * x + y * y + z * z);
    // An axis of zero or NaN length has no direction, so the matrix stays as it is.
    if (!(mag > 0.0f)) return;
    x /= mag;
    y /= mag;
    z /= mag;
    const auto [s, c] = turnOf(angleDeg);
    const float k = 1.0f - c;
    const float r[16] = {x * x * k + c,
                         y * x * k + z * s,
                         x * z * k - y * s,
                         0,
                         x * y * k - z * s,
                         y * y * k + c,
                         y * z * k + x * s,
                         0,
                         x * z * k + y * s,
                         y * z * k - x * s,
                         z * z * k + c,
                         0,
                         0,
                         0,
                         0,
                         1};
    multiply(r);
}

void MatrixStack::multiply(const float b[16]) {
    // The product overwrites the top matrix, so its old values are read from a copy.
    const std::array<float, 16> a = stack_[depth_];
    float* out = stack_[depth_].data();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] =
                a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1] + a[8 + r] * b[c * 4 + 2] + a[12 + r] * b[c * 4 + 3];
}

bool MatrixStack::push() {
    // A full stack refuses, with depth and matrix unchanged.
    if (depth_ + 1 >= kMaxDepth) return false;
    stack_[depth_ + 1] = stack_[depth_];
    ++depth_;
    return true;
}

bool MatrixStack::pop() {
    // The bottom matrix can't be popped, so there is always a current one.
    if (depth_ == 0) return false;
    --depth_;
    return true;
}

}  // namespace towerloom
