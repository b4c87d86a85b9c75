// A storey exported is the storey the builder describes: two triangles for every quad a counting
// sink sees, the solids' own triangles, and exactly the collision shapes the record pass keeps.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "building/BuiltStorey.h"
#include "building/MeshBuilder.h"
#include "entities/CountingSink.h"
#include "export/StoreyExport.h"
#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "layers/StoreyWindow.h"

namespace towerloom {
namespace {

// These tests export storeys through exportStoreys and check the resulting triangle lists against
// counts or rules worked out separately. One test generates and builds the same storey itself,
// passing this recorder to buildStorey; each beginPart adds a fresh CountingSink, and total sums
// one chosen counter over them. The other test needs no second build and reads the exported
// positions and normals directly. In both, the layers are appended first, rebuildParts follows,
// and only then is anything exported.
struct CountingParts : PartRecorder {
    GeometrySink& beginPart(unsigned) override {
        sinks.push_back(std::make_unique<CountingSink>());
        return *sinks.back();
    }
    void endPart() override {}
    long total(long CountingSink::*field) const {
        long n = 0;
        for (const auto& s : sinks) n += (*s).*field;
        return n;
    }
    std::vector<std::unique_ptr<CountingSink>> sinks;
};

// Every base layer type, fed so that each places something in a 16-cell window.
void fillEveryType(LayerManager& layers) {
    layers.appendBaseLayer(createBaseLayer(kTypeJunctionTester));
    auto shafts = createBaseLayer(kTypeElevatorShaft);
    shafts->setVariable(0, 1.0f);
    auto junctions = createBaseLayer(kTypeJunctionBoxes);
    junctions->setVariable(0, 1.0f);
    auto exists = createInputLayer(kTypeNoise);
    exists->transform.scale_x = exists->transform.scale_y = 3.0f;
    // The scale is set before this point because the move hands the input over and leaves exists
    // null.
    junctions->variables[1].attachInput(std::move(exists));
    junctions->setVariable(3, 0.5f);
    auto boxes = createBaseLayer(kTypeBoxes);
    boxes->variables[0].attachInput(createInputLayer(kTypeCircles));
    layers.appendBaseLayer(std::move(junctions));
    layers.appendBaseLayer(std::move(shafts));
    layers.appendBaseLayer(std::move(boxes));
    layers.rebuildParts();
}

TEST(StoreyExport, TrianglesAndCollisionShapesAreWhatTheBuilderDescribes) {
    LayerManager layers;
    fillEveryType(layers);
    // Storey 0 has its base at height 0 and storey 3 at 2 * 3 = 6, so a height that ignored the
    // storey number would not go unused here.
    for (const int storey : {0, 3}) {
        SCOPED_TRACE(storey);
        StoreyExportRequest request;
        request.firstStorey = request.lastStorey = storey;
        request.focusX = 2;
        request.focusY = -5;
        request.windowSize = 16;
        request.collision = true;
        const ExportScene scene = exportStoreys(layers, request);
        ASSERT_EQ(scene.nodes.size(), 2u);
        ASSERT_EQ(scene.nodes[0].name, "storey " + std::to_string(storey));
        ASSERT_EQ(scene.nodes[1].name, "collision");

        // The same storey through counting sinks, as the level cache would build it.
        auto grid = std::make_unique<LevelGrid>();
        auto built = std::make_unique<BuiltStorey>();
        // Focus 2, -5 and size 16 must match the request above, or the two sides would count
        // different cells. generateStorey comes first because buildStorey reads the grid it fills.
        generateStorey(*grid, &layers, windowAround(2, -5, 16, 16, static_cast<float>(storey)), storey);
        CountingParts parts;
        buildStorey(*grid, *built, layers, parts, 0, 2.0f * storey);
        const long quads = parts.total(&CountingSink::quads);
        const long cubes = parts.total(&CountingSink::cubes);
        const long cylinders = parts.total(&CountingSink::cylinders);
        const long triangles = parts.total(&CountingSink::triangles);
        // These lower bounds keep the equality below from passing on an empty storey, where both
        // sides would be 0.
        ASSERT_GT(quads, 100);
        ASSERT_GT(cubes + cylinders, 0) << "the fixture should hold blocks and shafts";
        // Shaft poles are 40 x 10 cylinders: 2 * 400 side triangles and 40 for each cap.
        EXPECT_EQ(static_cast<long>(scene.nodes[0].triangleCount()),
                  2 * quads + triangles + 12 * cubes + (2 * 40 * 10 + 2 * 40) * cylinders);

        long shapes = 0;
        for (const auto& column : built->shapesByCell)
            for (const ShapeStore& cell : column) shapes += cell.count;
        // Entities keep their shapes outside the per-cell stores, so they are added separately,
        // and update runs before each count is read.
        for (int k = 0; k < built->entityCount; ++k) {
            built->entity(k).update(0);
            shapes += built->entity(k).shapes.count;
        }
        ASSERT_GT(shapes, 0);
        // Each shape becomes two triangles in the collision node: 150 shapes would need exactly
        // 300.
        EXPECT_EQ(static_cast<long>(scene.nodes[1].triangleCount()), 2 * shapes);
    }
}

}  // namespace
}  // namespace towerloom

namespace towerloom {
namespace {

TEST(StoreyExport, ABoxesLayerExportsOneUpwardFacePerCellAndNoTwoFacesInOnePlace) {
    LayerManager layers;
    layers.appendBaseLayer(createBaseLayer(kTypeBoxes));  // constants: a box in every cell
    layers.rebuildParts();
    StoreyExportRequest request;
    request.windowSize = 8;
    const ExportScene scene = exportStoreys(layers, request);
    // This request leaves collision unset, so the storey's own node is expected alone.
    ASSERT_EQ(scene.nodes.size(), 1u);
    std::set<std::array<float, 3>> centroids;
    size_t triangles = 0;
    for (const ExportPrimitive& p : scene.nodes[0].primitives) {
        for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
            std::array<float, 3> centroid{};
            // Each corner adds a third of its position, so corners with x of 0, 1 and 1 give a
            // centroid x of about 0.667.
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c) centroid[c] += p.positions[3 * p.indices[t + k] + c] / 3.0f;
            EXPECT_GT(p.normals[3 * p.indices[t] + 2], 0.99f) << "every face of a flat box looks up";
            // insert reports false when an equal centroid is already in the set. Floats are
            // compared exactly, so this catches triangles whose computed centres are identical.
            EXPECT_TRUE(centroids.insert(centroid).second) << "two faces in one place flicker";
            ++triangles;
        }
    }
    EXPECT_EQ(triangles % 64, 0u) << "the same faces in each of the 64 cells";
    // Zero is also divisible by 64, so the check above would accept an empty export without this
    // one.
    EXPECT_GT(triangles, 0u);
}

}  // namespace
}  // namespace towerloom
