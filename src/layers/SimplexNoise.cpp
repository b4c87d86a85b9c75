#include "layers/SimplexNoise.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "layers/NoiseTables.h"

namespace towerloom {

namespace {

// The permutation, written twice so that an index of up to 511 needs no wrapping.
constexpr std::array<unsigned char, 512> makePerm() {
    std::array<unsigned char, 512> perm{};
    for (int n = 0; n < 512; ++n) perm[n] = noise_tables::kPermutation[n % 256];
    return perm;
}

// Row c, indexed by the six comparison bits of the corner offsets (32 x>y, 16 x>z, 8 y>z,
// 4 x>w, 2 y>w, 1 z>w), gives for x, y, z, w how many of the other three that coordinate
// exceeds. Rows whose bits describe no consistent ordering stay zero.
constexpr std::array<std::array<unsigned char, 4>, 64> makeSimplexTable() {
    std::array<std::array<unsigned char, 4>, 64> table{};
    for (int c = 0; c < 64; ++c) {
        const int xy = (c >> 5) & 1, xz = (c >> 4) & 1, yz = (c >> 3) & 1;
        const int xw = (c >> 2) & 1, yw = (c >> 1) & 1, zw = c & 1;
        const int rank[4] = {xy + xz + xw, (1 - xy) + yz + yw, (1 - xz) + (1 - yz) + zw,
                             (1 - xw) + (1 - yw) + (1 - zw)};
        bool seen[4] = {false, false, false, false};
        bool consistent = true;
        for (int r : rank) {
            if (seen[r]) consistent = false;
            seen[r] = true;
        }
        if (!consistent) continue;
        for (int a = 0; a < 4; ++a) table[c][a] = static_cast<unsigned char>(rank[a]);
    }
    return table;
}

constexpr auto kPerm = makePerm();
constexpr auto kSimplex = makeSimplexTable();

static_assert(kSimplex[0][0] == 0 && kSimplex[0][1] == 1 && kSimplex[0][2] == 2 && kSimplex[0][3] == 3);
static_assert(kSimplex[1][2] == 3 && kSimplex[1][3] == 2);
static_assert(kSimplex[2][0] == 0 && kSimplex[2][1] == 0 && kSimplex[2][2] == 0 && kSimplex[2][3] == 0);
static_assert(kSimplex[3][1] == 2 && kSimplex[3][2] == 3 && kSimplex[3][3] == 1);

using noise_tables::kF4;
using noise_tables::kG4;
using noise_tables::kG4x2;
using noise_tables::kG4x3;
using noise_tables::kG4x4;
using noise_tables::kLatticeLimit;

// The sum of four indices can reach 2^65; it is formed exactly and rounded to float once.
__extension__ typedef __int128 IndexSum;

// The exact sum of the four lattice indices, rounded to float once. In 64 bits when no partial
// sum overflows (always, unless the indices come near 2^63), else in 128 bits: the same value.
float indexSum(std::int64_t i, std::int64_t j, std::int64_t k, std::int64_t l) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(i, j, &sum) && !__builtin_add_overflow(sum, k, &sum) &&
        !__builtin_add_overflow(sum, l, &sum))
        return static_cast<float>(sum);
    return static_cast<float>(static_cast<IndexSum>(i) + j + k + l);
}

// Truncation minus one at and below zero: fastfloor(0) is -1, fastfloor(-2) is -3. The noise
// depends on this choice. v must be finite and below kLatticeLimit in magnitude, so that both
// the truncation and the subtraction stay within int64 (the largest float below 2^63 is 2^63 - 2^39).
std::int64_t fastfloor(float v) { return v > 0.0f ? static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v) - 1; }

float grad4(int hash, float x, float y, float z, float w) {
    const int h = hash & 31;
    const float a = h < 24 ? x : y;
    const float b = h < 16 ? y : z;
    const float e = h < 8 ? z : w;
    return ((h & 1) ? -a : a) + ((h & 2) ? -b : b) + ((h & 4) ? -e : e);
}

float contribution(int hash, float x, float y, float z, float w) {
    float r = 0.6f - x * x - y * y - z * z - w * w;
    if (r < 0.0f) return 0.0f;
    r *= r;
    return r * r * grad4(hash, x, y, z, w);
}

bool usable(float v) { return std::isfinite(v) && std::fabs(v) < kLatticeLimit; }

}  // namespace

float noise4(float x, float y, float z, float w) {
    if (!usable(x) || !usable(y) || !usable(z) || !usable(w)) return 0.0f;
    const float s = (x + y + z + w) * kF4;
    const float xs = x + s, ys = y + s, zs = z + s, ws = w + s;
    if (!usable(xs) || !usable(ys) || !usable(zs) || !usable(ws)) return 0.0f;
    const std::int64_t i = fastfloor(xs);
    const std::int64_t j = fastfloor(ys);
    const std::int64_t k = fastfloor(zs);
    const std::int64_t l = fastfloor(ws);

    const float t = indexSum(i, j, k, l) * kG4;
    const float x0 = x - (static_cast<float>(i) - t);
    const float y0 = y - (static_cast<float>(j) - t);
    const float z0 = z - (static_cast<float>(k) - t);
    const float w0 = w - (static_cast<float>(l) - t);

    const int c = (x0 > y0 ? 32 : 0) + (x0 > z0 ? 16 : 0) + (y0 > z0 ? 8 : 0) + (x0 > w0 ? 4 : 0) + (y0 > w0 ? 2 : 0) +
                  (z0 > w0 ? 1 : 0);
    const auto& row = kSimplex[c];
    const int i1 = row[0] >= 3, j1 = row[1] >= 3, k1 = row[2] >= 3, l1 = row[3] >= 3;
    const int i2 = row[0] >= 2, j2 = row[1] >= 2, k2 = row[2] >= 2, l2 = row[3] >= 2;
    const int i3 = row[0] >= 1, j3 = row[1] >= 1, k3 = row[2] >= 1, l3 = row[3] >= 1;

    const float x1 = x0 - i1 + kG4, y1 = y0 - j1 + kG4, z1 = z0 - k1 + kG4, w1 = w0 - l1 + kG4;
    const float x2 = x0 - i2 + kG4x2, y2 = y0 - j2 + kG4x2, z2 = z0 - k2 + kG4x2, w2 = w0 - l2 + kG4x2;
    const float x3 = x0 - i3 + kG4x3, y3 = y0 - j3 + kG4x3, z3 = z0 - k3 + kG4x3, w3 = w0 - l3 + kG4x3;
    const float x4 = x0 - 1.0f + kG4x4, y4 = y0 - 1.0f + kG4x4, z4 = z0 - 1.0f + kG4x4, w4 = w0 - 1.0f + kG4x4;

    // The low eight bits of a two's complement index, negative ones included.
    const int ii = static_cast<int>(i & 255), jj = static_cast<int>(j & 255);
    const int kk = static_cast<int>(k & 255), ll = static_cast<int>(l & 255);
    const auto hash = [&](int p, int q, int r, int u) {
        return kPerm[ii + p + kPerm[jj + q + kPerm[kk + r + kPerm[ll + u]]]];
    };

    const float n0 = contribution(hash(0, 0, 0, 0), x0, y0, z0, w0);
    const float n1 = contribution(hash(i1, j1, k1, l1), x1, y1, z1, w1);
    const float n2 = contribution(hash(i2, j2, k2, l2), x2, y2, z2, w2);
    const float n3 = contribution(hash(i3, j3, k3, l3), x3, y3, z3, w3);
    const float n4 = contribution(hash(1, 1, 1, 1), x4, y4, z4, w4);
    return 27.0f * (n0 + n1 + n2 + n3 + n4);
}

}  // namespace towerloom
