// Region layouts: one storey of each example scene laid out over 1024 x 1024 cells (time and
// bytes a cell), by the whole-region forest and by the anchored layout; a bake of 9 pieces of
// 28 x 28 cells cut from one region layout against the same 9 pieces laid out window by window;
// and one share of a bake of a 1,000 x 1,000 region against a share of as many pieces of a
// 1,000,000 x 1,000,000 region.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../tests/persistence/scene_fake_host.h"
#include "building/RegionPiece.h"
#include "export/AnchoredPiece.h"
#include "export/BakePlan.h"
#include "export/SceneWriters.h"
#include "export/StoreyExport.h"
#include "layers/AnchoredLayout.h"
#include "layers/RegionLayout.h"
#include "persistence/SceneWorkflows.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

const char* const kScenes[] = {"blocks_between_rooms.xml", "junction_maze.xml", "shaft_tower.xml"};

struct Scene {
    FakeHost host;
    ScriptedDialogs dialogs;
    explicit Scene(const std::string& name) {
        SceneWorkflows workflows(host, dialogs, std::string());
        const fs::path path = fs::path(__FILE__).parent_path().parent_path() / "scenes" / name;
        if (workflows.loadScene(path.string()) != kLoadOk) std::abort();
    }
};

void BM_RegionLayout1024(benchmark::State& state) {
    Scene scene(kScenes[state.range(0)]);
    state.SetLabel(kScenes[state.range(0)]);
    RegionLayout layout;
    const CellRegion region{-512, -512, 512, 512};
    for (auto _ : state) {
        layout.generate(&scene.host.manager, region, 2);
        benchmark::DoNotOptimize(layout.linkGroups());
    }
    state.counters["bytes_per_cell"] =
        static_cast<double>(layout.bytesHeld()) / static_cast<double>(region.cellCount());
}
BENCHMARK(BM_RegionLayout1024)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_AnchoredLayout1024(benchmark::State& state) {
    Scene scene(kScenes[state.range(0)]);
    state.SetLabel(kScenes[state.range(0)]);
    const CellRegion region{-512, -512, 512, 512};
    RegionLayout layout;
    for (auto _ : state) {
        layOutAnchored(&scene.host.manager, region, 2, layout);
        benchmark::DoNotOptimize(layout.cell(0, 0));
    }
    // The layout holds its working area: the region, the blocks beside it and the apron.
    state.counters["bytes_per_cell"] =
        static_cast<double>(layout.bytesHeld()) / static_cast<double>(region.cellCount());
}
BENCHMARK(BM_AnchoredLayout1024)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One share of 9 pieces of 28 x 28 cells (built and written as glb bytes, as `export --region
// --tile` does) from the middle of a region of range(1) cells a side.
void BM_BakeShare(benchmark::State& state) {
    Scene scene(kScenes[state.range(0)]);
    const int half = static_cast<int>(state.range(1) / 2);
    state.SetLabel(std::string(kScenes[state.range(0)]) + " region " + std::to_string(state.range(1)) + "^2");
    const BakePlan plan({-half, -half, half, half}, {0, 0}, 28);
    constexpr long long kSharePieces = 9;
    const long long first = plan.pieceCount() / 2;
    StoreyExportRequest request;
    request.cars = true;
    size_t bytes = 0;
    for (auto _ : state) {
        for (long long k = first; k < first + kSharePieces; ++k) {
            const BakePiece piece = plan.piece(k);
            bytes +=
                writeGltf(exportAnchoredPiece(scene.host.manager, piece.cells, piece.storey, request), true).size();
        }
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_BakeShare)->ArgsProduct({{0, 1, 2}, {1000, 1000000}})->Unit(benchmark::kMillisecond);

// Nine 28-cell pieces of one storey, built and written as glb bytes; range(1): 0 windows, 1 region.
void BM_NinePieceBake(benchmark::State& state) {
    Scene scene(kScenes[state.range(0)]);
    const bool region = state.range(1) == 1;
    state.SetLabel(std::string(kScenes[state.range(0)]) + (region ? " region" : " windows"));
    const BakePlan plan({-42, -42, 42, 42}, {0, 0}, 28);
    StoreyExportRequest request;
    request.windowSize = 28;
    request.cars = true;
    size_t bytes = 0;
    for (auto _ : state) {
        RegionLayout layout;
        if (region) layout.generate(&scene.host.manager, plan.covered(), 0);
        for (long long k = 0; k < plan.pieceCount(); ++k) {
            const BakePiece piece = plan.piece(k);
            ExportScene out;
            if (region) {
                out = exportRegionPiece(
                    scene.host.manager, layout,
                    {piece.cells.x0 - plan.covered().x0, piece.cells.y0 - plan.covered().y0, 28, 28}, 0, request);
            } else {
                request.focusX = static_cast<float>(piece.focusX);
                request.focusY = static_cast<float>(piece.focusY);
                out = exportStoreys(scene.host.manager, request);
            }
            bytes += writeGltf(out, true).size();
        }
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_NinePieceBake)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace towerloom
