// Export and offscreen render: ten storeys of a 28 x 28 window filled by all four base layer
// types (with cars and collision shapes) into glTF and OBJ bytes, reporting the output size;
// and one frame of the 3D view drawn offscreen through EGL and read back.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <filesystem>
#include <memory>

#include "bench_scene.h"
#include "cli/CliScene.h"
#include "export/SceneWriters.h"
#include "export/StoreyExport.h"
#include "render/OffscreenContext.h"
#include "world/GlFrame.h"
#include "world/World.h"

namespace towerloom {
namespace {

StoreyExportRequest tenStoreys() {
    StoreyExportRequest request;
    request.firstStorey = 0;
    request.lastStorey = 9;
    request.windowSize = 28;
    request.cars = true;
    request.collision = true;
    return request;
}

void BM_ExportTenStoreys28(benchmark::State& state) {
    LayerManager layers;
    fillAllLayerTypes(layers);
    const int format = static_cast<int>(state.range(0));  // 0 glb, 1 obj
    size_t bytes = 0, triangles = 0;
    for (auto _ : state) {
        const ExportScene scene = exportStoreys(layers, tenStoreys());
        triangles = scene.triangleCount();
        if (format == 0) {
            bytes = writeGltf(scene, true).size();
        } else {
            const ObjFiles files = writeObj(scene, "bench.mtl");
            bytes = files.obj.size() + files.mtl.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel(format == 0 ? "glb" : "obj");
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_ExportTenStoreys28)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Building the geometry alone, without a file format.
void BM_ExportGeometryTenStoreys28(benchmark::State& state) {
    LayerManager layers;
    fillAllLayerTypes(layers);
    for (auto _ : state) benchmark::DoNotOptimize(exportStoreys(layers, tenStoreys()).triangleCount());
}
BENCHMARK(BM_ExportGeometryTenStoreys28)->Unit(benchmark::kMillisecond);

// The example shaft tower as the command line exports it: ten storeys of 16 x 16 cells with the
// cars, written as a .glb (plain, or compressed), on one core. Geometry and file apart too.
const LayerManager& shaftTower() {
    static CliScene scene;
    static const bool loaded = [] {
        std::string error;
        const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "scenes" / "shaft_tower.xml";
        return scene.load(path.string(), error);
    }();
    (void)loaded;
    return scene.manager;
}

StoreyExportRequest shaftTowerStoreys() {
    StoreyExportRequest request;
    request.firstStorey = 0;
    request.lastStorey = 9;
    request.windowSize = 16;
    request.focusX = 5.0f;  // the scene's character cell
    request.cars = true;
    return request;
}

void BM_ExportShaftTower16(benchmark::State& state) {
    const LayerManager& layers = shaftTower();
    size_t bytes = 0;
    for (auto _ : state) {
        const ExportScene scene = exportStoreys(layers, shaftTowerStoreys());
        bytes = writeGltf(scene, true).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ExportShaftTower16)->Unit(benchmark::kMillisecond);

void BM_ExportShaftTower16Geometry(benchmark::State& state) {
    const LayerManager& layers = shaftTower();
    for (auto _ : state) benchmark::DoNotOptimize(exportStoreys(layers, shaftTowerStoreys()).triangleCount());
}
BENCHMARK(BM_ExportShaftTower16Geometry)->Unit(benchmark::kMillisecond);

void BM_ExportShaftTower16File(benchmark::State& state) {
    const ExportScene scene = exportStoreys(shaftTower(), shaftTowerStoreys());
    for (auto _ : state) benchmark::DoNotOptimize(writeGltf(scene, true).size());
}
BENCHMARK(BM_ExportShaftTower16File)->Unit(benchmark::kMillisecond);

// One frame of the overview at the window's view size, offscreen, read back; the storeys are
// built once before timing (a still picture redraws the recorded parts).
void BM_RenderFrameOffscreen(benchmark::State& state) {
    constexpr int kWidth = 450, kHeight = 600;
    OffscreenContext context(kWidth, kHeight);
    if (!context.ok()) {
        state.SkipWithError(context.error().c_str());
        return;
    }
    applyStartGlState();
    LayerManager layers;
    fillAllLayerTypes(layers);
    World world;
    world.setLayers(&layers);
    world.windowSizeX = world.windowSizeY = 28;
    world.setSize(kWidth, kHeight);
    world.refresh(true);
    for (auto _ : state) {
        drawFrame(world, kWidth, kHeight);
        benchmark::DoNotOptimize(context.readPixels().data());
    }
}
BENCHMARK(BM_RenderFrameOffscreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace towerloom
