// Timing of the mesh builder: one storey of a 28 x 28 window filled by all four base layer
// types, built through counting sinks (every drawing pass plus the record pass and its cars),
// so the figure is the builder's own cost without GL.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_scene.h"
#include "building/BuiltStorey.h"
#include "building/MeshBuilder.h"
#include "entities/CountingSink.h"

namespace towerloom {
namespace {

class CountingParts : public PartRecorder {
public:
    GeometrySink& beginPart(unsigned) override {
        sink_ = CountingSink{};
        return sink_;
    }
    void endPart() override {
        quads += sink_.quads;
        quadCells += sink_.quadCells;
    }
    long quads = 0;
    long quadCells = 0;

private:
    CountingSink sink_;
};

void BM_BuildStorey28(benchmark::State& state) {
    LayerManager layers;
    fillAllLayerTypes(layers);
    const GridMapping mapping = window28();
    auto grid = std::make_unique<LevelGrid>();
    layers.generateAll(*grid, mapping, 0.0f);
    grid->connectNeighbours();
    auto built = std::make_unique<BuiltStorey>();

    CountingParts parts;
    for (auto _ : state) {
        // Shapes pile up on a storey built twice; start every build from an empty built storey.
        built->clear();
        buildStorey(*grid, *built, layers, parts, 1, 0.0f);
        benchmark::DoNotOptimize(built->entityCount);
    }

    long shapes = 0;
    int occupied = 0;
    for (int i = 0; i < kGridSide; ++i)
        for (int j = 0; j < kGridSide; ++j) {
            shapes += built->cellShapes(i, j).count;
            occupied += grid->cell(i, j).kind != kEmpty ? 1 : 0;
        }
    state.counters["occupied"] = occupied;
    state.counters["parts"] = layers.partCount;
    state.counters["shapes"] = static_cast<double>(shapes);
    state.counters["cars"] = built->entityCount;
    state.counters["quads"] = static_cast<double>(parts.quads) / static_cast<double>(state.iterations());
    state.counters["quadCells"] = static_cast<double>(parts.quadCells) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BuildStorey28)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace towerloom
