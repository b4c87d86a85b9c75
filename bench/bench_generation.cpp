// Timing of storey generation: the noise function (one call; in batches per SIMD target, see
// bench_noise), the preview fill of a noise layer at the start-up window size and at full HD, and
// one storey of all four base layer types.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "layers/LayerFactory.h"
#include "layers/NoiseBatch.h"
#include "layers/SimplexNoise.h"
#include "platform/ThreadPool.h"

namespace towerloom {
namespace {

void BM_Noise4(benchmark::State& state) {
    float x = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise4(x, x * 0.7f - 3.0f, 2.0f, 0.0f));
        x += 0.013f;
        if (x > 100.0f) x = -100.0f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Noise4);

// The fill runs on ThreadPool::shared() (all cores), so these report wall-clock time: the CPU
// time of the calling thread alone would leave out the workers' share.
void fillNoisePreview(benchmark::State& state, int width, int height, bool threaded) {
    auto noise = createInputLayer(kTypeNoise);
    ViewRect view;
    view.setSize(width, height);
    for (auto _ : state) {
        if (threaded) {
            noise->fillPreview(view);
        } else {
            noise->fillPreview(view, nullptr);
        }
        benchmark::DoNotOptimize(noise->preview.data());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetLabel(std::to_string(threaded ? ThreadPool::shared().threadCount() : 1) + " threads, " +
                   noiseBatchTarget());
}

void BM_NoisePreview700x600(benchmark::State& state) { fillNoisePreview(state, 700, 600, true); }
BENCHMARK(BM_NoisePreview700x600)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same fill at full HD, the size a maximised 2D view reaches.
void BM_NoisePreview1920x1080(benchmark::State& state) { fillNoisePreview(state, 1920, 1080, true); }
BENCHMARK(BM_NoisePreview1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 700 x 600 fill on the calling thread only: the cost per core.
void BM_NoisePreview700x600OneThread(benchmark::State& state) { fillNoisePreview(state, 700, 600, false); }
BENCHMARK(BM_NoisePreview700x600OneThread)->Unit(benchmark::kMillisecond);

// The largest window the level cache uses (3D window size 28): 28 x 28 cells around the viewer.
void BM_GenerateStorey28(benchmark::State& state) {
    LayerManager layers;
    fillAllLayerTypes(layers);
    const GridMapping mapping = window28();

    auto grid = std::make_unique<LevelGrid>();
    float storey = 0.0f;
    for (auto _ : state) {
        grid->clear();
        layers.generateAll(*grid, mapping, storey);
        grid->connectNeighbours();
        benchmark::DoNotOptimize(grid->linkGroups);
        storey += 1.0f;
    }
}
BENCHMARK(BM_GenerateStorey28)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace towerloom
