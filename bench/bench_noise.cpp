// The batch noise and the noise layer's preview on each SIMD target this processor runs: rows of
// the plane the preview samples, scattered points, and the 700 x 600 preview fill on the calling
// thread and on the shared pool. Pin to one core for the per-core figures (taskset -c N).
#include <benchmark/benchmark.h>

#include <hwy/targets.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "layers/LayerFactory.h"
#include "layers/NoiseBatch.h"
#include "layers/SubGenerator.h"
#include "platform/ThreadPool.h"

namespace towerloom {
namespace {

// Forces one target for the length of a benchmark.
class ForcedTarget {
public:
    explicit ForcedTarget(std::int64_t target) { forceNoiseBatchTarget(target); }
    ~ForcedTarget() { forceNoiseBatchTarget(0); }
    ForcedTarget(const ForcedTarget&) = delete;
    ForcedTarget& operator=(const ForcedTarget&) = delete;
};

void perSample(benchmark::State& state, std::int64_t samplesPerIteration) {
    state.SetItemsProcessed(state.iterations() * samplesPerIteration);
    // Seconds per sample, printed with an SI prefix (2.5n: 2.5 ns).
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(samplesPerIteration),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Rows of 1024 samples of the plane the preview samples, 0.0071 apart, the row moving along y.
void noiseRow(benchmark::State& state, std::int64_t target) {
    const ForcedTarget forced(target);
    constexpr int kRow = 1024;
    std::vector<float> x(kRow), out(kRow);
    for (int k = 0; k < kRow; ++k) x[k] = k * 0.0071f - 3.6f;
    float y = -100.0f;
    for (auto _ : state) {
        noise4Row(x.data(), y, 2.0f, 0.0f, out.data(), kRow);
        benchmark::DoNotOptimize(out.data());
        y += 0.013f;
        if (y > 100.0f) y = -100.0f;
    }
    perSample(state, kRow);
}

// Points scattered over a cube of side 200: neighbouring samples share no cell.
void noiseScattered(benchmark::State& state, std::int64_t target) {
    const ForcedTarget forced(target);
    constexpr int kCount = 4096;
    std::mt19937 rng(7u);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    std::vector<float> x(kCount), y(kCount), z(kCount), w(kCount), out(kCount);
    for (int k = 0; k < kCount; ++k) {
        x[k] = coordinate(rng);
        y[k] = coordinate(rng);
        z[k] = coordinate(rng);
        w[k] = coordinate(rng);
    }
    for (auto _ : state) {
        noise4Batch(x.data(), y.data(), z.data(), w.data(), out.data(), kCount);
        benchmark::DoNotOptimize(out.data());
    }
    perSample(state, kCount);
}

// The noise layer as a new one is (or zoomed out by `zoomOut`, its points that much further
// apart): the preview the 2D view shows at the start-up window size.
void preview(benchmark::State& state, std::int64_t target, bool threaded, float zoomOut = 1.0f) {
    const ForcedTarget forced(target);
    auto noise = createInputLayer(kTypeNoise);
    noise->transform.scale_x /= zoomOut;
    noise->transform.scale_y /= zoomOut;
    ViewRect view;
    view.setSize(700, 600);
    for (auto _ : state) {
        noise->fillPreview(view, threaded ? &ThreadPool::shared() : nullptr);
        benchmark::DoNotOptimize(noise->preview.data());
    }
    perSample(state, 700 * 600);
    state.SetLabel(std::to_string(threaded ? ThreadPool::shared().threadCount() : 1) + " threads");
}

const int kRegistered = [] {
    for (std::int64_t target : noiseBatchTargets()) {
        const std::string name = hwy::TargetName(target);
        benchmark::RegisterBenchmark(("BM_NoiseRow/" + name).c_str(), noiseRow, target);
        benchmark::RegisterBenchmark(("BM_NoiseScattered/" + name).c_str(), noiseScattered, target);
        benchmark::RegisterBenchmark(("BM_NoisePreviewOneThread/" + name).c_str(), preview, target, false, 1.0f)
            ->Unit(benchmark::kMillisecond);
        // Neighbouring points seldom share a cell.
        benchmark::RegisterBenchmark(("BM_NoisePreviewZoomedOutOneThread/" + name).c_str(), preview, target, false,
                                     40.0f)
            ->Unit(benchmark::kMillisecond);
        // The fill's workers run beside the calling thread: wall-clock time.
        benchmark::RegisterBenchmark(("BM_NoisePreviewAllThreads/" + name).c_str(), preview, target, true, 1.0f)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return 0;
}();

}  // namespace
}  // namespace towerloom
