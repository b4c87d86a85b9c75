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

namespace {

// Where a point lies in its unit cell of the layer plane, and the shape size of that cell.
struct UnitCell {
    float dx, dy;  // offset from the cell's centre, each in [-0.5, 0.5)
    float size;    // width or radius
};

// The size is evaluated once per unit cell, at the cell's lower corner scaled back to the
// caller's units, with the storey coordinate fixed at 0.2.
UnitCell unitCell(const LayerVariable& size, const Transform& transform, float x, float y) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    return {x - fx - 0.5f, y - fy - 0.5f, size.valueAt(transform.scale_x * fx, transform.scale_y * fy, 0.2f, 0.0f)};
}

}  // namespace

void SquareOverlay::declareVariables() {
    declare(0, "Width", 0.01f, 0.99f, 0.2f);
    variable_count = 1;
}

float SquareOverlay::sample(float x, float y, float z) const {
    const UnitCell c = unitCell(variables[0], transform, x, y);
    const float half = c.size / 2.0f;
    return (-half < c.dx && c.dx < half && -half < c.dy && c.dy < half) ? 1.0f : 0.0f;
}

void Circles::declareVariables() {
    declare(0, "Radius", 0.01f, 0.49f, 0.2f);
    variable_count = 1;
}

float Circles::sample(float x, float y, float z) const {
    const UnitCell c = unitCell(variables[0], transform, x, y);
    return (c.dx * c.dx + c.dy * c.dy < c.size * c.size) ? 1.0f : 0.0f;
}

}  // namespace towerloom
