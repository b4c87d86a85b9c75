// Timing of storey generation: the noise function, one preview fill of a noise layer at the
// start-up window size, and one storey of all four base layer types.
#include <benchmark/benchmark.h>

#include <memory>

#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "layers/SimplexNoise.h"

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

void BM_NoisePreview700x600(benchmark::State& state) {
    auto noise = createInputLayer(kTypeNoise);
    ViewRect view;
    view.setSize(700, 600);
    for (auto _ : state) {
        noise->fillPreview(view);
        benchmark::DoNotOptimize(noise->preview.data());
    }
    state.SetItemsProcessed(state.iterations() * 700 * 600);
}
BENCHMARK(BM_NoisePreview700x600)->Unit(benchmark::kMillisecond);

// The window the level cache uses for a 3D window size of 14: 28 x 28 cells around the viewer.
void BM_GenerateStorey28(benchmark::State& state) {
    LayerManager layers;
    auto junctions = createBaseLayer(kTypeJunctionBoxes);
    auto connectivity = createInputLayer(kTypeNoise);
    connectivity->transform.scale_x = connectivity->transform.scale_y = 0.99f;
    junctions->variables[0].attachInput(std::move(connectivity));
    auto exists = createInputLayer(kTypeNoise);
    exists->transform.scale_x = exists->transform.scale_y = 6.0f;
    junctions->variables[1].attachInput(std::move(exists));
    auto shafts = createBaseLayer(kTypeElevatorShaft);
    auto distribution = createInputLayer(kTypeNoise);
    distribution->transform.scale_x = distribution->transform.scale_y = 4.0f;
    shafts->variables[0].attachInput(std::move(distribution));
    auto boxes = createBaseLayer(kTypeBoxes);
    boxes->variables[0].attachInput(createInputLayer(kTypeCircles));
    layers.appendBaseLayer(createBaseLayer(kTypeJunctionTester));
    layers.appendBaseLayer(std::move(shafts));
    layers.appendBaseLayer(std::move(junctions));
    layers.appendBaseLayer(std::move(boxes));

    GridMapping mapping;
    mapping.min_x = mapping.min_y = -14.0f;
    mapping.cells_x = mapping.cells_y = 28;
    mapping.span_x = mapping.span_y = 28.0f;
    mapping.max_x = mapping.max_y = 14.0f;

    auto grid = std::make_unique<LevelGrid>();
    float storey = 0.0f;
    for (auto _ : state) {
        grid->clear();
        layers.generateAll(*grid, mapping, storey);
        grid->connectNeighbours();
        benchmark::DoNotOptimize(grid->link_groups);
        storey += 1.0f;
    }
}
BENCHMARK(BM_GenerateStorey28)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace towerloom
