// The control panel's model driven like a user would: a real LayerManager and the real scene
// workflows behind a fake host that stands in for the World and the two views.
#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "layers/GeneratorBase.h"
#include "layers/LayerManager.h"
#include "layers/LayerTypes.h"
#include "layers/SubGenerator.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/WorldSettings.h"
#include "platform/DialogsScripted.h"
#include "ui/HelpText.h"
#include "ui/PanelHost.h"
#include "ui/PanelModel.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

// The view a refresh would draw, as activeView works it out from the current layer.
enum class View { World, Viewer2d };

// Stands in for the application: the World element without the 3D view, and a log of which
// view was active at every refresh(true).
class FakeHost : public PanelHost, public SceneHost {
public:
    // The host is handed to its own workflows, so their calls to world, setDefaultWorldSettings
    // and sceneChanged come back to this object.
    explicit FakeHost(const std::string& defaultDir) : workflows(*this, dialogs, defaultDir) {}

    LayerManager& layers() override { return manager; }
    int windowSize() const override { return settings.windowSizeX; }
    // Writes both sizes and counts the call even when the value is the same, so a test can tell
    // whether the panel skipped a needless set.
    void setWindowSize(int size) override {
        settings.windowSizeX = settings.windowSizeY = size;
        ++windowSizeSets;
    }
    int viewMode() const override { return settings.viewMode; }
    void setViewMode(int m) override { settings.viewMode = m; }
    int renderMode() const override { return settings.renderMode; }
    void setRenderMode(int m) override { settings.renderMode = m; }
    // Records the view at the moment of the request. A handler that asked before changing the
    // current layer would therefore log the wrong view.
    void requestViewRefresh() override { refreshes.push_back(activeView()); }
    // Loading, saving and resetting run the real workflows, with file names taken from the
    // scripted dialogs.
    void loadScene() override { workflows.loadFromUser(); }
    void saveScene() override { workflows.saveScene(); }
    void resetToDefaults() override { workflows.resetToDefaults(); }
    void showMessage(const std::string& text) override { messages.push_back(text); }

    // The settings stand for the World element, so what a scene file says about it lands in
    // `settings`, where the tests read it.
    Serializable& world() override { return settings; }
    void setDefaultWorldSettings() override { settings.applyDefaultScene(); }
    // Uses `panel` without a check, so the pointer must be set before anything changes the scene.
    // The list is brought up to date first, then the view is asked to redraw.
    void sceneChanged() override {
        panel->refreshBaseLayerList();
        requestViewRefresh();
    }

    // The shell's rule: the World while a base layer is current, else the 2D viewer.
    View activeView() const {
        // No current layer counts as 2D, so an empty scene goes to the 2D viewer.
        const GeneratorBase* layer = manager.current;
        return layer != nullptr && layer->typeInfo().is2d == 0 ? View::World : View::Viewer2d;
    }

    LayerManager manager;
    WorldSettings settings;
    ScriptedDialogs dialogs;
    // Built from `dialogs`, so it has to be declared after it: members are constructed in
    // declaration order.
    SceneWorkflows workflows;
    // Not owned. Panel and host refer to each other, so the host is made first and learns of the
    // panel afterwards.
    PanelModel* panel = nullptr;
    int windowSizeSets = 0;
    // One entry for each request, oldest first. Tests read the last entry for the view, or the
    // growth in size for the number of requests.
    std::vector<View> refreshes;
    std::vector<std::string> messages;  // the message line, oldest first
};

// The program just started with no default.xml beside it: panel built, then the scene reset.
class StartedPanel : public ::testing::Test {
protected:
    // The order matters. The panel is registered and its controls are built before the reset,
    // because the reset ends in sceneChanged, which calls into the panel. The initialisers rely on
    // dir, host and panel being declared in that order.
    StartedPanel() : dir(makeDir()), host(dir), panel(host) {
        host.panel = &panel;
        panel.buildControlPanel();
        host.resetToDefaults();
    }
    ~StartedPanel() override { fs::remove_all(dir); }

    // Ends the name with a slash because tests and workflows get the folder as a prefix: dir +
    // "two.xml" is a complete path.
    static std::string makeDir() {
        char templ[] = "/tmp/towerloom-panel-XXXXXX";
        return std::string(::mkdtemp(templ)) + "/";
    }

    GeneratorBase* current() const { return host.manager.current; }
    // A borrowed pointer: the manager owns the layer, so it must not be used once that layer is
    // removed. The index is not checked.
    GeneratorBase* base(int k) const { return host.manager.baseLayers[k].get(); }
    std::vector<std::string> texts(const PanelList& list) const {
        std::vector<std::string> out;
        for (const auto& item : list.items) out.push_back(item.text);
        return out;
    }
    // Checks the widgets in both lists and leaves the rest alone; a failure reports the widget's
    // number in the enum.
    void expectEnabled(std::initializer_list<PanelWidget> on, std::initializer_list<PanelWidget> off) {
        for (PanelWidget w : on) EXPECT_TRUE(panel.enabled(w)) << "widget " << static_cast<int>(w);
        for (PanelWidget w : off) EXPECT_FALSE(panel.enabled(w)) << "widget " << static_cast<int>(w);
    }

    std::string dir;
    FakeHost host;
    PanelModel panel;
};

// Uses no fixture, because the fixture would reset to the built-in scene. Here the panel is seen
// before there is any layer.
TEST(PanelBuild, TypeListsSplitTheTypeTableAndNothingIsCurrent) {
    FakeHost host("/nonexistent/");
    PanelModel panel(host);
    host.panel = &panel;
    panel.buildControlPanel();

    // Pairs id with text, so the comparisons fix the order of the list as well as its contents.
    const auto ids = [](const PanelList& list) {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& item : list.items) out.emplace_back(item.id, item.text);
        return out;
    };
    using Items = std::vector<std::pair<int, std::string>>;
    // The ids are the layer type numbers: 3 to 6 can stand as base layers, and 0 to 2 can feed a
    // variable.
    EXPECT_EQ(ids(panel.baseLayerTypes()),
              (Items{{3, "Boxes"}, {4, "JunctionBoxes"}, {5, "JunctionTester"}, {6, "ElevatorShaft"}}));
    EXPECT_EQ(ids(panel.inputLayerTypes()), (Items{{0, "Noise"}, {1, "Squares"}, {2, "Circles"}}));
    // Each type list starts on its first entry, so Add and Assign have a type to work with before
    // the user picks one.
    EXPECT_EQ(panel.baseLayerTypes().value, 3);
    EXPECT_EQ(panel.inputLayerTypes().value, 0);
    EXPECT_TRUE(panel.baseLayers().items.empty());
    EXPECT_EQ(host.manager.current, nullptr);
    EXPECT_FALSE(panel.enabled(PanelWidget::RemoveLayer));
    EXPECT_TRUE(panel.enabled(PanelWidget::AddLayer));
    // Building the panel asks for a refresh itself, and with nothing current it goes to the 2D
    // viewer.
    ASSERT_FALSE(host.refreshes.empty());
    EXPECT_EQ(host.refreshes.back(), View::Viewer2d);
}

TEST_F(StartedPanel, StartUpWithoutDefaultXmlShowsTheBuiltInScene) {
    ASSERT_EQ(host.manager.baseCount, 1);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current(), base(0));
    EXPECT_EQ(current()->type, kTypeJunctionBoxes);

    ASSERT_EQ(panel.baseLayers().items.size(), 1u);
    EXPECT_EQ(panel.baseLayers().items[0].id, current()->id);
    EXPECT_EQ(panel.baseLayers().items[0].text, "JunctionBoxes " + std::to_string(current()->id));
    // The list's value is the id of the selected layer, not its position.
    EXPECT_EQ(panel.baseLayers().value, current()->id);

    // The first two variables are fed by the two Noise layers.
    const std::string fine = std::to_string(current()->variables[0].input->id);
    // Ids are read from the model instead of being written as numbers, so the test does not depend
    // on how layers are numbered.
    const std::string coarse = std::to_string(current()->variables[1].input->id);
    EXPECT_EQ(texts(panel.variables()),
              (std::vector<std::string>{"Connectivity <- Noise " + fine, "Node exists <- Noise " + coarse,
                                        "Node height", "Bevel info"}));
    EXPECT_EQ(panel.selectedVariable(), 0);
    EXPECT_EQ(panel.valueText(), "fed by Noise " + fine);

    expectEnabled({PanelWidget::AddLayer, PanelWidget::RemoveLayer, PanelWidget::RemoveInput, PanelWidget::EditInput,
                   PanelWidget::WindowSize},
                  {PanelWidget::Inverse, PanelWidget::AssignInput, PanelWidget::GoToParent, PanelWidget::ValueField});
    // Rounded down to a multiple of 4: 14 becomes 12.
    EXPECT_EQ(panel.windowSize(), 12) << "the default scene's 14 as the cache uses it";
    EXPECT_EQ(panel.renderMode(), 0);
    EXPECT_TRUE(host.dialogs.messages.empty());
    EXPECT_EQ(host.refreshes.back(), View::World);
}

TEST_F(StartedPanel, AddStopsAtFourBaseLayers) {
    // Three types on top of the built-in layer make four, the panel's limit.
    const int types[] = {kTypeBoxes, kTypeElevatorShaft, kTypeJunctionTester};
    for (int type : types) {
        panel.onBaseLayerTypeSelected(type);
        panel.onAddLayer();
        EXPECT_EQ(current()->type, type);
        // A new layer goes to the end of the list and becomes current.
        EXPECT_EQ(current(), base(host.manager.baseCount - 1));
        EXPECT_EQ(panel.baseLayers().value, current()->id);
    }
    ASSERT_EQ(panel.baseLayers().items.size(), 4u);
    // At the limit the button is off and its tooltip says why, whichever layer is selected.
    for (const auto& item : panel.baseLayers().items) {
        panel.onBaseLayerSelected(item.id);
        EXPECT_FALSE(panel.enabled(PanelWidget::AddLayer));
        EXPECT_NE(panel.tooltip("Add new layer").find(std::string("Off: ") + kBaseLayerLimit), std::string::npos);
    }
    // The loop above selected the last entry last, so the newest layer is current again, and the
    // refused add below must leave it so.
    const int newest = current()->id;
    EXPECT_EQ(panel.baseLayers().items[1].text, "Boxes " + std::to_string(base(1)->id));
    EXPECT_EQ(panel.baseLayers().items[2].text, "ElevatorShaft " + std::to_string(base(2)->id));

    // Calls the handler although the button is off: the limit has to hold in the handler too, not
    // just in the button's state.
    panel.onBaseLayerTypeSelected(kTypeBoxes);
    panel.onAddLayer();
    EXPECT_EQ(host.manager.baseCount, 4);
    ASSERT_EQ(panel.baseLayers().items.size(), 4u);
    EXPECT_EQ(current()->id, newest);
    EXPECT_EQ(panel.baseLayers().value, newest);
    EXPECT_EQ(host.refreshes.back(), View::World);

    // One layer fewer brings the count to three, and the tooltip returns to its plain text without
    // a reason.
    panel.onRemoveLayer();
    EXPECT_TRUE(panel.enabled(PanelWidget::AddLayer));
    EXPECT_EQ(panel.tooltip("Add new layer"), controlTooltip("Add new layer"));

    // A file may hold five: the button stays off.
    std::string five =
        "<?xml version=\"1.0\"?>\n<VezezArevor MajorVersion=\"1\" MinorVersion=\"88\"><World/><LayerManager>";
    // Empty Generator elements of type 3, Boxes, are enough for a loadable scene.
    for (int k = 0; k < kMaxBaseLayers; ++k) five += "<Generator TypeID=\"3\"/>";
    host.dialogs.openAnswers.push_back(dir + "five.xml");
    std::ofstream(dir + "five.xml") << five << "</LayerManager></VezezArevor>\n";
    panel.onLoad();
    ASSERT_EQ(host.manager.baseCount, kMaxBaseLayers);
    // Five is already past four, so the button's condition has to be "at least the limit" and not
    // "equal to it".
    EXPECT_FALSE(panel.enabled(PanelWidget::AddLayer));
}

TEST_F(StartedPanel, SelectingABaseLayerMakesItCurrent) {
    panel.onBaseLayerTypeSelected(kTypeBoxes);
    panel.onAddLayer();
    const int first = base(0)->id;
    panel.onBaseLayerSelected(first);
    EXPECT_EQ(current(), base(0));
    // rfind with position 0 tests for a prefix; the Noise layer's id after it is left open.
    EXPECT_EQ(texts(panel.variables()).front().rfind("Connectivity <- Noise ", 0), 0u);

    // Selecting the other layer replaces the whole variable list, with nothing of the first
    // layer's four entries left in it.
    panel.onBaseLayerSelected(base(1)->id);
    EXPECT_EQ(texts(panel.variables()), (std::vector<std::string>{"Box width", "Box height"}));
}

TEST_F(StartedPanel, RemovingTheOnlyLayerLeavesNothingCurrent) {
    panel.onRemoveLayer();
    EXPECT_EQ(host.manager.baseCount, 0);
    EXPECT_EQ(current(), nullptr);
    EXPECT_TRUE(panel.baseLayers().items.empty());
    // The part count has to fall to 0 together with the base count.
    EXPECT_EQ(host.manager.partCount, 0);
    expectEnabled({PanelWidget::AddLayer}, {PanelWidget::RemoveLayer, PanelWidget::GoToParent});
    EXPECT_EQ(host.refreshes.back(), View::Viewer2d);

    // Buttons that would need a layer do nothing now.
    panel.onRemoveLayer();
    panel.onEditInput();
    panel.onAssignInput();
    panel.onGoToParent();
    // Returns false because there is no variable to take the number.
    EXPECT_FALSE(panel.onValueEntered("0.5"));
    EXPECT_EQ(current(), nullptr);
}

TEST_F(StartedPanel, RemovingASelectedMiddleLayerKeepsTheOthersInOrder) {
    panel.onBaseLayerTypeSelected(kTypeBoxes);
    panel.onAddLayer();
    panel.onBaseLayerTypeSelected(kTypeElevatorShaft);
    panel.onAddLayer();
    // Ids are kept because positions shift when the middle layer goes.
    const int firstId = base(0)->id, lastId = base(2)->id;
    panel.onBaseLayerSelected(base(1)->id);
    panel.onRemoveLayer();
    ASSERT_EQ(panel.baseLayers().items.size(), 2u);
    EXPECT_EQ(panel.baseLayers().items[0].id, firstId);
    EXPECT_EQ(panel.baseLayers().items[1].id, lastId);
    // The layer that moves into the freed place becomes current: removing the second of three
    // selects the former third.
    EXPECT_EQ(current()->id, lastId);
}

TEST_F(StartedPanel, EditInputThenGoToParent) {
    GeneratorBase* junctions = current();
    // Variable 0 is the selected one after start-up, so this is the layer that Edit input opens.
    GeneratorBase* noise = junctions->variables[0].input.get();
    ASSERT_NE(noise, nullptr);
    // Set in the model behind the panel's back, so the tick can be right only if the panel reads
    // it when the layer is shown. The cast holds because the input is a Noise layer, a
    // SubGenerator.
    static_cast<SubGenerator*>(noise)->inverse = true;

    panel.onEditInput();
    EXPECT_EQ(current(), noise);
    EXPECT_EQ(current()->type, kTypeNoise);
    EXPECT_EQ(texts(panel.variables()).size(), static_cast<std::size_t>(noise->variableCount));
    // The bare name, without an arrow: the Noise layer's first variable has no input of its own.
    EXPECT_EQ(texts(panel.variables()).front(), noise->variables[0].name);
    // The window size belongs to the 3D view, so its control goes off while an input layer is
    // current.
    expectEnabled({PanelWidget::GoToParent, PanelWidget::Inverse, PanelWidget::RemoveLayer}, {PanelWidget::WindowSize});
    EXPECT_TRUE(panel.inverse());
    EXPECT_EQ(host.refreshes.back(), View::Viewer2d);

    // Back at the base layer the enabled controls swap over and the World is drawn again.
    panel.onGoToParent();
    EXPECT_EQ(current(), junctions);
    expectEnabled({PanelWidget::WindowSize, PanelWidget::EditInput}, {PanelWidget::GoToParent, PanelWidget::Inverse});
    EXPECT_EQ(host.refreshes.back(), View::World);
}

TEST_F(StartedPanel, InverseTicksOnlyInputLayers) {
    auto* noise = static_cast<SubGenerator*>(current()->variables[0].input.get());
    // The call must be ignored, and must not reach through to the input of the selected variable.
    panel.onInverseChanged(true);  // a base layer is current: nothing to flip
    EXPECT_FALSE(noise->inverse);

    panel.onEditInput();
    panel.onInverseChanged(true);
    EXPECT_TRUE(noise->inverse);
    EXPECT_TRUE(panel.inverse());
    panel.onInverseChanged(false);
    EXPECT_FALSE(noise->inverse);
    EXPECT_EQ(host.refreshes.back(), View::Viewer2d);
}

TEST_F(StartedPanel, AssignCirclesReplacesTheInputAndShowsIt) {
    GeneratorBase* junctions = current();
    panel.onInputLayerTypeSelected(kTypeCircles);
    // Variable 0 is already fed, which turns the button off, but the handler called directly still
    // replaces the Noise input. It also makes the new layer current, hence the 2D view.
    panel.onAssignInput();
    ASSERT_NE(junctions->variables[0].input, nullptr);
    EXPECT_EQ(junctions->variables[0].input->type, kTypeCircles);
    EXPECT_EQ(current(), junctions->variables[0].input.get());
    // The parent link is what Go to parent follows back.
    EXPECT_EQ(current()->parent, junctions);
    EXPECT_EQ(host.refreshes.back(), View::Viewer2d);
    expectEnabled({PanelWidget::GoToParent, PanelWidget::Inverse}, {PanelWidget::WindowSize});
}

TEST_F(StartedPanel, SelectedVariableDrivesTheInputButtons) {
    panel.onVariableSelected(2);  // "Node height": a constant
    expectEnabled({PanelWidget::AssignInput}, {PanelWidget::EditInput, PanelWidget::RemoveInput});
    EXPECT_EQ(panel.valueText(), "0.3");

    panel.onVariableSelected(0);
    panel.onRemoveInput();
    // The variable falls back to its constant. Unlike Assign, Remove keeps the same layer current.
    EXPECT_EQ(current()->variables[0].input, nullptr);
    EXPECT_EQ(current()->type, kTypeJunctionBoxes);
    expectEnabled({PanelWidget::AssignInput}, {PanelWidget::EditInput, PanelWidget::RemoveInput});
}

TEST_F(StartedPanel, AssignStopsAtTheDeepestChainThatLoadsAndSaysWhy) {
    panel.onVariableSelected(2);  // "Node height": a constant
    // Each assign makes the new input layer current with an unfed variable selected, so the next
    // one goes a level deeper. Variable 2 is the start because variable 0 is already fed.
    for (int k = 0; k < kMaxInputDepth; ++k) {
        ASSERT_TRUE(panel.enabled(PanelWidget::AssignInput)) << "at depth " << k;
        EXPECT_EQ(panel.disabledReason(PanelWidget::AssignInput), "");
        panel.onAssignInput();
    }
    // Counted from the current layer, the chain is now as deep as allowed, and the button goes off
    // with a reason.
    EXPECT_EQ(inputDepth(*current()), kMaxInputDepth);
    expectEnabled({PanelWidget::GoToParent}, {PanelWidget::AssignInput});
    EXPECT_EQ(panel.disabledReason(PanelWidget::AssignInput),
              "Input layers nest at most " + std::to_string(kMaxInputDepth) + " deep.");
    GeneratorBase* deepest = current();
    // The handler refuses as well: the current layer stays and gets no input.
    panel.onAssignInput();
    EXPECT_EQ(current(), deepest);
    EXPECT_EQ(deepest->variables[0].input, nullptr);

    // One level up the limit no longer applies: the button is off only because the variable is fed.
    panel.onGoToParent();
    EXPECT_FALSE(panel.inputNestingLimited());
    EXPECT_EQ(panel.disabledReason(PanelWidget::AssignInput), kAlreadyFed);
}

TEST_F(StartedPanel, LayerWithoutVariablesOffersNothingToAssign) {
    panel.onBaseLayerTypeSelected(kTypeJunctionTester);
    panel.onAddLayer();
    GeneratorBase* tester = current();
    EXPECT_TRUE(panel.variables().items.empty());
    EXPECT_EQ(panel.valueText(), "");
    expectEnabled({}, {PanelWidget::AssignInput, PanelWidget::EditInput, PanelWidget::RemoveInput});
    // With no variable to feed, the handler must change nothing, even when called past the
    // disabled button.
    panel.onAssignInput();
    EXPECT_EQ(current(), tester);
}

TEST_F(StartedPanel, EveryControlHasATooltipAndTheVariableOnesDescribeTheSelection) {
    for (const std::string& label : tooltipLabels()) EXPECT_FALSE(panel.tooltip(label).empty()) << label;
    // An unknown label gives an empty text instead of failing.
    EXPECT_EQ(panel.tooltip("No such control"), "");

    // The built-in scene's JunctionBoxes: "Connectivity" fed by Noise, "Node height" a constant.
    const int noiseId = current()->variables[0].input->id;
    panel.onVariableSelected(0);
    // Labels are the lookup keys, so the trailing space is part of them. Both controls describe
    // the selected variable.
    for (const char* label : {"Select variable: ", "Value: "}) {
        const std::string fed = panel.tooltip(label);
        EXPECT_NE(fed.find("Range "), std::string::npos) << fed;
        EXPECT_NE(fed.find("Fed by Noise " + std::to_string(noiseId)), std::string::npos) << fed;
    }
    panel.onVariableSelected(2);
    const std::string unfed = panel.tooltip("Value: ");
    EXPECT_NE(unfed.find("Node height: "), std::string::npos) << unfed;
    EXPECT_NE(unfed.find("Range 0.3 to 2; value 0.3."), std::string::npos) << unfed;
    EXPECT_NE(unfed.find("Not fed by an input layer."), std::string::npos) << unfed;
}

TEST_F(StartedPanel, DisabledControlsSayWhy) {
    // One control in one situation: `reach` brings the scene there from the defaults, then the
    // tooltip of `label` is checked for `why`.
    struct Case {
        const char* situation;
        std::function<void()> reach;
        const char* label;
        std::string why;  // "" : the control is usable and its tooltip gives no reason
    };
    const Case cases[] = {
        {"unfed variable", [&] { panel.onVariableSelected(2); }, "Edit input layer", kNoInputAssigned},
        {"unfed variable", [&] { panel.onVariableSelected(2); }, "Remove input layer", kNoInputAssigned},
        {"unfed variable", [&] { panel.onVariableSelected(2); }, "Assign input layer", ""},
        {"fed variable", [&] { panel.onVariableSelected(0); }, "Assign input layer", kAlreadyFed},
        {"base layer", [] {}, "Go to parent", kNoParent},
        {"base layer", [] {}, "Inverse", kInverseBaseOnly},
        {"input layer",
         [&] {
             panel.onVariableSelected(0);
             panel.onEditInput();
         },
         "3D Window Size", kWindowSizeBaseOnly},
        {"input layer",
         [&] {
             panel.onVariableSelected(0);
             panel.onEditInput();
         },
         "Go to parent", ""},
        {"no variables",
         [&] {
             panel.onBaseLayerTypeSelected(kTypeJunctionTester);
             panel.onAddLayer();
         },
         "Assign input layer", kNoVariables},
        {"no layer",
         [&] {
             while (current() != nullptr) panel.onRemoveLayer();
         },
         "Remove layer", kNoLayerSelected},
        {"nothing done yet", [] {}, "Undo", kNothingToUndo},
        {"fed variable", [&] { panel.onVariableSelected(0); }, "Value: ", kValueFed},
        {"unfed variable", [&] { panel.onVariableSelected(2); }, "Value: ", ""},
        {"four base layers",
         [&] {
             while (host.manager.baseCount < kPanelBaseLayers) panel.onAddLayer();
         },
         "Add new layer", kBaseLayerLimit},
    };
    for (const Case& c : cases) {
        // Starts each case from the built-in scene, so that layers added or removed by one do not
        // leak into the next. The Undo case also relies on this: after a reset there must be
        // nothing to undo.
        host.resetToDefaults();
        c.reach();
        const std::string tip = panel.tooltip(c.label);
        // The fixed description comes first, whatever the state; a reason is added behind it after
        // "Off: ".
        EXPECT_EQ(tip.rfind(controlTooltip(c.label), 0), 0u) << c.situation << ": " << tip;
        if (c.why.empty()) {
            EXPECT_EQ(tip.find("Off: "), std::string::npos) << c.situation << ": " << tip;
        } else {
            EXPECT_NE(tip.find("Off: " + c.why), std::string::npos) << c.situation << ", " << c.label << ": " << tip;
        }
    }
}

// The field shows the size the storeys are generated with as soon as it is typed: what the
// cache would make of the value (4, 8, ..., 28), set as both World sizes when it differs.
TEST_F(StartedPanel, WindowSizeFieldShowsTheSizeTheCacheUses) {
    // The cases run in order on one panel, and `sets` depends on the size left by the case before.
    // For example 40 is cut to 28 and set, then 29 also gives 28 and needs no set.
    struct Case {
        int typed;
        int shown;
        int sets;
    };
    const Case cases[] = {
        {20, 20, 1},  // 14 -> 20 sets both values
        {20, 20, 0},  // unchanged: nothing to set
        {40, 28, 1},  // beyond the largest window
        {29, 28, 0},  // also 28: nothing to set
        {13, 12, 1},  // down to a multiple of 4
        {1, 4, 1},    // below the smallest window
        {-7, 4, 0},  {999, 28, 1},
    };
    for (const Case& c : cases) {
        // The counters run on from start-up, so each case compares with the values just before it.
        const int setsBefore = host.windowSizeSets;
        const std::size_t refreshesBefore = host.refreshes.size();
        panel.onWindowSizeChanged(c.typed);
        EXPECT_EQ(panel.windowSize(), c.shown) << c.typed;
        EXPECT_EQ(host.settings.windowSizeX, c.shown) << c.typed;
        EXPECT_EQ(host.settings.windowSizeY, c.shown) << c.typed;
        EXPECT_EQ(host.windowSizeSets - setsBefore, c.sets) << c.typed;
        // The view is refreshed even when the size did not change.
        EXPECT_GT(host.refreshes.size(), refreshesBefore);
        EXPECT_EQ(host.refreshes.back(), View::World);
    }
}

TEST_F(StartedPanel, AFedVariableShowsWhatFeedsItInsteadOfAValue) {
    GeneratorBase* junctions = current();
    const std::string fine = "Noise " + std::to_string(junctions->variables[0].input->id);
    // The constant that stays stored while an input feeds the variable; refused entries must leave
    // it as it is.
    const float constant = junctions->variables[0].value;

    // Fed: the field names the input and takes no value; the list marks the variable.
    panel.onVariableSelected(0);
    EXPECT_EQ(panel.valueText(), "fed by " + fine);
    EXPECT_FALSE(panel.enabled(PanelWidget::ValueField));
    EXPECT_EQ(panel.variables().items[0].text, "Connectivity <- " + fine);
    // The text is a valid number, so it is refused because the variable is fed and not for its
    // form.
    EXPECT_FALSE(panel.onValueEntered("0.5"));
    EXPECT_EQ(junctions->variables[0].value, constant);
    EXPECT_EQ(panel.valueText(), "fed by " + fine);

    // The input removed: the constant is back in the field, the mark is gone.
    panel.onRemoveInput();
    EXPECT_EQ(panel.variables().items[0].text, "Connectivity");
    EXPECT_EQ(panel.selectedVariable(), 0);
    // The stored constant of this variable is 0, which was hidden while the Noise layer fed it.
    EXPECT_EQ(panel.valueText(), "0");
    EXPECT_TRUE(panel.enabled(PanelWidget::ValueField));
    EXPECT_TRUE(panel.onValueEntered("0.5"));

    // A new input shows up in the field and the list of the layer it feeds.
    panel.onInputLayerTypeSelected(kTypeCircles);
    panel.onAssignInput();
    // Assign has made the new Circles layer current, so its id is read from there.
    const std::string circles = "Circles " + std::to_string(current()->id);
    EXPECT_EQ(panel.valueText(), "0.2") << "the Circles layer's own radius is a constant";
    panel.onGoToParent();
    EXPECT_EQ(panel.variables().items[0].text, "Connectivity <- " + circles);
    EXPECT_EQ(panel.valueText(), "fed by " + circles);

    // No layer: nothing of the removed one stays on show.
    while (current() != nullptr) panel.onRemoveLayer();
    // With no layer left, the list, the field and the Inverse tick must all be cleared.
    EXPECT_TRUE(panel.variables().items.empty());
    EXPECT_EQ(panel.valueText(), "");
    EXPECT_FALSE(panel.enabled(PanelWidget::ValueField));
    EXPECT_FALSE(panel.inverse());
}

TEST_F(StartedPanel, ValueFieldShowsPercentG) {
    // %g keeps six significant digits and drops trailing zeros, so 12.0 reads "12". A million has
    // exponent 6, which no longer fits that precision, and turns into "1e+06".
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{0.5f, "0.5"},     {12.0f, "12"},     {0.0f, "0"},
                          {-3.25f, "-3.25"}, {1.0e6f, "1e+06"}, {0.3f, "0.3"}};
    for (const Case& c : cases) {
        // Written straight into the model, past the clamp that an entry in the field goes through;
        // selecting the variable again makes the panel read it.
        current()->variables[2].value = c.value;  // as a loaded file may store it, unclamped
        panel.onVariableSelected(2);
        EXPECT_EQ(panel.valueText(), c.text);
    }
}

TEST_F(StartedPanel, EnterInTheValueFieldSetsTheVariableClampedAndSaysWhatWasKept) {
    panel.onVariableSelected(2);  // "Node height", range 0.3 .. 2
    // The cases share one variable, so a refused text shows the value left by the case before:
    // from "abc" on, that is the 0.3 stored by "-1e999". A number too large for a float is still a
    // number and is clamped, while "inf" and "nan" are refused. The last text has 21 characters,
    // and the message quotes the first 16 followed by dots.
    struct Case {
        const char* text;
        bool accepted;
        float stored;
        const char* shown;
        const char* message;  // on the message line; "" for none
    };
    const Case cases[] = {
        {"1.25", true, 1.25f, "1.25", ""},
        {"  0.5 ", true, 0.5f, "0.5", ""},
        {"5", true, 2.0f, "2", "Node height takes 0.3 to 2: kept 2"},
        {"-1e3", true, 0.3f, "0.3", "Node height takes 0.3 to 2: kept 0.3"},
        {"1e999", true, 2.0f, "2", "Node height takes 0.3 to 2: kept 2"},  // beyond any float: clamped too
        {"-1e999", true, 0.3f, "0.3", "Node height takes 0.3 to 2: kept 0.3"},
        {"abc", false, 0.3f, "0.3", "\"abc\" is not a number: Node height takes 0.3 to 2, kept 0.3"},
        {"1.5x", false, 0.3f, "0.3", "\"1.5x\" is not a number: Node height takes 0.3 to 2, kept 0.3"},
        {"", false, 0.3f, "0.3", "\"\" is not a number: Node height takes 0.3 to 2, kept 0.3"},
        {"nan", false, 0.3f, "0.3", "\"nan\" is not a number: Node height takes 0.3 to 2, kept 0.3"},
        {"inf", false, 0.3f, "0.3", "\"inf\" is not a number: Node height takes 0.3 to 2, kept 0.3"},
        {"12345678901234567890x", false, 0.3f, "0.3",
         "\"1234567890123456...\" is not a number: Node height takes 0.3 to 2, kept 0.3"},
    };
    for (const Case& c : cases) {
        const std::size_t refreshesBefore = host.refreshes.size();
        // Each case then compares the whole message list, so a second or stale message would fail
        // it.
        host.messages.clear();
        EXPECT_EQ(panel.onValueEntered(c.text), c.accepted) << c.text;
        EXPECT_FLOAT_EQ(current()->variables[2].value, c.stored) << c.text;
        // After a refusal the field goes back to the stored value and does not keep the typed
        // text.
        EXPECT_EQ(panel.valueText(), c.shown) << c.text;
        // A clamped entry counts as accepted and asks for one refresh; a refused one changed
        // nothing and asks for none.
        EXPECT_EQ(host.refreshes.size() - refreshesBefore, c.accepted ? 1u : 0u) << c.text;
        if (*c.message == '\0') {
            EXPECT_TRUE(host.messages.empty()) << c.text;
        } else {
            EXPECT_EQ(host.messages, std::vector<std::string>{c.message}) << c.text;
        }
    }
}

TEST_F(StartedPanel, ValueFieldFollowsADragAdjust) {
    // What the shell does on a Shift+drag: change the selected variable, then refresh the field.
    panel.onVariableSelected(panel.variables().items.back().id);  // "Bevel info", 0 .. 1.1
    // Taken before the change: refreshValueField must raise it, which marks the field's text as
    // new.
    const unsigned revision = panel.valueRevision();
    // Goes to the layer and not through the panel, so the field shows the old value until it is
    // refreshed.
    current()->changeVariable(panel.selectedVariable(), 0.5f);
    panel.refreshValueField();
    EXPECT_EQ(panel.valueText(), "0.5");
    EXPECT_GT(panel.valueRevision(), revision);
}

TEST_F(StartedPanel, ViewAndRenderModes) {
    host.settings.viewMode = 0;
    const std::size_t before = host.refreshes.size();
    panel.onToggleViewMode();
    EXPECT_EQ(host.settings.viewMode, 1);
    panel.onToggleViewMode();
    EXPECT_EQ(host.settings.viewMode, 0);
    host.settings.viewMode = std::numeric_limits<int>::max();  // as a scene file may set it
    panel.onToggleViewMode();
    // From a mode that is neither 0 nor 1 the toggle goes to 0. Adding 1 to the largest int first
    // would overflow, which is undefined for a signed type.
    EXPECT_EQ(host.settings.viewMode, 0);
    panel.onRenderModeChanged(1);
    EXPECT_EQ(host.settings.renderMode, 1);
    EXPECT_EQ(panel.renderMode(), 1);
    // Three toggles and one render mode change, one refresh for each.
    EXPECT_EQ(host.refreshes.size() - before, 4u);

    // The radio group follows the World whenever a base layer's controls are refreshed.
    host.settings.renderMode = 0;
    // Selecting a variable refreshes the layer's controls, and the radio group then takes the
    // value changed behind the panel.
    panel.onVariableSelected(1);
    EXPECT_EQ(panel.renderMode(), 0);
}

// The panel only reads the model into its controls: every action asks the host once for a view
// refresh (the application runs one when the event ends); bringing the controls up to date, none.
TEST_F(StartedPanel, EachActionAsksForOneRefreshAndReadingTheModelForNone) {
    // The cases are one running session and must keep their order: editing the input needs the
    // variable selected before it, and going to the parent needs the input opened before it.
    struct Case {
        const char* what;
        std::function<void()> action;
        std::size_t requests;
    };
    const Case cases[] = {
        {"layer controls read", [&] { panel.refreshLayerControls(); }, 0},
        {"variable controls read", [&] { panel.refreshVariableControls(); }, 0},
        {"a base layer type chosen", [&] { panel.onBaseLayerTypeSelected(kTypeBoxes); }, 0},
        {"variable 1 selected", [&] { panel.onVariableSelected(1); }, 1},
        {"its input edited", [&] { panel.onEditInput(); }, 1},
        {"Inverse ticked", [&] { panel.onInverseChanged(true); }, 1},
        {"back to the parent", [&] { panel.onGoToParent(); }, 1},
        {"the first variable's input removed", [&] { panel.onRemoveInput(); }, 1},
        {"another input assigned", [&] { panel.onAssignInput(); }, 1},
        {"back up again", [&] { panel.onGoToParent(); }, 1},
        {"window size", [&] { panel.onWindowSizeChanged(20); }, 1},
        {"a Boxes layer added", [&] { panel.onAddLayer(); }, 1},
        {"the first layer selected", [&] { panel.onBaseLayerSelected(panel.baseLayers().items[0].id); }, 1},
        {"and removed", [&] { panel.onRemoveLayer(); }, 1},
        {"a number entered", [&] { EXPECT_TRUE(panel.onValueEntered("0.5")); }, 1},
        {"text that does not scan", [&] { EXPECT_FALSE(panel.onValueEntered("abc")); }, 0},
    };
    for (const Case& c : cases) {
        const std::size_t before = host.refreshes.size();
        c.action();
        // An exact count, so a handler that asks twice through two of its helpers fails just like
        // one that does not ask.
        EXPECT_EQ(host.refreshes.size() - before, c.requests) << c.what;
    }
    // Checks that the session really took place: one Boxes layer was added and the built-in one
    // removed, which leaves Boxes alone and current.
    EXPECT_EQ(host.manager.baseCount, 1);
    EXPECT_EQ(current()->type, kTypeBoxes);
}

TEST_F(StartedPanel, SaveLoadAndReloadDefaultsRebuildTheList) {
    panel.onBaseLayerTypeSelected(kTypeElevatorShaft);
    panel.onAddLayer();
    const std::string path = dir + "two.xml";
    // The answer is queued before the action, because the save takes its file name from the
    // scripted dialog while it runs.
    host.dialogs.saveAnswers.push_back(path);
    panel.onSave();
    ASSERT_TRUE(fs::exists(path));

    // Drops the second layer, so the later load has something to bring back.
    panel.onReset();
    ASSERT_EQ(panel.baseLayers().items.size(), 1u);
    EXPECT_EQ(current()->type, kTypeJunctionBoxes);

    panel.onLoad();  // cancelled: the scene stays
    EXPECT_EQ(panel.baseLayers().items.size(), 1u);

    host.dialogs.openAnswers.push_back(path);
    panel.onLoad();
    ASSERT_EQ(panel.baseLayers().items.size(), 2u);
    // A prefix test: the type must match, while the id behind it may differ from the one before
    // saving.
    EXPECT_EQ(panel.baseLayers().items[1].text.rfind("ElevatorShaft ", 0), 0u);
    // The second layer was current when the scene was saved, and it is current again after the
    // load.
    EXPECT_EQ(current(), base(1));
    EXPECT_EQ(panel.baseLayers().value, current()->id);
    EXPECT_EQ(host.refreshes.back(), View::World);
}

}  // namespace
}  // namespace towerloom
