// One event, one refresh. A panel action, a load, an undo and a redo each go through several
// refresh steps (the panel's lists, the new scene, every replayed selection click); the views
// are only asked to refresh once the event ends, once, and on the view that is active then.
// The program's wiring as main() makes it, with two views that count what they are told.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/FrameLoop.h"
#include "app/PanelBinding.h"
#include "app/SceneBinding.h"
#include "app/fakes.h"
#include "layers/GeneratorBase.h"
#include "layers/LayerTypes.h"
#include "persistence/SceneEditor.h"
#include "persistence/SceneWorkflows.h"
#include "platform/DialogsScripted.h"
#include "ui/PanelModel.h"
#include "ui/PanelSelection.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;
using test::FakeClock;
using test::RecordingView;
using test::ViewCall;

class OneRefreshPerEvent : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/towerloom-refresh-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        app.views = {&world, &viewer};
        app.resize(450, 600);
        panelHost.setScenes(&scenes);
        panelHost.setEditor(&editor);
        editor.setSelectionKeeper(
            {[this] { return panel.selectedVariable(); },
             [this](const LayerPath& path, int variable) { selectInPanel(panel, app.layers, path, variable); }});
        // Start-up: the panel is built and the built-in scene made, as one event.
        panel.buildControlPanel();
        scenes.buildDefaultScene();
        editor.start();
        app.flushRefresh();
    }
    void TearDown() override { fs::remove_all(dir); }

    // A panel action as the window handles it: the action, the panel's commit, the end of the event.
    void panelEvent(const std::function<void()>& action) {
        world.calls.clear();
        viewer.calls.clear();
        app.redrawDue = false;
        action();
        editor.commit();
        app.flushRefresh();
    }

    FakeClock source;
    Application app{source};
    RecordingView world;
    RecordingView viewer;
    ScriptedDialogs dialogs;
    ApplicationPanelHost panelHost{app, nullptr};
    PanelModel panel{panelHost};
    ApplicationSceneHost sceneHost{app, [this] { panel.refreshBaseLayerList(); }};
    SceneWorkflows scenes{sceneHost, dialogs, "/nonexistent/"};
    SceneEditor editor{sceneHost, scenes};
    fs::path dir;
};

TEST_F(OneRefreshPerEvent, EveryPanelActionLoadUndoAndRedoRefreshesTheViewActiveAtItsEndOnce) {
    const std::string file = (dir / "scene.xml").string();
    enum Shown { None, World3d, Viewer2d };
    struct Step {
        const char* what;
        std::function<void()> action;
        Shown refreshed;  // the one view refreshed with force, or none
    };
    // The built-in scene: one JunctionBoxes layer whose first two variables are fed by noise.
    const Step steps[] = {
        {"select variable 1", [&] { panel.onVariableSelected(1); }, World3d},
        {"edit its input", [&] { panel.onEditInput(); }, Viewer2d},
        {"tick Inverse", [&] { panel.onInverseChanged(true); }, Viewer2d},
        // Restored as loaded (the base layer current), then the clicks down to the input replayed.
        {"undo", [&] { panel.onUndo(); }, Viewer2d},
        {"redo", [&] { panel.onRedo(); }, Viewer2d},
        {"go to parent", [&] { panel.onGoToParent(); }, World3d},
        {"window size", [&] { panel.onWindowSizeChanged(20); }, World3d},
        {"assign circles to variable 2",
         [&] {
             panel.onVariableSelected(2);
             panel.onInputLayerTypeSelected(kTypeCircles);
             panel.onAssignInput();
         },
         Viewer2d},
        {"go to parent again", [&] { panel.onGoToParent(); }, World3d},
        {"add a shaft layer",
         [&] {
             panel.onBaseLayerTypeSelected(kTypeElevatorShaft);
             panel.onAddLayer();
         },
         World3d},
        {"remove it", [&] { panel.onRemoveLayer(); }, World3d},
        {"save",
         [&] {
             dialogs.saveAnswers.push_back(file);
             panel.onSave();
         },
         None},
        {"reload defaults", [&] { panel.onReset(); }, World3d},
        {"load",
         [&] {
             dialogs.openAnswers.push_back(file);
             panel.onLoad();
         },
         World3d},
        {"undo the load", [&] { panel.onUndo(); }, World3d},
        {"redo the load", [&] { panel.onRedo(); }, World3d},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        panelEvent(step.action);
        const std::vector<ViewCall> once{{"refresh", 1.0f}};
        EXPECT_EQ(world.calls, step.refreshed == World3d ? once : std::vector<ViewCall>{});
        EXPECT_EQ(viewer.calls, step.refreshed == Viewer2d ? once : std::vector<ViewCall>{});
        if (step.refreshed != None) {
            EXPECT_TRUE(app.redrawDue) << "a refresh is something new to draw";
        }
        EXPECT_FALSE(app.refreshPending());
    }
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(scenes.sceneFile(), fs::path(file).string()) << "the load was redone";
}

TEST_F(OneRefreshPerEvent, RequestsWaitForTheEndOfTheEventAndForceWins) {
    app.layers.addBaseLayer(kTypeBoxes);  // the World is active
    world.calls.clear();
    app.redrawDue = false;

    app.requestRefresh(false);
    app.requestRefresh(true);
    app.requestRefresh(false);
    EXPECT_TRUE(world.calls.empty()) << "nothing runs while the event is handled";
    EXPECT_FALSE(app.redrawDue);
    EXPECT_TRUE(app.flushRefresh());
    EXPECT_EQ(world.calls, (std::vector<ViewCall>{{"refresh", 1.0f}}));
    EXPECT_TRUE(app.redrawDue);

    app.redrawDue = false;
    EXPECT_FALSE(app.flushRefresh()) << "an event that asked for nothing refreshes nothing";
    EXPECT_FALSE(app.redrawDue);
    app.requestRefresh(false);
    app.flushRefresh();
    EXPECT_EQ(world.calls.back(), (ViewCall{"refresh", 0.0f})) << "a new event starts unforced";
}

TEST_F(OneRefreshPerEvent, AnUndoSnapshotSeesTheViewsRefreshedFirst) {
    // The level cache may change the stored scene when it refreshes (it keeps the window size a
    // multiple of 4): a snapshot taken within the event must come after the refresh, or the next
    // commit would find a change nobody made.
    world.calls.clear();
    panel.onVariableSelected(1);
    editor.commit();
    EXPECT_EQ(world.calls, (std::vector<ViewCall>{{"refresh", 1.0f}})) << "the commit's snapshot ran it";
    app.flushRefresh();
    EXPECT_EQ(world.calls.size(), 1u) << "and the end of the event has nothing left to do";
}

TEST_F(OneRefreshPerEvent, ATickRunsARefreshAskedForOutsideAnyEventBeforeItUpdates) {
    app.layers.addBaseLayer(kTypeBoxes);
    world.calls.clear();
    app.redrawDue = false;
    app.requestRefresh(true);
    FrameLoop loop([](int) {});
    loop.tick(app);
    ASSERT_GE(world.calls.size(), 2u) << "the refresh makes a frame due, so the tick updates";
    EXPECT_EQ(world.calls[0], (ViewCall{"refresh", 1.0f}));
    EXPECT_EQ(world.calls[1].what, "update");
}

}  // namespace
}  // namespace towerloom
