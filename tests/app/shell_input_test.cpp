// Keyboard and mouse handling of the main window: held keys, command keys, drag modes, drag
// forwarding to the active view and the variable-adjust drag.
#include <gtest/gtest.h>

#include "layers/LayerFactory.h"

#include <string>
#include <vector>

#include "app/Input.h"
#include "app/Shell.h"
#include "app/fakes.h"
#include "layers/GeneratorBase.h"
#include "layers/LayerTypes.h"

namespace towerloom {
namespace {

using test::FakeClock;
using test::RecordingView;
using test::ViewCall;

// One press and the drag mode on either side of it. The mode before matters because the middle
// button and the wheel return it unchanged, while left and right replace it.
struct PressCase {
    int button;
    int modifiers;
    DragMode before;
    DragMode after;
};

// Checks the mode choice alone, without a Shell. For the left button Shift is tested ahead of
// Ctrl, and Alt changes nothing; the right button gives the secondary mode whatever is held.
TEST(DragMode, PressPicksTheModeFromButtonAndModifiers) {
    const PressCase cases[] = {
        {kButtonLeft, 0, kDragNone, kDragPrimary},
        {kButtonLeft, kModifierAlt, kDragNone, kDragPrimary},
        {kButtonLeft, kModifierCtrl, kDragNone, kDragSecondary},
        {kButtonLeft, kModifierShift, kDragNone, kDragVariable},
        {kButtonLeft, kModifierShift | kModifierCtrl, kDragNone, kDragVariable},  // Shift wins
        {kButtonRight, 0, kDragPrimary, kDragSecondary},
        {kButtonRight, kModifierShift, kDragNone, kDragSecondary},  // modifiers only matter for left
        {kButtonMiddle, 0, kDragPrimary, kDragPrimary},
        {kButtonMiddle, kModifierShift, kDragNone, kDragNone},
        {3, 0, kDragSecondary, kDragSecondary},  // wheel
    };
    for (const PressCase& c : cases) {
        EXPECT_EQ(dragModeOnPress(c.button, c.modifiers, c.before), c.after)
            << "button " << c.button << " modifiers " << c.modifiers << " before " << static_cast<int>(c.before);
    }
}

// The amount is linear in the pixel count and keeps its sign, so a drag split into many motions
// adds up to the same change as one long motion, apart from float rounding and clamping to the
// range.
TEST(DragMode, OnePixelOfVariableAdjustIsOneHundredth) {
    EXPECT_EQ(variableAdjustAmount(1), 0.01f);
    EXPECT_EQ(variableAdjustAmount(-3), -0.03f);
    EXPECT_EQ(variableAdjustAmount(50), 0.5f);
    EXPECT_EQ(variableAdjustAmount(0), 0.0f);
}

// A Shell whose views record; the view area is 450 x 600 (a 700 x 600 window beside the panel).
class ShellTest : public ::testing::Test {
protected:
    // The recorders replace the views before any input arrives, so each forwarded drag and refresh
    // ends up in a call list instead of being drawn.
    void SetUp() override {
        shell.app.views = {&world, &viewer};
        // These two numbers are the divisors of the drag fractions expected below: 45 pixels
        // across give 45 / 450 = 0.1, and 30 pixels down or up give 30 / 600 = 0.05.
        shell.app.resize(450, 600);
        shell.app.hooks.postRedisplay = [this] { ++redisplays; };
    }

    FakeClock source;
    Shell shell{source};
    RecordingView world;
    RecordingView viewer;
    int redisplays = 0;
};

// The held-key table has one entry for each byte value, so 'W' and 'w' are separate keys and a
// release clears only the entry of its own byte.
TEST_F(ShellTest, HeldKeysAreRecordedPerByteAndCaseSensitive) {
    shell.keyDown('W');
    shell.keyDown(233);  // a byte above 127 indexes the table, not below it
    EXPECT_EQ(shell.app.keyDown['W'], 1);
    EXPECT_EQ(shell.app.keyDown['w'], 0);
    EXPECT_EQ(shell.app.keyDown[233], 1);

    shell.keyDown('w');
    shell.keyUp('W');
    EXPECT_EQ(shell.app.keyDown['W'], 0);
    EXPECT_EQ(shell.app.keyDown['w'], 1);
    EXPECT_EQ(shell.app.keyDown[233], 1);
}

// Each press flips the pause and the release does not: if it did, the second press would leave the
// clock paused. The key is also entered in the held-key table, like keys without a command.
TEST_F(ShellTest, MinusTogglesPauseAndIsHeldLikeAnyKey) {
    shell.keyDown('-');
    EXPECT_TRUE(shell.app.clock.paused);
    EXPECT_EQ(shell.app.keyDown['-'], 1);
    shell.keyUp('-');
    shell.keyDown('-');
    EXPECT_FALSE(shell.app.clock.paused);
}

// No base layer exists, so the viewer is the active view and receives both refreshes. The flush
// after each key matters: without the first one, the two requests would merge into a single call.
TEST_F(ShellTest, GTwiceReturnsToTheFirstViewModeForcingARebuildEachTime) {
    const int first = shell.app.world.viewMode;
    shell.keyDown('g');
    shell.app.flushRefresh();  // the end of the key event, as the GLUT callback ends it
    EXPECT_NE(shell.app.world.viewMode, first);
    shell.keyDown('g');
    shell.app.flushRefresh();
    EXPECT_EQ(shell.app.world.viewMode, first);
    EXPECT_EQ(viewer.calls, (std::vector<ViewCall>{{"refresh", 1.0f}, {"refresh", 1.0f}}));
}

// Only lower-case 'l' loads and only F9 takes a screenshot; 'L' and F1 must reach neither hook.
// The size passed on is the view area set by resize, without the panel's width.
TEST_F(ShellTest, CommandKeysReachTheirHooksAndF9GetsTheViewAreaSize) {
    int loads = 0;
    std::vector<std::pair<int, int>> shots;
    shell.keyDown('l');  // no hook yet: nothing happens
    shell.app.hooks.loadScene = [&] { ++loads; };
    shell.app.hooks.screenshot = [&](int w, int h) { shots.emplace_back(w, h); };

    shell.keyDown('l');
    shell.keyDown('L');
    shell.specialKey(1);  // F1
    shell.specialKey(kSpecialKeyF9);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(shots, (std::vector<std::pair<int, int>>{{450, 600}}));
}

// Six redisplays are expected: F1, F3, the first Escape, then F1, F1 and F3. That leaves none for
// F9 or for the second Escape, which finds the help already hidden.
TEST_F(ShellTest, F1AndF3ToggleTheOverlaysAndEscapeHidesTheHelp) {
    // Hides the fixture's counter of the same name; the hook is replaced below so that it counts
    // here.
    int redisplays = 0;
    int shots = 0;
    shell.app.hooks.postRedisplay = [&] { ++redisplays; };
    shell.app.hooks.screenshot = [&](int, int) { ++shots; };
    EXPECT_FALSE(shell.app.overlays.help);
    EXPECT_FALSE(shell.app.overlays.status);

    shell.specialKey(kSpecialKeyF1);
    shell.specialKey(kSpecialKeyF3);
    EXPECT_TRUE(shell.app.overlays.help);
    EXPECT_TRUE(shell.app.overlays.status);
    shell.specialKey(kSpecialKeyF9);  // the screenshot does not touch them
    EXPECT_EQ(shots, 1);
    EXPECT_TRUE(shell.app.overlays.help);

    shell.keyDown(kKeyEscape);  // hides the help, leaves the status line
    EXPECT_FALSE(shell.app.overlays.help);
    EXPECT_TRUE(shell.app.overlays.status);
    shell.keyDown(kKeyEscape);  // nothing more to hide
    shell.specialKey(kSpecialKeyF1);
    shell.specialKey(kSpecialKeyF1);
    shell.specialKey(kSpecialKeyF3);
    EXPECT_FALSE(shell.app.overlays.help);
    EXPECT_FALSE(shell.app.overlays.status);
    EXPECT_EQ(redisplays, 6);
}

// Holding Ctrl turns a letter into its control byte, numbered by its place in the alphabet: S is
// 19, Y is 25 and Z is 26. The byte is the same with Shift held, so only the modifiers tell undo
// from redo.
TEST_F(ShellTest, CtrlZUndoesCtrlShiftZAndCtrlYRedoCtrlSSaves) {
    std::vector<std::string> calls;
    shell.keyDown(26);  // no hooks yet: nothing happens
    shell.app.hooks.undo = [&] { calls.push_back("undo"); };
    shell.app.hooks.redo = [&] { calls.push_back("redo"); };
    shell.app.hooks.save = [&] { calls.push_back("save"); };
    shell.app.hooks.loadScene = [&] { calls.push_back("load"); };

    // A null call means that no hook may run for that key.
    struct Case {
        unsigned char key;
        int modifiers;
        const char* call;
    };
    const Case cases[] = {
        {26, kModifierCtrl, "undo"},                   // Ctrl+Z
        {26, kModifierCtrl | kModifierShift, "redo"},  // Ctrl+Shift+Z
        {25, kModifierCtrl, "redo"},                   // Ctrl+Y
        {25, kModifierCtrl | kModifierShift, "redo"},
        {19, kModifierCtrl, "save"},  // Ctrl+S
        {'z', 0, nullptr},
        {'Z', kModifierShift, nullptr},
        {'s', 0, nullptr},
        {'y', 0, nullptr},
        {'l', kModifierCtrl, "load"},  // not an edit key: "l" as ever
    };
    for (const Case& c : cases) {
        calls.clear();
        shell.keyDown(c.key, c.modifiers);
        shell.keyUp(c.key);
        // The whole list is compared, so a key that ran a second hook besides the expected one
        // would fail too.
        EXPECT_EQ(calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{})
            << "key " << int(c.key) << " modifiers " << c.modifiers;
    }
}

// The hook reads the local flag on each call, so flipping it opens and closes the dialog between
// inputs. Presses must have no effect meanwhile, but releases must still be handled, or a key or
// drag begun earlier would stay held after the dialog closes.
TEST_F(ShellTest, WhileADialogIsOpenPressesAndDragsAreIgnoredButReleasesStillCount) {
    bool dialogOpen = false;
    std::vector<std::string> calls;
    shell.app.hooks.dialogOpen = [&] { return dialogOpen; };
    shell.app.hooks.loadScene = [&] { calls.push_back("load"); };
    shell.app.hooks.save = [&] { calls.push_back("save"); };
    shell.app.hooks.screenshot = [&](int, int) { calls.push_back("shot"); };
    shell.app.hooks.sceneEdited = [&] { calls.push_back("edited"); };

    shell.keyDown('w');
    shell.mouseButton(kButtonLeft, kButtonDown, 100, 100, 0);  // a drag begun before the dialog
    dialogOpen = true;
    shell.keyDown('l');
    shell.keyDown(19, kModifierCtrl);
    shell.keyDown('-');
    shell.specialKey(kSpecialKeyF9);
    shell.specialKey(kSpecialKeyF1);
    // The drag begun above has not ended, so it is the open dialog, not a missing drag mode, that
    // keeps this motion from the views.
    shell.mouseMotion(90, 90);
    shell.mouseButton(kButtonRight, kButtonDown, 50, 50, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(shell.app.clock.paused);
    EXPECT_FALSE(shell.app.overlays.help);
    EXPECT_EQ(shell.app.keyDown['l'], 0);
    EXPECT_TRUE(world.calls.empty());
    EXPECT_TRUE(viewer.calls.empty());

    shell.keyUp('w');  // releases still clear the held key and end the drag
    EXPECT_EQ(shell.app.keyDown['w'], 0);
    shell.mouseButton(kButtonLeft, kButtonUp, 90, 90, 0);
    EXPECT_EQ(shell.dragMode, kDragNone);
    // The release reports the edit even while the dialog is open, and it is the only hook that
    // ran: the load, save and screenshot keys were dropped, not queued for later.
    EXPECT_EQ(calls, std::vector<std::string>{"edited"});

    dialogOpen = false;  // answered: keys work again
    shell.keyDown('l');
    EXPECT_EQ(calls.back(), "load");
}

// The motions from y = 399 down to 381 report nothing; the release that ends the drag reports
// once. This keeps a long drag down to a single edit notice, and a release without a drag gives
// none.
TEST_F(ShellTest, TheEndOfADragTellsThatTheSceneMayHaveChangedOnce) {
    int edits = 0;
    shell.app.hooks.sceneEdited = [&] { ++edits; };
    shell.mouseButton(kButtonLeft, kButtonDown, 100, 400, kModifierShift);
    for (int y = 399; y > 380; --y) shell.mouseMotion(100, y);
    EXPECT_EQ(edits, 0);
    shell.mouseButton(kButtonLeft, kButtonUp, 100, 380, 0);
    EXPECT_EQ(edits, 1);
    shell.mouseButton(kButtonLeft, kButtonUp, 100, 380, 0);  // a release with no drag
    EXPECT_EQ(edits, 1);
}

// One kind of drag and the name under which the recording view logs the call it should receive.
struct DragCase {
    int button;
    int modifiers;
    const char* forwardedAs;
};

// Each motion is measured from the previous pointer position, not from the press. From (100, 100)
// to (145, 70) gives (-45, 30) pixels, or (-0.1, 0.05) of the view; from there to (145, 130) gives
// (0, -60), or (0, -0.1).
TEST_F(ShellTest, DragsAreForwardedAsFractionsOfTheViewWithPreviousMinusCurrentSigns) {
    const DragCase cases[] = {
        {kButtonLeft, 0, "primary"},
        {kButtonLeft, kModifierAlt, "primary"},
        {kButtonLeft, kModifierCtrl, "secondary"},
        {kButtonRight, 0, "secondary"},
        {kButtonRight, kModifierCtrl | kModifierShift, "secondary"},
    };
    for (const DragCase& c : cases) {
        viewer.calls.clear();
        // The counter belongs to the fixture and runs on across the rows, so it is cleared to
        // count the two forwarded motions of this row alone.
        redisplays = 0;
        shell.mouseButton(c.button, kButtonDown, 100, 100, c.modifiers);
        shell.mouseMotion(145, 70);   // right and up
        shell.mouseMotion(145, 130);  // down
        shell.mouseButton(c.button, kButtonUp, 145, 130, 0);
        shell.mouseMotion(0, 0);  // released: ignored
        const std::vector<ViewCall> expected{{c.forwardedAs, -45.0f / 450.0f, 30.0f / 600.0f},
                                             {c.forwardedAs, 0.0f, -60.0f / 600.0f}};
        EXPECT_EQ(viewer.calls, expected) << c.forwardedAs << " modifiers " << c.modifiers;
        EXPECT_EQ(redisplays, 2);
        EXPECT_EQ(shell.dragMode, kDragNone);
    }
    // Without a base layer the viewer is active throughout, so the World must not see any of the
    // drags.
    EXPECT_TRUE(world.calls.empty());
}

// A press with any button moves the reference point, even one that leaves the mode alone, whereas
// a release does not. The last position is therefore (200, 300) from the final drag motion, not
// the (50, 50) of the release or the (0, 0) of the motion after it.
TEST_F(ShellTest, PointerIsRecordedByPressesAndDragsOnly) {
    shell.mouseMotion(10, 10);  // no drag: neither forwarded nor recorded
    shell.mouseButton(kButtonLeft, kButtonDown, 100, 100, 0);
    shell.mouseButton(kButtonMiddle, kButtonDown, 200, 300, kModifierShift);  // records, keeps the mode
    EXPECT_EQ(shell.dragMode, kDragPrimary);
    // Measured from the middle press: 200 - 209 = -9 pixels. Had that press not been recorded, the
    // distance would be 100 - 209 = -109.
    shell.mouseMotion(209, 300);
    shell.mouseButton(kButtonRight, kButtonDown, 209, 300, 0);  // switches a left drag to secondary
    shell.mouseMotion(200, 300);
    shell.mouseButton(kButtonMiddle, kButtonUp, 50, 50, 0);  // any release ends the drag, records nothing
    shell.mouseMotion(0, 0);
    EXPECT_EQ(shell.lastX, 200);
    EXPECT_EQ(shell.lastY, 300);

    const std::vector<ViewCall> expected{{"primary", -9.0f / 450.0f, 0.0f}, {"secondary", 9.0f / 450.0f, 0.0f}};
    EXPECT_EQ(viewer.calls, expected);
}

// Adding a base layer makes it current, which makes the World the active view. Moving from y = 100
// to 94 gives 6 / 600, positive because upward motion lowers y.
TEST_F(ShellTest, DragsGoToTheWorldWhileABaseLayerIsCurrent) {
    shell.app.layers.addBaseLayer(kTypeJunctionBoxes);
    shell.mouseButton(kButtonLeft, kButtonDown, 100, 100, 0);
    shell.mouseMotion(100, 94);
    EXPECT_EQ(world.calls, (std::vector<ViewCall>{{"primary", 0.0f, 6.0f / 600.0f}}));
    EXPECT_TRUE(viewer.calls.empty());
}

// The width divides the horizontal distance, so a view 0 pixels wide has no valid fraction. The
// motion is dropped entirely: no view is called and no redisplay is requested.
TEST_F(ShellTest, DragOverAnEmptyViewAreaIsIgnored) {
    shell.app.resize(0, 600);  // window narrower than the panel
    shell.mouseButton(kButtonLeft, kButtonDown, 10, 10, 0);
    shell.mouseMotion(20, 20);
    EXPECT_TRUE(viewer.calls.empty());
    EXPECT_EQ(redisplays, 0);
}

// Variable-adjust drags on a current JunctionBoxes layer, adjusting the variable the panel selects.
class VariableDragTest : public ShellTest {
protected:
    // The base set-up runs first because it installs the recording views. The call list is cleared
    // last, so that only calls caused by the drags are counted.
    void SetUp() override {
        ShellTest::SetUp();
        shell.app.layers.addBaseLayer(kTypeJunctionBoxes);
        layer = shell.app.layers.current;
        ASSERT_NE(layer, nullptr);
        // Index 1 is the selected variable and index 0 serves as the neighbour that must stay
        // unchanged, so at least two are needed.
        ASSERT_GT(layer->variableCount, 1);
        // Read at the time of each call, so the selection follows the member and is not fixed at
        // set-up.
        shell.app.hooks.selectedVariable = [this] { return selected; };
        shell.app.hooks.refreshValueField = [this] { log.push_back("value field"); };
        world.calls.clear();
    }

    float value(int index) const { return layer->variables[index].value; }
    // Drags upward by lowering y, one motion per step, and logs the view's latest call after each
    // flush. Every step must therefore cause a World call, as the call list may not be empty when
    // its last entry is read. Shift with Ctrl still adjusts the variable.
    void dragUp(int steps, int pixelsPerStep) {
        shell.mouseButton(kButtonLeft, kButtonDown, 100, 400, kModifierShift | kModifierCtrl);
        int y = 400;
        for (int i = 0; i < steps; ++i) {
            y -= pixelsPerStep;
            shell.mouseMotion(100, y);
            shell.app.flushRefresh();  // each motion is an event of its own
            log.push_back(world.calls.back().what);
        }
        shell.mouseButton(kButtonLeft, kButtonUp, 100, y, 0);
    }

    // Points at a layer owned by the app's layer list, so it may be used only while that base
    // layer exists.
    GeneratorBase* layer = nullptr;
    int selected = 1;
    // Shared by the value-field hook and dragUp, so its order shows which of the two came first in
    // a step.
    std::vector<std::string> log;
};

// Starting at the minimum leaves room for the whole rise of 50 x 0.01 = 0.5, so clamping plays no
// part. The tolerance allows for rounding in fifty float additions.
TEST_F(VariableDragTest, FiftyPixelsUpRaiseTheSelectedVariableByHalfInSteps) {
    const LayerVariable& v = layer->variables[selected];
    ASSERT_GE(v.max - v.min, 0.5f);
    layer->setVariable(selected, v.min);
    const float other = value(0);

    dragUp(50, 1);
    EXPECT_NEAR(value(selected), v.min + 0.5f, 1e-5f);
    EXPECT_EQ(value(0), other);
    // Two entries for each of the 50 steps: the field update, then the refresh.
    ASSERT_EQ(log.size(), 100u);
    for (std::size_t i = 0; i < log.size(); i += 2) {  // the field shows the value before the rebuild
        EXPECT_EQ(log[i], "value field");
        EXPECT_EQ(log[i + 1], "refresh");
    }
    EXPECT_EQ(world.calls.back(), (ViewCall{"refresh", 1.0f}));
    EXPECT_TRUE(viewer.calls.empty());
}

// One motion of 100000 pixels asks for a change of 1000 and must stop exactly at the maximum;
// 300000 pixels down asks for -3000 and must stop at the minimum.
TEST_F(VariableDragTest, EachStepIsClampedToTheVariablesRange) {
    const LayerVariable& v = layer->variables[selected];
    dragUp(1, 100000);
    EXPECT_EQ(value(selected), v.max);
    shell.mouseButton(kButtonLeft, kButtonDown, 0, 0, kModifierShift);
    shell.mouseMotion(0, 300000);
    EXPECT_EQ(value(selected), v.min);
}

// Once an input layer feeds the variable, its value comes from there, so the drag must skip the
// change together with the field update and the refresh that normally follow it.
TEST_F(VariableDragTest, AFedVariableIsLeftToItsInputLayer) {
    layer->variables[selected].attachInput(createInputLayer(kTypeNoise));
    const float before = value(selected);
    shell.mouseButton(kButtonLeft, kButtonDown, 100, 400, kModifierShift);
    for (int y = 399; y > 380; --y) shell.mouseMotion(100, y);
    shell.mouseButton(kButtonLeft, kButtonUp, 100, 380, 0);
    EXPECT_EQ(value(selected), before);
    EXPECT_TRUE(log.empty()) << "the field is not refreshed";
    EXPECT_TRUE(world.calls.empty()) << "nor the view";
}

// The press sets the drag mode without looking at the layers; it is the motion that finds no
// current layer and does nothing. The fixture's layer pointer must not be used after the removal.
TEST_F(VariableDragTest, WithoutACurrentLayerNothingHappens) {
    shell.app.layers.removeAllBaseLayers();
    shell.mouseButton(kButtonLeft, kButtonDown, 100, 400, kModifierShift);
    shell.mouseMotion(100, 300);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(world.calls.empty());
    EXPECT_TRUE(viewer.calls.empty());
    EXPECT_EQ(shell.dragMode, kDragVariable);
}

}  // namespace
}  // namespace towerloom
