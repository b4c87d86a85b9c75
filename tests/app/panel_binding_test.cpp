// The panel's load, save and export as the window runs them: the dialog is asked first and the
// window goes on; the workflow runs with the answer when it comes, and a finished output says
// on the message line what it wrote.
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/Application.h"
#include "app/PanelBinding.h"
#include "app/SceneBinding.h"
#include "app/fakes.h"
#include "persistence/SceneWorkflows.h"
#include "platform/Dialogs.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;
using test::FakeClock;

// Dialogs that keep the question open until the test answers it, as the window's do.
class DeferredDialogs : public Dialogs {
public:
    void ask(DialogKind kind, std::function<void()> then) override {
        asked = kind;
        then_ = std::move(then);
    }
    bool open() const override { return static_cast<bool>(then_); }
    void answer(const std::string& path) {
        answer_ = path;
        auto then = std::move(then_);
        then_ = nullptr;
        then();
    }
    std::string chooseOpenFile() override { return take(); }
    std::string chooseSaveFile() override { return take(); }
    std::string chooseExportFile() override { return take(); }
    void showMessage(const std::string& text, const std::string&) override { messages.push_back(text); }

    std::optional<DialogKind> asked;
    std::vector<std::string> messages;

private:
    std::string take() {
        std::string path = answer_;
        answer_.clear();
        return path;
    }
    std::function<void()> then_;
    std::string answer_;
};

class PanelBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/towerloom-panel-binding-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        scenes.buildDefaultScene();
        host.setDialogs(&dialogs);
        app.hooks.sceneEdited = [this] { ++edits; };
    }
    void TearDown() override { fs::remove_all(dir); }

    FakeClock source;
    Application app{source};
    ApplicationSceneHost sceneHost{app, {}};
    DeferredDialogs dialogs;
    SceneWorkflows scenes{sceneHost, dialogs, ""};
    ApplicationPanelHost host{app, &scenes};
    fs::path dir;
    int edits = 0;
};

TEST_F(PanelBindingTest, SaveWaitsForTheAnswerThenSavesAndSaysWhere) {
    host.saveScene();
    EXPECT_EQ(dialogs.asked, DialogKind::Save);
    EXPECT_TRUE(dialogs.open());
    EXPECT_EQ(app.overlays.message, "");
    EXPECT_EQ(edits, 0);

    const std::string path = (dir / "tower").string();
    dialogs.answer(path);
    EXPECT_TRUE(fs::exists(path + ".xml"));
    EXPECT_EQ(app.overlays.message, "Saved " + path + ".xml");
    app.frameShown();
    EXPECT_EQ(app.overlays.messageUntilMs, app.clock.nowMs() + kMessageMs);
    EXPECT_EQ(edits, 1);  // the panel's commit looks again once the answer is handled
}

TEST_F(PanelBindingTest, ACancelledOrFailedSaveShowsNoMessageLine) {
    host.saveScene();
    dialogs.answer("");
    EXPECT_EQ(app.overlays.message, "");
    EXPECT_TRUE(dialogs.messages.empty());

    host.saveScene();
    dialogs.answer((dir / "no-such-folder" / "x.xml").string());
    EXPECT_EQ(app.overlays.message, "");
    const std::string missing = (dir / "no-such-folder" / "x.xml").string();
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{saveFailureText(missing, ENOENT)});  // the box says why
}

TEST_F(PanelBindingTest, ExportSaysHowManyTrianglesOfWhichStoreysWentWhere) {
    host.exportScene();
    EXPECT_EQ(dialogs.asked, DialogKind::Export);
    const std::string path = (dir / "shown").string();
    dialogs.answer(path);
    ASSERT_TRUE(fs::exists(path + ".glb"));
    const std::string& line = app.overlays.message;
    EXPECT_EQ(line.rfind("Exported ", 0), 0u) << line;
    EXPECT_NE(line.find(" triangles, storey 0, to " + path + ".glb"), std::string::npos) << line;
    EXPECT_EQ(line.find("Exported 0 "), std::string::npos) << line;
}

TEST_F(PanelBindingTest, LoadRunsOnlyOnceAnswered) {
    const std::string path = (dir / "saved.xml").string();
    ASSERT_EQ(scenes.saveSceneTo(path), SaveResult::Saved);
    app.layers.removeAllBaseLayers();

    host.loadScene();
    EXPECT_EQ(dialogs.asked, DialogKind::Open);
    EXPECT_EQ(app.layers.baseCount, 0);
    dialogs.answer(path);
    EXPECT_EQ(app.layers.baseCount, 1);
    EXPECT_EQ(scenes.sceneFile(), path);
    EXPECT_EQ(app.overlays.message, "");  // a load shows what it loaded: no message needed
}

}  // namespace
}  // namespace towerloom
