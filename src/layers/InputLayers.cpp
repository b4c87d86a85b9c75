#include "layers/InputLayers.h"

#include <cmath>

#include "layers/SimplexNoise.h"

namespace towerloom {

void NoiseSlice::declareVariables() {
    declare(0, "Cutoff", -1.0f, 1.0f, 0.5f);
    variable_count = 1;
}

float NoiseSlice::sample(float x, float y, float z) const {
    // A zero scale read from a file sends points to infinity; like the other patterns, such a
    // point shows nothing, whatever the cutoff.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0.0f;
    const float m = (noise4(x, y, z, 0.0f) + 1.0f) * 0.5f;
    const float cutoff = variables[0].valueAt(x, y, z, 0.0f);
    if (cutoff >= m) return 0.0f;
    const float r = (m - cutoff) * (1.0f / (1.0f - cutoff));
    if (r >= 1.0f) return 1.0f;
    if (!(r > 0.0f)) return 0.0f;  // also a NaN ratio
    return r;
}

void SquareOverlay::declareVariables() {
    declare(0, "Width", 0.01f, 0.99f, 0.2f);
    variable_count = 1;
}

// The width is evaluated once per unit cell, at the cell's lower corner scaled back to the
// caller's units, with the storey coordinate fixed at 0.2.
float SquareOverlay::sample(float x, float y, float z) const {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float w = variables[0].valueAt(transform.scale_x * fx, transform.scale_y * fy, 0.2f, 0.0f);
    const float dx = x - fx - 0.5f;
    const float dy = y - fy - 0.5f;
    const float half = w / 2.0f;
    return (-half < dx && dx < half && -half < dy && dy < half) ? 1.0f : 0.0f;
}

void Circles::declareVariables() {
    declare(0, "Radius", 0.01f, 0.49f, 0.2f);
    variable_count = 1;
}

float Circles::sample(float x, float y, float z) const {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float r = variables[0].valueAt(transform.scale_x * fx, transform.scale_y * fy, 0.2f, 0.0f);
    const float dx = x - fx - 0.5f;
    const float dy = y - fy - 0.5f;
    return (dx * dx + dy * dy < r * r) ? 1.0f : 0.0f;
}

}  // namespace towerloom
