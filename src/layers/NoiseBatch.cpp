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
// (each hash stored in the form the gradient wants, see gradientCode). Only vectors whose lanes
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
#include <utility>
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

// The codes of a simplex's corners, packed one byte a corner into each 32-bit lane: corner 0 in
// bits 0-7, corners 3, 2, 1 in bits 8-15, 16-23, 24-31. One byte look-up in a cell's table then
// yields four corners' codes, and corner 1's step is where a blend reads its choice (the sign).
constexpr int kCorner0Byte = 0;
constexpr int kCornerByte[4] = {0, 3, 2, 1};  // byte of middle corner c (1, 2, 3)

// `yes` where bit Bit of the code in byte Byte of each lane is set, else `no`. The bit moved to the
// sign is read as an integer's sign: below it the lane holds the code's other bits and the other
// corners' codes, which may leave it 0 (a float -0, which a float's test would miss).
template <int Byte, int Bit>
HWY_INLINE VF pickIfBit(VI codes, VF yes, VF no) {
#if HWY_TARGET <= HWY_AVX3
    const DF df;
    const DI di;
    return hn::IfThenElse(hn::RebindMask(df, hn::TestBit(codes, hn::Set(di, 1 << (8 * Byte + Bit)))), yes, no);
#else
    return ifNegative(hn::ShiftLeft<31 - 8 * Byte - Bit>(codes), yes, no);
#endif
}

// Bit Bit of the code in byte Byte of each lane as a float's sign bit, the rest 0.
template <int Byte, int Bit>
HWY_INLINE VF signOfBit(VI codes) {
    const DF df;
    const VI moved = hn::ShiftLeft<31 - 8 * Byte - Bit>(codes);
    if constexpr (8 * Byte + Bit == 0) return hn::BitCast(df, moved);  // nothing left below it
    return hn::BitCast(df, hn::And(moved, hn::Set(DI(), std::numeric_limits<std::int32_t>::min())));
}

// grad4 of noise4 from the gradient code in byte Byte of each lane (gradientCode). Flipping the
// sign bit is exactly the scalar negation.
template <int Byte>
HWY_INLINE VF gradient(VI codes, VF x, VF y, VF z, VF w) {
    const VF a = pickIfBit<Byte, 5>(codes, y, x);
    const VF b = pickIfBit<Byte, 4>(codes, z, y);
    const VF e = pickIfBit<Byte, 3>(codes, w, z);
    return hn::Add(hn::Add(hn::Xor(a, signOfBit<Byte, 0>(codes)), hn::Xor(b, signOfBit<Byte, 1>(codes))),
                   hn::Xor(e, signOfBit<Byte, 2>(codes)));
}

// A constant made opaque to the compiler on SSE4 and SSSE3: built once per loop, it stays in a
// register or is read from the stack by the instruction that uses it. Else GCC rebuilds each
// float constant from a scalar load and a shuffle at each use inside a loop that needs every
// register.
HWY_INLINE VF hidden(VF v) {
#if HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    asm("" : "+x"(v.raw));
#endif
    return v;
}

// The noise's float constants, broadcast once per loop.
struct Numbers {
    Numbers()
        : f4(hidden(hn::Set(DF(), noise_tables::kF4))),
          g4(hidden(hn::Set(DF(), noise_tables::kG4))),
          g4x2(hidden(hn::Set(DF(), noise_tables::kG4x2))),
          g4x3(hidden(hn::Set(DF(), noise_tables::kG4x3))),
          g4x4(hidden(hn::Set(DF(), noise_tables::kG4x4))),
          one(hidden(hn::Set(DF(), 1.0f))),
          radius(hidden(hn::Set(DF(), 0.6f))),
          scale(hidden(hn::Set(DF(), 27.0f))) {}
    VF f4, g4, g4x2, g4x3, g4x4, one;
    VF radius;  // 0.6, the squared radius of a corner's reach
    VF scale;   // 27
};

// contribution of noise4: (0.6 - x^2 - y^2 - z^2 - w^2), squared twice, times the gradient; +0 when
// negative. r is never -0 (it starts at 0.6 and only exact cancellation reaches zero), so its
// sign bit tells r < 0. SkipFar: when every lane lies out of the corner's reach, the rest is not
// worked out. Points of a preview row lie close together, so they mostly agree and the branch is
// well predicted; the batch noise in general measured slower with it.
template <int Byte, bool SkipFar>
HWY_INLINE VF contribution(VI codes, VF x, VF y, VF z, VF w, const Numbers& nums) {
    const DF df;
    VF r = hn::Sub(nums.radius, hn::Mul(x, x));
    r = hn::Sub(r, hn::Mul(y, y));
    r = hn::Sub(r, hn::Mul(z, z));
    r = hn::Sub(r, hn::Mul(w, w));
    if (SkipFar && hn::AllTrue(DI(), hn::BitCast(DI(), r) < hn::Zero(DI()))) return hn::Zero(df);
    const VF r2 = hn::Mul(r, r);
    const VF n = hn::Mul(hn::Mul(r2, r2), gradient<Byte>(codes, x, y, z, w));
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

// The codes of each lane's five corners: corners 0 to 3 packed as above, corner 4 in the low byte.
struct CornerCodes {
    VI packed, c4;
};

// Looks up packed corner indices (p * 8 + q * 4 + r * 2 + u in each byte) in a cell's table of
// sixteen codes, held in every 128-bit block of a vector.
HWY_INLINE VI lookUp(VI table, VI index) { return hn::TableLookupBytes(table, index); }

HWY_INLINE VI tableOf(const std::uint8_t* codes) {
    const hn::Repartition<std::uint8_t, DI> du8;
    return hn::BitCast(DI(), hn::LoadDup128(du8, codes));
}

// The codes by gathering from the permutation, lane by lane: works for any mix of cells.
HWY_INLINE CornerCodes gatherCodes(VI i, VI j, VI k, VI l, VI index) {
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
    const VI nibble = hn::Set(di, 15);
    const VI c1 = codeOf(hn::And(hn::ShiftRight<24>(index), nibble));
    const VI c2 = codeOf(hn::And(hn::ShiftRight<16>(index), nibble));
    const VI c3 = codeOf(hn::And(hn::ShiftRight<8>(index), nibble));
    const VI packed = hn::Or(hn::Or(codeOf(hn::Zero(di)), hn::ShiftLeft<8>(c3)),
                             hn::Or(hn::ShiftLeft<16>(c2), hn::ShiftLeft<24>(c1)));
    return {packed, codeOf(nibble)};
}

// The cache, and the cell of the vector before in registers: most vectors lie in that cell,
// which four comparisons of the lattice indices tell.
struct Cells {
    explicit Cells(CellCache& c) : cache(c) { take(0, 0, 0, 0); }
    void take(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t l) {
        const DI di;
        const std::uint8_t* codes = cache.find(keyOf(i, j, k, l));
        ci = hn::Set(di, i);
        cj = hn::Set(di, j);
        ck = hn::Set(di, k);
        cl = hn::Set(di, l);
        table = tableOf(codes);
        c4 = hn::Set(di, codes[15]);
    }
    bool holds(VI i, VI j, VI k, VI l) const {
        const DI di;
        return hn::AllTrue(di, hn::And(hn::And(i == ci, j == cj), hn::And(k == ck, l == cl)));
    }
    // The cell's key: the low eight bits of each index.
    static std::uint32_t keyOf(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t l) {
        return (static_cast<std::uint32_t>(i) & 255) | (static_cast<std::uint32_t>(j) & 255) << 8 |
               (static_cast<std::uint32_t>(k) & 255) << 16 | static_cast<std::uint32_t>(l) << 24;
    }
    CellCache& cache;
    VI ci, cj, ck, cl, table, c4;
};

// The codes where some lane lies outside the cell of the vector before: from the cells' tables
// where the lanes lie in at most two cells (a vector crossing a cell boundary), seen before any
// table is looked up; lanes scattered over more cells gather, which costs less than a table each.
HWY_INLINE CornerCodes codesInOtherCells(VI i, VI j, VI k, VI l, VI index, Cells& cells) {
    const DI di;
    const VI low = hn::Set(di, 255);
    const VI key = hn::Or(hn::Or(hn::And(i, low), hn::ShiftLeft<8>(hn::And(j, low))),
                          hn::Or(hn::ShiftLeft<16>(hn::And(k, low)), hn::ShiftLeft<24>(l)));
    const std::int32_t first = hn::GetLane(key);
    const MI same = key == hn::Set(di, first);
    if (hn::AllTrue(di, same)) {
        // Lanes with the same key share the table even when their indices differ by 256.
        cells.take(hn::GetLane(i), hn::GetLane(j), hn::GetLane(k), hn::GetLane(l));
        return {lookUp(cells.table, index), cells.c4};
    }
    HWY_ALIGN std::int32_t keys[kMaxLanes];
    hn::Store(key, di, keys);
    const std::int32_t second = keys[hn::FindFirstTrue(di, hn::Not(same))];
    if (!hn::AllTrue(di, hn::Or(same, key == hn::Set(di, second)))) return gatherCodes(i, j, k, l, index);
    const std::uint8_t* a = cells.cache.find(static_cast<std::uint32_t>(first));
    const VI tableA = tableOf(a), c4A = hn::Set(di, a[15]);
    const std::uint8_t* b = cells.cache.find(static_cast<std::uint32_t>(second));
    return {hn::IfThenElse(same, lookUp(tableA, index), lookUp(tableOf(b), index)),
            hn::IfThenElse(same, c4A, hn::Set(di, b[15]))};
}

struct Offsets {
    VF x, y, z, w;
};

// Where each lane's simplex steps along one axis, given the axis's rank (how many of the other
// three offsets it exceeds) in every byte: a byte mask per corner, in that corner's byte. Corner
// c steps along the axes of rank 4 - c or more; corner 0 along none.
HWY_INLINE VI axisSteps(VI rank) {
    const hn::Repartition<std::int8_t, DI> d8;
    const VI least = hn::Set(DI(), 0x0201007F);  // per byte: rank above which the corner steps
    return hn::BitCast(DI(), hn::VecFromMask(d8, hn::BitCast(d8, rank) > hn::BitCast(d8, least)));
}

// The offsets of middle corner c: the offset minus one along each axis it steps, plus c times kG4.
// x - 0 is x exactly, so a step is a choice between the offset and the offset minus one.
template <int C>
HWY_INLINE Offsets cornerOffsets(const VI steps[4], const VI ranks[4], const Offsets& at, const Offsets& less, VF g) {
    const auto pick = [&](int axis, VF stepped, VF stays) {
#if HWY_TARGET <= HWY_AVX3
        // A comparison gives the mask register a blend wants at once (ranks repeat in each byte).
        const DI di;
        const MI step = ranks[axis] > hn::Set(di, (3 - C) * 0x01010101);
        return hn::Add(hn::IfThenElse(hn::RebindMask(DF(), step), stepped, stays), g);
#else
        // The corner's byte moved to the top: its mask's sign is the step.
        return hn::Add(ifNegative(hn::ShiftLeft<8 * (3 - kCornerByte[C])>(steps[axis]), stepped, stays), g);
#endif
    };
    return {pick(0, less.x, at.x), pick(1, less.y, at.y), pick(2, less.z, at.z), pick(3, less.w, at.w)};
}

// Where a vector's lanes lie: their cell, their offsets in it, and the corners of their simplex.
struct Simplex {
    VI i, j, k, l;
    Offsets at;
    VI ranks[4];  // of each axis, in every byte
    VI steps[4];  // axisSteps of each axis
    VI index;     // the packed corner indices
};

// The simplex of noise4 around each lane, for lanes whose skewed coordinates lie within kVectorLimit.
// Flat: z and w are +0 in every lane (the preview's plane). Then zs and ws equal s, or are both
// zeros, so k and l are the same index, and z - (k - t) and w - (l - t) the same offset: worked out
// once, and the comparison of the two is false.
template <bool Flat = false>
HWY_INLINE Simplex locate(VF x, VF y, VF z, VF w, VF xs, VF ys, VF zs, VF ws, const Numbers& nums) {
    const DF df;
    const DI di;
    const hn::Repartition<std::int8_t, DI> d8;
    Simplex s;
    s.i = fastfloor(xs);
    s.j = fastfloor(ys);
    s.k = fastfloor(zs);
    s.l = Flat ? s.k : fastfloor(ws);
    const VI sum = hn::Add(hn::Add(hn::Add(s.i, s.j), s.k), s.l);
    const VF t = hn::Mul(hn::ConvertTo(df, sum), nums.g4);
    s.at.x = hn::Sub(x, hn::Sub(hn::ConvertTo(df, s.i), t));
    s.at.y = hn::Sub(y, hn::Sub(hn::ConvertTo(df, s.j), t));
    s.at.z = hn::Sub(z, hn::Sub(hn::ConvertTo(df, s.k), t));
    s.at.w = Flat ? s.at.z : hn::Sub(w, hn::Sub(hn::ConvertTo(df, s.l), t));

    // How many of the other three each offset exceeds, in every byte of a lane; of two equal
    // offsets the later counts as larger, as in the scalar table. A true comparison is -1 in
    // each byte.
    const auto gt = [&](VF a, VF b) { return hn::BitCast(d8, hn::VecFromMask(df, a > b)); };
    const auto xy = gt(s.at.x, s.at.y), xz = gt(s.at.x, s.at.z), yz = gt(s.at.y, s.at.z);
    const auto xw = Flat ? xz : gt(s.at.x, s.at.w), yw = Flat ? yz : gt(s.at.y, s.at.w);
    const auto zw = Flat ? hn::Zero(d8) : gt(s.at.z, s.at.w);
    s.ranks[0] = hn::BitCast(di, hn::Sub(hn::Sub(hn::Sub(hn::Zero(d8), xy), xz), xw));
    s.ranks[1] = hn::BitCast(di, hn::Sub(hn::Sub(hn::Add(hn::Set(d8, 1), xy), yz), yw));
    s.ranks[2] = hn::BitCast(di, hn::Sub(hn::Add(hn::Add(hn::Set(d8, 2), xz), yz), zw));
    s.ranks[3] = hn::BitCast(di, hn::Add(hn::Add(hn::Add(hn::Set(d8, 3), xw), yw), zw));
    s.steps[0] = axisSteps(s.ranks[0]);
    s.steps[1] = axisSteps(s.ranks[1]);
    s.steps[2] = axisSteps(s.ranks[2]);
    s.steps[3] = axisSteps(s.ranks[3]);
    // Each byte of a lane: its corner's index p * 8 + q * 4 + r * 2 + u; byte 0 (corner 0) is 0.
    s.index =
        hn::Or(hn::Or(hn::And(s.steps[0], hn::Set(di, 0x08080808)), hn::And(s.steps[1], hn::Set(di, 0x04040404))),
               hn::Or(hn::And(s.steps[2], hn::Set(di, 0x02020202)), hn::And(s.steps[3], hn::Set(di, 0x01010101))));
    return s;
}

// The codes of a simplex's corners: from the cell of the vector before when every lane lies in it.
HWY_INLINE CornerCodes codesOf(const Simplex& s, Cells& cells) {
    if (HWY_LIKELY(cells.holds(s.i, s.j, s.k, s.l))) return {lookUp(cells.table, s.index), cells.c4};
    return codesInOtherCells(s.i, s.j, s.k, s.l, s.index, cells);
}

// noise4 from its simplex and the codes of its corners.
template <bool SkipFar = false>
HWY_INLINE VF noiseOf(const Simplex& s, const CornerCodes& codes, const Numbers& nums) {
    const Offsets& at = s.at;
    const VF one = nums.one;
    const Offsets less{hn::Sub(at.x, one), hn::Sub(at.y, one), hn::Sub(at.z, one), hn::Sub(at.w, one)};
    const Offsets c1 = cornerOffsets<1>(s.steps, s.ranks, at, less, nums.g4);
    const Offsets c2 = cornerOffsets<2>(s.steps, s.ranks, at, less, nums.g4x2);
    const Offsets c3 = cornerOffsets<3>(s.steps, s.ranks, at, less, nums.g4x3);
    const VF n0 = contribution<kCorner0Byte, SkipFar>(codes.packed, at.x, at.y, at.z, at.w, nums);
    const VF n1 = contribution<kCornerByte[1], SkipFar>(codes.packed, c1.x, c1.y, c1.z, c1.w, nums);
    const VF n2 = contribution<kCornerByte[2], SkipFar>(codes.packed, c2.x, c2.y, c2.z, c2.w, nums);
    const VF n3 = contribution<kCornerByte[3], SkipFar>(codes.packed, c3.x, c3.y, c3.z, c3.w, nums);
    const VF g4 = nums.g4x4;
    const VF n4 = contribution<0, SkipFar>(codes.c4, hn::Add(less.x, g4), hn::Add(less.y, g4), hn::Add(less.z, g4),
                                           hn::Add(less.w, g4), nums);
    const VF n = hn::Add(hn::Add(hn::Add(hn::Add(n0, n1), n2), n3), n4);
    return hn::Mul(nums.scale, n);
}

// The magnitude of each lane as an integer: its bits without the sign (NaN above infinity).
HWY_INLINE VI magnitude(VF v) {
    const DI di;
    return hn::And(hn::BitCast(di, v), hn::Set(di, std::numeric_limits<std::int32_t>::max()));
}

// True when every lane of every skewed coordinate lies below kVectorLimit (and is not NaN).
HWY_INLINE bool inVectorRange(VF xs, VF ys, VF zs, VF ws) {
    const DI di;
    const VI largest = hn::Max(hn::Max(magnitude(xs), magnitude(ys)), hn::Max(magnitude(zs), magnitude(ws)));
    return hn::AllTrue(di, largest < hn::Set(di, noise_batch_detail::kVectorLimitBits));
}

// Arguments below kSmallLimit keep their skewed coordinates below kVectorLimit (the skew adds at
// most 1.24 times the largest argument), so most vectors are cleared by their arguments, and a
// row's y, z and w are looked at once.
inline constexpr std::int32_t kSmallLimitBits = 0x4c800000;  // 2^26
static_assert(std::bit_cast<float>(kSmallLimitBits) * 4 <= noise_batch_detail::kVectorLimit);

// One vector of noise4. `othersMagnitude` is the largest magnitude() of y, z and w in each lane.
// A vector with any lane beyond kVectorLimit (or not finite) goes through noise4 lane by lane.
HWY_INLINE VF noiseVector(VF x, VF y, VF z, VF w, VI othersMagnitude, Cells& cells, const Numbers& nums) {
    const DF df;
    const DI di;
    const VF s = hn::Mul(hn::Add(hn::Add(hn::Add(x, y), z), w), nums.f4);
    const VF xs = hn::Add(x, s), ys = hn::Add(y, s), zs = hn::Add(z, s), ws = hn::Add(w, s);
    if (HWY_LIKELY(hn::AllTrue(di, hn::Max(magnitude(x), othersMagnitude) < hn::Set(di, kSmallLimitBits))) ||
        inVectorRange(xs, ys, zs, ws)) {
        const Simplex simplex = locate(x, y, z, w, xs, ys, zs, ws, nums);
        return noiseOf(simplex, codesOf(simplex, cells), nums);
    }
    HWY_ALIGN float xa[kMaxLanes], ya[kMaxLanes], za[kMaxLanes], wa[kMaxLanes];
    hn::Store(x, df, xa);
    hn::Store(y, df, ya);
    hn::Store(z, df, za);
    hn::Store(w, df, wa);
    for (std::size_t n = 0; n < hn::Lanes(df); ++n) xa[n] = noise4(xa[n], ya[n], za[n], wa[n]);
    return hn::Load(df, xa);
}

HWY_INLINE VI largestMagnitude(VF y, VF z, VF w) { return hn::Max(hn::Max(magnitude(y), magnitude(z)), magnitude(w)); }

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

HWY_INLINE VF batchVector(VF x, VF y, VF z, VF w, Cells& cells, const Numbers& nums) {
    return noiseVector(x, y, z, w, largestMagnitude(y, z, w), cells, nums);
}

void noise4BatchImpl(const float* HWY_RESTRICT x, const float* HWY_RESTRICT y, const float* HWY_RESTRICT z,
                     const float* HWY_RESTRICT w, float* HWY_RESTRICT out, std::size_t count) {
    const DF df;
    const std::size_t lanes = hn::Lanes(df);
    Cells cells(noise_batch_detail::cellCache());
    const Numbers nums;
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes)
        hn::StoreU(batchVector(hn::LoadU(df, x + k), hn::LoadU(df, y + k), hn::LoadU(df, z + k), hn::LoadU(df, w + k),
                               cells, nums),
                   df, out + k);
    if (k < count) {
        const std::size_t rest = count - k;
        storePartial(batchVector(loadPartial(x + k, rest), loadPartial(y + k, rest), loadPartial(z + k, rest),
                                 loadPartial(w + k, rest), cells, nums),
                     out + k, rest);
    }
}

void noise4RowImpl(const float* HWY_RESTRICT x, float y, float z, float w, float* HWY_RESTRICT out, std::size_t count) {
    const DF df;
    const std::size_t lanes = hn::Lanes(df);
    const VF vy = hn::Set(df, y), vz = hn::Set(df, z), vw = hn::Set(df, w);
    const VI others = largestMagnitude(vy, vz, vw);
    Cells cells(noise_batch_detail::cellCache());
    const Numbers nums;
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes)
        hn::StoreU(noiseVector(hn::LoadU(df, x + k), vy, vz, vw, others, cells, nums), df, out + k);
    if (k < count)
        storePartial(noiseVector(loadPartial(x + k, count - k), vy, vz, vw, others, cells, nums), out + k, count - k);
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
          one(hidden(hn::Set(DF(), 1.0f))),
          half(hidden(hn::Set(DF(), 0.5f))),
          byteScale(hidden(hn::Set(DF(), 255.0f))),
          others(largestMagnitude(y, z, hn::Zero(DF()))),
          inverse(p.inverse),
          rowFinite(p.rowFinite) {}
    VF scaleX, translateX, y, z, cutoff, stretch;
    VF one, half, byteScale;  // 1, 0.5 and 255
    VI others;                // largestMagnitude of y, z and w
    bool inverse, rowFinite;
};

// The point of the layer plane for the preview's points.
HWY_INLINE VF planeX(VF px, const ShadeLanes& p) { return hn::Add(hn::Div(px, p.scaleX), p.translateX); }

// The bytes of a vector from its plane points and their noise (unused for a row not finite).
// XFinite: every lane of x is known finite. v ends in [0, 1] whatever the noise (a NaN ratio gives
// 0), so v * 255 truncates to 0..255: the byte's low eight bits and its 1e6 bound need no work.
template <bool XFinite = false>
HWY_INLINE VI shadeBytes(VF x, VF noise, const ShadeLanes& p) {
    const DF df;
    VF v = hn::Zero(df);
    if (p.rowFinite) {
        // aboveCutoff: every step worked out, then chosen.
        const VF m = hn::Mul(hn::Add(noise, p.one), p.half);
        const VF r = hn::Mul(hn::Sub(m, p.cutoff), p.stretch);
        v = hn::IfThenElseZero(r > hn::Zero(df), r);
        v = hn::IfThenElse(r >= p.one, p.one, v);
        v = hn::IfThenZeroElse(p.cutoff >= m, v);
        if (!XFinite) v = hn::IfThenElseZero(hn::Abs(x) <= hn::Set(df, std::numeric_limits<float>::max()), v);
    }
    if (p.inverse) v = hn::Sub(p.one, v);
    return truncateInRange(hn::Mul(v, p.byteScale));
}

HWY_INLINE void storeBytes(VI bytes, unsigned char* HWY_RESTRICT out, std::size_t lanes) {
    const hn::Rebind<std::uint8_t, DI> du8;
    const auto narrow = hn::DemoteTo(du8, bytes);
    if (lanes == hn::Lanes(DF())) {
        hn::StoreU(narrow, du8, out);
    } else {
        HWY_ALIGN std::uint8_t full[kMaxLanes];
        hn::Store(narrow, du8, full);
        std::memcpy(out, full, lanes);
    }
}

// shadeByte for one vector of points.
HWY_INLINE void shadeLanes(VF px, const ShadeLanes& p, Cells& cells, const Numbers& nums,
                           unsigned char* HWY_RESTRICT out, std::size_t lanes) {
    const VF x = planeX(px, p);
    const VF noise = p.rowFinite ? noiseVector(x, p.y, p.z, hn::Zero(DF()), p.others, cells, nums) : hn::Zero(DF());
    storeBytes(shadeBytes(x, noise, p), out, lanes);
}

// shadeByte for a group of vectors of points at once. From a point to its corners' codes the work
// is one long chain of dependent steps, longer than the processor can look ahead past within a
// single vector's work; independent vectors side by side fill those waits with the others' steps.
template <bool Flat, std::size_t... N>
HWY_INLINE void shadeGroup(const float* HWY_RESTRICT px, const ShadeLanes& p, Cells& cells, const Numbers& nums,
                           unsigned char* HWY_RESTRICT out, std::index_sequence<N...>) {
    const DF df;
    const DI di;
    const std::size_t lanes = hn::Lanes(df);
    const VF x[] = {planeX(hn::LoadU(df, px + N * lanes), p)...};
    VI largest = p.others;
    ((largest = hn::Max(largest, magnitude(x[N]))), ...);
    if (HWY_UNLIKELY(!hn::AllTrue(di, largest < hn::Set(di, kSmallLimitBits)))) {
        (shadeLanes(hn::LoadU(df, px + N * lanes), p, cells, nums, out + N * lanes, lanes), ...);
        return;
    }
    const VF zero = hn::Zero(df);
    // With z and w +0, (x + y + z + w) is x + y but for the sign of a zero sum, which no skewed
    // coordinate's fastfloor or magnitude sees.
    const auto simplex = [&](VF x) {
        const VF s = hn::Mul(Flat ? hn::Add(x, p.y) : hn::Add(hn::Add(hn::Add(x, p.y), p.z), zero), nums.f4);
        const VF zs = Flat ? s : hn::Add(p.z, s), ws = Flat ? s : hn::Add(zero, s);
        return locate<Flat>(x, p.y, p.z, zero, hn::Add(x, s), hn::Add(p.y, s), zs, ws, nums);
    };
    const Simplex simplices[] = {simplex(x[N])...};
    const CornerCodes codes[] = {codesOf(simplices[N], cells)...};  // in order: a cell change carries on
    const VF noise[] = {noiseOf<true>(simplices[N], codes[N], nums)...};
    // Lanes below 2^26 are finite.
    (storeBytes(shadeBytes<true>(x[N], noise[N], p), out + N * lanes, lanes), ...);
}

// Vectors in a group of shadeGroup, as measured best on each target (on SSE4 a third one spills
// more than it gains).
#if HWY_TARGET == HWY_AVX2
constexpr std::size_t kShadeGroup = 3;
#else
constexpr std::size_t kShadeGroup = 2;
#endif

void shadeRowImpl(const float* HWY_RESTRICT x, const Shade& shade, unsigned char* HWY_RESTRICT out, std::size_t count) {
    const DF df;
    const std::size_t lanes = hn::Lanes(df);
    const ShadeLanes p(shade);
    Cells cells(noise_batch_detail::cellCache());
    const Numbers nums;
    std::size_t k = 0;
    constexpr auto kGroup = std::make_index_sequence<kShadeGroup>();
    const std::size_t step = kShadeGroup * lanes;
    if (p.rowFinite && std::bit_cast<std::uint32_t>(shade.z) == 0) {
        for (; k + step <= count; k += step) shadeGroup<true>(x + k, p, cells, nums, out + k, kGroup);
    } else if (p.rowFinite) {
        for (; k + step <= count; k += step) shadeGroup<false>(x + k, p, cells, nums, out + k, kGroup);
    }
    for (; k + lanes <= count; k += lanes) shadeLanes(hn::LoadU(df, x + k), p, cells, nums, out + k, lanes);
    if (k < count) shadeLanes(loadPartial(x + k, count - k), p, cells, nums, out + k, count - k);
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
