// Closing the window: an unchanged scene closes at once; changes not saved are asked about first,
// and only a save that wrote the file, or Discard, closes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/WindowCloser.h"
#include "layers/GeneratorBase.h"
#include "layers/LayerManager.h"
#include "persistence/SceneEditor.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/scene_fake_host.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

// Drives a WindowCloser over a SceneEditor and SceneWorkflows, with a fake host and scripted
// dialogs answering in place of the user. A test dirties the scene through change(), queues the
// dialog answers, calls requested(), then checks the quit count, the questions asked and the files
// in a temporary folder. The closer's two callbacks only record what happened, so nothing really
// quits.
struct CloseFixture : ::testing::Test {
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array, and it names the
        // real folder only after the call.
        char pattern[] = "/tmp/towerloom-close-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        workflows.resetToDefaults();
        editor.start();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Another value of the first base layer's first variable: a step of its own every time.
    void change() {
        // Guards the index below. A failed ASSERT here leaves only change(), not the test that
        // called it.
        ASSERT_GT(host.manager.baseCount, 0);
        host.manager.baseLayers[0]->variables[0].value += 0.125f;
        ASSERT_TRUE(editor.commit());
        ASSERT_TRUE(editor.dirty());
    }

    fs::path dir;
    FakeHost host;
    ScriptedDialogs dialogs;
    // Members are constructed in declaration order: host and dialogs must precede workflows, and
    // workflows must precede editor.
    SceneWorkflows workflows{host, dialogs, std::string()};
    SceneEditor editor{host, workflows};
    int quits = 0;
    std::string savedPath;
    WindowCloser closer{editor, dialogs, [this] { ++quits; }, [this](const std::string& p) { savedPath = p; }};
};

TEST_F(CloseFixture, AnUnchangedSceneClosesWithoutAQuestion) {
    closer.requested();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(CloseFixture, ChangesAreAskedAboutAndOnlyDiscardOrAWrittenSaveClose) {
    struct Case {
        const char* name;
        CloseChoice choice;
        std::string saveAnswer;  // the save dialog's answer ("" cancels it); unused unless Save
        int quits;
        bool written;
    };
    const std::string target = "scene.xml";
    // The rows share one folder and one scene, so the row that writes must stay last: afterwards
    // scene.xml exists and the scene is no longer unsaved, which would break the other rows'
    // checks.
    const Case cases[] = {
        {"cancel", CloseChoice::Cancel, "", 0, false},
        {"discard", CloseChoice::Discard, "", 1, false},
        {"save, the save dialog cancelled", CloseChoice::Save, "", 0, false},
        {"save into a folder that does not exist", CloseChoice::Save, "no-such-folder/scene.xml", 0, false},
        {"save", CloseChoice::Save, target, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quits = 0;
        dialogs.questions.clear();
        change();
        dialogs.closeAnswers = {c.choice};
        // An empty answer must leave the queue empty, because joining "" to dir would give the
        // folder's own path instead of a cancel.
        if (!c.saveAnswer.empty()) dialogs.saveAnswers = {(dir / c.saveAnswer).string()};
        closer.requested();
        ASSERT_EQ(dialogs.questions.size(), 1u);
        EXPECT_EQ(dialogs.questions[0],
                  "Save the changes to the unsaved scene before closing? Without saving they are lost.");
        EXPECT_EQ(quits, c.quits);
        EXPECT_EQ(fs::exists(dir / target), c.written);
        EXPECT_FALSE(closer.asking()) << "the question is answered";
        if (c.written) {
            EXPECT_EQ(savedPath, (dir / target).string());
            EXPECT_FALSE(editor.dirty());
        }
        dialogs.saveAnswers.clear();
    }
}

TEST_F(CloseFixture, ASceneWithItsOwnFileIsSavedThereWithoutASaveDialog) {
    dialogs.saveAnswers = {(dir / "own.xml").string()};
    change();
    ASSERT_EQ(editor.saveAs(), SaveResult::Saved);
    change();
    // Taken after saveAs(), so the later comparison counts only dialogs opened by requested().
    const int saveDialogs = dialogs.saveCalls;
    dialogs.closeAnswers = {CloseChoice::Save};
    closer.requested();
    EXPECT_EQ(dialogs.questions.at(0), "Save the changes to own.xml before closing? Without saving they are lost.");
    EXPECT_EQ(dialogs.saveCalls, saveDialogs);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(editor.dirty());
}

}  // namespace
}  // namespace towerloom
