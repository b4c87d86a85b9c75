/*
 * Runs the scene editor's history against a fake host. The tests change layers and world settings
 * directly, and commit then finds out whether there is something to record as a step. Undo and
 * redo are judged mostly by the XML text the scene would be saved as, together with layer ids,
 * window title and selection. An EditedScene bundles host, scripted dialogs, workflows and editor
 * around its own scratch folder, so neither tests nor table cases share a history. The last test
 * measures the bytes a full history holds.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "layers/GeneratorBase.h"
#include "layers/LayerFactory.h"
#include "layers/LayerTypes.h"
#include "layers/SubGenerator.h"
#include "persistence/SceneDocument.h"
#include "persistence/SceneEditor.h"
#include "persistence/SceneSnapshot.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/scene_test_support.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

// The fake host plus the panel's variable selection, which a new scene resets like the panel's
// list rebuild does.
struct PanelLikeHost : FakeHost {
    // The base version makes the last base layer current, and this one adds variable 0. Those two
    // values are the fallback the selection test expects when the old selection no longer exists.
    void sceneChanged() override {
        FakeHost::sceneChanged();
        variable = 0;
    }
    int variable = 0;
};

// A scene being edited: two base layers, the first fed by a noise input, the camera where a
// reset puts it; the history started on it. No default.xml in the scratch folder, so "Reload
// defaults" builds the built-in scene.
struct EditedScene {
    EditedScene() {
        LayerManager& m = host.manager;
        m.addBaseLayer(kTypeJunctionBoxes);
        // assignInput works on the current layer, so the noise goes in before the Boxes layer is
        // added.
        m.assignInput(0, kTypeNoise);
        m.addBaseLayer(kTypeBoxes);
        // An undo leaves the camera alone. Starting from the reset position lets the texts before
        // and after an undone "Reload defaults" be compared as a whole.
        host.fakeWorld.topDownCamera.reset();
        // The first function reads the selected variable, the second puts a selection back. The
        // layer arrives as a path, to be looked up in the scene as it is then, and not as a
        // pointer into the scene before. Both functions capture this, so an EditedScene has to
        // stay where it was built.
        editor.setSelectionKeeper({[this] { return host.variable; },
                                   [this](const LayerPath& path, int variable) {
                                       host.manager.current = layerAtPath(host.manager, path);
                                       host.variable = variable;
                                   }});
        // Comes last, so that the scene built above is the state the history starts from and none
        // of its layers counts as a step.
        editor.start();
    }
    GeneratorBase& base(int k) { return *host.manager.baseLayers[k]; }
    // Looked up again on each call, so it also fits the scene after an undo. It needs an input at
    // the first variable of the first layer; a reference kept across a restore is not to be relied
    // on.
    SubGenerator& noise() { return *base(0).variables[0].input; }
    // Exactly what "Save to XML" would write now.
    std::string savedText() {
        // Built from the host's present state each time, so a comparison of two texts covers the
        // world settings and the layers at once.
        tinyxml2::XMLDocument doc;
        buildSceneDocument(doc, host.world(), host.layers());
        return printSceneDocument(doc);
    }

    ScratchDir dir;
    PanelLikeHost host;
    ScriptedDialogs dialogs;
    // The order of these members matters: workflows takes the host, the dialogs and the folder
    // above it, and the editor takes the host and the workflows.
    SceneWorkflows workflows{host, dialogs, dir.path.string() + "/"};
    SceneEditor editor{host, workflows};
};

// Each case gets a new scene and goes through edit, undo, redo and undo again. Text and layer ids
// must match at each stop, so a step that restores the look of the scene but numbers its layers
// anew fails.
TEST(SceneEditing, EveryKindOfEditIsOneStepThatUndoAndRedoTakeBackAndRepeat) {
    struct Case {
        const char* name;
        std::function<void(EditedScene&)> edit;  // ends with the commit the program makes
    };
    const Case cases[] = {
        {"add layer",
         [](EditedScene& s) {
             s.host.manager.addBaseLayer(kTypeElevatorShaft);
             s.editor.commit();
         }},
        {"remove layer",
         [](EditedScene& s) {
             s.host.manager.removeBaseLayer(s.base(0).id);
             s.editor.commit();
         }},
        {"assign input",
         [](EditedScene& s) {
             // The input goes to the current layer, so the target is chosen first.
             s.host.manager.current = &s.base(1);
             s.host.manager.assignInput(1, kTypeCircles);
             s.editor.commit();
         }},
        {"remove input",
         [](EditedScene& s) {
             s.host.manager.current = &s.base(0);
             s.host.manager.removeInput(0);
             s.editor.commit();
         }},
        {"typed value",
         [](EditedScene& s) {
             s.base(1).setVariable(1, 0.25f);
             s.editor.commit();
         }},
        {"Shift-drag of a value, many pixels",
         [](EditedScene& s) {
             // Thirty changes but a single commit at the end: the step spans whatever lies between
             // two commits, however many changes that is.
             for (int pixel = 0; pixel < 30; ++pixel) s.noise().changeVariable(0, -0.01f);
             s.editor.commit();
         }},
        {"Inverse",
         [](EditedScene& s) {
             s.noise().inverse = true;
             s.editor.commit();
         }},
        {"2D view drag of an input",
         [](EditedScene& s) {
             s.noise().transform.translate_x += 2.5f;
             s.editor.commit();
         }},
        {"3D window size",
         [](EditedScene& s) {
             s.host.fakeWorld.windowSizeX = s.host.fakeWorld.windowSizeY = 20;
             s.editor.commit();
         }},
        {"Load from XML",
         [](EditedScene& s) {
             s.dialogs.openAnswers.push_back(
                 s.dir.write("other.xml", sceneText(kCurrentVersion, "<World WindowSizeX=\"9\" WindowSizeY=\"9\"/>\n" +
                                                                         std::string(kOneBoxesLayer))));
             // Loading records its own step, so no commit follows, and the same holds for the
             // reset below. A failing ASSERT here leaves just the lambda, not the test.
             ASSERT_EQ(s.editor.load(), kLoadOk);
         }},
        {"Reload defaults", [](EditedScene& s) { s.editor.resetToDefaults(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditedScene s;
        const std::string before = s.savedText();
        // Every layer keeps its id (the panel names layers by it) however often it is restored.
        const std::vector<int> idsBefore = layerIdsOf(s.host.manager);
        c.edit(s);
        const std::string after = s.savedText();
        const std::vector<int> idsAfter = layerIdsOf(s.host.manager);
        // If the edit did not show in the text, the comparisons below could not tell an undo from
        // doing nothing.
        ASSERT_NE(after, before);
        EXPECT_EQ(s.editor.history().undoSteps(), 1);

        ASSERT_TRUE(s.editor.undo());
        EXPECT_EQ(s.savedText(), before);
        EXPECT_EQ(layerIdsOf(s.host.manager), idsBefore);
        EXPECT_FALSE(s.editor.canUndo());
        // After a restore the editor has to compare with the restored scene. If it still compared
        // with the one before, this commit would record the undo as a new edit and drop the redo
        // step checked next.
        EXPECT_FALSE(s.editor.commit()) << "a restore is no edit";

        ASSERT_TRUE(s.editor.redo());
        EXPECT_EQ(s.savedText(), after);
        EXPECT_EQ(layerIdsOf(s.host.manager), idsAfter);
        EXPECT_FALSE(s.editor.canRedo());
        EXPECT_FALSE(s.editor.commit());

        // A second undo shows that the redo left the step usable in both directions.
        ASSERT_TRUE(s.editor.undo());
        EXPECT_EQ(s.savedText(), before);
        EXPECT_EQ(layerIdsOf(s.host.manager), idsBefore);
        EXPECT_TRUE(s.dialogs.messages.empty());
    }
}

// Camera, character, view mode and render mode are outside what makes a step. They are changed
// after a real edit, so the undo has something to take back and must leave these four as they are.
TEST(SceneEditing, LookingAroundIsNoStepAndAnUndoLeavesItAsItIs) {
    EditedScene s;
    s.base(1).setVariable(1, 0.25f);
    s.editor.commit();
    WorldSettings& world = s.host.fakeWorld;
    world.topDownCamera.Position = {3.0f, 4.0f, 5.0f};
    world.character.Position = {1.0f, 2.0f, 0.5f};
    world.viewMode = 1;
    world.renderMode = 1;
    // With just the view changed, commit reports that there is nothing to record, and the count
    // stays at the one real edit.
    EXPECT_FALSE(s.editor.commit());
    EXPECT_EQ(s.editor.history().undoSteps(), 1);

    ASSERT_TRUE(s.editor.undo());
    EXPECT_NE(s.base(1).variables[1].value, 0.25f);
    EXPECT_TRUE(world.topDownCamera.Position == (Vector3d{3.0f, 4.0f, 5.0f}));
    EXPECT_TRUE(world.character.Position == (Vector3d{1.0f, 2.0f, 0.5f}));
    EXPECT_EQ(world.viewMode, 1);
    EXPECT_EQ(world.renderMode, 1);
}

TEST(SceneEditing, AnEditAfterAnUndoDropsTheRedoSteps) {
    EditedScene s;
    s.base(1).setVariable(1, 0.25f);
    s.editor.commit();
    s.base(1).setVariable(1, 0.5f);
    s.editor.commit();
    ASSERT_TRUE(s.editor.undo());
    EXPECT_TRUE(s.editor.canRedo());

    s.noise().inverse = true;
    // The values so far are 0.25, then 0.5, then back to 0.25 by the undo. This commit goes on
    // from 0.25, so the step to 0.5 can no longer be reached.
    ASSERT_TRUE(s.editor.commit());
    EXPECT_FALSE(s.editor.canRedo());
    // A refused redo must also leave the new edit in place.
    EXPECT_FALSE(s.editor.redo());
    EXPECT_TRUE(s.noise().inverse);

    ASSERT_TRUE(s.editor.undo());
    EXPECT_FALSE(s.noise().inverse);
    // One undo takes back just the inverse flag and lands on 0.25, not on the dropped 0.5.
    EXPECT_EQ(s.base(1).variables[1].value, 0.25f);
}

TEST(SceneEditing, AnEditNotYetCommittedIsUndoneOnItsOwn) {
    EditedScene s;
    s.base(1).setVariable(1, 0.25f);
    s.editor.commit();
    s.noise().inverse = true;  // no commit yet
    // The open change has to become a step of its own before the undo goes back. Otherwise the
    // undo would take the committed 0.25 away together with the flag.
    ASSERT_TRUE(s.editor.undo());
    EXPECT_FALSE(s.noise().inverse);
    EXPECT_EQ(s.base(1).variables[1].value, 0.25f);
}

TEST(SceneEditing, TheBoundKeepsTheNewestStepsAndTheOldestGoFirst) {
    EditedScene s;
    // Fifty more edits than the history keeps, so the first fifty steps must have been dropped.
    constexpr int kEdits = kSceneHistorySteps + 50;
    for (int k = 1; k <= kEdits; ++k) {
        s.noise().transform.translate_x = static_cast<float>(k);
        ASSERT_TRUE(s.editor.commit());
    }
    EXPECT_EQ(s.editor.history().undoSteps(), kSceneHistorySteps);
    int undone = 0;
    while (s.editor.undo()) ++undone;
    EXPECT_EQ(undone, kSceneHistorySteps);
    // The edits set 1, 2, 3 and so on up to the limit plus 50. Going back as many steps as the
    // limit from there ends at 50; the original value and the edits before 50 are gone.
    EXPECT_EQ(s.noise().transform.translate_x, static_cast<float>(kEdits - kSceneHistorySteps));
    // Redo has to lead through all kept steps to the newest edit again.
    while (s.editor.redo()) {}
    EXPECT_EQ(s.noise().transform.translate_x, static_cast<float>(kEdits));
}

TEST(SceneEditing, TheDirtyMarkFollowsSavesLoadsAndUndos) {
    EditedScene s;
    EXPECT_EQ(s.editor.title(), "unsaved scene");
    s.base(1).setVariable(1, 0.25f);
    s.editor.commit();
    EXPECT_EQ(s.editor.title(), "unsaved scene *");

    // Ctrl+S with no file asks where, like "Save to XML".
    s.dialogs.saveAnswers.push_back(s.dir.file("mine"));
    ASSERT_EQ(s.editor.save(), SaveResult::Saved);
    EXPECT_EQ(s.dialogs.saveCalls, 1);
    // The dialog's answer was "mine" without an extension; the save added .xml, and the full name
    // is what the editor remembers.
    EXPECT_EQ(s.editor.sceneFile(), s.dir.file("mine.xml"));
    EXPECT_EQ(s.editor.title(), "mine.xml");

    s.noise().inverse = true;
    s.editor.commit();
    EXPECT_EQ(s.editor.title(), "mine.xml *");
    ASSERT_TRUE(s.editor.undo());
    EXPECT_EQ(s.editor.title(), "mine.xml") << "undone back to what the file holds";
    // Now one step before the save. The file holds the value 0.25 and the scene no longer does, so
    // the mark comes back although nothing new was edited.
    ASSERT_TRUE(s.editor.undo());
    EXPECT_EQ(s.editor.title(), "mine.xml *");
    ASSERT_TRUE(s.editor.redo());
    // Redo arrives at the step that was saved, which clears the mark without writing anything.
    EXPECT_FALSE(s.editor.dirty());

    // Then Ctrl+S writes to the scene's file without asking.
    s.base(0).setVariable(2, 0.75f);
    s.editor.commit();
    ASSERT_EQ(s.editor.save(), SaveResult::Saved);
    // Still 1, from the first save: the second did not open the dialog.
    EXPECT_EQ(s.dialogs.saveCalls, 1);
    EXPECT_EQ(readFile(s.dir.file("mine.xml")), s.savedText());
    EXPECT_FALSE(s.editor.dirty());

    // A loaded file becomes the scene's file, unchanged; undoing the load gives back the file
    // before it, which still holds the scene shown then.
    const std::string other =
        s.dir.write("other.xml", sceneText(kCurrentVersion, std::string(kWorldElement) + kOneBoxesLayer));
    s.dialogs.openAnswers.push_back(other);
    ASSERT_EQ(s.editor.load(), kLoadOk);
    EXPECT_EQ(s.editor.title(), "other.xml");
    // Takes back the load itself, and the title shows that the file name is restored together with
    // the scene.
    ASSERT_TRUE(s.editor.undo());
    EXPECT_EQ(s.editor.title(), "mine.xml");

    // "Save to XML" names the file of every step since the last load: the loaded scene, saved as
    // a copy, no longer counts as saved once undone to it, however other.xml still holds it.
    ASSERT_TRUE(s.editor.redo());
    s.base(0).setVariable(1, 0.77f);
    ASSERT_TRUE(s.editor.commit());
    s.dialogs.saveAnswers.push_back(s.dir.file("copy.xml"));
    ASSERT_EQ(s.editor.saveAs(), SaveResult::Saved);
    ASSERT_TRUE(s.editor.undo());
    EXPECT_EQ(s.editor.title(), "copy.xml *");
    ASSERT_TRUE(s.editor.redo());
    EXPECT_EQ(s.editor.title(), "copy.xml");

    // "Reload defaults" is a new scene of no file.
    s.editor.resetToDefaults();
    EXPECT_EQ(s.editor.title(), "unsaved scene");
}

// Undo and redo across a load or a "Reload defaults" take the scene's file along, so Ctrl+S
// writes the scene shown to the file it belongs to, and never a loaded file with another design.
TEST(SceneEditing, CtrlSAfterUndoAndRedoWritesTheFileOfTheStepShown) {
    // Saved means saved with no edit after it, Unsaved means edited but never written, and
    // SavedThenEdited means both in that order.
    enum class Start { Unsaved, Saved, SavedThenEdited };  // the scene before the steps, of mine.xml or none
    enum class Op { Load, Reset, Edit, Undo, Redo };
    struct Case {
        const char* name;
        Start start;
        std::vector<Op> ops;
        const char* title;   // shown before Ctrl+S
        const char* writes;  // the file Ctrl+S writes; "asked.xml" is the save dialog's answer
    };
    using O = Op;
    // As an example, "load, edit, reset, undo" starts from a saved mine.xml. The load makes
    // other.xml the scene's file, the edit moves the scene away from it and the reset leaves the
    // scene without a file. The undo brings back the edited scene and its file, hence "other.xml
    // *", and Ctrl+S then writes other.xml without asking.
    const Case cases[] = {
        {"load, undo: back to the edited mine.xml",
         Start::SavedThenEdited,
         {O::Load, O::Undo},
         "mine.xml *",
         "mine.xml"},
        {"load, undo: mine.xml still holds the scene", Start::Saved, {O::Load, O::Undo}, "mine.xml", "mine.xml"},
        {"load, undo: back to no file, Ctrl+S asks",
         Start::Unsaved,
         {O::Load, O::Undo},
         "unsaved scene *",
         "asked.xml"},
        {"load, undo, redo", Start::Unsaved, {O::Load, O::Undo, O::Redo}, "other.xml", "other.xml"},
        {"load, edit, undo twice",
         Start::SavedThenEdited,
         {O::Load, O::Edit, O::Undo, O::Undo},
         "mine.xml *",
         "mine.xml"},
        {"load, edit, undo", Start::Unsaved, {O::Load, O::Edit, O::Undo}, "other.xml", "other.xml"},
        {"reset, undo", Start::SavedThenEdited, {O::Reset, O::Undo}, "mine.xml *", "mine.xml"},
        {"reset, undo: back to no file", Start::Unsaved, {O::Reset, O::Undo}, "unsaved scene *", "asked.xml"},
        {"reset, undo, redo", Start::Saved, {O::Reset, O::Undo, O::Redo}, "unsaved scene", "asked.xml"},
        {"load, edit, reset, undo", Start::Saved, {O::Load, O::Edit, O::Reset, O::Undo}, "other.xml *", "other.xml"},
        {"load, reset, undo twice, redo across both",
         Start::Saved,
         {O::Load, O::Reset, O::Undo, O::Undo, O::Redo, O::Redo},
         "unsaved scene",
         "asked.xml"},
        {"load, reset, undo twice, redo across the load",
         Start::SavedThenEdited,
         {O::Load, O::Reset, O::Undo, O::Undo, O::Redo},
         "other.xml",
         "other.xml"},
    };
    const std::string otherText = sceneText(kCurrentVersion, std::string(kWorldElement) + kOneBoxesLayer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditedScene s;
        const std::string mine = s.dir.file("mine.xml");
        const std::string other = s.dir.write("other.xml", otherText);
        // The two conditions overlap on purpose: Saved runs just the first block, Unsaved just the
        // second, and SavedThenEdited runs both, so its edit comes after the save.
        if (c.start != Start::Unsaved) {
            s.dialogs.saveAnswers.push_back(mine);
            ASSERT_EQ(s.editor.saveAs(), SaveResult::Saved);
        }
        if (c.start != Start::Saved) {
            s.base(1).setVariable(1, 0.25f);
            ASSERT_TRUE(s.editor.commit());
        }
        // Read once the start is set up, so the comparison at the end sees just what the steps and
        // Ctrl+S did to the file.
        const std::string mineBefore = readFile(mine);
        int edits = 0;
        for (Op op : c.ops) {
            switch (op) {
                case Op::Load:
                    s.dialogs.openAnswers.push_back(other);
                    ASSERT_EQ(s.editor.load(), kLoadOk);
                    break;
                case Op::Reset: s.editor.resetToDefaults(); break;
                case Op::Edit:
                    // The value grows with each edit, 0.1 and then 0.2, so a repeated Edit would
                    // still change the scene and its commit would succeed.
                    s.base(0).setVariable(0, 0.1f * static_cast<float>(++edits));
                    ASSERT_TRUE(s.editor.commit());
                    break;
                case Op::Undo: ASSERT_TRUE(s.editor.undo()); break;
                case Op::Redo: ASSERT_TRUE(s.editor.redo()); break;
            }
        }
        EXPECT_EQ(s.editor.title(), c.title);

        const std::string asked = s.dir.file("asked.xml");
        // Queued in each case, even where no dialog is expected. The count of dialogs below tells
        // whether it was used.
        s.dialogs.saveAnswers.push_back(asked);
        const int dialogsBefore = s.dialogs.saveCalls;
        ASSERT_EQ(s.editor.save(), SaveResult::Saved);
        const std::string written = s.dir.file(c.writes);
        // A difference is taken because the start may already have used the dialog once for
        // mine.xml.
        EXPECT_EQ(s.dialogs.saveCalls - dialogsBefore, written == asked ? 1 : 0);
        EXPECT_EQ(s.editor.sceneFile(), written);
        EXPECT_EQ(readFile(written), s.savedText());
        EXPECT_FALSE(s.editor.dirty());
        // Every other file keeps its bytes.
        if (written != other) EXPECT_EQ(readFile(other), otherText);
        if (written != mine) EXPECT_EQ(readFile(mine), mineBefore);
        // The answer was there to be taken, so the absence of the file confirms that Ctrl+S wrote
        // elsewhere.
        if (written != asked) EXPECT_FALSE(fs::exists(asked));
    }
}

TEST(SceneEditing, NothingToDoAndFailuresChangeNeitherTheSceneNorTheHistory) {
    EditedScene s;
    const std::string start = s.savedText();
    // The history has just been started, so there is no step in either direction and both calls
    // must return false.
    EXPECT_FALSE(s.editor.undo());
    EXPECT_FALSE(s.editor.redo());
    EXPECT_EQ(s.savedText(), start);

    s.base(1).setVariable(1, 0.25f);
    s.editor.commit();
    const std::string edited = s.savedText();
    // The folder in this path does not exist, so the write fails after the dialog was answered.
    // That gives one message, while the cancelled dialog that follows is no failure.
    s.dialogs.saveAnswers.push_back(s.dir.file("missing-folder/scene.xml"));
    EXPECT_EQ(s.editor.save(), SaveResult::Failed);
    EXPECT_EQ(s.dialogs.messages.size(), 1u);
    s.dialogs.messages.clear();
    EXPECT_EQ(s.editor.save(), SaveResult::Cancelled) << "no answer left: the dialog is cancelled";

    s.dialogs.openAnswers.push_back(s.dir.write("bad.xml", "<VezezArevor"));
    EXPECT_EQ(s.editor.load(), kLoadMalformed);
    // The answer was used up by the load before, so this dialog is cancelled and no file is read.
    EXPECT_EQ(s.editor.load(), kLoadNoFile);
    const std::string tooOld =
        sceneText("MajorVersion=\"-1\" MinorVersion=\"88\"", std::string(kWorldElement) + kOneBoxesLayer);
    s.dialogs.openAnswers.push_back(s.dir.write("old.xml", tooOld));
    EXPECT_EQ(s.editor.load(), kLoadTooOld);

    EXPECT_EQ(s.savedText(), edited);
    // The failed save must not have left its name behind: the scene still belongs to no file and
    // is still marked.
    EXPECT_EQ(s.editor.title(), "unsaved scene *");
    EXPECT_EQ(s.editor.history().undoSteps(), 1);
    EXPECT_FALSE(s.editor.canRedo());
    // One undo reaches the start, so none of the failed calls slipped a step in between.
    ASSERT_TRUE(s.editor.undo());
    EXPECT_EQ(s.savedText(), start);
}

TEST(SceneEditing, TheSelectionStaysWhereItWasWhenItStillExists) {
    struct Case {
        const char* name;
        // Runs before the edit, and some edits select something else afterwards. What counts is
        // the selection at the moment of the undo.
        std::function<void(EditedScene&)> select;  // then an edit, then undo
        std::function<void(EditedScene&)> edit;
        std::function<GeneratorBase*(EditedScene&)> expectedCurrent;
        int expectedVariable;
    };
    // In the third case the selection is the new input below the second layer. The undo removes
    // that input, so its path leads nowhere and the fallback of the list rebuild stays: last base
    // layer, variable 0. In the fourth, the path to the second layer still exists, but variable 3
    // is beyond the two that Boxes has.
    const Case cases[] = {
        {"an input layer, across an unrelated edit", [](EditedScene& s) { s.host.manager.current = &s.noise(); },
         [](EditedScene& s) { s.base(1).setVariable(0, 0.5f); },
         [](EditedScene& s) -> GeneratorBase* { return &s.noise(); }, 0},
        {"a base layer before the last and its third variable, across the removal of the last",
         [](EditedScene& s) {
             s.host.manager.current = &s.base(0);
             s.host.variable = 2;
         },
         [](EditedScene& s) {
             s.host.manager.removeBaseLayer(s.base(1).id);
             s.host.manager.current = &s.base(0);
         },
         [](EditedScene& s) -> GeneratorBase* { return &s.base(0); }, 2},
        {"a layer the undo removes falls back to the last base layer and its first variable",
         [](EditedScene& s) { s.host.manager.current = &s.base(0); },
         [](EditedScene& s) {
             s.host.manager.current = &s.base(1);
             s.host.manager.assignInput(1, kTypeSquares);  // the new input becomes current
             s.host.variable = 1;
         },
         [](EditedScene& s) -> GeneratorBase* { return &s.base(1); }, 0},
        {"a variable the restored layer lacks falls back to the first", [](EditedScene&) {},
         [](EditedScene& s) {
             // Four variables at the second place, where the undo puts Boxes back with two.
             s.host.manager.removeBaseLayer(s.base(0).id);
             // With the first layer gone, Boxes has moved up and this layer takes the second
             // place. The undo brings the first layer back, which moves Boxes to the second place
             // again.
             s.host.manager.addBaseLayer(kTypeJunctionBoxes);
             s.host.variable = 3;
         },
         [](EditedScene& s) -> GeneratorBase* { return &s.base(1); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditedScene s;
        c.select(s);
        c.edit(s);
        s.editor.commit();
        ASSERT_TRUE(s.editor.undo());
        // The expected layer is asked for after the undo, because it has to be a layer of the
        // restored scene.
        EXPECT_EQ(s.host.manager.current, c.expectedCurrent(s));
        EXPECT_EQ(s.host.variable, c.expectedVariable);
    }
}

// Fills the host with the largest scene a file may hold: five JunctionBoxes layers (four
// variables each), every variable fed by a chain of inputs as deep as may be nested.
void buildLargestScene(FakeHost& host) {
    LayerManager& m = host.manager;
    m.removeAllBaseLayers();
    for (int k = 0; k < kMaxBaseLayers; ++k) m.appendBaseLayer(createBaseLayer(kTypeJunctionBoxes));
    for (int k = 0; k < m.baseCount; ++k) {
        for (int v = 0; v < m.baseLayers[k]->variableCount; ++v) {
            // Each chain starts at the base layer again, as the chain before left its deepest
            // input current.
            m.current = m.baseLayers[k].get();
            // The first input goes to variable v of the base layer. Each new input becomes
            // current, so index 0 then means its own first variable and the chain grows by one
            // level per turn, until assignInput refuses at the nesting limit.
            int index = v;
            while (m.assignInput(index, kTypeCircles)) index = 0;
        }
    }
    // Back from the deepest input to a base layer, so the selection is a path of length one, which
    // the memory test checks.
    m.current = m.baseLayers[0].get();
}

// Bytes the history holds once `steps` edits went in after `load` made the scene; each edit
// changes one value of the first base layer.
std::size_t historyBytesAfter(int steps, const std::function<void(EditedScene&)>& load) {
    EditedScene s;
    load(s);
    for (int k = 0; k < steps; ++k) {
        // The values go 0.001, 0.011 and so on up to 0.991 and then start over at k = 100. Two in
        // a row are never equal, so each of these commits after the first has a change to record.
        s.base(0).setVariable(0, static_cast<float>(k % 100) / 100.0f + 0.001f);
        EXPECT_TRUE(s.editor.commit());
    }
    return s.editor.history().storedBytes();
}

// The memory the history holds at the bound for the largest example scene and for the largest
// scene the program can hold (both figures are printed), and that more edits do not grow it.
TEST(SceneEditing, MemoryForTheLargestScenesStaysBounded) {
    const fs::path examples = fs::path(__FILE__).parent_path().parent_path().parent_path() / "scenes";
    fs::path largest;
    for (const fs::directory_entry& entry : fs::directory_iterator(examples)) {
        // The check for an empty path comes first, since file_size throws for a path that names no
        // file.
        if (entry.path().extension() == ".xml" && (largest.empty() || entry.file_size() > fs::file_size(largest)))
            largest = entry.path();
    }
    ASSERT_FALSE(largest.empty());
    const auto loadExample = [&largest](EditedScene& s) {
        s.dialogs.openAnswers.push_back(largest.string());
        ASSERT_EQ(s.editor.load(), kLoadOk);
    };
    const auto buildLargest = [](EditedScene& s) {
        buildLargestScene(s.host);
        // buildLargestScene changes the host behind the editor's back, so it needs a commit of its
        // own, while the example's load records itself.
        s.editor.commit();
        EXPECT_EQ(layerPathOf(s.host.manager, s.host.manager.current).size(), 1u);
    };
    struct Case {
        std::string name;
        std::function<void(EditedScene&)> load;
    };
    const Case cases[] = {{largest.filename().string(), loadExample},
                          {"the largest scene the program can hold", buildLargest}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t atBound = historyBytesAfter(kSceneHistorySteps, c.load);
        // By now as many edits again have gone in, so a history that kept them all would hold
        // about twice as much.
        const std::size_t beyond = historyBytesAfter(2 * kSceneHistorySteps, c.load);
        std::printf("history of %d steps of %s: %zu bytes\n", kSceneHistorySteps, c.name.c_str(), beyond);
        // A tenth is allowed on top, as steps may differ somewhat in size: 1,000,000 bytes at the
        // bound permit 1,100,000 here, well below a doubling.
        EXPECT_LE(beyond, atBound + atBound / 10);
    }
}

}  // namespace
}  // namespace towerloom
