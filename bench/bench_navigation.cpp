// Timing of the navigation meshes: the tile of one 28 x 28 storey window filled by all four
// base layer types (gathering its floors and walls, then Recast and Detour), and a path query
// across that storey on the assembled mesh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "bench_scene.h"
#include "building/BuiltStorey.h"
#include "building/MeshBuilder.h"
#include "entities/GeometrySink.h"
#include "navigation/NavQuery.h"
#include "navigation/NavTile.h"

namespace towerloom {
namespace {

// A storey over the 28 x 28 window around the origin, laid out by `layers` and built (shapes
// and cars only), as the navigation gather reads it.
struct BuiltWindow28 {
    GridMapping mapping = window28();
    std::unique_ptr<LevelGrid> grid = std::make_unique<LevelGrid>();
    std::unique_ptr<BuiltStorey> built = std::make_unique<BuiltStorey>();
    NavPiece piece;

    void build(const LayerManager& layers) {
        layers.generateAll(*grid, mapping, 0.0f);
        grid->connectNeighbours();
        DiscardingRecorder parts;
        buildStorey(*grid, *built, layers, parts, 0, 0.0f, nullptr, true);
        piece.layout = grid.get();
        piece.mapping = &mapping;
        piece.built = built.get();
        piece.cells = {-14, -14, 14, 14};
    }
};

// Filled by all four base layer types.
struct Storey28 : BuiltWindow28 {
    LayerManager layers;
    Storey28() {
        fillAllLayerTypes(layers);
        build(layers);
    }
};

// Storey 0 of an example scene.
struct SceneStorey28 : BuiltWindow28 {
    SceneLoad scene;
    explicit SceneStorey28(const std::string& name) : scene(name) { build(scene.manager); }
};

// The milliseconds each stage took per build: the column stages apart or joined (rasterize with
// filter, erode with the compact heightfield, which only tiles the runs cannot give build).
void stageCounters(benchmark::State& state, const NavTileTimings& total, long runs, bool apart) {
    const auto each = [&](double ms) { return ms / static_cast<double>(std::max(1L, runs)); };
    if (apart) {
        state.counters["rasterize"] = each(total.rasterize);
        state.counters["filter"] = each(total.filter);
        state.counters["compact"] = each(total.compact);
        state.counters["erode"] = each(total.erode);
    } else {
        state.counters["rasterize"] = each(total.rasterize + total.filter);
        state.counters["erode"] = each(total.compact + total.erode);
    }
    state.counters["regions"] = each(total.regions);
    state.counters["contours"] = each(total.contours);
    state.counters["polymesh"] = each(total.polymesh);
    state.counters["detour"] = each(total.detour);
}

// The tile of a shaft tower's storey against a junction maze's: the tower's wide open floors
// are what the region partition and the polygon merge find hardest.
void BM_NavTileScene28(benchmark::State& state) {
    const char* const kScenes[] = {"shaft_tower.xml", "junction_maze.xml"};
    const std::string name = kScenes[state.range(0)];
    const SceneStorey28 storey(name);
    if (!storey.scene.loaded) {
        state.SkipWithError(("cannot load " + name).c_str());
        return;
    }
    const NavTileGrid grid = tileGridFor(storey.piece.cells);
    const NavInput input = gatherNavInput(storey.piece);
    int polygons = 0;
    NavTileTimings total;
    long runs = 0;
    for (auto _ : state) {
        NavTile tile = buildNavTile(input, storey.piece.cells, 0, grid, 0, &total);
        polygons = tile.polygons;
        ++runs;
        benchmark::DoNotOptimize(tile.data.data());
    }
    state.SetLabel(name);
    state.counters["polygons"] = polygons;
    stageCounters(state, total, runs, false);
}
BENCHMARK(BM_NavTileScene28)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NavTile28(benchmark::State& state) {
    const Storey28 storey;
    const NavTileGrid grid = tileGridFor(storey.piece.cells);
    int polygons = 0;
    for (auto _ : state) {
        NavTile tile = buildNavTile(storey.piece, grid, 0);
        polygons = tile.polygons;
        benchmark::DoNotOptimize(tile.data.data());
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavTile28)->Unit(benchmark::kMillisecond);

// The same tile from its gathered input, with the milliseconds of each stage as counters.
void BM_NavTileStages28(benchmark::State& state) {
    const Storey28 storey;
    const NavTileGrid grid = tileGridFor(storey.piece.cells);
    const NavInput input = gatherNavInput(storey.piece);
    NavTileTimings total;
    long runs = 0;
    for (auto _ : state) {
        NavTile tile = buildNavTile(input, storey.piece.cells, 0, grid, 0, &total);
        ++runs;
        benchmark::DoNotOptimize(tile.data.data());
    }
    stageCounters(state, total, runs, true);
}
BENCHMARK(BM_NavTileStages28)->Unit(benchmark::kMillisecond);

void BM_NavGather28(benchmark::State& state) {
    const Storey28 storey;
    for (auto _ : state) {
        NavInput input = gatherNavInput(storey.piece);
        benchmark::DoNotOptimize(input.floors.data());
    }
}
BENCHMARK(BM_NavGather28)->Unit(benchmark::kMillisecond);

// A path between two far corners of the storey's largest reachable area.
void BM_NavPath28(benchmark::State& state) {
    const Storey28 storey;
    const NavTileGrid grid = tileGridFor(storey.piece.cells);
    NavMesh mesh;
    std::string error;
    std::vector<NavTile> tiles;
    tiles.push_back(buildNavTile(storey.piece, grid, 0));
    if (!mesh.assemble(grid, std::move(tiles), {}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The start whose reach is largest among a few polygons, the end its farthest polygon.
    const std::vector<NavFloorPolygon> polygons = floorPolygons(mesh, NavReach{});
    NavSpot from, to;
    size_t best = 0;
    // Samples at most 16 starts: 100 polygons give a step of 100 / 16 + 1 = 7, so 15 samples. The
    // + 1 keeps the step above zero for short lists.
    for (size_t k = 0; k < polygons.size(); k += polygons.size() / 16 + 1) {
        const Vector3d c = polygons[k].corners[0];
        // Corners lie on the floor while locate takes an eye position, hence the added eye height.
        const NavSpot spot = locate(mesh, {c.x, c.y, c.z + kNavEyeHeight});
        if (!spot.found) continue;
        const NavReach reach = reachFrom(mesh, spot);
        if (reach.polygons.size() <= best) continue;
        best = reach.polygons.size();
        from = spot;
        // Starts over for each better start, because distances are measured from that start's eye;
        // -1 lies below any length, so the first end found is accepted.
        float farthest = -1.0f;
        for (const NavFloorPolygon& p : floorPolygons(mesh, reach)) {
            if (!p.reached) continue;
            const float d = length(subtract(p.corners[0], spot.eye));
            const NavSpot end = locate(mesh, {p.corners[0].x, p.corners[0].y, p.corners[0].z + kNavEyeHeight});
            // The comma joins both assignments under the one condition, so the distance and its
            // end change together.
            if (d > farthest && end.found) farthest = d, to = end;
        }
    }
    double metres = 0.0;
    // Both ends were chosen beforehand, so only the path query is timed.
    for (auto _ : state) {
        const NavPath path = pathBetween(mesh, from, to);
        metres = path.length;
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["metres"] = metres;
}
BENCHMARK(BM_NavPath28)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace towerloom
