// Timing of the mesh builder: one storey of a 28 x 28 window filled by all four base layer
// types, built through counting sinks (every drawing pass plus the record pass and its cars),
// so the figure is the builder's own cost without GL.
#include <benchmark/benchmark.h>

#include <memory>

#include "entities/CountingSink.h"
#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "world/MeshBuilder.h"

namespace towerloom {
namespace {

class CountingLists : public DisplayListCompiler {
public:
    GeometrySink& beginList(unsigned) override {
        sink_ = CountingSink{};
        return sink_;
    }
    void endList() override {
        quads += sink_.quads;
        quadCells += sink_.quadCells;
    }
    long quads = 0;
    long quadCells = 0;

private:
    CountingSink sink_;
};

void fillLayers(LayerManager& layers) {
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
    layers.rebuildParts();
}

void BM_BuildStorey28(benchmark::State& state) {
    LayerManager layers;
    fillLayers(layers);
    GridMapping mapping;
    mapping.min_x = mapping.min_y = -14.0f;
    mapping.cells_x = mapping.cells_y = 28;
    mapping.span_x = mapping.span_y = 28.0f;
    mapping.max_x = mapping.max_y = 14.0f;
    auto grid = std::make_unique<LevelGrid>();
    layers.generateAll(*grid, mapping, 0.0f);
    grid->connectNeighbours();

    CountingLists lists;
    for (auto _ : state) {
        // Shapes pile up on a grid built twice; start every build from the generated state.
        for (auto& column : grid->cells)
            for (GridCell& cell : column) cell.shapes.count = 0;
        buildStorey(*grid, layers, lists, 1, 0.0f);
        benchmark::DoNotOptimize(grid->entity_count);
    }

    long shapes = 0;
    int occupied = 0;
    for (auto& column : grid->cells)
        for (GridCell& cell : column) {
            shapes += cell.shapes.count;
            occupied += cell.kind != Empty ? 1 : 0;
        }
    state.counters["occupied"] = occupied;
    state.counters["parts"] = layers.part_count;
    state.counters["shapes"] = static_cast<double>(shapes);
    state.counters["cars"] = grid->entity_count;
    state.counters["quads"] = static_cast<double>(lists.quads) / static_cast<double>(state.iterations());
    state.counters["quadCells"] = static_cast<double>(lists.quadCells) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BuildStorey28)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace towerloom
