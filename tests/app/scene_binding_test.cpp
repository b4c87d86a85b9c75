// What the scene workflows do to the Application through its scene host.
#include <gtest/gtest.h>

#include <vector>

#include "app/Application.h"
#include "app/SceneBinding.h"
#include "app/fakes.h"
#include "layers/LayerTypes.h"

namespace towerloom {
namespace {

using test::FakeClock;
using test::RecordingView;
using test::ViewCall;

// Each row gets a fresh Application, so nothing carries over from the row before. View mode and
// render mode both start at 1 and only the view mode may return to 0, so a reset that cleared
// every world setting would fail here.
TEST(ApplicationSceneHost, DefaultSettingsResetWindowSizeCamerasAndViewModeButNotRenderMode) {
    struct Case {
        int sizeX, sizeY;
        int expectX, expectY;
    };
    // Only the first value decides: a first value of 14 leaves an odd second value alone.
    const Case cases[] = {{8, 8, 14, 14}, {20, 3, 14, 14}, {14, 30, 14, 30}};
    FakeClock source;
    for (const Case& c : cases) {
        Application app(source);
        ApplicationSceneHost host(app, {});
        app.world.windowSizeX = c.sizeX;
        app.world.windowSizeY = c.sizeY;
        app.world.viewMode = 1;
        app.world.renderMode = 1;
        // Both positions start away from their defaults, otherwise an untouched field would look
        // like a reset one.
        app.world.topDownCamera.Position = {9.0f, 9.0f, 9.0f};
        app.world.character.Position = {9.0f, 9.0f, 9.0f};

        host.setDefaultWorldSettings();
        EXPECT_EQ(app.world.windowSizeX, c.expectX) << c.sizeX << "," << c.sizeY;
        EXPECT_EQ(app.world.windowSizeY, c.expectY) << c.sizeX << "," << c.sizeY;
        EXPECT_EQ(app.world.viewMode, 0);
        EXPECT_EQ(app.world.renderMode, 1);
        EXPECT_EQ(app.world.topDownCamera.Position.x, 2.0f);
        EXPECT_EQ(app.world.character.Position.x, 0.0f);  // back at the start
    }
}

// With a rebuild callback, sceneChanged calls it once and asks for no refresh of its own; that is
// left to whatever the callback does, which here is only to count.
TEST(ApplicationSceneHost, NewSceneGoesToThePanelWhenThereIsOne) {
    FakeClock source;
    Application app(source);
    RecordingView world;
    RecordingView viewer;
    app.views = {&world, &viewer};
    int rebuilds = 0;
    ApplicationSceneHost host(app, [&] { ++rebuilds; });
    host.sceneChanged();
    // Requests wait for the flush, so without it the empty call lists below would prove nothing.
    app.flushRefresh();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(world.calls.empty());
    EXPECT_TRUE(viewer.calls.empty());
}

// An empty callback stands for running without a panel: the host then has to choose the current
// layer and request the forced refresh itself.
TEST(ApplicationSceneHost, WithoutAPanelTheLastBaseLayerBecomesCurrentAndItsViewIsRebuilt) {
    FakeClock source;
    Application app(source);
    RecordingView world;
    RecordingView viewer;
    app.views = {&world, &viewer};
    ApplicationSceneHost host(app, {});
    app.layers.addBaseLayer(kTypeBoxes);
    app.layers.addBaseLayer(kTypeElevatorShaft);
    // Starts from the worst case, the first base layer's input being current, so the host has to
    // leave both the input and its parent to reach the second base layer.
    app.layers.selectBaseLayer(app.layers.baseLayers[0]->id);
    app.layers.assignInput(0, kTypeNoise);  // an input layer of the first is being edited

    host.sceneChanged();
    EXPECT_EQ(app.layers.current, app.layers.baseLayers[1].get());
    host.settleViews();  // what a snapshot or a save runs first
    EXPECT_EQ(world.calls, (std::vector<ViewCall>{{"refresh", 1.0f}}));

    // With no base layers left, current becomes null and the refresh goes to the viewer instead of
    // the World.
    app.layers.removeAllBaseLayers();
    host.sceneChanged();
    app.flushRefresh();
    EXPECT_EQ(app.layers.current, nullptr);
    EXPECT_EQ(viewer.calls, (std::vector<ViewCall>{{"refresh", 1.0f}}));
}

}  // namespace
}  // namespace towerloom
