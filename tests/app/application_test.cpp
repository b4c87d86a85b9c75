// The application state: which view is active for which current layer, resizing, the view-mode toggle.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/Application.h"
#include "app/fakes.h"
#include "layers/LayerTypes.h"
#include "viewer2d/Viewer2d.h"

namespace towerloom {
namespace {

using test::FakeClock;
using test::RecordingView;

TEST(Application, OwnsTheViewerAndPointsTheFirstViewAtItsWorld) {
    // The application keeps reading this clock after construction, so the clock is declared first
    // and destroyed last.
    FakeClock source;
    Application app(source);
    EXPECT_EQ(app.views[0], &app.world);
    ASSERT_NE(app.views[1], nullptr);
    // The cast yields null for any other kind of view, so this checks the dynamic type behind the
    // base pointer.
    EXPECT_NE(dynamic_cast<Viewer2d*>(app.views[1]), nullptr);
}

struct ActiveViewCase {
    const char* name;
    std::function<void(LayerManager&)> edit;
    int expectedView;  // index into views: 0 World, 1 Viewer2d
};

// Each case asks for the active view before and after its edit, so an answer remembered from the
// first call would fail wherever the expected index is 0.
TEST(Application, ActiveViewFollowsTheKindOfTheCurrentLayerAtEveryCall) {
    const ActiveViewCase cases[] = {
        {"no layer", [](LayerManager&) {}, 1},
        {"base layer", [](LayerManager& m) { m.addBaseLayer(kTypeJunctionBoxes); }, 0},
        {"input layer being edited",
         [](LayerManager& m) {
             // Assigning an input makes that input the current layer, which moves the view from 0
             // to 1; goToParent in the next case brings it back to 0.
             m.addBaseLayer(kTypeJunctionBoxes);
             m.assignInput(0, kTypeCircles);
         },
         1},
        {"back at the parent",
         [](LayerManager& m) {
             m.addBaseLayer(kTypeBoxes);
             m.assignInput(0, kTypeNoise);
             m.goToParent();
         },
         0},
        {"all base layers removed",
         [](LayerManager& m) {
             m.addBaseLayer(kTypeElevatorShaft);
             m.removeAllBaseLayers();
         },
         1},
    };
    FakeClock source;
    for (const ActiveViewCase& c : cases) {
        // A fresh application per case keeps one case's layers out of the next.
        Application app(source);
        EXPECT_EQ(app.activeView(), app.views[1]) << c.name;  // chosen afresh: no stale answer
        c.edit(app.layers);
        EXPECT_EQ(app.activeView(), app.views[c.expectedView]) << c.name;
    }
}

TEST(Application, ResizeGivesBothViewsTheAreaAndTheFullLayerSquare) {
    // Extreme shapes and an empty window show that the layer square stays -2.5 to 2.5 on both axes
    // whatever the aspect ratio; only the sample counts follow the window.
    const std::pair<int, int> sizes[] = {{450, 600}, {1, 1000}, {2000, 3}, {0, 0}};
    FakeClock source;
    Application app(source);
    for (auto [w, h] : sizes) {
        app.views[1]->originX = 7.0f;  // as a pan would leave it
        app.resize(w, h);
        EXPECT_EQ(app.width, w);
        EXPECT_EQ(app.height, h);
        for (ViewPort* view : app.views) {
            EXPECT_EQ(view->width, w);
            EXPECT_EQ(view->height, h);
            EXPECT_EQ(view->samplesX, w);
            EXPECT_EQ(view->samplesY, h);
            EXPECT_EQ(view->originX, -2.5f);
            EXPECT_EQ(view->originY, -2.5f);
            EXPECT_EQ(view->extentX, 5.0f);
            EXPECT_EQ(view->extentY, 5.0f);
        }
    }
}

TEST(Application, ViewModeToggleAlternatesAndForcesARebuildOfTheActiveViewEachTime) {
    FakeClock source;
    Application app(source);
    RecordingView world;
    RecordingView viewer;
    // Only the view pointers are replaced. The mode still lives in app.world, while refreshes land
    // in the recorders.
    app.views = {&world, &viewer};
    app.world.viewMode = 0;

    app.toggleViewMode();
    app.flushRefresh();
    EXPECT_EQ(app.world.viewMode, 1);
    app.layers.addBaseLayer(kTypeBoxes);  // now the World is active
    app.toggleViewMode();
    app.flushRefresh();
    EXPECT_EQ(app.world.viewMode, 0);

    // Whole lists are compared, so each recorder got exactly one forced refresh: the viewer from
    // the first flush, the world from the second.
    const std::vector<test::ViewCall> forced{{"refresh", 1.0f}};
    EXPECT_EQ(viewer.calls, forced);
    EXPECT_EQ(world.calls, forced);
}

}  // namespace
}  // namespace towerloom
