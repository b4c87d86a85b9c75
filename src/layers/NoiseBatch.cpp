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

// 1 where rank >= least, else 0.
HWY_INLINE VI stepIndex(VI rank, int least) {
    const DI di;
    return hn::IfThenElseZero(rank > hn::Set(di, least - 1), hn::Set(di, 1));
}

// The hashes of the five corners of each lane's simplex.
struct CornerHashes {
    VI h0, h1, h2, h3, h4;
};

// Corner steps along x, y, z, w (0 or 1) of corners 1, 2 and 3.
struct CornerSteps {
    VI x[3], y[3], z[3], w[3];
};

// The hashes by gathering from the permutation, lane by lane: works for any mix of cells.
HWY_INLINE CornerHashes gatherHashes(VI ii, VI jj, VI kk, VI ll, const CornerSteps& st) {
    const DI di;
    const std::int32_t* perm = noise_batch_detail::kGatherTable.perm;
    const VI zero = hn::Zero(di), one = hn::Set(di, 1);
    const VI permL0 = hn::GatherIndex(di, perm, ll);
    const VI permL1 = hn::GatherIndex(di, perm, hn::Add(ll, one));
    const auto hashOf = [&](VI p, VI q, VI r, VI permL) {
        VI h = hn::GatherIndex(di, perm, hn::Add(hn::Add(kk, r), permL));
        h = hn::GatherIndex(di, perm, hn::Add(hn::Add(jj, q), h));
        return hn::GatherIndex(di, perm, hn::Add(hn::Add(ii, p), h));
    };
    CornerHashes out;
    out.h0 = hashOf(zero, zero, zero, permL0);
    VI* mid[3] = {&out.h1, &out.h2, &out.h3};
    for (int c = 0; c < 3; ++c)
        *mid[c] = hashOf(st.x[c], st.y[c], st.z[c], hn::IfThenElse(hn::RebindMask(di, st.w[c] == one), permL1, permL0));
    out.h4 = hashOf(one, one, one, permL1);
    return out;
}

// The sixteen corner hashes of one cell, at p * 8 + q * 4 + r * 2 + u for steps (p, q, r, u).
HWY_INLINE void cellHashes(std::int32_t ii, std::int32_t jj, std::int32_t kk, std::int32_t ll, std::int32_t* out) {
    const std::int32_t* perm = noise_batch_detail::kGatherTable.perm;
    std::int32_t viaL[2], viaKL[4], viaJKL[8];
    for (int u = 0; u < 2; ++u) viaL[u] = perm[ll + u];
    for (int r = 0; r < 2; ++r)
        for (int u = 0; u < 2; ++u) viaKL[r * 2 + u] = perm[kk + r + viaL[u]];
    for (int q = 0; q < 2; ++q)
        for (int ru = 0; ru < 4; ++ru) viaJKL[q * 4 + ru] = perm[jj + q + viaKL[ru]];
    for (int p = 0; p < 2; ++p)
        for (int qru = 0; qru < 8; ++qru) out[p * 8 + qru] = perm[ii + p + viaJKL[qru]];
}

// Where the lanes of a vector lie in at most kMaxCells cells (as neighbouring samples of a row
// mostly do), each cell's sixteen hashes are worked out once and chosen per lane by its steps:
// corner 1 steps along one axis, corner 2 along two, corner 3 along all but one. Returns false
// when the lanes span more cells.
HWY_INLINE bool cellTableHashes(VI i, VI j, VI k, VI l, const CornerSteps& st, CornerHashes& out) {
    constexpr int kMaxCells = 4;
    const DF df;
    const DI di;
    HWY_ALIGN std::int32_t ia[noise_batch_detail::kMaxLanes], ja[noise_batch_detail::kMaxLanes];
    HWY_ALIGN std::int32_t ka[noise_batch_detail::kMaxLanes], la[noise_batch_detail::kMaxLanes];
    hn::Store(i, di, ia);
    hn::Store(j, di, ja);
    hn::Store(k, di, ka);
    hn::Store(l, di, la);
    const VI one = hn::Set(di, 1);
    const auto on = [&](VI step) { return step == one; };
    const auto m1x = on(st.x[0]), m1y = on(st.y[0]), m1z = on(st.z[0]);
    const auto m2x = on(st.x[1]), m2y = on(st.y[1]), m2z = on(st.z[1]);
    const auto m3x = on(st.x[2]), m3y = on(st.y[2]), m3z = on(st.z[2]);

    auto remaining = hn::RebindMask(di, hn::Eq(hn::Zero(df), hn::Zero(df)));  // all lanes
    for (int cells = 0; cells < kMaxCells; ++cells) {
        const intptr_t lane = hn::FindFirstTrue(di, remaining);
        if (lane < 0) return true;
        const auto here = hn::And(remaining, hn::And(hn::And(i == hn::Set(di, ia[lane]), j == hn::Set(di, ja[lane])),
                                                     hn::And(k == hn::Set(di, ka[lane]), l == hn::Set(di, la[lane]))));
        std::int32_t h[16];
        cellHashes(ia[lane] & 255, ja[lane] & 255, ka[lane] & 255, la[lane] & 255, h);
        const auto hashOf = [&](int n) { return hn::Set(di, h[n]); };
        const VI c1 =
            hn::IfThenElse(m1x, hashOf(8), hn::IfThenElse(m1y, hashOf(4), hn::IfThenElse(m1z, hashOf(2), hashOf(1))));
        const VI c2 = hn::IfThenElse(m2x, hn::IfThenElse(m2y, hashOf(12), hn::IfThenElse(m2z, hashOf(10), hashOf(9))),
                                     hn::IfThenElse(m2y, hn::IfThenElse(m2z, hashOf(6), hashOf(5)), hashOf(3)));
        const VI c3 = hn::IfThenElse(m3x, hn::IfThenElse(m3y, hn::IfThenElse(m3z, hashOf(14), hashOf(13)), hashOf(11)),
                                     hashOf(7));
        if (cells == 0) {
            out = {hashOf(0), c1, c2, c3, hashOf(15)};
        } else {
            out.h0 = hn::IfThenElse(here, hashOf(0), out.h0);
            out.h1 = hn::IfThenElse(here, c1, out.h1);
            out.h2 = hn::IfThenElse(here, c2, out.h2);
            out.h3 = hn::IfThenElse(here, c3, out.h3);
            out.h4 = hn::IfThenElse(here, hashOf(15), out.h4);
        }
        remaining = hn::AndNot(here, remaining);
    }
    return hn::FindFirstTrue(di, remaining) < 0;
}

// One vector of noise4, for lanes that all lie within kVectorLimit.
HWY_INLINE VF noiseLanes(VF x, VF y, VF z, VF w, VF xs, VF ys, VF zs, VF ws) {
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
    const VI rankX = hn::Sub(hn::Sub(hn::Sub(hn::Zero(di), xy), xz), xw);
    const VI rankY = hn::Sub(hn::Sub(hn::Add(hn::Set(di, 1), xy), yz), yw);
    const VI rankZ = hn::Sub(hn::Add(hn::Add(hn::Set(di, 2), xz), yz), zw);
    const VI rankW = hn::Add(hn::Add(hn::Add(hn::Set(di, 3), xw), yw), zw);

    // Corner c (1, 2, 3) steps along every axis whose rank is at least 4 - c.
    CornerSteps st;
    for (int c = 0; c < 3; ++c) {
        st.x[c] = stepIndex(rankX, 3 - c);
        st.y[c] = stepIndex(rankY, 3 - c);
        st.z[c] = stepIndex(rankZ, 3 - c);
        st.w[c] = stepIndex(rankW, 3 - c);
    }
    CornerHashes hashes;
    if (!cellTableHashes(i, j, k, l, st, hashes)) {
        const VI mask = hn::Set(di, 255);
        hashes = gatherHashes(hn::And(i, mask), hn::And(j, mask), hn::And(k, mask), hn::And(l, mask), st);
    }

    const VF g[3] = {hn::Set(df, kG4), hn::Set(df, kG4x2), hn::Set(df, kG4x3)};
    const VI* cornerHash[3] = {&hashes.h1, &hashes.h2, &hashes.h3};
    VF n[3];
    for (int c = 0; c < 3; ++c) {
        const VF cx = hn::Add(hn::Sub(x0, hn::ConvertTo(df, st.x[c])), g[c]);
        const VF cy = hn::Add(hn::Sub(y0, hn::ConvertTo(df, st.y[c])), g[c]);
        const VF cz = hn::Add(hn::Sub(z0, hn::ConvertTo(df, st.z[c])), g[c]);
        const VF cw = hn::Add(hn::Sub(w0, hn::ConvertTo(df, st.w[c])), g[c]);
        n[c] = contribution(*cornerHash[c], cx, cy, cz, cw);
    }
    const VF n0 = contribution(hashes.h0, x0, y0, z0, w0);
    const VF oneF = hn::Set(df, 1.0f), g4 = hn::Set(df, kG4x4);
    const VF n4 = contribution(hashes.h4, hn::Add(hn::Sub(x0, oneF), g4), hn::Add(hn::Sub(y0, oneF), g4),
                               hn::Add(hn::Sub(z0, oneF), g4), hn::Add(hn::Sub(w0, oneF), g4));
    return hn::Mul(hn::Set(df, 27.0f), hn::Add(hn::Add(hn::Add(hn::Add(n0, n[0]), n[1]), n[2]), n4));
}

// Stores one vector of results. A vector with any lane beyond kVectorLimit (or not finite; NaN
// compares false) goes through noise4 whole.
HWY_INLINE void storeLanes(VF x, VF y, VF z, VF w, float* HWY_RESTRICT out, std::size_t lanes) {
    const DF df;
    const VF limit = hn::Set(df, noise_batch_detail::kVectorLimit);
    const VF s = hn::Mul(hn::Add(hn::Add(hn::Add(x, y), z), w), hn::Set(df, noise_tables::kF4));
    const VF xs = hn::Add(x, s), ys = hn::Add(y, s), zs = hn::Add(z, s), ws = hn::Add(w, s);
    auto safe =
        hn::And(hn::And(hn::Abs(x) < limit, hn::Abs(y) < limit), hn::And(hn::Abs(z) < limit, hn::Abs(w) < limit));
    safe = hn::And(safe, hn::And(hn::And(hn::Abs(xs) < limit, hn::Abs(ys) < limit),
                                 hn::And(hn::Abs(zs) < limit, hn::Abs(ws) < limit)));
    if (HWY_LIKELY(hn::AllTrue(df, safe))) {
        const VF v = noiseLanes(x, y, z, w, xs, ys, zs, ws);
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

void noise4BatchImpl(const float* HWY_RESTRICT x, const float* HWY_RESTRICT y, const float* HWY_RESTRICT z,
                     const float* HWY_RESTRICT w, float* HWY_RESTRICT out, std::size_t count) {
    const DF df;
    const std::size_t lanes = hn::Lanes(df);
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes)
        storeLanes(hn::LoadU(df, x + k), hn::LoadU(df, y + k), hn::LoadU(df, z + k), hn::LoadU(df, w + k), out + k,
                   lanes);
    if (k < count) {
        const std::size_t rest = count - k;
        storeLanes(loadPartial(x + k, rest), loadPartial(y + k, rest), loadPartial(z + k, rest),
                   loadPartial(w + k, rest), out + k, rest);
    }
}

void noise4RowImpl(const float* HWY_RESTRICT x, float y, float z, float w, float* HWY_RESTRICT out, std::size_t count) {
    const DF df;
    const std::size_t lanes = hn::Lanes(df);
    const VF vy = hn::Set(df, y), vz = hn::Set(df, z), vw = hn::Set(df, w);
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes) storeLanes(hn::LoadU(df, x + k), vy, vz, vw, out + k, lanes);
    if (k < count) storeLanes(loadPartial(x + k, count - k), vy, vz, vw, out + k, count - k);
}

const char* targetNameImpl() { return hwy::TargetName(HWY_TARGET); }

}  // namespace HWY_NAMESPACE
}  // namespace towerloom
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace towerloom {

HWY_EXPORT(noise4BatchImpl);
HWY_EXPORT(noise4RowImpl);
HWY_EXPORT(targetNameImpl);

void noise4Batch(const float* x, const float* y, const float* z, const float* w, float* out, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(noise4BatchImpl)(x, y, z, w, out, count);
}

void noise4Row(const float* x, float y, float z, float w, float* out, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(noise4RowImpl)(x, y, z, w, out, count);
}

const char* noiseBatchTarget() { return HWY_DYNAMIC_DISPATCH(targetNameImpl)(); }

}  // namespace towerloom
#endif  // HWY_ONCE
