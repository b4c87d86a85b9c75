// The four-dimensional simplex noise many samples at a time, vectorised with Highway and
// dispatched at run time to the best SIMD target of the processor. Every result equals the
// scalar noise4 of the same arguments bit for bit, edge rules included: noise4 is the reference.
#pragma once

#include <cstddef>

namespace towerloom {

// out[k] = noise4(x[k], y[k], z[k], w[k]) for k < count. Arrays may not overlap out.
void noise4Batch(const float* x, const float* y, const float* z, const float* w, float* out, std::size_t count);

// out[k] = noise4(x[k], y, z, w) for k < count: one row of a plane. x may not overlap out.
void noise4Row(const float* x, float y, float z, float w, float* out, std::size_t count);

// Name of the SIMD target the dispatcher uses now ("AVX2", "SSE4", ...); for tests and benchmarks.
const char* noiseBatchTarget();

}  // namespace towerloom
