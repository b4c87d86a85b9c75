// The batch noise against the scalar noise4, bit for bit, on every SIMD target this processor
// runs (each forced in turn), over points of every kind: ordinary, lattice, near integers, huge,
// tiny, subnormal, non-finite and beyond the lattice, mixed lane by lane.
#include <gtest/gtest.h>

#include <hwy/targets.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "layers/InputLayers.h"
#include "layers/NoiseBatch.h"
#include "layers/NoiseFarPoints.h"
#include "layers/SimplexNoise.h"

namespace towerloom {
namespace {

using testing::bitsOf;

// Draws one coordinate from a mix of kinds, so that neighbouring lanes of a vector differ in kind.
class PointSource {
public:
    explicit PointSource(std::uint32_t seed) : rng_(seed) {}

    float coordinate() {
        switch (pick(12)) {
            case 0: return uniform(-300.0f, 300.0f);               // ordinary
            case 1: return uniform(-3.0f, 3.0f);                   // near the origin
            case 2: return static_cast<float>(pick(101)) - 50.0f;  // whole, negative ones included
            case 3: return nearWhole();
            case 4: return std::ldexp(uniform(1.0f, 2.0f) * sign(), 20 + pick(45));  // 2^20 .. 2^64
            case 5: return nearVectorLimit();
            case 6: return std::ldexp(uniform(1.0f, 2.0f) * sign(), -pick(126));  // tiny
            case 7: return sign() * std::bit_cast<float>(1u + pick(0x7fffff));    // subnormal
            case 8: return special();
            case 9: return std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));  // any bit pattern
            case 10: return 0.0f;
            default: return uniform(-1e7f, 1e7f);
        }
    }

    // Four coordinates whose skewed point is whole (they add up to 0): lattice vertices.
    void latticePoint(float p[4]) {
        int sum = 0;
        for (int a = 0; a < 3; ++a) {
            const int v = pick(41) - 20;
            p[a] = static_cast<float>(v);
            sum += v;
        }
        p[3] = static_cast<float>(-sum);
    }

    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

private:
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    float sign() { return pick(2) == 0 ? 1.0f : -1.0f; }

    float nearWhole() {
        const float n = static_cast<float>(pick(41) - 20);
        const int way = pick(3);
        return way == 0 ? n : std::nextafter(n, way == 1 ? -1e9f : 1e9f);
    }

    // Around 2^28, where lanes leave the vector's 32-bit range for the scalar path.
    float nearVectorLimit() {
        const float base = 268435456.0f * sign();
        float v = base;
        for (int steps = pick(5); steps > 0; --steps) v = std::nextafter(v, pick(2) == 0 ? 0.0f : base * 2.0f);
        return pick(3) == 0 ? v * 0.77f : v;  // 0.77: the skew of the other coordinates may carry it over
    }

    float special() {
        const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::max(),
                                -std::numeric_limits<float>::max(),
                                9223372036854775808.0f,
                                -9223372036854775808.0f,
                                -0.0f};
        return values[pick(8)];
    }

    std::mt19937 rng_;
};

struct Inputs {
    std::vector<float> x, y, z, w;
    void add(float a, float b, float c, float d) {
        x.push_back(a);
        y.push_back(b);
        z.push_back(c);
        w.push_back(d);
    }
    std::size_t size() const { return x.size(); }
};

Inputs makeInputs() {
    Inputs in;
    PointSource source(20261215u);
    for (int n = 0; n < 1500000; ++n) {
        const float a = source.coordinate(), b = source.coordinate(), c = source.coordinate(), d = source.coordinate();
        in.add(a, b, c, d);
    }
    // Runs along a line, so that whole vectors take the vector path: lanes in one cell, in a
    // few cells (hashes from per-cell tables) or in many (hashes gathered lane by lane).
    for (float step : {0.0137f, 0.071f, 0.33f})
        for (int n = 0; n < 150000; ++n)
            in.add(n * step - 2700.0f, n * -0.0071f + 900.0f, static_cast<float>(n % 7), n * step * 0.25f);
    for (int n = 0; n < 100000; ++n) {
        float p[4];
        source.latticePoint(p);
        in.add(p[0], p[1], p[2], p[3]);
    }
    for (const testing::FarPoint& p : testing::kFarPoints) in.add(p.x, p.y, p.z, p.w);
    return in;
}

const Inputs& inputs() {
    static const Inputs in = makeInputs();
    return in;
}

const std::vector<float>& expected() {
    static const std::vector<float> values = [] {
        const Inputs& in = inputs();
        std::vector<float> v(in.size());
        for (std::size_t k = 0; k < in.size(); ++k) v[k] = noise4(in.x[k], in.y[k], in.z[k], in.w[k]);
        return v;
    }();
    return values;
}

// Runs `check` once with each SIMD target this processor runs forced, then restores the default.
template <typename Check>
void forEachTarget(Check check) {
    const std::vector<std::int64_t> targets = noiseBatchTargets();
    ASSERT_FALSE(targets.empty());
    for (std::int64_t target : targets) {
        ASSERT_TRUE(forceNoiseBatchTarget(target));
        SCOPED_TRACE(hwy::TargetName(target));
        // The dispatcher really runs the forced target, not the best one.
        ASSERT_EQ(std::string(noiseBatchTarget()), hwy::TargetName(target));
        check();
    }
    forceNoiseBatchTarget(0);
}

TEST(NoiseBatch, RunsTheTargetsHighwayWouldAndTheBestFirst) {
    // The targets compiled and run here are those Highway's own dispatch finds, in its order
    // (lowest bit: best target); every x86-64 processor runs at least SSSE3 and the portable one.
    EXPECT_EQ(noiseBatchTargets(), hwy::SupportedAndGeneratedTargets());
    EXPECT_GE(noiseBatchTargets().size(), 2u);
    EXPECT_EQ(std::string(noiseBatchTarget()), hwy::TargetName(noiseBatchTargets().front()));
    EXPECT_FALSE(forceNoiseBatchTarget(std::int64_t{1} << 40));  // no such target
    EXPECT_EQ(std::string(noiseBatchTarget()), hwy::TargetName(noiseBatchTargets().front()));
}

TEST(NoiseBatch, EqualsScalarNoiseBitForBitOnEveryTarget) {
    const Inputs& in = inputs();
    const std::vector<float>& want = expected();
    forEachTarget([&] {
        std::vector<float> got(in.size());
        noise4Batch(in.x.data(), in.y.data(), in.z.data(), in.w.data(), got.data(), got.size());
        std::size_t mismatches = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            if (bitsOf(got[k]) == bitsOf(want[k])) continue;
            if (++mismatches <= 5)
                ADD_FAILURE() << "at (" << in.x[k] << ", " << in.y[k] << ", " << in.z[k] << ", " << in.w[k]
                              << "): batch " << got[k] << ", scalar " << want[k];
        }
        EXPECT_EQ(mismatches, 0u);
    });
}

TEST(NoiseBatch, RowsOfAnyLengthAndAlignmentEqualScalarNoise) {
    PointSource source(77u);
    std::vector<float> x(300), got(300);
    forEachTarget([&] {
        for (int count = 0; count <= 70; ++count) {
            for (std::size_t offset : {0u, 1u, 3u}) {
                for (std::size_t k = 0; k < count + offset; ++k)
                    x[k] = source.pick(4) == 0 ? source.coordinate() : k * 0.37f - 9.0f;
                const float y = source.pick(8) == 0 ? source.coordinate() : 1.25f;
                const float z = static_cast<float>(source.pick(5)) - 2.0f;
                got.assign(got.size(), -7.0f);
                noise4Row(x.data() + offset, y, z, 0.0f, got.data() + offset, count);
                for (int k = 0; k < count; ++k)
                    ASSERT_EQ(bitsOf(got[offset + k]), bitsOf(noise4(x[offset + k], y, z, 0.0f)))
                        << "count " << count << " offset " << offset << " at " << k;
                // Nothing written past the row.
                EXPECT_EQ(got[offset + count], -7.0f);
            }
        }
    });
}

// The preview byte of a sample as the fill states it.
unsigned char previewByteOf(float v) {
    const float scaled = v * 255.0f;
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1.0e6f) return 0;
    return static_cast<unsigned char>(static_cast<int>(scaled) & 0xFF);
}

// A shaded row equals the noise layer's own samples point by point, on every target: cutoffs
// from one end of their range to the other, inverse or not, ordinary, far, zero and huge scales,
// rows off the lattice and non-finite rows; the preview's plane (z = +0, worked out with one index
// for z and w) and planes beside it (z = -0 and others take the general path).
TEST(NoiseBatch, ShadedRowsEqualTheNoiseLayerPointByPoint) {
    struct Case {
        float scaleX, translateX, y, z, cutoff;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.0f, 0.0f, 0.3f, 0.0f, 0.5f},          {0.37f, 2.5f, -1.7f, 0.0f, 0.1f},   {2.0f, -3.0f, 11.0f, 0.0f, -1.0f},
        {1.0f, 0.0f, 0.3f, 0.0f, 1.0f},          {1.0f, 3e8f, 0.5f, 0.0f, 0.0f},     {1e-9f, 0.0f, 2e9f, 0.0f, -0.2f},
        {0.0f, 0.0f, 0.25f, 0.0f, 0.3f},         {1e30f, 0.5f, 0.25f, 0.0f, 0.7f},   {1.0f, 0.0f, inf, 0.0f, 0.5f},
        {1.0f, 0.0f, std::nanf(""), 0.0f, 0.5f}, {-0.5f, 1.0f, -2.0f, 0.0f, -0.99f}, {1.0f, 0.0f, 0.3f, -0.0f, 0.2f},
        {0.37f, 2.5f, -1.7f, 0.75f, 0.1f},       {1.0f, 0.0f, 0.3f, -4.0f, -0.5f},   {1.0f, 0.0f, 0.3f, 3e8f, 0.0f},
    };
    PointSource source(4242u);
    std::vector<float> x;
    std::vector<unsigned char> got;
    forEachTarget([&] {
        for (const Case& c : cases) {
            // Two lengths, so that on each target some row ends, past the vectors taken a few at a
            // time, in a whole vector before a part of one.
            for (std::size_t count : {203u, 213u})
                for (bool inverse : {false, true}) {
                    x.resize(count);
                    got.resize(count + 1);
                    NoiseSlice layer;
                    layer.transform.scale_x = c.scaleX;
                    layer.transform.translate_x = c.translateX;
                    layer.variables[0].value = c.cutoff;
                    layer.inverse = inverse;
                    for (std::size_t k = 0; k < x.size(); ++k)
                        x[k] = source.pick(16) == 0 ? source.coordinate() : k * 0.0071f - 0.7f;
                    NoiseShade shade;
                    shade.scaleX = c.scaleX;
                    shade.translateX = c.translateX;
                    shade.y = c.y;
                    shade.z = c.z;
                    shade.cutoff = c.cutoff;
                    shade.inverse = inverse;
                    got.assign(got.size(), 77);
                    shadeNoiseRow(x.data(), shade, got.data(), x.size());
                    for (std::size_t k = 0; k < x.size(); ++k) {
                        // The layer's sample at plane point (x / scale + translate, y): its y is mapped already.
                        const float v = layer.sampleInput(x[k], c.y, c.z);
                        ASSERT_EQ(got[k], previewByteOf(v)) << "x " << x[k] << " y " << c.y << " z " << c.z
                                                            << " cutoff " << c.cutoff << (inverse ? " inverse" : "");
                    }
                    EXPECT_EQ(got.back(), 77);  // nothing written past the row
                }
        }
    });
}

TEST(NoiseBatch, FarPointsEqualScalarNoise) {
    forEachTarget([&] {
        for (const testing::FarPoint& p : testing::kFarPoints) {
            float got = 0.0f;
            noise4Batch(&p.x, &p.y, &p.z, &p.w, &got, 1);
            EXPECT_EQ(bitsOf(got), bitsOf(noise4(p.x, p.y, p.z, p.w)))
                << p.x << ", " << p.y << ", " << p.z << ", " << p.w;
        }
    });
}

}  // namespace
}  // namespace towerloom
