// The F4 overlay's rebuild after a variable drag, as the window lives through it: a 28 x 28
// window of all four base layer types with the overlay shown; each iteration changes a variable
// and refreshes the view as a Shift+drag does, then draws frames with the window's own frame
// function (the idle tick's poll of the overlay, the view's frame, the tints, the flat overlays)
// until the worker's new reach is on screen. Reports the frames drawn meanwhile: their median,
// the worst and worst / median (target: at most 2), and how long the rebuild took. The drag's
// own frame (the storeys regenerated on the frame thread, as without the overlay) is reported
// apart. Needs an X display (Xvfb: llvmpipe).
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/FrameDrawing.h"
#include "app/NavOverlayBuild.h"
#include "app/NavOverlayDrawing.h"
#include "app/OverlayDrawing.h"
#include "bench_scene.h"
#include "layers/GeneratorBase.h"
#include "platform/Clock.h"

#include "bench_window.h"

namespace towerloom {
namespace {

constexpr int kViewW = 448;  // the view beside the panel in the 700 x 600 window
constexpr int kViewH = 600;

bool ensureContext() {
    static bool ready = false;
    if (ready) return true;
    if (!openBenchWindow("bench_nav_overlay", kViewW, kViewH)) return false;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_NORMALIZE);
    ready = true;
    return true;
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One frame as the window draws it: the idle tick's poll, then the display callback's drawing.
void windowFrame(Application& app) {
    pollNavOverlay(app);
    drawViewFrame(app);
    drawNavOverlay(app);
    drawOverlays(app);
    glFinish();
}

void BM_OverlayRebuildAfterDrag(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("needs an X display");
        return;
    }
    auto app = std::make_unique<Application>(systemClock());
    fillAllLayerTypes(app->layers);
    app->layers.current = app->layers.baseLayers[2].get();  // the junctions: their variables reshape the rooms
    app->world.windowSizeX = app->world.windowSizeY = 28;
    app->resize(kViewW, kViewH);
    app->world.refresh(true);
    app->navOverlay.toggle();
    std::vector<double> arrivals;  // the frames that swapped a new reach in
    const auto waitForReach = [&](std::vector<double>* frames) {
        const Clock::time_point start = Clock::now();
        for (;;) {
            const Clock::time_point frameStart = Clock::now();
            windowFrame(*app);
            const double ms = msSince(frameStart);
            const bool arrived = app->navOverlay.result() && !app->navOverlay.building();
            if (frames) frames->push_back(ms);
            if (frames && arrived) arrivals.push_back(ms);
            if (arrived) break;
            if (msSince(start) > 30000.0) break;
        }
        return msSince(start);
    };
    waitForReach(nullptr);  // the first mesh, and GL's shader variants for every state drawn

    // The same frames with the reach on screen and nothing being built: what the machine gives.
    std::vector<double> rest;
    for (int k = 0; k < 200; ++k) {
        const Clock::time_point frameStart = Clock::now();
        windowFrame(*app);
        rest.push_back(msSince(frameStart));
    }
    std::sort(rest.begin(), rest.end());
    state.counters["rest_median_ms"] = rest[rest.size() / 2];
    state.counters["rest_worst_over_median"] = rest.back() / rest[rest.size() / 2];

    std::vector<double> frames;
    std::vector<double> dragMs;
    std::vector<double> rebuildMs;
    float step = 0.05f;
    for (auto _ : state) {
        const Clock::time_point drag = Clock::now();
        app->layers.current->changeVariable(1, step);  // what adjustVariable does for a drag
        app->activeView()->refresh(true);
        windowFrame(*app);
        dragMs.push_back(msSince(drag));
        step = -step;  // back and forth: the structure changes every time
        rebuildMs.push_back(waitForReach(&frames));
    }
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = frames.back();
    state.counters["worst_over_median"] = frames.back() / median;
    state.counters["p90_ms"] = frames[frames.size() * 9 / 10];
    state.counters["arrival_frame_ms"] = *std::max_element(arrivals.begin(), arrivals.end());
    state.counters["drag_frame_ms"] = *std::max_element(dragMs.begin(), dragMs.end());
    std::sort(rebuildMs.begin(), rebuildMs.end());
    state.counters["rebuild_ms"] = rebuildMs[rebuildMs.size() / 2];
}

BENCHMARK(BM_OverlayRebuildAfterDrag)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

}  // namespace
}  // namespace towerloom
