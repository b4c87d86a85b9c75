// The undo history with the program's real views. The level cache keeps the World's window
// size a multiple of 4 when it refreshes (the built-in scene's 14 is used as 12), so the
// snapshots the history takes within an event must see the scene after the event's one
// refresh; otherwise the first commit after start-up would find a step nobody made.
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/PanelBinding.h"
#include "app/SceneBinding.h"
#include "app/fakes.h"
#include "building/BuiltStorey.h"
#include "persistence/SceneEditor.h"
#include "persistence/SceneWorkflows.h"
#include "platform/DialogsScripted.h"
#include "ui/PanelModel.h"
#include "ui/PanelSelection.h"

namespace towerloom {
namespace {

TEST(SceneHistoryWithTheViews, StartUpAndActionsThatChangeNothingMakeNoStep) {
    test::FakeClock clock;
    Application app(clock);
    app.resize(320, 240);
    ScriptedDialogs dialogs;
    ApplicationPanelHost panelHost(app, nullptr);
    PanelModel panel(panelHost);
    ApplicationSceneHost sceneHost(app, [&panel] { panel.refreshBaseLayerList(); });
    SceneWorkflows scenes(sceneHost, dialogs, "/nonexistent/");
    SceneEditor editor(sceneHost, scenes);
    panelHost.setScenes(&scenes);
    panelHost.setEditor(&editor);
    editor.setSelectionKeeper(
        {[&panel] { return panel.selectedVariable(); },
         [&panel, &app](const LayerPath& path, int variable) { selectInPanel(panel, app.layers, path, variable); }});
    const auto panelEvent = [&](auto action) {
        action();
        editor.commit();
        app.flushRefresh();
    };

    panel.buildControlPanel();
    scenes.buildDefaultScene();
    editor.start();
    app.flushRefresh();
    ASSERT_EQ(app.world.levelCache.mapping().cellsX, 12);
    ASSERT_TRUE(app.world.levelCache.lowerBuilt().ready);

    panelEvent([&] { panel.onVariableSelected(1); });
    panelEvent([&] { panel.onEditInput(); });
    panelEvent([&] { panel.onGoToParent(); });
    EXPECT_FALSE(editor.canUndo()) << "choosing and moving around is no step";
    EXPECT_EQ(editor.title(), "unsaved scene");

    panelEvent([&] { panel.onWindowSizeChanged(30); });  // used as 28
    ASSERT_TRUE(editor.canUndo());
    EXPECT_EQ(app.world.levelCache.mapping().cellsX, 28);
    panelEvent([&] { panel.onVariableSelected(0); });
    panelEvent([&] { panel.onUndo(); });
    EXPECT_EQ(app.world.levelCache.mapping().cellsX, 12);
    EXPECT_FALSE(editor.canUndo()) << "one step was made, and it was taken back";
    EXPECT_EQ(editor.title(), "unsaved scene");
}

}  // namespace
}  // namespace towerloom
