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

// From the same model: between them these points reach all 24 orderings of the corner offsets
// and, at corners inside the kernel radius, all 32 gradient directions, so a wrong table row or
// gradient rule shows here.
const GoldenCase kEveryOrderAndGradient[] = {
    {-12.75f, -17.25f, -19.25f, 6.5f, 0xbd58405d},  {12.375f, 8.25f, 20.0f, 4.5f, 0xbefa2477},
    {-14.125f, 12.125f, 12.25f, 19.5f, 0xbe305ab3}, {-7.125f, -13.875f, 13.75f, 8.5f, 0x3ca06ab2},
    {-16.75f, 11.0f, -12.5f, 9.75f, 0xbce0b7db},    {-1.0f, -5.875f, -16.5f, -11.75f, 0x3e92036e},
    {18.625f, 10.25f, -18.0f, 3.75f, 0xbd1199be},   {9.5f, -1.375f, -0.75f, 7.0f, 0x3e6253ae},
    {-4.75f, 8.0f, 13.5f, -19.25f, 0x3de8516f},     {5.75f, -11.125f, -19.0f, 13.5f, 0xbe0d3174},
    {-4.875f, 9.75f, -4.5f, 9.0f, 0x3dfbfe53},      {4.375f, -6.375f, 6.5f, 2.25f, 0xbe0054bf},
    {-13.125f, 19.625f, 2.5f, -6.0f, 0xbd2b85f0},   {-9.75f, 8.125f, -5.25f, -7.0f, 0xbdd00ae3},
    {12.25f, 18.375f, 15.0f, -5.0f, 0xbef61f2d},    {2.125f, -14.125f, -17.25f, 10.75f, 0x3de8b0b6},
    {-14.875f, -17.0f, -4.5f, 14.0f, 0x3e1db6d7},   {-13.125f, 18.125f, -8.5f, 9.75f, 0x3e0cd806},
    {-12.0f, -10.875f, -8.25f, 20.0f, 0xbd760f87},  {-2.375f, 7.25f, 12.25f, 12.0f, 0xbe8f0ae8},
    {9.0f, -8.375f, 6.0f, 4.25f, 0x3d4de095},       {-0.25f, 3.75f, 4.75f, -13.5f, 0xbec8d8ed},
    {12.0f, 9.0f, 6.0f, -7.75f, 0xbe4c6421},        {-14.375f, -0.625f, -3.0f, -13.5f, 0xbd683471},
};

TEST(Noise, ReachesEveryOrderingAndGradientBitForBit) {
    for (const GoldenCase& c : kEveryOrderAndGradient) {
        const float v = noise4(c.x, c.y, c.z, c.w);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(v), c.bits)
            << "at (" << c.x << ", " << c.y << ", " << c.z << ", " << c.w << ") got " << v;
    }
}

// The plane the program samples (w = 0) over a patch wide enough to run through the whole
// permutation, folded into one FNV-1a hash of the bit patterns; from the same model.
TEST(Noise, PatchOfTheSampledPlaneMatchesItsFingerprint) {
    std::uint64_t hash = 1469598103934665603ull;
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            for (int z = 0; z < 4; ++z) {
                const float v = noise4(a * 0.37f - 11.0f, b * 0.41f - 13.0f, static_cast<float>(z), 0.0f);
                hash = (hash ^ std::bit_cast<std::uint32_t>(v)) * 1099511628211ull;
            }
    EXPECT_EQ(hash, 0x4c9dde01432993c3ull);
}

TEST(Noise, OriginIsALatticeVertexWithValueZero) { EXPECT_NEAR(noise4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 1e-6f); }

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
