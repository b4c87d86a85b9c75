// Maps of the endless world: a region's picture, made a band of rows at a time, is those cells of
// the picture of a larger region, links across its edges included, at eight pixels a cell and at one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/GridMap.h"
#include "layers/AnchoredLayout.h"
#include "persistence/example_scenes.h"

namespace towerloom {
namespace {

using testing::ExampleScene;
using testing::exampleScenes;

TEST(RegionMap, AStreamedPictureIsThoseCellsOfALargerRegionsPicture) {
    constexpr int kGrow = 4;
    for (const std::string& name : exampleScenes()) {
        ExampleScene scene(name);
        for (const CellRegion& region :
             {CellRegion{-37, -12, 41, 50}, CellRegion{5, -300, 19, 9}, CellRegion{-4500, 3, 4500, 23}}) {
            SCOPED_TRACE(name + " region " + std::to_string(region.x0) + "," + std::to_string(region.y0));
            const RegionMapSize size = regionMapSize(region);
            std::vector<unsigned char> streamed;
            // Starting from 0, the strict comparison below demands that the first report is at
            // least 1 and that no count repeats or goes back.
            long long lastDone = 0;
            ASSERT_TRUE(streamRegionMap(
                &scene.layers(), region, 1,
                [&](const unsigned char* row) {
                    streamed.insert(streamed.end(), row, row + size.width * 3);
                    return true;
                },
                [&](long long done, long long total) {
                    EXPECT_GT(done, lastDone);
                    EXPECT_EQ(total, size.height);
                    lastDone = done;
                }));
            // Checked before the row comparison, which indexes into these bytes; a short stream
            // would make it read past the end.
            ASSERT_EQ(static_cast<long long>(streamed.size()), size.width * size.height * 3);
            EXPECT_EQ(lastDone, size.height);

            // The larger region has cells beyond every edge of the small one, so links that cross
            // an edge have both ends laid out in the reference picture.
            const CellRegion grown = grownRegion(region, kGrow);
            RegionLayout layout;
            layOutAnchored(&scene.layers(), grown, 1, layout);
            const MapPicture whole = regionMapPicture(layout);
            // The offset below is counted in the streamed picture's scale, so with unequal scales
            // the rows compared would show different places.
            ASSERT_EQ(regionMapCellPixels(layout), size.cellPixels) << "the two pictures should share a scale";
            // Four cells are 32 pixels at eight pixels a cell and 4 pixels at one.
            const long long skip = static_cast<long long>(kGrow) * size.cellPixels;
            for (long long y = 0; y < size.height; ++y) {
                // With a skip of 32, streamed row 0 is matched from row 32, column 32 of the
                // larger picture, at byte (32 * width + 32) * 3.
                const auto* from = &whole.rgb[static_cast<size_t>(((y + skip) * whole.width + skip) * 3)];
                const auto* got = &streamed[static_cast<size_t>(y * size.width * 3)];
                ASSERT_TRUE(std::equal(got, got + size.width * 3, from)) << "row " << y;
            }
        }
    }
}

TEST(RegionMap, ASinkThatStopsStopsTheMap) {
    int rows = 0;
    // The sink accepts rows 1 and 2 and refuses the third; a count above 3 would mean it was
    // called again after refusing.
    EXPECT_FALSE(streamRegionMap(nullptr, {0, 0, 40, 40}, 0, [&rows](const unsigned char*) { return ++rows < 3; }));
    EXPECT_EQ(rows, 3);
}

}  // namespace
}  // namespace towerloom
