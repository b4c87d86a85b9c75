// The batch noise, compiled once per SIMD target by Highway's foreach_target; see NoiseBatch.h.
//
// Each lane follows noise4 operation by operation (same order, separate multiplies and adds, never
// fused; the build forbids contraction). Vector lanes hold lattice indices in 32 bits, which is
// exact while every argument and skewed coordinate stays below kVectorLimit: the index sum then
// fits, and converting it to float rounds exactly as the scalar 128-bit sum does. A vector with
// any lane outside that range (huge, non-finite) is recomputed by noise4 itself, so those lanes
// are right by construction.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "layers/NoiseBatch.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "layers/NoiseBatch.h"
#include "layers/NoiseTables.h"
#include "layers/SimplexNoise.h"

#ifndef TOWERLOOM_NOISE_BATCH_ONCE
#define TOWERLOOM_NOISE_BATCH_ONCE
namespace towerloom::noise_batch_detail {

// The permutation twice over as 32-bit lanes for gathers: an index of up to 511 needs no wrapping.
struct GatherTable {
    alignas(64) std::int32_t perm[512];
    constexpr GatherTable() : perm() {
        for (int n = 0; n < 512; ++n) perm[n] = noise_tables::kPermutation[n % 256];
    }
};
inline constexpr GatherTable kGatherTable{};

// Arguments and skewed coordinates below this keep four 32-bit indices and their sum exact.
inline constexpr float kVectorLimit = 268435456.0f;  // 2^28

// Widest vector of any target, in floats: room for a padded tail.
inline constexpr std::size_t kMaxLanes = 64;

}  // namespace towerloom::noise_batch_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace towerloom {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<DF>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;

// grad4 of noise4: hash bits 3 and 4 choose three coordinates, bits 0..2 flip their signs.
// Flipping the sign bit is exactly the scalar negation.
HWY_INLINE VF gradient(VI hash, VF x, VF y, VF z, VF w) {
    const DF df;
    const DI di;
    const VI h = hn::And(hash, hn::Set(di, 31));
    const VF a = hn::IfThenElse(hn::RebindMask(df, h < hn::Set(di, 24)), x, y);
    const VF b = hn::IfThenElse(hn::RebindMask(df, h < hn::Set(di, 16)), y, z);
    const VF e = hn::IfThenElse(hn::RebindMask(df, h < hn::Set(di, 8)), z, w);
    // Bits 0, 1 and 2 moved into the sign bit (higher bits shift out).
    const VF signA = hn::BitCast(df, hn::ShiftLeft<31>(h));
    const VF signB = hn::BitCast(df, hn::ShiftLeft<30>(hn::And(h, hn::Set(di, 2))));
    const VF signE = hn::BitCast(df, hn::ShiftLeft<29>(hn::And(h, hn::Set(di, 4))));
    return hn::Add(hn::Add(hn::Xor(a, signA), hn::Xor(b, signB)), hn::Xor(e, signE));
}

// contribution of noise4: (0.6 - x^2 - y^2 - z^2 - w^2), squared twice, times the gradient; +0 when negative.
HWY_INLINE VF contribution(VI hash, VF x, VF y, VF z, VF w) {
    const DF df;
    VF r = hn::Sub(hn::Set(df, 0.6f), hn::Mul(x, x));
    r = hn::Sub(r, hn::Mul(y, y));
    r = hn::Sub(r, hn::Mul(z, z));
    r = hn::Sub(r, hn::Mul(w, w));
    const VF r2 = hn::Mul(r, r);
    const VF n = hn::Mul(hn::Mul(r2, r2), gradient(hash, x, y, z, w));
    return hn::IfThenZeroElse(r < hn::Zero(df), n);
}

// fastfloor of noise4: truncation, minus one at and below zero.
HWY_INLINE VI fastfloor(VF v) {
    const DF df;
    const DI di;
    const VI truncated = hn::ConvertTo(di, v);
    // All ones (-1) where v <= 0.
    return hn::Add(truncated, hn::BitCast(di, hn::VecFromMask(df, v <= hn::Zero(df))));
}

// 1 where rank >= least, else 0, as indices and as floats.
HWY_INLINE VI stepIndex(VI rank, int least) {
    const DI di;
    return hn::IfThenElseZero(rank > hn::Set(di, least - 1), hn::Set(di, 1));
}

// One vector of noise4; `safe` tells which lanes stay within kVectorLimit.
HWY_INLINE VF noiseLanes(VF x, VF y, VF z, VF w, hn::Mask<DF>& safe) {
    using namespace noise_tables;
    using noise_batch_detail::kGatherTable;
    using noise_batch_detail::kVectorLimit;
    const DF df;
    const DI di;
    const VF limit = hn::Set(df, kVectorLimit);

    const VF s = hn::Mul(hn::Add(hn::Add(hn::Add(x, y), z), w), hn::Set(df, F4));
    const VF xs = hn::Add(x, s), ys = hn::Add(y, s), zs = hn::Add(z, s), ws = hn::Add(w, s);
    // NaN compares false, so non-finite lanes are unsafe as well.
    safe = hn::And(hn::And(hn::Abs(x) < limit, hn::Abs(y) < limit), hn::And(hn::Abs(z) < limit, hn::Abs(w) < limit));
    safe = hn::And(safe, hn::And(hn::And(hn::Abs(xs) < limit, hn::Abs(ys) < limit),
                                 hn::And(hn::Abs(zs) < limit, hn::Abs(ws) < limit)));

    const VI i = fastfloor(xs), j = fastfloor(ys), k = fastfloor(zs), l = fastfloor(ws);
    const VI sum = hn::Add(hn::Add(hn::Add(i, j), k), l);
    const VF t = hn::Mul(hn::ConvertTo(df, sum), hn::Set(df, G4));
    const VF x0 = hn::Sub(x, hn::Sub(hn::ConvertTo(df, i), t));
    const VF y0 = hn::Sub(y, hn::Sub(hn::ConvertTo(df, j), t));
    const VF z0 = hn::Sub(z, hn::Sub(hn::ConvertTo(df, k), t));
    const VF w0 = hn::Sub(w, hn::Sub(hn::ConvertTo(df, l), t));

    // How many of the other three each offset exceeds; of two equal offsets the later counts as
    // larger, as in the scalar table. A true comparison is -1 as an integer.
    const auto gt = [&](VF a, VF b) { return hn::BitCast(di, hn::VecFromMask(df, a > b)); };
    const VI xy = gt(x0, y0), xz = gt(x0, z0), yz = gt(y0, z0);
    const VI xw = gt(x0, w0), yw = gt(y0, w0), zw = gt(z0, w0);
    const VI zero = hn::Zero(di);
    const VI rankX = hn::Sub(hn::Sub(hn::Sub(zero, xy), xz), xw);
    const VI rankY = hn::Sub(hn::Sub(hn::Add(hn::Set(di, 1), xy), yz), yw);
    const VI rankZ = hn::Sub(hn::Add(hn::Add(hn::Set(di, 2), xz), yz), zw);
    const VI rankW = hn::Add(hn::Add(hn::Add(hn::Set(di, 3), xw), yw), zw);

    const VI ii = hn::And(i, hn::Set(di, 255)), jj = hn::And(j, hn::Set(di, 255));
    const VI kk = hn::And(k, hn::Set(di, 255)), ll = hn::And(l, hn::Set(di, 255));
    const std::int32_t* perm = kGatherTable.perm;
    const VI one = hn::Set(di, 1);
    const VI permL0 = hn::GatherIndex(di, perm, ll);
    const VI permL1 = hn::GatherIndex(di, perm, hn::Add(ll, one));
    const auto hashOf = [&](VI p, VI q, VI r, VI permL) {
        VI h = hn::GatherIndex(di, perm, hn::Add(hn::Add(kk, r), permL));
        h = hn::GatherIndex(di, perm, hn::Add(hn::Add(jj, q), h));
        return hn::GatherIndex(di, perm, hn::Add(hn::Add(ii, p), h));
    };

    const VF g1 = hn::Set(df, G4), g2 = hn::Set(df, G4x2), g3 = hn::Set(df, G4x3), g4 = hn::Set(df, G4x4);
    // Corner `least` steps along every axis whose rank is at least `least` (3, 2, 1).
    const auto corner = [&](int least, VF g) {
        const VI si = stepIndex(rankX, least), sj = stepIndex(rankY, least);
        const VI sk = stepIndex(rankZ, least), sl = stepIndex(rankW, least);
        const VF cx = hn::Add(hn::Sub(x0, hn::ConvertTo(df, si)), g);
        const VF cy = hn::Add(hn::Sub(y0, hn::ConvertTo(df, sj)), g);
        const VF cz = hn::Add(hn::Sub(z0, hn::ConvertTo(df, sk)), g);
        const VF cw = hn::Add(hn::Sub(w0, hn::ConvertTo(df, sl)), g);
        const VI permL = hn::IfThenElse(hn::RebindMask(di, sl == one), permL1, permL0);
        return contribution(hashOf(si, sj, sk, permL), cx, cy, cz, cw);
    };

    const VF n0 = contribution(hashOf(zero, zero, zero, permL0), x0, y0, z0, w0);
    const VF n1 = corner(3, g1);
    const VF n2 = corner(2, g2);
    const VF n3 = corner(1, g3);
    const VF oneF = hn::Set(df, 1.0f);
    const VF n4 = contribution(hashOf(one, one, one, permL1), hn::Add(hn::Sub(x0, oneF), g4),
                               hn::Add(hn::Sub(y0, oneF), g4), hn::Add(hn::Sub(z0, oneF), g4),
                               hn::Add(hn::Sub(w0, oneF), g4));
    return hn::Mul(hn::Set(df, 27.0f), hn::Add(hn::Add(hn::Add(hn::Add(n0, n1), n2), n3), n4));
}

// Stores one vector of results; any unsafe lane sends the whole vector through noise4.
HWY_INLINE void storeLanes(VF x, VF y, VF z, VF w, float* HWY_RESTRICT out, std::size_t lanes) {
    const DF df;
    hn::Mask<DF> safe;
    const VF v = noiseLanes(x, y, z, w, safe);
    if (HWY_LIKELY(hn::AllTrue(df, safe))) {
        if (lanes == hn::Lanes(df)) {
            hn::StoreU(v, df, out);
        } else {
            HWY_ALIGN float full[noise_batch_detail::kMaxLanes];
            hn::Store(v, df, full);
            for (std::size_t n = 0; n < lanes; ++n) out[n] = full[n];
        }
        return;
    }
    HWY_ALIGN float xa[noise_batch_detail::kMaxLanes], ya[noise_batch_detail::kMaxLanes];
    HWY_ALIGN float za[noise_batch_detail::kMaxLanes], wa[noise_batch_detail::kMaxLanes];
    hn::Store(x, df, xa);
    hn::Store(y, df, ya);
    hn::Store(z, df, za);
    hn::Store(w, df, wa);
    for (std::size_t n = 0; n < lanes; ++n) out[n] = noise4(xa[n], ya[n], za[n], wa[n]);
}

// Loads up to a vector of floats, the lanes past `lanes` 0 (a safe point whose results are dropped).
HWY_INLINE VF loadPartial(const float* HWY_RESTRICT from, std::size_t lanes) {
    const DF df;
    HWY_ALIGN float padded[noise_batch_detail::kMaxLanes] = {};
    for (std::size_t n = 0; n < lanes; ++n) padded[n] = from[n];
    return hn::Load(df, padded);
}

void Noise4BatchImpl(const float* HWY_RESTRICT x, const float* HWY_RESTRICT y, const float* HWY_RESTRICT z,
                     const float* HWY_RESTRICT w, float* HWY_RESTRICT out, std::size_t count) {
    const DF df;
    const std::size_t lanes = hn::Lanes(df);
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes)
        storeLanes(hn::LoadU(df, x + k), hn::LoadU(df, y + k), hn::LoadU(df, z + k), hn::LoadU(df, w + k), out + k, lanes);
    if (k < count) {
        const std::size_t rest = count - k;
        storeLanes(loadPartial(x + k, rest), loadPartial(y + k, rest), loadPartial(z + k, rest),
                   loadPartial(w + k, rest), out + k, rest);
    }
}

void Noise4RowImpl(const float* HWY_RESTRICT x, float y, float z, float w, float* HWY_RESTRICT out,
                   std::size_t count) {
    const DF df;
    const std::size_t lanes = hn::Lanes(df);
    const VF vy = hn::Set(df, y), vz = hn::Set(df, z), vw = hn::Set(df, w);
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes) storeLanes(hn::LoadU(df, x + k), vy, vz, vw, out + k, lanes);
    if (k < count) storeLanes(loadPartial(x + k, count - k), vy, vz, vw, out + k, count - k);
}

const char* TargetNameImpl() { return hwy::TargetName(HWY_TARGET); }

}  // namespace HWY_NAMESPACE
}  // namespace towerloom
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace towerloom {

HWY_EXPORT(Noise4BatchImpl);
HWY_EXPORT(Noise4RowImpl);
HWY_EXPORT(TargetNameImpl);

void noise4Batch(const float* x, const float* y, const float* z, const float* w, float* out, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(Noise4BatchImpl)(x, y, z, w, out, count);
}

void noise4Row(const float* x, float y, float z, float w, float* out, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(Noise4RowImpl)(x, y, z, w, out, count);
}

const char* noiseBatchTarget() { return HWY_DYNAMIC_DISPATCH(TargetNameImpl)(); }

}  // namespace towerloom
#endif  // HWY_ONCE
