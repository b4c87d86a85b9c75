// Four-dimensional simplex noise: deterministic, seedless, single precision. Saved scenes store
// only layer parameters, so this function must give bit for bit the same values on every build.
#pragma once

namespace towerloom {

// Noise at (x, y, z, w), roughly within [-1, 1]. Returns 0 when any argument is not finite or
// so large that its lattice cell cannot be held in an int.
float noise4(float x, float y, float z, float w);

}  // namespace towerloom
