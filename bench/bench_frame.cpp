// Frame time of the 3D view: one storey window of 28 x 28 cells filled by all four base layer
// types, drawn as the display callback draws it (clear, beginFrame, render, finish), solid and
// wireframe, in the overview and in first person between two storeys; and the cost of a forced
// refresh (generate and record both storeys). Needs an X display (Xvfb: llvmpipe).
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "layers/LayerTypes.h"
#include "support/GlDisplayLists.h"
#include "world/LevelCache.h"
#include "world/World.h"

#include "bench_window.h"

namespace towerloom {
namespace {

bool ensureContext() {
    static bool ready = false;
    if (ready) return true;
    if (!openBenchWindow("bench_frame", kBenchViewW, kBenchViewH)) return false;
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_NORMALIZE);
    glViewport(0, 0, kBenchViewW, kBenchViewH);
    ready = true;
    return true;
}

// Shafts first (they need free 3 x 3 areas), the junction test pattern, noise-fed junctions,
// then boxes in whatever is left: every cell of the window holds something.
struct Scene {
    LayerManager layers;
    World world;

    Scene() {
        for (int type : {kTypeElevatorShaft, kTypeJunctionTester, kTypeJunctionBoxes, kTypeBoxes}) {
            auto layer = createBaseLayer(type);
            if (type == kTypeJunctionBoxes) {
                const float scales[2] = {0.99f, 6.0f};
                for (int k = 0; k < 2; ++k) {
                    auto noise = createInputLayer(kTypeNoise);
                    noise->transform.scale_x *= scales[k];
                    noise->transform.scale_y *= scales[k];
                    layer->variables[k].attachInput(std::move(noise));
                }
            }
            layers.appendBaseLayer(std::move(layer));
        }
        layers.current = layers.baseLayers[0].get();
        layers.rebuildParts();
        world.setLayers(&layers);
        world.windowSizeX = world.windowSizeY = 28;
        world.setSize(kBenchViewW, kBenchViewH);
    }

    void frame() {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        world.beginFrame();
        world.render();
        glFinish();
    }
};

// Argument 0: the storeys compiled into display lists call by call (support/GlDisplayLists.h,
// for comparison); 1: recorded into one vertex buffer per part (the program's way).
void useCompiler(Scene& scene, const benchmark::State& state) {
    if (state.range(0) == 0) scene.world.levelCache.useCompiler(std::make_unique<GlListStoreyCompiler>());
}

void drawFrames(benchmark::State& state, int viewMode, int renderMode, float eyeZ) {
    if (!ensureContext()) {
        state.SkipWithError("needs an X display");
        return;
    }
    Scene scene;
    useCompiler(scene, state);
    scene.world.viewMode = viewMode;
    scene.world.renderMode = renderMode;
    scene.world.character.Position.z = eyeZ;
    scene.world.character.look(0.0f, 0.0f);
    scene.world.refresh(true);
    for (auto _ : state) scene.frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FrameOverviewSolid(benchmark::State& state) { drawFrames(state, kTopDownView, kSolidRender, 0.1f); }
void BM_FrameOverviewWire(benchmark::State& state) { drawFrames(state, kTopDownView, kWireRender, 0.1f); }
// Between storeys 0 and 1: both storeys' parts are replayed, with the carried lamp.
void BM_FrameFirstPersonTwoStoreys(benchmark::State& state) { drawFrames(state, kCharacterView, kSolidRender, 1.1f); }

// A forced refresh between two storeys: both grids generated, connected and recorded into parts.
void BM_RefreshBothStoreys(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("needs an X display");
        return;
    }
    Scene scene;
    useCompiler(scene, state);
    scene.world.character.Position.z = 1.1f;
    for (auto _ : state) {
        scene.world.refresh(true);
        glFinish();
    }
}

// The character walking diagonally across cells while rising through storeys 0 to 3, one step
// and one frame at a time, as the window program's frame does (the move refreshes the cache,
// which rebuilds on entering a new storey or when the window scrolls). Each iteration is one
// walk of kWalkFrames frames; reports the median and the worst single frame over all walks, and
// the worst of the frames that rebuilt.
constexpr int kWalkFrames = 300;

void BM_WalkAcrossCellsAndStoreys(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("needs an X display");
        return;
    }
    Scene scene;
    useCompiler(scene, state);
    scene.world.viewMode = kCharacterView;
    scene.world.renderMode = kSolidRender;
    std::vector<double> frameMs;
    std::vector<double> rebuildMs;  // the frames whose move regenerated a storey
    const auto walk = [&](bool timed) {
        scene.world.character.Position = {2.0f, 2.0f, 0.1f};
        scene.world.character.look(0.0f, 0.0f);
        scene.world.refresh(true);
        for (int f = 0; f < kWalkFrames; ++f) {
            const auto start = std::chrono::steady_clock::now();
            // 0.06 cells a frame along x and y (a new cell every ~17 frames, a window scroll
            // every ~117), 0.02 up (a storey boundary every 100 frames).
            scene.world.character.Position.x += 0.06f;
            scene.world.character.Position.y += 0.06f;
            scene.world.character.Position.z += 0.02f;
            const GridMapping before = scene.world.levelCache.mapping();
            scene.world.refresh(false);
            const GridMapping& after = scene.world.levelCache.mapping();
            const bool rebuilt =
                before.minX != after.minX || before.minY != after.minY ||
                std::floor(before.storey) != std::floor(after.storey) ||
                (before.storey == std::floor(before.storey)) != (after.storey == std::floor(after.storey));
            scene.frame();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!timed) continue;
            frameMs.push_back(ms);
            if (rebuilt) rebuildMs.push_back(ms);
        }
    };
    // One walk first, untimed: GL compiles its shader variants for each new state once per run,
    // which is no storey's hitch.
    walk(false);
    for (auto _ : state) walk(true);
    std::sort(frameMs.begin(), frameMs.end());
    if (frameMs.empty()) return;
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["worst_ms"] = frameMs.back();
    state.counters["worst_over_median"] = frameMs.back() / frameMs[frameMs.size() / 2];
    state.counters["rebuilds"] = static_cast<double>(rebuildMs.size());
    if (!rebuildMs.empty()) state.counters["worst_rebuild_ms"] = *std::max_element(rebuildMs.begin(), rebuildMs.end());
}

// Every frame benchmark runs both ways of drawing a storey: argument "buffers" 0 replays the
// storeys compiled into display lists, 1 draws the program's vertex buffers.
void bothDrawPaths(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->ArgName("buffers")->Arg(0)->Arg(1)->UseRealTime();
}

BENCHMARK(BM_FrameOverviewSolid)->Apply(bothDrawPaths)->MinTime(2.0);
BENCHMARK(BM_FrameOverviewWire)->Apply(bothDrawPaths)->MinTime(2.0);
BENCHMARK(BM_FrameFirstPersonTwoStoreys)->Apply(bothDrawPaths)->MinTime(2.0);
BENCHMARK(BM_RefreshBothStoreys)->Apply(bothDrawPaths)->MinTime(2.0);
BENCHMARK(BM_WalkAcrossCellsAndStoreys)->Apply(bothDrawPaths)->Iterations(1);

}  // namespace
}  // namespace towerloom
