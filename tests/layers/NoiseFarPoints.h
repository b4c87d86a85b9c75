// Points far from the origin for the noise tests, and a float's bits: near 2^28, 2^31, 2^40 and 2^62 in both signs,
// points whose four lattice indices add up beyond int64, and points just past the last usable
// lattice index (where the noise is 0).
#pragma once

#include <bit>
#include <cstdint>

namespace towerloom::testing {

// The bits of a float, to compare two noises bit for bit.
inline std::uint32_t bitsOf(float v) { return std::bit_cast<std::uint32_t>(v); }

struct FarPoint {
    float x, y, z, w;
};

constexpr float k2p28 = 268435456.0f;
constexpr float k2p31 = 2147483648.0f;
constexpr float k2p40 = 1099511627776.0f;
constexpr float k2p62 = 4611686018427387904.0f;

inline constexpr FarPoint kFarPoints[] = {
    // The point of the report: well inside what 64-bit indices hold.
    {3e8f, 1.5f, 0.0f, 0.0f},
    {-3e8f, 1.5f, 0.0f, 0.0f},
    // Around 2^28, where 32-bit index sums used to give up; the float below 2^28 is 2^28 - 16.
    {k2p28, 1.5f, 0.0f, 0.0f},
    {k2p28 - 16.0f, 0.25f, 0.5f, 0.0f},
    {-k2p28, 0.75f, -0.5f, 0.0f},
    {0.3f, k2p28, 2.0f, 0.0f},
    {0.3f, -k2p28, 1.0f, 0.0f},
    {1.7f, 2.9f, k2p28 * 1.5f, 0.0f},
    {1.7f, 2.9f, 0.4f, -k2p28 * 1.25f},
    {k2p28 * 0.93f, -k2p28 * 0.71f, 3.0f, 0.0f},
    {4e8f, 4e8f, 4e8f, 4e8f},
    {-4e8f, 4e8f, -4e8f, 4e8f},
    // Around 2^31, where a 32-bit index would overflow.
    {k2p31, 0.5f, 0.0f, 0.0f},
    {-k2p31, 0.5f, 0.0f, 0.0f},
    {k2p31 - 128.0f, -3.25f, 1.0f, 0.0f},
    {0.125f, k2p31 * 1.5f, -2.0f, 0.0f},
    {k2p31, k2p31, k2p31, k2p31},
    {-k2p31, -k2p31, -k2p31, -k2p31},
    // Around 2^40 and 2^62.
    {k2p40, 1.5f, 0.0f, 0.0f},
    {-k2p40, 1.5f, -7.0f, 0.0f},
    {k2p40 * 1.3f, -k2p40 * 0.7f, 12.0f, 0.0f},
    {k2p62, 0.0f, 0.0f, 0.0f},
    {-k2p62, 0.5f, 0.0f, 0.0f},
    {k2p62, -k2p62, 1.0f, 0.0f},
    {0.0f, k2p62 * 1.4f, 0.0f, -k2p62 * 1.4f},
    // Far coordinates that cancel in the skew: the point lies well inside its cell, so the
    // small coordinates still shape the value.
    {k2p28, -k2p28, 0.3f, 0.7f},
    {-k2p28, k2p28, 1.6f, -0.2f},
    {k2p31, -k2p31, 0.3f, 0.7f},
    {0.45f, k2p31, -k2p31, 2.2f},
    {k2p40, -k2p40, -0.6f, 0.35f},
    {-k2p40, 0.9f, 0.05f, k2p40},
    {k2p62, 0.8f, -k2p62, 0.1f},
    {-4e18f, 0.2f, 0.9f, 4e18f},
    // The sum of the four indices exceeds int64 (about 3.6e19 and -3.6e19) while each fits.
    {4e18f, 4e18f, 4e18f, 4e18f},
    {-4e18f, -4e18f, -4e18f, -4e18f},
    // Skewed x is about 9.16e18, still below 2^63.
    {7.0e18f, 0.0f, 0.0f, 0.0f},
    {-7.0e18f, 0.0f, 0.0f, 0.0f},
    // Just past the limit: an argument of 2^63, or a skewed coordinate beyond it.
    {9223372036854775808.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, -9223372036854775808.0f, 0.0f},
    {7.1e18f, 0.0f, 0.0f, 0.0f},
    {-7.1e18f, 0.0f, 0.0f, 0.0f},
    {4.2e18f, 4.2e18f, 4.2e18f, 4.2e18f},
};

}  // namespace towerloom::testing
