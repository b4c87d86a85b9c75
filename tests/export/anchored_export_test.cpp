// What the window shows with "Anchored world (as baked)" is what a region bake writes: the
// storey a window export builds from the anchored world equals the anchored piece of the same
// cells, triangle for triangle, on every example scene.
#include <gtest/gtest.h>

#include <string>

#include "export/AnchoredPiece.h"
#include "export/StoreyExport.h"
#include "layers/StoreyWindow.h"
#include "persistence/example_scenes.h"

namespace towerloom {
namespace {

using testing::ExampleScene;
using testing::exampleScenes;

void expectSameNode(const ExportNode& a, const ExportNode& b) {
    ASSERT_EQ(a.primitives.size(), b.primitives.size());
    for (std::size_t k = 0; k < a.primitives.size(); ++k) {
        EXPECT_EQ(a.primitives[k].material, b.primitives[k].material);
        EXPECT_EQ(a.primitives[k].positions, b.primitives[k].positions);
        EXPECT_EQ(a.primitives[k].normals, b.primitives[k].normals);
        EXPECT_EQ(a.primitives[k].indices, b.primitives[k].indices);
    }
}

TEST(AnchoredWindow, AWindowShownAnchoredIsTheBakedPieceOfItsCells) {
    for (const std::string& name : exampleScenes()) {
        ExampleScene scene(name);
        struct Case {
            float focusX, focusY;
            int size, storey;
        };
        for (const Case& c : {Case{0, 0, 28, 0}, Case{-13, 37, 16, 2}, Case{101, -7, 12, -1}}) {
            SCOPED_TRACE(name + " focus " + std::to_string(c.focusX) + "," + std::to_string(c.focusY));
            StoreyExportRequest request;
            request.firstStorey = request.lastStorey = c.storey;
            request.focusX = c.focusX;
            request.focusY = c.focusY;
            request.windowSize = c.size;
            request.cars = true;
            request.anchored = true;
            const ExportScene window = exportStoreys(scene.layers(), request);
            const GridMapping mapping = windowAround(c.focusX, c.focusY, c.size, c.size, 0.0f);
            const int x0 = static_cast<int>(mapping.minX), y0 = static_cast<int>(mapping.minY);
            const ExportScene piece =
                exportAnchoredPiece(scene.layers(), {x0, y0, x0 + c.size, y0 + c.size}, c.storey, request);
            ASSERT_EQ(window.nodes.size(), piece.nodes.size());
            for (std::size_t n = 0; n < window.nodes.size(); ++n) {
                // The names differ: a bake's piece is named after its cells.
                expectSameNode(window.nodes[n], piece.nodes[n]);
            }
        }
    }
}

}  // namespace
}  // namespace towerloom
