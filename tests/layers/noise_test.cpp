#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "layers/SimplexNoise.h"

namespace towerloom {
namespace {

// Expected bit patterns come from a separate single-precision model of the published
// formulation (every operation rounded to float, corner order from pairwise comparisons).
struct GoldenCase {
    float x, y, z, w;
    std::uint32_t bits;
};

const GoldenCase kGolden[] = {
    {0.5f, 0.25f, 0.0f, 0.0f, 0x3e667266},
    {1.3f, -2.7f, 0.0f, 0.0f, 0xbe966d1e},
    {-1.0f, -1.0f, 0.0f, 0.0f, 0x3e9d87b2},
    {10.75f, 3.125f, 5.0f, 0.0f, 0x3f26b258},
    {-0.3f, 0.8f, 2.0f, 0.0f, 0xbf0a8aba},
    {123.456f, -78.9f, 3.0f, 0.0f, 0xbe531a17},
    {0.1f, 0.2f, 0.3f, 0.4f, 0x3eb78159},
    {-1.0f, 1.0f, 0.5f, 0.0f, 0xbda07309},
    // Lattice points whose skewed coordinates are whole numbers: 0 and negative integers fall
    // into the cell below, which leaves rounding residues a plain floor would not.
    {-1.0f, 1.0f, 0.0f, 0.0f, 0xb45ff2e5},
    {-2.0f, 1.0f, 1.0f, 0.0f, 0x34a7f62c},
    {2.0f, -1.0f, -1.0f, 0.0f, 0xb4dff2e5},
    {-3.0f, 2.0f, 1.0f, 0.0f, 0xb3dff2e5},
};

TEST(Noise, MatchesGoldenValuesBitForBit) {
    for (const GoldenCase& c : kGolden) {
        const float v = noise4(c.x, c.y, c.z, c.w);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(v), c.bits)
            << "at (" << c.x << ", " << c.y << ", " << c.z << ", " << c.w << ") got " << v;
    }
}

TEST(Noise, OriginIsALatticeVertexWithValueZero) {
    EXPECT_NEAR(noise4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 1e-6f);
}

TEST(Noise, RepeatsItselfAndStaysNearUnitRange) {
    float lowest = 0.0f, highest = 0.0f;
    for (int a = -40; a <= 40; ++a) {
        for (int b = -40; b <= 40; ++b) {
            const float x = a * 0.173f, y = b * 0.219f, z = static_cast<float>(a % 5);
            const float v = noise4(x, y, z, 0.0f);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(noise4(x, y, z, 0.0f)));
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    EXPECT_GE(lowest, -1.05f);
    EXPECT_LE(highest, 1.05f);
    // A broken hash or table tends to flatten the field; a healthy one swings widely.
    EXPECT_LT(lowest, -0.5f);
    EXPECT_GT(highest, 0.5f);
}

TEST(Noise, NonFiniteOrHugeArgumentsGiveZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][4] = {
        {nan, 0, 0, 0}, {0, nan, 0, 0}, {0, 0, inf, 0}, {0, 0, 0, -inf}, {3e38f, 1, 0, 0}, {-1e30f, 0, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(noise4(c[0], c[1], c[2], c[3]), 0.0f);
}

}  // namespace
}  // namespace towerloom
