/*
 * Takes each .xml file of the examples folder through a full round: load into a new host, generate
 * a storey, save to a scratch folder and compare with the original. The comparison is on the whole
 * text, so an example has to be stored exactly as the program would write it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "layers/GridMapping.h"
#include "layers/LevelGrid.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/example_scenes.h"
#include "persistence/scene_test_support.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

using testing::examplesFolder;

namespace fs = std::filesystem;

// The example scenes shipped in scenes/ at the top of the source tree.

TEST(ExampleScenes, EachLoadsWithoutWarningsGeneratesAStoreyAndSavesBackUnchanged) {
    ScratchDir dir;
    int examples = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(examplesFolder())) {
        if (entry.path().extension() != ".xml") continue;
        ++examples;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        FakeHost host;
        ScriptedDialogs dialogs;
        SceneWorkflows workflows(host, dialogs, std::string());
        ASSERT_EQ(workflows.loadScene(entry.path().string()), kLoadOk);
        EXPECT_TRUE(dialogs.messages.empty());
        ASSERT_GE(host.manager.baseCount, 1);

        auto grid = std::make_unique<LevelGrid>();
        GridMapping mapping;
        host.manager.generateAll(*grid, mapping, 0.0f);
        int occupied = 0;
        // Each comparison adds 1 for a cell that is not empty and 0 otherwise.
        for (int i = 0; i < kGridSide; ++i)
            for (int j = 0; j < kGridSide; ++j) occupied += grid->cell(i, j).kind != kEmpty;
        EXPECT_GT(occupied, 0);

        // The answer has to be queued before saveScene asks for it, and it points into the scratch
        // folder so the example itself is not overwritten.
        dialogs.saveAnswers.push_back(dir.file(name));
        ASSERT_EQ(workflows.saveScene(), SaveResult::Saved);
        EXPECT_EQ(readFile(dir.file(name)), readFile(entry.path().string()));
    }
    // Without this the test would pass on a folder in which it found nothing to check.
    EXPECT_GE(examples, 3);
}

}  // namespace
}  // namespace towerloom
