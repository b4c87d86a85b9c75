// The panel's "Export to glTF": the storeys the view shows, written whole or not at all.
#include <gtest/gtest.h>

#include <tiny_gltf.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "platform/DialogsScripted.h"
#include "ui/ExportWorkflow.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh temporary folder, a scene of one elevator shaft layer, and dialogs that
// answer from a queue.
struct ExportFixture : ::testing::Test {
    ExportFixture() {
        // An array, not a pointer to the literal: mkdtemp writes the folder's real name over the
        // X's.
        char pattern[] = "/tmp/towerloom-export-XXXXXX";
        dir = mkdtemp(pattern);
        layers.addBaseLayer(kTypeElevatorShaft);
    }
    ~ExportFixture() override { fs::remove_all(dir); }
    fs::path dir;
    LayerManager layers;
    ScriptedDialogs dialogs;
};

TEST(ShownStoreys, OneStoreyOnAFloorTwoBetweenFloors) {
    // A whole position shows one storey, and one in between shows both neighbours: 3.5 gives 3 to
    // 4, and -0.25 gives -1 to 0, so rounding goes down and not towards zero. NaN and 1e30 fit no
    // storey number and fall back to 0.
    const struct {
        float position;
        int first, last;
    } cases[] = {{0.0f, 0, 0}, {3.0f, 3, 3}, {3.5f, 3, 4}, {-0.25f, -1, 0}, {NAN, 0, 0}, {1e30f, 0, 0}};
    for (const auto& c : cases) {
        const StoreyExportRequest r = shownStoreys(4, -8, c.position, 16, 2500);
        EXPECT_EQ(r.firstStorey, c.first) << c.position;
        EXPECT_EQ(r.lastStorey, c.last) << c.position;
        EXPECT_TRUE(r.cars);
        EXPECT_EQ(r.carTimeMs, 2500);
        EXPECT_EQ(r.focusX, 4.0f);
        EXPECT_EQ(r.windowSize, 16);
    }
}

TEST_F(ExportFixture, WritesAGlbWithItsExtensionAddedAndOneNodePerStoreyShown) {
    // The answer has no extension, so finding tower.glb proves that the export added it.
    dialogs.saveAnswers.push_back((dir / "tower").string());
    ASSERT_EQ(exportToGltf(dialogs, layers, shownStoreys(0, 0, 2.5f, 8, 0)), ExportResult::Exported);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(fs::exists(dir / "tower.glb"));
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &err, &warn, (dir / "tower.glb").string())) << err;
    std::vector<std::string> names;
    // Root nodes in file order; position 2.5 lies between storeys 2 and 3, and the cars follow
    // them.
    for (const int root : model.scenes.at(0).nodes) names.push_back(model.nodes[static_cast<size_t>(root)].name);
    EXPECT_EQ(names, (std::vector<std::string>{"storey 2", "storey 3", "cars"}));
}

TEST_F(ExportFixture, CancelWritesNothingAndAFailureSaysSoLikeASave) {
    // No answer is queued, which the scripted dialog treats as a cancel.
    EXPECT_EQ(exportToGltf(dialogs, layers, shownStoreys(0, 0, 0, 8, 0)), ExportResult::Cancelled);
    EXPECT_TRUE(dialogs.messages.empty());

    // The parent folder does not exist, so the write must fail.
    dialogs.saveAnswers.push_back((dir / "missing" / "tower.glb").string());
    EXPECT_EQ(exportToGltf(dialogs, layers, shownStoreys(0, 0, 0, 8, 0)), ExportResult::Failed);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              (ScriptedDialogs::Message{"XML Failure", "XML writing failed: could not write the file."}));
    // The failed export left no partial file and did not create the folder.
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace towerloom
