// Four-dimensional simplex noise: deterministic, seedless, single precision. Saved scenes store
// only layer parameters, so this function must give bit for bit the same values on every build.
#pragma once

namespace towerloom {

// Noise at (x, y, z, w), roughly within [-1, 1]. Lattice indices are 64-bit, so the formulation
// holds wherever every argument, and every argument plus the skew (x + y + z + w) * F4, is below
// 2^63 in magnitude; beyond that, and when any argument is not finite, the result is 0.
float noise4(float x, float y, float z, float w);

}  // namespace towerloom
