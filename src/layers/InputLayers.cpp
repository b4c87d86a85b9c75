#include "layers/InputLayers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "layers/NoiseBatch.h"
#include "layers/SimplexNoise.h"

namespace towerloom {

namespace {

// Where a fed variable of each input type switches on: its row of the type's table.
constexpr float kCutoffThreshold = kNoiseVariables[0].threshold;
constexpr float kWidthThreshold = kSquaresVariables[0].threshold;
constexpr float kRadiusThreshold = kCirclesVariables[0].threshold;

// The noise value m = (n + 1) / 2 above the cutoff, stretched back to 0..1. Every step is
// worked out and then chosen (no branch skips one), so that a row's loop vectorises.
inline float aboveCutoff(float noise, float cutoff) {
    const float m = (noise + 1.0f) * 0.5f;
    const float r = (m - cutoff) * (1.0f / (1.0f - cutoff));
    float v = r > 0.0f ? r : 0.0f;  // a NaN ratio gives 0
    v = r >= 1.0f ? 1.0f : v;
    return cutoff >= m ? 0.0f : v;
}

}  // namespace

float NoiseSlice::sample(float x, float y, float z) const {
    // A zero scale read from a file sends points to infinity; like the other patterns, such a
    // point shows nothing, whatever the cutoff.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0.0f;
    return aboveCutoff(noise4(x, y, z, 0.0f), variables[0].valueAt(x, y, z, kCutoffThreshold));
}

void NoiseSlice::sampleRow(const float* x, float y, float z, float* out, int count) const {
    if (!std::isfinite(y) || !std::isfinite(z)) {
        std::fill(out, out + count, 0.0f);
        return;
    }
    float noise[kRowChunk];
    float cutoff[kRowChunk];
    noise4Row(x, y, z, 0.0f, noise, static_cast<std::size_t>(count));
    variables[0].valuesAt(x, y, z, kCutoffThreshold, cutoff, count);
    for (int k = 0; k < count; ++k) {
        const float v = aboveCutoff(noise[k], cutoff[k]);
        out[k] = std::fabs(x[k]) <= std::numeric_limits<float>::max() ? v : 0.0f;  // x finite
    }
}

void NoiseSlice::previewRow(const float* x, float y, unsigned char* out, int count) const {
    if (variables[0].input) {
        SubGenerator::previewRow(x, y, out, count);
        return;
    }
    NoiseShade shade;
    shade.scaleX = transform.scale_x;
    shade.translateX = transform.translate_x;
    shade.y = transform.mapY(y);
    shade.z = 0.0f;
    shade.cutoff = variables[0].value;
    shade.inverse = inverse;
    shadeNoiseRow(x, shade, out, static_cast<std::size_t>(count));
}

namespace {

// Where a point lies in its unit cell of the layer plane, and the shape size of that cell.
struct UnitCell {
    float dx, dy;  // offset from the cell's centre, each in [-0.5, 0.5)
    float size;    // width or radius
};

// The size is evaluated once per unit cell, at the cell's lower corner scaled back to the
// caller's units, with the storey coordinate fixed at 0.2.
UnitCell unitCell(const LayerVariable& size, float threshold, const Transform& transform, float x, float y) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    return {x - fx - 0.5f, y - fy - 0.5f,
            size.valueAt(transform.scale_x * fx, transform.scale_y * fy, 0.2f, threshold)};
}

// The unit cells of a row of points, their sizes evaluated a row at once.
void unitCells(const LayerVariable& size, float threshold, const Transform& transform, const float* x, float y,
               UnitCell* cells, int count) {
    float cornerX[kRowChunk] = {};  // only the first count are read; cleared to keep the compiler sure of that
    float sizes[kRowChunk];
    const float fy = std::floor(y);
    for (int k = 0; k < count; ++k) cornerX[k] = transform.scale_x * std::floor(x[k]);
    size.valuesAt(cornerX, transform.scale_y * fy, 0.2f, threshold, sizes, count);
    for (int k = 0; k < count; ++k) cells[k] = {x[k] - std::floor(x[k]) - 0.5f, y - fy - 0.5f, sizes[k]};
}

float insideSquare(const UnitCell& c) {
    const float half = c.size / 2.0f;
    return (-half < c.dx && c.dx < half && -half < c.dy && c.dy < half) ? 1.0f : 0.0f;
}

float insideCircle(const UnitCell& c) { return (c.dx * c.dx + c.dy * c.dy < c.size * c.size) ? 1.0f : 0.0f; }

}  // namespace

float SquareOverlay::sample(float x, float y, float z) const {
    return insideSquare(unitCell(variables[0], kWidthThreshold, transform, x, y));
}

void SquareOverlay::sampleRow(const float* x, float y, float z, float* out, int count) const {
    UnitCell cells[kRowChunk];
    unitCells(variables[0], kWidthThreshold, transform, x, y, cells, count);
    for (int k = 0; k < count; ++k) out[k] = insideSquare(cells[k]);
}

float Circles::sample(float x, float y, float z) const {
    return insideCircle(unitCell(variables[0], kRadiusThreshold, transform, x, y));
}

void Circles::sampleRow(const float* x, float y, float z, float* out, int count) const {
    UnitCell cells[kRowChunk];
    unitCells(variables[0], kRadiusThreshold, transform, x, y, cells, count);
    for (int k = 0; k < count; ++k) out[k] = insideCircle(cells[k]);
}

}  // namespace towerloom
