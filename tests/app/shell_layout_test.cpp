// Where the panel and the views sit for any window size, and the process-wide references.
#include <gtest/gtest.h>

#include "app/PanelLayout.h"
#include "app/Registry.h"
#include "app/Shell.h"
#include "app/fakes.h"

namespace towerloom {
namespace {

TEST(PanelLayout, PanelKeepsItsWidthOnTheRightAndTheViewsGetTheRest) {
    struct Case {
        int windowWidth, windowHeight;
        PanelLayout expected;
    };
    const Case cases[] = {
        {700, 600, {450, 600, 450, 600}},  // the start-up window
        {1280, 300, {1030, 300, 1030, 300}}, {kPanelWidth, 400, {0, 400, 0, 400}},
        {100, 400, {0, 400, 0, 400}},  // narrower than the panel: no view area, never negative
        {700, 0, {450, 0, 450, 1}},    // a window cannot be 0 high: the panel keeps 1 pixel
    };
    for (const Case& c : cases) {
        const PanelLayout got = layoutPanel(c.windowWidth, c.windowHeight);
        EXPECT_EQ(got.viewWidth, c.expected.viewWidth) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(got.viewHeight, c.expected.viewHeight) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(got.panelX, c.expected.panelX) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(got.panelHeight, c.expected.panelHeight) << c.windowWidth << "x" << c.windowHeight;
    }
}

TEST(Registry, ReferencesTheOneShellOnlyWhileTheRunLasts) {
    test::FakeClock source;
    Shell shell(source);
    EXPECT_EQ(theShell(), nullptr);
    {
        RegistryScope scope(shell);
        EXPECT_EQ(theShell(), &shell);
        EXPECT_EQ(theApp(), &shell.app);
        EXPECT_EQ(theWorld(), &shell.app.world);
        EXPECT_EQ(theLayers(), &shell.app.layers);
    }
    EXPECT_EQ(theShell(), nullptr);
    EXPECT_EQ(theApp(), nullptr);
    EXPECT_EQ(theWorld(), nullptr);
    EXPECT_EQ(theLayers(), nullptr);
}

}  // namespace
}  // namespace towerloom
