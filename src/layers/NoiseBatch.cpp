// The batch noise, compiled once per SIMD target by Highway's foreach_target; see NoiseBatch.h.
//
// Each lane follows noise4 operation by operation (same order, separate multiplies and adds, never
// fused; the build forbids contraction). Vector lanes hold lattice indices in 32 bits, which is
// exact while every skewed coordinate stays below kVectorLimit: the index sum then fits, and
// converting it to float rounds exactly as the scalar sum does. (Skewed coordinates below the
// limit bound the arguments too: the four add up to 2.236 times their sum, so none of the
// arguments can be far larger.) A vector with any lane outside that range (huge, non-finite) is
// recomputed by noise4 itself, so those lanes are right by construction.
//
// The hash of a corner depends only on the low eight bits of the cell's indices. Neighbouring
// samples mostly share a cell, so the sixteen corner hashes of a cell are worked out once, kept
// in a small cache of recent cells, and picked per lane by an in-register byte table lookup
// (each hash stored in the form the gradient wants, see kGradientCode). Only vectors whose lanes
// span many cells gather from the permutation lane by lane.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "layers/NoiseBatch.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if HWY_ARCH_X86
#include <cpuid.h>
#endif

#include "layers/NoiseBatch.h"
#include "layers/NoiseTables.h"
#include "layers/SimplexNoise.h"

#ifndef TOWERLOOM_NOISE_BATCH_ONCE
#define TOWERLOOM_NOISE_BATCH_ONCE
namespace towerloom::noise_batch_detail {

// grad4 of noise4 reads five bits h of a hash; this is the same choice laid out for the lanes:
// bits 0, 1, 2 flip the signs of the three terms (as in h), bit 3 takes w for the third term
// (h >= 8), bit 4 takes z for the second (h >= 16), bit 5 takes y for the first (h >= 24).
constexpr std::uint8_t gradientCode(int hash) {
    const int h = hash & 31;
    return static_cast<std::uint8_t>((h & 7) | (h >= 8 ? 8 : 0) | (h >= 16 ? 16 : 0) | (h >= 24 ? 32 : 0));
}

// The permutation twice over as 32-bit lanes for gathers (an index of up to 511 needs no
// wrapping), and the same entries as gradient codes for the last step of a hash.
struct GatherTable {
    alignas(64) std::int32_t perm[512];
    alignas(64) std::int32_t code[512];
    alignas(64) std::uint8_t perm8[512];
    constexpr GatherTable() : perm(), code(), perm8() {
        for (int n = 0; n < 512; ++n) {
            perm[n] = noise_tables::kPermutation[n % 256];
            code[n] = gradientCode(noise_tables::kPermutation[n % 256]);
            perm8[n] = noise_tables::kPermutation[n % 256];
        }
    }
};
inline constexpr GatherTable kGatherTable{};

// Skewed coordinates below this keep four 32-bit indices and their sum exact.
inline constexpr float kVectorLimit = 268435456.0f;  // 2^28
inline constexpr std::int32_t kVectorLimitBits = 0x4d800000;
static_assert(std::bit_cast<std::int32_t>(kVectorLimit) == kVectorLimitBits);

// Widest vector of any target, in floats: room for a padded tail.
inline constexpr std::size_t kMaxLanes = 64;

// The gradient codes of the sixteen corners of cells, keyed by the low eight bits of the cell's
// four indices (i | j << 8 | k << 16 | l << 24), corner (p, q, r, u) at p * 8 + q * 4 + r * 2 + u.
// A table depends on its key alone, so each thread keeps one cache for good: the cells of a
// picture come back row after row. Direct-mapped; a miss works the table out (30 look-ups).
class CellCache {
public:
    constexpr CellCache() {
        for (std::uint64_t& key : keys_) key = kEmpty;
    }

    const std::uint8_t* find(std::uint32_t key) {
        const std::uint32_t slot = (key * 0x9E3779B1u) >> (32 - kSlotBits);
        if (HWY_UNLIKELY(keys_[slot] != key)) fill(key, slot);
        return tables_[slot];
    }

private:
    static constexpr int kSlotBits = 8;
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};  // no 32-bit key

    HWY_NOINLINE void fill(std::uint32_t key, std::uint32_t slot) {
        const std::uint8_t* perm = kGatherTable.perm8;
        const int ii = static_cast<int>(key & 255), jj = static_cast<int>((key >> 8) & 255);
        const int kk = static_cast<int>((key >> 16) & 255), ll = static_cast<int>(key >> 24);
        int viaL[2], viaKL[4], viaJKL[8];
        for (int u = 0; u < 2; ++u) viaL[u] = perm[ll + u];
        for (int r = 0; r < 2; ++r)
            for (int u = 0; u < 2; ++u) viaKL[r * 2 + u] = perm[kk + r + viaL[u]];
        for (int q = 0; q < 2; ++q)
            for (int ru = 0; ru < 4; ++ru) viaJKL[q * 4 + ru] = perm[jj + q + viaKL[ru]];
        std::uint8_t* out = tables_[slot];
        for (int p = 0; p < 2; ++p)
            for (int qru = 0; qru < 8; ++qru)
                out[p * 8 + qru] = static_cast<std::uint8_t>(kGatherTable.code[ii + p + viaJKL[qru]]);
        keys_[slot] = key;
    }

    alignas(64) std::uint8_t tables_[1 << kSlotBits][16] = {};
    std::uint64_t keys_[1 << kSlotBits] = {};
};

// This thread's cache.
inline CellCache& cellCache() {
    static constinit thread_local CellCache cache;
    return cache;
}

// A NoiseShade with what every lane shares worked out once.
struct Shade {
    float scaleX, translateX, y, z, cutoff;
    float stretch;  // 1 / (1 - cutoff), as the layer computes it
    bool inverse;
    bool rowFinite;  // y and z finite: else every sample is 0 before inversion
};

// One byte of shadeNoiseRow, the layer's own steps one point at a time.
inline unsigned char shadeByte(float px, const Shade& p) {
    const float x = px / p.scaleX + p.translateX;
    float v = 0.0f;
    if (p.rowFinite && std::fabs(x) <= std::numeric_limits<float>::max()) {
        const float m = (noise4(x, p.y, p.z, 0.0f) + 1.0f) * 0.5f;
        const float r = (m - p.cutoff) * p.stretch;
        v = r > 0.0f ? r : 0.0f;
        v = r >= 1.0f ? 1.0f : v;
        v = p.cutoff >= m ? 0.0f : v;
    }
    if (p.inverse) v = 1.0f - v;
    const float scaled = v * 255.0f;
    return std::fabs(scaled) <= 1.0e6f ? static_cast<unsigned char>(static_cast<int>(scaled) & 0xFF) : 0;
}

// The entry points of one SIMD target.
struct Kernels {
    std::int64_t target;
    void (*batch)(const float*, const float*, const float*, const float*, float*, std::size_t);
    void (*row)(const float*, float, float, float, float*, std::size_t);
    void (*shadeRow)(const float*, const Shade&, unsigned char*, std::size_t);
};

}  // namespace towerloom::noise_batch_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace towerloom {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using noise_batch_detail::CellCache;
using noise_batch_detail::kMaxLanes;
using noise_batch_detail::Shade;

#if HWY_TARGET == HWY_SCALAR

// One lane at a time: the scalar noise itself.
void noise4BatchImpl(const float* HWY_RESTRICT x, const float* HWY_RESTRICT y, const float* HWY_RESTRICT z,
                     const float* HWY_RESTRICT w, float* HWY_RESTRICT out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) out[k] = noise4(x[k], y[k], z[k], w[k]);
}

void noise4RowImpl(const float* HWY_RESTRICT x, float y, float z, float w, float* HWY_RESTRICT out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) out[k] = noise4(x[k], y, z, w);
}

void shadeRowImpl(const float* HWY_RESTRICT x, const Shade& p, unsigned char* HWY_RESTRICT out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) out[k] = noise_batch_detail::shadeByte(x[k], p);
}

#else

using DF = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<DF>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;
using MF = hn::Mask<DF>;
using MI = hn::Mask<DI>;

// `yes` where the sign bit of `sign` is set, else `no`. Highway's IfNegativeThenElse means
// v < 0, which for an integer lane is its sign bit and nothing else; for a float lane -0 would
// not count (EMU128 compares exactly so), hence the integer lanes. Without a blend instruction
// (SSSE3) Highway's version reads more than the sign bit, so there the sign is spread over the
// lane first.
HWY_INLINE VF ifNegative(VI sign, VF yes, VF no) {
    const DF df;
#if HWY_TARGET == HWY_SSSE3
    return hn::IfThenElse(hn::MaskFromVec(hn::BitCast(df, hn::BroadcastSignBit(sign))), yes, no);
#else
    const DI di;
    return hn::BitCast(df, hn::IfNegativeThenElse(sign, hn::BitCast(di, yes), hn::BitCast(di, no)));
#endif
}

// `yes` where bit Bit of each lane of `code` is set, else `no`. Bit moved to the sign leaves the
// rest of the lane 0 for some codes (8, 24, 56 for bit 3): a float -0, an integer below 0.
template <int Bit>
HWY_INLINE VF pickIfBit(VI code, VF yes, VF no) {
#if HWY_TARGET <= HWY_AVX3
    const DF df;
    const DI di;
    return hn::IfThenElse(hn::RebindMask(df, hn::TestBit(code, hn::Set(di, 1 << Bit))), yes, no);
#else
    return ifNegative(hn::ShiftLeft<31 - Bit>(code), yes, no);
#endif
}

// grad4 of noise4 from a gradient code (kGradientCode; only the low byte of a lane is read).
// Flipping the sign bit is exactly the scalar negation.
HWY_INLINE VF gradient(VI code, VF x, VF y, VF z, VF w) {
    const DF df;
    const DI di;
    const VI signBit = hn::Set(di, std::numeric_limits<std::int32_t>::min());
    const VF a = pickIfBit<5>(code, y, x);
    const VF b = pickIfBit<4>(code, z, y);
    const VF e = pickIfBit<3>(code, w, z);
    const VF signA = hn::BitCast(df, hn::ShiftLeft<31>(code));
    const VF signB = hn::BitCast(df, hn::And(hn::ShiftLeft<30>(code), signBit));
    const VF signE = hn::BitCast(df, hn::And(hn::ShiftLeft<29>(code), signBit));
    return hn::Add(hn::Add(hn::Xor(a, signA), hn::Xor(b, signB)), hn::Xor(e, signE));
}

// contribution of noise4: (0.6 - x^2 - y^2 - z^2 - w^2), squared twice, times the gradient; +0 when
// negative. r is never -0 (it starts at 0.6 and only exact cancellation reaches zero), so its
// sign bit tells r < 0.
HWY_INLINE VF contribution(VI code, VF x, VF y, VF z, VF w) {
    const DF df;
    VF r = hn::Sub(hn::Set(df, 0.6f), hn::Mul(x, x));
    r = hn::Sub(r, hn::Mul(y, y));
    r = hn::Sub(r, hn::Mul(z, z));
    r = hn::Sub(r, hn::Mul(w, w));
    const VF r2 = hn::Mul(r, r);
    const VF n = hn::Mul(hn::Mul(r2, r2), gradient(code, x, y, z, w));
    return ifNegative(hn::BitCast(DI(), r), hn::Zero(df), n);
}

// Truncation toward zero of lanes known to fit an int32 (or whose result is discarded).
// Highway's ConvertTo also saturates overflowing lanes, four more operations per conversion on
// x86 that the noise's range check already makes unnecessary.
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128
HWY_INLINE __m128i truncateRaw(__m128 v) { return _mm_cvttps_epi32(v); }
#if HWY_TARGET <= HWY_AVX2
HWY_INLINE __m256i truncateRaw(__m256 v) { return _mm256_cvttps_epi32(v); }
#endif
#if HWY_TARGET <= HWY_AVX3
HWY_INLINE __m512i truncateRaw(__m512 v) { return _mm512_cvttps_epi32(v); }
#endif
HWY_INLINE VI truncateInRange(VF v) { return VI{truncateRaw(v.raw)}; }
#else
HWY_INLINE VI truncateInRange(VF v) { return hn::ConvertTo(DI(), v); }
#endif

// fastfloor of noise4: truncation, minus one at and below zero.
HWY_INLINE VI fastfloor(VF v) {
    const DF df;
    const DI di;
    const VI truncated = truncateInRange(v);
    // All ones (-1) where v <= 0.
    return hn::Add(truncated, hn::BitCast(di, hn::VecFromMask(df, v <= hn::Zero(df))));
}

// The gradient codes of the five corners of each lane's simplex.
struct CornerCodes {
    VI c0, c1, c2, c3, c4;
};

// Looks up the corners `index` (p * 8 + q * 4 + r * 2 + u in each lane's low byte) in a cell's
// table of sixteen codes, held in every 128-bit block of a vector.
HWY_INLINE VI lookUp(VI table, VI index) { return hn::TableLookupBytes(table, index); }

HWY_INLINE VI tableOf(const std::uint8_t* codes) {
    const hn::Repartition<std::uint8_t, DI> du8;
    return hn::BitCast(DI(), hn::LoadDup128(du8, codes));
}

// The codes by gathering from the permutation, lane by lane: works for any mix of cells.
HWY_INLINE CornerCodes gatherCodes(VI i, VI j, VI k, VI l, const VI index[3]) {
    const DI di;
    const std::int32_t* perm = noise_batch_detail::kGatherTable.perm;
    const std::int32_t* code = noise_batch_detail::kGatherTable.code;
    const VI mask = hn::Set(di, 255), one = hn::Set(di, 1);
    const VI ii = hn::And(i, mask), jj = hn::And(j, mask), kk = hn::And(k, mask), ll = hn::And(l, mask);
    const VI permL0 = hn::GatherIndex(di, perm, ll);
    const VI permL1 = hn::GatherIndex(di, perm, hn::Add(ll, one));
    const auto codeOf = [&](VI steps) {
        const VI p = hn::And(hn::ShiftRight<3>(steps), one), q = hn::And(hn::ShiftRight<2>(steps), one);
        const VI r = hn::And(hn::ShiftRight<1>(steps), one);
        const VI viaL = hn::IfThenElse(hn::TestBit(steps, one), permL1, permL0);
        VI h = hn::GatherIndex(di, perm, hn::Add(hn::Add(kk, r), viaL));
        h = hn::GatherIndex(di, perm, hn::Add(hn::Add(jj, q), h));
        return hn::GatherIndex(di, code, hn::Add(hn::Add(ii, p), h));
    };
    return {codeOf(hn::Zero(di)), codeOf(index[0]), codeOf(index[1]), codeOf(index[2]), codeOf(hn::Set(di, 15))};
}

// The cache, and the cell of the vector before in registers: most vectors lie in that cell.
struct Cells {
    explicit Cells(CellCache& c) : cache(c) { take(0); }
    void take(std::uint32_t cell) {
        const DI di;
        const std::uint8_t* codes = cache.find(cell);
        key = hn::Set(di, static_cast<std::int32_t>(cell));
        table = tableOf(codes);
        c0 = hn::Set(di, codes[0]);
        c4 = hn::Set(di, codes[15]);
    }
    CellCache& cache;
    VI key, table, c0, c4;
};

// The codes from the cells' tables where the lanes lie in at most two cells (as
// neighbouring samples mostly do); false when they span more.
HWY_INLINE bool tableCodes(VI key, const VI index[3], Cells& cells, CornerCodes& out) {
    const DI di;
    if (HWY_LIKELY(hn::AllTrue(di, key == cells.key))) {
        out = {cells.c0, lookUp(cells.table, index[0]), lookUp(cells.table, index[1]), lookUp(cells.table, index[2]),
               cells.c4};
        return true;
    }
    const std::uint32_t first = static_cast<std::uint32_t>(hn::GetLane(key));
    const MI same = key == hn::Set(di, static_cast<std::int32_t>(first));
    if (hn::AllTrue(di, same)) {
        cells.take(first);
        out = {cells.c0, lookUp(cells.table, index[0]), lookUp(cells.table, index[1]), lookUp(cells.table, index[2]),
               cells.c4};
        return true;
    }
    // Two cells (a vector crossing a cell boundary), seen before any table is looked up: lanes
    // scattered over more cells gather, which costs less than a table for each.
    HWY_ALIGN std::int32_t keys[kMaxLanes];
    hn::Store(key, di, keys);
    const std::int32_t second = keys[hn::FindFirstTrue(di, hn::Not(same))];
    if (!hn::AllTrue(di, hn::Or(same, key == hn::Set(di, second)))) return false;
    const VI corner0 = hn::Zero(di), corner4 = hn::Set(di, 15);
    const VI a = tableOf(cells.cache.find(first));
    const VI b = tableOf(cells.cache.find(static_cast<std::uint32_t>(second)));
    const auto pick = [&](VI index) { return hn::IfThenElse(same, lookUp(a, index), lookUp(b, index)); };
    out = {pick(corner0), pick(index[0]), pick(index[1]), pick(index[2]), pick(corner4)};
    return true;
}

struct Offsets {
    VF x, y, z, w;
};

// A middle corner: its offsets and its index p * 8 + q * 4 + r * 2 + u in the cell.
struct Corner {
    VF x, y, z, w;
    VI index;
};

// The corner that steps along every axis of rank Least or more. x - 0 is x exactly, so a step
// is a choice between the offset and the offset minus one.
template <int Least>
HWY_INLINE Corner corner(VI rx, VI ry, VI rz, VI rw, const Offsets& at, const Offsets& less, VF g) {
    const DF df;
    const DI di;
    const VI least = hn::Set(di, Least - 1);
    const MI sx = rx > least, sy = ry > least, sz = rz > least, sw = rw > least;
    const auto pick = [&](MI step, VF stepped, VF stays) {
        return hn::Add(hn::IfThenElse(hn::RebindMask(df, step), stepped, stays), g);
    };
    const VI index = hn::Or(hn::Or(hn::IfThenElseZero(sx, hn::Set(di, 8)), hn::IfThenElseZero(sy, hn::Set(di, 4))),
                            hn::Or(hn::IfThenElseZero(sz, hn::Set(di, 2)), hn::IfThenElseZero(sw, hn::Set(di, 1))));
    return {pick(sx, less.x, at.x), pick(sy, less.y, at.y), pick(sz, less.z, at.z), pick(sw, less.w, at.w), index};
}

// One vector of noise4, for lanes whose skewed coordinates all lie within kVectorLimit.
HWY_INLINE VF noiseLanes(VF x, VF y, VF z, VF w, VF xs, VF ys, VF zs, VF ws, Cells& cells) {
    using namespace noise_tables;
    const DF df;
    const DI di;

    const VI i = fastfloor(xs), j = fastfloor(ys), k = fastfloor(zs), l = fastfloor(ws);
    const VI sum = hn::Add(hn::Add(hn::Add(i, j), k), l);
    const VF t = hn::Mul(hn::ConvertTo(df, sum), hn::Set(df, kG4));
    const VF x0 = hn::Sub(x, hn::Sub(hn::ConvertTo(df, i), t));
    const VF y0 = hn::Sub(y, hn::Sub(hn::ConvertTo(df, j), t));
    const VF z0 = hn::Sub(z, hn::Sub(hn::ConvertTo(df, k), t));
    const VF w0 = hn::Sub(w, hn::Sub(hn::ConvertTo(df, l), t));

    // How many of the other three each offset exceeds; of two equal offsets the later counts as
    // larger, as in the scalar table. A true comparison is -1 as an integer.
    const auto gt = [&](VF a, VF b) { return hn::BitCast(di, hn::VecFromMask(df, a > b)); };
    const VI xy = gt(x0, y0), xz = gt(x0, z0), yz = gt(y0, z0);
    const VI xw = gt(x0, w0), yw = gt(y0, w0), zw = gt(z0, w0);
    const VI rx = hn::Sub(hn::Sub(hn::Sub(hn::Zero(di), xy), xz), xw);
    const VI ry = hn::Sub(hn::Sub(hn::Add(hn::Set(di, 1), xy), yz), yw);
    const VI rz = hn::Sub(hn::Add(hn::Add(hn::Set(di, 2), xz), yz), zw);
    const VI rw = hn::Add(hn::Add(hn::Add(hn::Set(di, 3), xw), yw), zw);

    // Corner c (1, 2, 3) steps along every axis whose rank is at least 4 - c.
    const VF one = hn::Set(df, 1.0f);
    const Offsets at{x0, y0, z0, w0};
    const Offsets less{hn::Sub(x0, one), hn::Sub(y0, one), hn::Sub(z0, one), hn::Sub(w0, one)};
    const Corner c1 = corner<3>(rx, ry, rz, rw, at, less, hn::Set(df, kG4));
    const Corner c2 = corner<2>(rx, ry, rz, rw, at, less, hn::Set(df, kG4x2));
    const Corner c3 = corner<1>(rx, ry, rz, rw, at, less, hn::Set(df, kG4x3));
    const VI index[3] = {c1.index, c2.index, c3.index};

    // The cell's key: the low eight bits of each index.
    const VI low = hn::Set(di, 255);
    const VI key = hn::Or(hn::Or(hn::And(i, low), hn::ShiftLeft<8>(hn::And(j, low))),
                          hn::Or(hn::ShiftLeft<16>(hn::And(k, low)), hn::ShiftLeft<24>(l)));
    CornerCodes codes;
    if (!tableCodes(key, index, cells, codes)) codes = gatherCodes(i, j, k, l, index);

    const VF n0 = contribution(codes.c0, x0, y0, z0, w0);
    const VF n1 = contribution(codes.c1, c1.x, c1.y, c1.z, c1.w);
    const VF n2 = contribution(codes.c2, c2.x, c2.y, c2.z, c2.w);
    const VF n3 = contribution(codes.c3, c3.x, c3.y, c3.z, c3.w);
    const VF g4 = hn::Set(df, kG4x4);
    const VF n4 =
        contribution(codes.c4, hn::Add(less.x, g4), hn::Add(less.y, g4), hn::Add(less.z, g4), hn::Add(less.w, g4));
    return hn::Mul(hn::Set(df, 27.0f), hn::Add(hn::Add(hn::Add(hn::Add(n0, n1), n2), n3), n4));
}

// True when every lane of every skewed coordinate lies below kVectorLimit (and is not NaN):
// compared as the integers of their magnitudes' bits.
HWY_INLINE bool inVectorRange(VF xs, VF ys, VF zs, VF ws) {
    const DI di;
    const VI magnitude = hn::Set(di, std::numeric_limits<std::int32_t>::max());
    const auto bits = [&](VF v) { return hn::And(hn::BitCast(di, v), magnitude); };
    const VI largest = hn::Max(hn::Max(bits(xs), bits(ys)), hn::Max(bits(zs), bits(ws)));
    return hn::AllTrue(di, largest < hn::Set(di, noise_batch_detail::kVectorLimitBits));
}

// One vector of noise4. A vector with any lane beyond kVectorLimit (or not finite) goes through
// noise4 lane by lane.
HWY_INLINE VF noiseVector(VF x, VF y, VF z, VF w, Cells& cells) {
    const DF df;
    const VF s = hn::Mul(hn::Add(hn::Add(hn::Add(x, y), z), w), hn::Set(df, noise_tables::kF4));
    const VF xs = hn::Add(x, s), ys = hn::Add(y, s), zs = hn::Add(z, s), ws = hn::Add(w, s);
    if (HWY_LIKELY(inVectorRange(xs, ys, zs, ws))) return noiseLanes(x, y, z, w, xs, ys, zs, ws, cells);
    HWY_ALIGN float xa[kMaxLanes], ya[kMaxLanes], za[kMaxLanes], wa[kMaxLanes];
    hn::Store(x, df, xa);
    hn::Store(y, df, ya);
    hn::Store(z, df, za);
    hn::Store(w, df, wa);
    for (std::size_t n = 0; n < hn::Lanes(df); ++n) xa[n] = noise4(xa[n], ya[n], za[n], wa[n]);
    return hn::Load(df, xa);
}

// Loads up to a vector of floats, the lanes past `lanes` 0 (a safe point whose results are dropped).
HWY_INLINE VF loadPartial(const float* HWY_RESTRICT from, std::size_t lanes) {
    const DF df;
    HWY_ALIGN float padded[kMaxLanes] = {};
    for (std::size_t n = 0; n < lanes; ++n) padded[n] = from[n];
    return hn::Load(df, padded);
}

HWY_INLINE void storePartial(VF v, float* HWY_RESTRICT to, std::size_t lanes) {
    HWY_ALIGN float full[kMaxLanes];
    hn::Store(v, DF(), full);
    for (std::size_t n = 0; n < lanes; ++n) to[n] = full[n];
}

void noise4BatchImpl(const float* HWY_RESTRICT x, const float* HWY_RESTRICT y, const float* HWY_RESTRICT z,
                     const float* HWY_RESTRICT w, float* HWY_RESTRICT out, std::size_t count) {
    const DF df;
    const std::size_t lanes = hn::Lanes(df);
    Cells cells(noise_batch_detail::cellCache());
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes)
        hn::StoreU(
            noiseVector(hn::LoadU(df, x + k), hn::LoadU(df, y + k), hn::LoadU(df, z + k), hn::LoadU(df, w + k), cells),
            df, out + k);
    if (k < count) {
        const std::size_t rest = count - k;
        storePartial(noiseVector(loadPartial(x + k, rest), loadPartial(y + k, rest), loadPartial(z + k, rest),
                                 loadPartial(w + k, rest), cells),
                     out + k, rest);
    }
}

void noise4RowImpl(const float* HWY_RESTRICT x, float y, float z, float w, float* HWY_RESTRICT out, std::size_t count) {
    const DF df;
    const std::size_t lanes = hn::Lanes(df);
    const VF vy = hn::Set(df, y), vz = hn::Set(df, z), vw = hn::Set(df, w);
    Cells cells(noise_batch_detail::cellCache());
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes)
        hn::StoreU(noiseVector(hn::LoadU(df, x + k), vy, vz, vw, cells), df, out + k);
    if (k < count) storePartial(noiseVector(loadPartial(x + k, count - k), vy, vz, vw, cells), out + k, count - k);
}

// A Shade's numbers in vectors. Built once per row: inside the loop the stores of bytes may
// alias the Shade (a char store aliases anything), so it would be read and broadcast anew for
// every vector.
struct ShadeLanes {
    explicit ShadeLanes(const Shade& p)
        : scaleX(hn::Set(DF(), p.scaleX)),
          translateX(hn::Set(DF(), p.translateX)),
          y(hn::Set(DF(), p.y)),
          z(hn::Set(DF(), p.z)),
          cutoff(hn::Set(DF(), p.cutoff)),
          stretch(hn::Set(DF(), p.stretch)),
          inverse(p.inverse),
          rowFinite(p.rowFinite) {}
    VF scaleX, translateX, y, z, cutoff, stretch;
    bool inverse, rowFinite;
};

// shadeByte for one vector of points.
HWY_INLINE void shadeLanes(VF px, const ShadeLanes& p, Cells& cells, unsigned char* HWY_RESTRICT out,
                           std::size_t lanes) {
    const DF df;
    const DI di;
    const VF x = hn::Add(hn::Div(px, p.scaleX), p.translateX);
    VF v = hn::Zero(df);
    if (p.rowFinite) {
        const VF noise = noiseVector(x, p.y, p.z, hn::Zero(df), cells);
        // aboveCutoff: every step worked out, then chosen.
        const VF m = hn::Mul(hn::Add(noise, hn::Set(df, 1.0f)), hn::Set(df, 0.5f));
        const VF r = hn::Mul(hn::Sub(m, p.cutoff), p.stretch);
        v = hn::IfThenElseZero(r > hn::Zero(df), r);
        v = hn::IfThenElse(r >= hn::Set(df, 1.0f), hn::Set(df, 1.0f), v);
        v = hn::IfThenZeroElse(p.cutoff >= m, v);
        v = hn::IfThenElseZero(hn::Abs(x) <= hn::Set(df, std::numeric_limits<float>::max()), v);
    }
    if (p.inverse) v = hn::Sub(hn::Set(df, 1.0f), v);
    const VF scaled = hn::Mul(v, hn::Set(df, 255.0f));
    const VI byte = hn::IfThenElseZero(hn::RebindMask(di, hn::Abs(scaled) <= hn::Set(df, 1.0e6f)),
                                       hn::And(truncateInRange(scaled), hn::Set(di, 255)));
    const hn::Rebind<std::uint8_t, DI> du8;
    const auto bytes = hn::DemoteTo(du8, byte);
    if (lanes == hn::Lanes(df)) {
        hn::StoreU(bytes, du8, out);
    } else {
        HWY_ALIGN std::uint8_t full[kMaxLanes];
        hn::Store(bytes, du8, full);
        std::memcpy(out, full, lanes);
    }
}

void shadeRowImpl(const float* HWY_RESTRICT x, const Shade& shade, unsigned char* HWY_RESTRICT out, std::size_t count) {
    const DF df;
    const std::size_t lanes = hn::Lanes(df);
    const ShadeLanes p(shade);
    Cells cells(noise_batch_detail::cellCache());
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes) shadeLanes(hn::LoadU(df, x + k), p, cells, out + k, lanes);
    if (k < count) shadeLanes(loadPartial(x + k, count - k), p, cells, out + k, count - k);
}

#endif  // HWY_TARGET == HWY_SCALAR

extern const noise_batch_detail::Kernels kKernels;
const noise_batch_detail::Kernels kKernels = {HWY_TARGET, &noise4BatchImpl, &noise4RowImpl, &shadeRowImpl};

}  // namespace HWY_NAMESPACE
}  // namespace towerloom
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace towerloom {

namespace {

using noise_batch_detail::Kernels;

// The compiled targets, best first. Highway's own dispatch would need its shared library, whose
// loading alone (it calibrates a timer) costs every run of the program a few milliseconds, noise
// or none; so the target is picked here from the processor's features, the same ones the
// compiler was allowed for each target.
const Kernels* const kCompiled[] = {
#if HWY_TARGETS & HWY_AVX3
    &N_AVX3::kKernels,
#endif
#if HWY_TARGETS & HWY_AVX2
    &N_AVX2::kKernels,
#endif
#if HWY_TARGETS & HWY_SSE4
    &N_SSE4::kKernels,
#endif
#if HWY_TARGETS & HWY_SSSE3
    &N_SSSE3::kKernels,
#endif
#if HWY_TARGETS & HWY_EMU128
    &N_EMU128::kKernels,
#endif
#if HWY_TARGETS & HWY_SCALAR
    &N_SCALAR::kKernels,
#endif
};

#if HWY_ARCH_X86
// Not every compiler's __builtin_cpu_supports knows F16C; the AVX test above it covers the
// registers' support by the system.
bool hasF16c() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_F16C) != 0;
}
#endif

bool processorRuns(std::int64_t target) {
#if HWY_ARCH_X86
    __builtin_cpu_init();
    const bool ssse3 = __builtin_cpu_supports("sse2") && __builtin_cpu_supports("ssse3");
    const bool sse4 = ssse3 && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2") &&
                      __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes");
    const bool avx2 = sse4 && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
                      __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                      __builtin_cpu_supports("fma") && hasF16c();
    const bool avx3 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
    switch (target) {
        case HWY_AVX3: return avx3;
        case HWY_AVX2: return avx2;
        case HWY_SSE4: return sse4;
        case HWY_SSSE3: return ssse3;
        default: break;
    }
#endif
    // The portable targets, and the one the whole program is built for.
    return target == HWY_EMU128 || target == HWY_SCALAR || target == HWY_STATIC_TARGET;
}

const Kernels* bestKernels() {
    for (const Kernels* k : kCompiled)
        if (processorRuns(k->target)) return k;
    return kCompiled[sizeof(kCompiled) / sizeof(kCompiled[0]) - 1];
}

std::atomic<const Kernels*> gForced{nullptr};

const Kernels& kernels() {
    static const Kernels* const kBest = bestKernels();
    const Kernels* forced = gForced.load(std::memory_order_relaxed);
    return forced != nullptr ? *forced : *kBest;
}

}  // namespace

void noise4Batch(const float* x, const float* y, const float* z, const float* w, float* out, std::size_t count) {
    kernels().batch(x, y, z, w, out, count);
}

void noise4Row(const float* x, float y, float z, float w, float* out, std::size_t count) {
    kernels().row(x, y, z, w, out, count);
}

void shadeNoiseRow(const float* x, const NoiseShade& shade, unsigned char* out, std::size_t count) {
    const noise_batch_detail::Shade lanes = {shade.scaleX,  shade.translateX,
                                             shade.y,       shade.z,
                                             shade.cutoff,  1.0f / (1.0f - shade.cutoff),
                                             shade.inverse, std::isfinite(shade.y) && std::isfinite(shade.z)};
    kernels().shadeRow(x, lanes, out, count);
}

const char* noiseBatchTarget() { return hwy::TargetName(kernels().target); }

std::vector<std::int64_t> noiseBatchTargets() {
    std::vector<std::int64_t> targets;
    for (const Kernels* k : kCompiled)
        if (processorRuns(k->target)) targets.push_back(k->target);
    return targets;
}

bool forceNoiseBatchTarget(std::int64_t target) {
    if (target == 0) {
        gForced.store(nullptr);
        return true;
    }
    for (const Kernels* k : kCompiled)
        if (k->target == target && processorRuns(target)) {
            gForced.store(k);
            return true;
        }
    return false;
}

}  // namespace towerloom
#endif  // HWY_ONCE
