// The storey map of a small fixture scene, drawn by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "export/GridMap.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "layers/StoreyWindow.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/WorldSettings.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

struct Host : SceneHost {
    Serializable& world() override { return settings; }
    LayerManager& layers() override { return manager; }
    void setDefaultWorldSettings() override {}
    void sceneChanged() override {}
    WorldSettings settings;
    LayerManager manager;
};

TEST(GridMap, FixtureSceneMatchesTheHandDrawnMap) {
    // A JunctionTester pair at the origin inside a 3 x 3 patch of linked junctions from Squares.
    const auto fixture =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "cli" / "fixtures" / "tester.xml";
    Host host;
    ScriptedDialogs dialogs;
    SceneWorkflows workflows(host, dialogs, std::string());
    ASSERT_EQ(workflows.loadScene(fixture.string()), kLoadOk);
    const GridMapping window = windowAround(0, 0, 8, 8, 0);
    auto grid = std::make_unique<LevelGrid>();
    generateStorey(*grid, &host.manager, window, 0);
    EXPECT_EQ(gridMapText(*grid, window, 0),
              "storey 0, cells x -4..4, y -4..4 (north up)\n"
              ". . . . . . . .\n"
              "\n"
              ". . . . . . . .\n"
              "\n"
              ". . . N-N-N . .\n"
              "      | |\n"
              ". . . N-N-N . .\n"
              "      | |\n"
              ". . . N-N-N . .\n"
              "\n"
              ". . . . . . . .\n"
              "\n"
              ". . . . . . . .\n"
              "\n"
              ". . . . . . . .\n");

    const MapPicture picture = gridMapPicture(*grid, window);
    EXPECT_EQ(picture.width, 8 * kMapCellPixels);
    EXPECT_EQ(picture.height, 8 * kMapCellPixels);
    // Cell (4, 4), a node, lies in the fifth column from the left and the fourth row from the top.
    const size_t centre = (static_cast<size_t>(3 * kMapCellPixels + 2) * picture.width + 4 * kMapCellPixels + 2) * 3;
    EXPECT_EQ(picture.rgb[centre], 202);
    EXPECT_EQ(picture.rgb[0], 0);  // the gap between cells
}

}  // namespace
}  // namespace towerloom
