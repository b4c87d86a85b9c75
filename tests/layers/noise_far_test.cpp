// The noise far from the origin, against a model of the formulation written here in another
// style: every float operation is done in double and rounded to float once (exact for +, -, *
// of floats, since a double holds more than twice a float's precision), the floor comes from
// std::floor, integers are rounded to float by hand, and the corner order is counted pairwise.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "layers/NoiseFarPoints.h"
#include "layers/SimplexNoise.h"

namespace towerloom {
namespace {

using testing::bitsOf;

__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 WideMagnitude;

const int kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// One rounded float operation.
float f(double v) { return static_cast<float>(v); }

// An integer rounded to the nearest float, ties to even, without the compiler's conversion.
float roundToFloat(Wide n) {
    if (n == 0) return 0.0f;
    const bool negative = n < 0;
    const WideMagnitude m = negative ? -static_cast<WideMagnitude>(n) : static_cast<WideMagnitude>(n);
    int bits = 0;
    for (WideMagnitude t = m; t != 0; t >>= 1) ++bits;
    const int drop = bits > 24 ? bits - 24 : 0;
    WideMagnitude kept = m >> drop;
    if (drop > 0) {
        const WideMagnitude rest = m - (kept << drop);
        const WideMagnitude half = static_cast<WideMagnitude>(1) << (drop - 1);
        if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;  // kept may become 2^24: still exact
    }
    const float v = std::ldexp(static_cast<float>(static_cast<std::uint32_t>(kept)), drop);
    return negative ? -v : v;
}

// The cell index of a skewed coordinate: the floor, except that whole numbers at or below zero
// fall one cell lower (the formulation truncates and subtracts one for everything not positive).
std::int64_t cellOf(float v) {
    const double below = std::floor(static_cast<double>(v));
    const std::int64_t cell = static_cast<std::int64_t>(below);  // whole below 2^63, so exact
    return v <= 0.0f && below == static_cast<double>(v) ? cell - 1 : cell;
}

bool inLattice(float v) { return std::isfinite(v) && std::fabs(static_cast<double>(v)) < 9223372036854775808.0; }

int wrap256(std::int64_t v) { return static_cast<int>(((v % 256) + 256) % 256); }

float modelNoise(float x, float y, float z, float w) {
    const float p[4] = {x, y, z, w};
    for (float v : p)
        if (!inLattice(v)) return 0.0f;
    const float F4 = 0.309017f;
    const float G[5] = {0.0f, 0.1381966f, 0.2763932f, 0.41458982f,
                        0.5527864f};  // k * G4 as the formulation writes them

    const float skew = f(double(f(double(f(double(f(double(x) + y)) + z)) + w)) * F4);
    std::int64_t cell[4];
    Wide cellSum = 0;
    for (int a = 0; a < 4; ++a) {
        const float skewed = f(double(p[a]) + skew);
        if (!inLattice(skewed)) return 0.0f;
        cell[a] = cellOf(skewed);
        cellSum += cell[a];
    }
    const float unskew = f(double(roundToFloat(cellSum)) * G[1]);
    float d[4];
    for (int a = 0; a < 4; ++a) d[a] = f(double(p[a]) - f(double(roundToFloat(cell[a])) - unskew));

    // rank[a]: how many coordinates d[a] beats; of two equal ones the later wins.
    int rank[4] = {0, 0, 0, 0};
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) ++rank[d[a] > d[b] ? a : b];

    float total = 0.0f;
    for (int corner = 0; corner <= 4; ++corner) {
        int step[4];
        float q[4];
        for (int a = 0; a < 4; ++a) {
            step[a] = corner == 0 ? 0 : (rank[a] >= 4 - corner ? 1 : 0);
            q[a] = corner == 0 ? d[a] : f(double(f(double(d[a]) - step[a])) + G[corner]);
        }
        int hash = kPerm[wrap256(cell[3] + step[3])];
        for (int a = 2; a >= 0; --a) hash = kPerm[(wrap256(cell[a] + step[a]) + hash) % 256];
        hash &= 31;
        // The gradient has three of the four axes, +-1 each: bit 3 and up choose which axis is
        // left out (w, z, y, then x for hashes 24..31), bits 0..2 flip the first three signs.
        const int omitted = hash < 8 ? 3 : hash < 16 ? 2 : hash < 24 ? 1 : 0;
        float gradient = 0.0f;
        bool first = true;
        int signBit = 1;
        for (int a = 0; a < 4; ++a) {
            if (a == omitted) continue;
            const float term = (hash & signBit) != 0 ? -q[a] : q[a];
            gradient = first ? term : f(double(gradient) + term);
            first = false;
            signBit <<= 1;
        }
        float falloff = 0.6f;
        for (int a = 0; a < 4; ++a) falloff = f(double(falloff) - f(double(q[a]) * q[a]));
        float n = 0.0f;
        if (!(falloff < 0.0f)) {
            const float sq = f(double(falloff) * falloff);
            n = f(double(f(double(sq) * sq)) * gradient);
        }
        total = corner == 0 ? n : f(double(total) + n);
    }
    return f(27.0 * total);
}

// The model agrees with values worked by hand (and with the golden values of noise_test):
//  (3e8, 1.5, 0, 0): the sum 3e8 + 1.5 rounds to 3e8 (floats are 32 apart there), so the skew
//    is 3e8 * 0.309017f = 92705104 and the skewed point (392705088, 92705104, 92705104, 92705104)
//    is whole: the cells are those numbers, their sum 670820400 unskews by 92705104, and
//    x0 = 3e8 - float(392705088 - 92705104) = 3e8 - float(299999984) = 0 (the tie rounds to
//    even, 3e8). The offset is exactly (0, 1.5, 0, 0); y ranks highest, so only the second
//    corner, at (0.1381966, 0.6381966, 0.1381966, 0.1381966), lies within the kernel:
//    falloff 0.6 - 3 * 0.0190983 - 0.4072949 = 0.1354102, to the fourth 3.36206e-4; hash 13
//    picks -x + y - w = 0.3618034; 27 * 3.36206e-4 * 0.3618034 = 0.0032843 (bits 0x3b573d5f).
//  (0.5, 0.25, 0, 0): skew 0.2317628, every cell 0, offsets as given, four corners inside
//    the kernel: 0.2250458 (bits 0x3e667266, as in noise_test).
TEST(NoiseFar, ModelAgreesWithValuesWorkedByHand) {
    EXPECT_EQ(bitsOf(modelNoise(3e8f, 1.5f, 0.0f, 0.0f)), 0x3b573d5fu);
    EXPECT_EQ(bitsOf(modelNoise(0.5f, 0.25f, 0.0f, 0.0f)), 0x3e667266u);
    EXPECT_EQ(bitsOf(modelNoise(1.3f, -2.7f, 0.0f, 0.0f)), 0xbe966d1eu);
    EXPECT_EQ(bitsOf(modelNoise(-2.0f, 1.0f, 1.0f, 0.0f)), 0x34a7f62cu);  // a lattice point: cells one lower
}

TEST(NoiseFar, TheReportedPointGivesTheFormulationsValue) {
    EXPECT_NEAR(noise4(3e8f, 1.5f, 0.0f, 0.0f), 0.0032843f, 1e-7f);
    EXPECT_EQ(bitsOf(noise4(3e8f, 1.5f, 0.0f, 0.0f)), 0x3b573d5fu);
}

TEST(NoiseFar, FarPointsFollowTheFormulationBitForBit) {
    int nonZero = 0;
    for (const testing::FarPoint& p : testing::kFarPoints) {
        const float got = noise4(p.x, p.y, p.z, p.w);
        EXPECT_EQ(bitsOf(got), bitsOf(modelNoise(p.x, p.y, p.z, p.w)))
            << "at (" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << ") got " << got;
        EXPECT_TRUE(std::isfinite(got));
        nonZero += got != 0.0f;
    }
    // Far out the noise is coarse but not switched off.
    EXPECT_GT(nonZero, 8);
}

TEST(NoiseFar, PastTheLastLatticeIndexTheNoiseIsZero) {
    const float limit = 9223372036854775808.0f;  // 2^63
    const float below = std::nextafter(limit, 0.0f);
    const struct {
        float x, y, z, w;
    } beyond[] = {
        {limit, 0.0f, 0.0f, 0.0f},
        {-limit, 0.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 0.0f, limit},
        {7.1e18f, 0.0f, 0.0f, 0.0f},  // skewed x about 9.29e18
        {4.2e18f, 4.2e18f, 4.2e18f, 4.2e18f},
        {below, below, 0.0f, 0.0f},  // each argument fits, the skewed ones do not
        {std::numeric_limits<float>::max(), 0.0f, 0.0f, 0.0f},
    };
    for (const auto& p : beyond) {
        EXPECT_EQ(bitsOf(noise4(p.x, p.y, p.z, p.w)), 0u) << p.x << ", " << p.y << ", " << p.z << ", " << p.w;
        EXPECT_EQ(bitsOf(modelNoise(p.x, p.y, p.z, p.w)), 0u);
    }
    // A skewed coordinate just below the limit still follows the formulation: here x + y = 0
    // leaves no skew, so the arguments themselves are the skewed point.
    EXPECT_EQ(bitsOf(noise4(below, -below, 0.5f, 0.0f)), bitsOf(modelNoise(below, -below, 0.5f, 0.0f)));
}

TEST(NoiseFar, ModelAgreesNearTheOriginToo) {
    for (int a = -40; a <= 40; ++a)
        for (int b = -12; b <= 12; ++b) {
            const float x = a * 0.377f, y = b * 1.13f, z = static_cast<float>(b % 4), w = a * -0.061f;
            ASSERT_EQ(bitsOf(noise4(x, y, z, w)), bitsOf(modelNoise(x, y, z, w)))
                << x << ", " << y << ", " << z << ", " << w;
        }
}

}  // namespace
}  // namespace towerloom
