// One walking step of the character (gather + sweep) among a full list of 600 shapes: nine
// cells of 40 walls each around it and 48 moving cars of 5 shapes, all within reach, with the
// character grazing a wall so that the sweep finds a contact and slides.
#include <benchmark/benchmark.h>

#include <memory>

#include "building/BuiltStorey.h"
#include "building/StoreyCollision.h"
#include "entities/ShapeRecorder.h"
#include "entities/Vehicle.h"
#include "layers/LevelGrid.h"

namespace towerloom {
namespace {

struct Scene {
    Scene() {
        grid = std::make_unique<LevelGrid>();
        built = std::make_unique<BuiltStorey>();
        for (int i = 4; i <= 6; ++i) {
            for (int j = 4; j <= 6; ++j) {
                grid->placeFeature(mapping, 1, kNode, i, j, 0, 1, 1, 1);
                ShapeRecorder rec(&built->cellShapes(i, j));
                rec.translate(static_cast<float>(i), static_cast<float>(j), 0);
                for (int k = 0; k < kShapesPerOwner; ++k) {
                    // Walls facing -x at slightly different depths, one unit wide and high.
                    const float x = 0.3f + 0.002f * static_cast<float>(k);
                    rec.quadGrid({x, -0.5f, 0}, {x, -0.5f, 1}, {x, 0.5f, 1}, {x, 0.5f, 0}, 1, 1);
                }
            }
        }
        for (int k = 0; k < 48; ++k) {
            auto car = std::make_unique<Vehicle>();
            const float dx = 0.1f * static_cast<float>(k % 7) - 0.3f;
            const float dy = 0.1f * static_cast<float>(k / 7) - 0.3f;
            car->setup({5 + dx, 5 + dy, 0}, {0.30333334f, 0.30333334f, 0.5f}, 90.0f * static_cast<float>(k % 4));
            built->addEntity(std::move(car));
        }
        built->updateEntities(3000);  // moving: five shapes each
        built->ready = true;
        world = {&mapping, grid.get(), built.get(), nullptr};
    }
    GridMapping mapping;
    std::unique_ptr<LevelGrid> grid;
    std::unique_ptr<BuiltStorey> built;
    CollisionWorld world;
};

void BM_CollideMoveAmong600Shapes(benchmark::State& state) {
    Scene scene;
    ShapeList check;
    gatherShapes(5, 5, *scene.grid, *scene.built, check, scene.mapping, {5.19f, 5.0f, 0.5f});
    if (check.count != kShapeListCapacity) state.SkipWithError("scene does not fill the shape list");
    const Vector3d motion{16.0f / 1100.0f, 8.0f / 1100.0f, 0};  // one 16 ms tick of "w" at an angle
    for (auto _ : state) {
        Vector3d position{5.19f, 5.0f, 0.5f};
        collideMove(scene.world, position, motion);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_CollideMoveAmong600Shapes);

void BM_SweepOnlyAmong600Shapes(benchmark::State& state) {
    Scene scene;
    ShapeList list;
    gatherShapes(5, 5, *scene.grid, *scene.built, list, scene.mapping, {5.19f, 5.0f, 0.5f});
    const Vector3d motion{16.0f / 1100.0f, 8.0f / 1100.0f, 0};
    for (auto _ : state) {
        Vector3d position{5.19f, 5.0f, 0.5f};
        sweep(list, position, motion);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_SweepOnlyAmong600Shapes);

}  // namespace
}  // namespace towerloom
