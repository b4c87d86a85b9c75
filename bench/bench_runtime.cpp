// The runtime library as a game uses it, through its C interface: one 32 x 32-cell area of the
// endless world built on one core (layout, geometry, collision) with and without its Detour tiles,
// and the streamer's waits seen by a host walking at ten times walking speed with two workers.
// A piece is at most 30 cells a side (one storey window), so a 32 x 32 area is four 16 x 16
// pieces, the streamer's default piece. Run pinned for one-core figures:
//     taskset -c 2 build/bench_runtime
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "towerloom/towerloom.h"

namespace {

towerloom_scene* openScene(const char* name) {
    towerloom_scene* scene = nullptr;
    const std::string path = std::string(TOWERLOOM_SCENES) + "/" + name;
    if (towerloom_scene_open_file(path.c_str(), &scene) != TOWERLOOM_OK) return nullptr;
    return scene;
}

const char* const kScenes[] = {"shaft_tower.xml", "junction_maze.xml", "blocks_between_rooms.xml"};

// Areas of 32 x 32 cells far apart, so no cache of any kind carries over between iterations.
void buildArea(benchmark::State& state, unsigned flags) {
    towerloom_scene* scene = openScene(kScenes[state.range(0)]);
    if (scene == nullptr) {
        state.SkipWithError(towerloom_errmsg());
        return;
    }
    int area = 0;
    size_t triangles = 0;
    for (auto _ : state) {
        const int x0 = (area % 64) * 64 - 2048, y0 = (area / 64) * 64 - 2048;
        ++area;
        for (int px = 0; px < 2; ++px)
            for (int py = 0; py < 2; ++py) {
                towerloom_piece* piece = nullptr;
                towerloom_piece_build(scene, 0, x0 + 16 * px, y0 + 16 * py, x0 + 16 * px + 16, y0 + 16 * py + 16, flags,
                                      0, &piece);
                triangles += towerloom_piece_triangle_count(piece);
                towerloom_piece_free(piece);
            }
    }
    state.counters["triangles"] = benchmark::Counter(static_cast<double>(triangles) / state.iterations());
    state.SetLabel(kScenes[state.range(0)]);
    towerloom_scene_close(scene);
}

void BM_Area32(benchmark::State& state) { buildArea(state, TOWERLOOM_PIECE_COLLISION); }
void BM_Area32WithNavmesh(benchmark::State& state) {
    buildArea(state, TOWERLOOM_PIECE_COLLISION | TOWERLOOM_PIECE_NAVMESH | TOWERLOOM_PIECE_RIDES);
}
BENCHMARK(BM_Area32)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Area32WithNavmesh)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A host walks 20 s of frames (60 a second) at ten times walking speed through the scene with two
// workers and a radius of 48 cells; it reports the longest time one frame's calls took (its worst
// wait) and the frames on which the piece under the walker was not there yet (late).
void BM_StreamerWalk(benchmark::State& state) {
    towerloom_scene* scene = openScene(kScenes[state.range(0)]);
    if (scene == nullptr) {
        state.SkipWithError(towerloom_errmsg());
        return;
    }
    double worstMs = 0.0;
    int late = 0;
    for (auto _ : state) {
        towerloom_streamer_options options{};
        options.workers = 2;
        options.flags = TOWERLOOM_PIECE_COLLISION;
        towerloom_streamer* streamer = nullptr;
        towerloom_streamer_create(scene, &options, &streamer);
        const double cellsPerFrame = 10.0 / 1100.0 * (1000.0 / 60.0);
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < 20 * 60; ++frame) {
            const auto before = std::chrono::steady_clock::now();
            towerloom_streamer_set_viewer(streamer, frame * cellsPerFrame, 0.5 * frame * cellsPerFrame, 0, 48.0);
            towerloom_stream_event event;
            while (towerloom_streamer_poll(streamer, &event) == TOWERLOOM_OK) {}
            towerloom_stream_stats stats{};
            towerloom_streamer_stats(streamer, &stats);
            const auto after = std::chrono::steady_clock::now();
            worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(after - before).count());
            // The first second is the start: everything around the walker is built then.
            if (frame >= 60 && stats.viewer_piece_missing) ++late;
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667 * (frame + 1)));
        }
        towerloom_streamer_free(streamer);
    }
    state.counters["worst_wait_ms"] = worstMs;
    state.counters["late_frames"] = late;
    state.SetLabel(kScenes[state.range(0)]);
    towerloom_scene_close(scene);
}
BENCHMARK(BM_StreamerWalk)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
