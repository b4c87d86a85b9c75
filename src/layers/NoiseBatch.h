// The four-dimensional simplex noise many samples at a time, vectorised with Highway and
// dispatched at run time to the best SIMD target of the processor. Every result equals the
// scalar noise4 of the same arguments bit for bit, edge rules included: noise4 is the reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace towerloom {

// out[k] = noise4(x[k], y[k], z[k], w[k]) for k < count. Arrays may not overlap out.
void noise4Batch(const float* x, const float* y, const float* z, const float* w, float* out, std::size_t count);

// out[k] = noise4(x[k], y, z, w) for k < count: one row of a plane. x may not overlap out.
void noise4Row(const float* x, float y, float z, float w, float* out, std::size_t count);

// A row of a noise layer's greyscale picture: the points' x go through x / scaleX + translateX
// into the layer plane, where the noise at (x, y, z, 0) above `cutoff` is stretched to 0..1 and
// is 0 for a non-finite x, y or z; `inverse` turns v into 1 - v; the byte is (int)(v * 255)
// truncated, low eight bits, 0 when |v * 255| > 1e6. Every step is the noise layer's own
// (NoiseSlice with a constant cutoff, and the preview's byte of SubGenerator), bit for bit.
struct NoiseShade {
    float scaleX = 1.0f;
    float translateX = 0.0f;
    float y = 0.0f;  // in the layer plane
    float z = 0.0f;
    float cutoff = 0.0f;
    bool inverse = false;
};

// out[k] = the byte of x[k] under `shade`, for k < count. x may not overlap out.
void shadeNoiseRow(const float* x, const NoiseShade& shade, unsigned char* out, std::size_t count);

// Name of the SIMD target the dispatcher uses now ("AVX2", "SSE4", ...); for tests and benchmarks.
const char* noiseBatchTarget();

// The compiled targets this processor runs, best first, as Highway's target bits (HWY_AVX2, ...).
std::vector<std::int64_t> noiseBatchTargets();

// Makes every batch call use `target` (one of noiseBatchTargets()); 0 goes back to the best.
// False, and nothing changes, for a target not in the list. For tests and benchmarks.
bool forceNoiseBatchTarget(std::int64_t target);

}  // namespace towerloom
