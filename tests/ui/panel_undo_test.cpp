// Undo and redo seen from the control panel: the real panel model, scene workflows and scene
// editor behind a small host, as the program wires them. An undo restores the scene as a load
// does, then puts the panel back on the layer and variable it was on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layers/GeneratorBase.h"
#include "layers/LayerManager.h"
#include "layers/LayerTypes.h"
#include "layers/SubGenerator.h"
#include "persistence/SceneEditor.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/WorldSettings.h"
#include "platform/DialogsScripted.h"
#include "ui/HelpText.h"
#include "ui/PanelHost.h"
#include "ui/PanelModel.h"
#include "ui/PanelSelection.h"

namespace towerloom {
namespace {

class UndoHost : public PanelHost, public SceneHost {
public:
    UndoHost() {
        editor.setSelectionKeeper(
            {[this] { return panel.selectedVariable(); },
             [this](const LayerPath& path, int variable) { selectInPanel(panel, manager, path, variable); }});
        panel.buildControlPanel();
        workflows.buildDefaultScene();  // no default.xml is looked for
        editor.start();
    }

    // PanelHost
    LayerManager& layers() override { return manager; }
    int windowSize() const override { return settings.windowSizeX; }
    void setWindowSize(int size) override { settings.windowSizeX = settings.windowSizeY = size; }
    int viewMode() const override { return 0; }
    void setViewMode(int) override {}
    int renderMode() const override { return 0; }
    void setRenderMode(int) override {}
    void requestViewRefresh() override {}
    void loadScene() override { editor.load(); }
    void saveScene() override { editor.saveAs(); }
    void resetToDefaults() override { editor.resetToDefaults(); }
    bool canUndo() const override { return editor.canUndo(); }
    bool canRedo() const override { return editor.canRedo(); }
    void undo() override { editor.undo(); }
    void redo() override { editor.redo(); }
    std::string sceneTitle() const override { return editor.title(); }
    // SceneHost
    Serializable& world() override { return settings; }
    void setDefaultWorldSettings() override { settings.applyDefaultScene(); }
    void sceneChanged() override { panel.refreshBaseLayerList(); }

    // A panel action as the view runs it: the action, then the commit.
    template <typename Action>
    void act(Action action) {
        action();
        editor.commit();
    }

    LayerManager manager;
    WorldSettings settings;  // the World element, without the 3D view
    ScriptedDialogs dialogs;
    SceneWorkflows workflows{*this, dialogs, "/nonexistent/"};
    SceneEditor editor{*this, workflows};
    PanelModel panel{*this};
};

TEST(PanelUndo, TheButtonsAndTheTitleFollowTheHistory) {
    UndoHost host;
    PanelModel& panel = host.panel;
    EXPECT_FALSE(panel.canUndo());
    EXPECT_FALSE(panel.canRedo());
    EXPECT_EQ(panel.sceneTitle(), "unsaved scene");

    host.act([&] { panel.onBaseLayerTypeSelected(kTypeElevatorShaft); });
    host.act([&] { panel.onVariableSelected(2); });
    EXPECT_FALSE(panel.canUndo()) << "choosing in lists is no step";

    host.act([&] { panel.onAddLayer(); });
    EXPECT_TRUE(panel.canUndo());
    EXPECT_EQ(panel.sceneTitle(), "unsaved scene *");
    EXPECT_EQ(host.manager.baseCount, 2);

    host.act([&] { panel.onUndo(); });
    EXPECT_EQ(host.manager.baseCount, 1);
    EXPECT_FALSE(panel.canUndo());
    EXPECT_TRUE(panel.canRedo()) << "the undo itself must not count as an edit";
    EXPECT_EQ(panel.sceneTitle(), "unsaved scene");

    host.act([&] { panel.onRedo(); });
    EXPECT_EQ(host.manager.baseCount, 2);
    EXPECT_EQ(host.manager.baseLayers[1]->type, kTypeElevatorShaft);
    EXPECT_FALSE(panel.canRedo());
}

TEST(PanelUndo, TheRestoredPanelIsOnTheInputLayerItWasOnWithEveryListAgreeing) {
    UndoHost host;
    PanelModel& panel = host.panel;
    // The built-in scene's coarse noise (second variable's input), then an edit of it.
    host.act([&] { panel.onVariableSelected(1); });
    host.act([&] { panel.onEditInput(); });
    const GeneratorBase* junctions = host.manager.baseLayers[0].get();
    ASSERT_EQ(host.manager.current, junctions->variables[1].input.get());
    host.act([&] { panel.onInverseChanged(true); });

    host.act([&] { panel.onUndo(); });
    junctions = host.manager.baseLayers[0].get();
    const SubGenerator* coarse = junctions->variables[1].input.get();
    ASSERT_NE(coarse, nullptr);
    EXPECT_EQ(host.manager.current, coarse);
    EXPECT_FALSE(coarse->inverse);
    EXPECT_FALSE(panel.inverse());
    EXPECT_EQ(panel.baseLayers().value, junctions->id);
    EXPECT_EQ(panel.variables().items.size(), static_cast<std::size_t>(coarse->variableCount));
    EXPECT_TRUE(panel.enabled(PanelWidget::GoToParent));
    EXPECT_TRUE(panel.enabled(PanelWidget::Inverse));

    // Back on the base layer with its third variable selected: the redo keeps that too.
    host.act([&] { panel.onGoToParent(); });
    host.act([&] { panel.onVariableSelected(2); });
    host.act([&] { panel.onRedo(); });
    EXPECT_EQ(host.manager.current, host.manager.baseLayers[0].get());
    EXPECT_EQ(panel.selectedVariable(), 2);
    EXPECT_TRUE(host.manager.baseLayers[0]->variables[1].input->inverse);
    EXPECT_FALSE(panel.enabled(PanelWidget::GoToParent));
}

// The reported case: Inverse ticked on an input layer, then undone from its base layer.
TEST(PanelUndo, TheInverseCheckShowsTheCurrentLayersOwnFlag) {
    UndoHost host;
    PanelModel& panel = host.panel;
    host.act([&] { panel.onEditInput(); });  // the fine noise feeding "Connectivity"
    host.act([&] { panel.onInverseChanged(true); });
    EXPECT_TRUE(panel.inverse());
    host.act([&] { panel.onGoToParent(); });
    EXPECT_FALSE(panel.inverse()) << "a base layer has no Inverse";

    struct Step {
        const char* name;
        void (PanelModel::*action)();
        bool inputCurrent;
        bool shown;
    };
    const Step steps[] = {
        {"undo on the base layer", &PanelModel::onUndo, false, false},
        {"its input, as undone", &PanelModel::onEditInput, true, false},
        {"redo on the input", &PanelModel::onRedo, true, true},
        {"back to the base layer", &PanelModel::onGoToParent, false, false},
        {"undo on the base layer again", &PanelModel::onUndo, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        host.act([&] { (panel.*step.action)(); });
        const GeneratorBase* current = host.manager.current;
        ASSERT_NE(current, nullptr);
        ASSERT_EQ(current->parent != nullptr, step.inputCurrent);
        EXPECT_EQ(panel.inverse(), step.shown);
        EXPECT_EQ(panel.enabled(PanelWidget::Inverse), step.inputCurrent);
        if (step.inputCurrent) EXPECT_EQ(static_cast<const SubGenerator*>(current)->inverse, step.shown);
    }
}

// Everything the panel names a layer by: the base-layer list and the variable list's feeds.
std::vector<std::string> layerNames(const UndoHost& host) {
    std::vector<std::string> names;
    for (const auto& item : host.panel.baseLayers().items) names.push_back(item.text);
    for (int k = 0; k < host.manager.baseCount; ++k) {
        const GeneratorBase& layer = *host.manager.baseLayers[k];
        for (int v = 0; v < layer.variableCount; ++v) names.push_back(variableListText(layer.variables[v]));
    }
    return names;
}

TEST(PanelUndo, LayersKeepTheirNamesAcrossUndoAndRedo) {
    UndoHost host;
    PanelModel& panel = host.panel;
    const std::vector<std::string> start = layerNames(host);
    host.act([&] { panel.onBaseLayerTypeSelected(kTypeBoxes); });
    host.act([&] { panel.onAddLayer(); });
    host.act([&] { panel.onAssignInput(); });  // Boxes "Box width" fed by a new Noise
    host.act([&] { panel.onGoToParent(); });
    host.act([&] { panel.onVariableSelected(1); });
    host.act([&] { panel.onValueEntered("0.5"); });
    const std::vector<std::string> end = layerNames(host);
    ASSERT_EQ(end.size(), start.size() + 3);

    for (int cycle = 0; cycle < 5; ++cycle) {
        SCOPED_TRACE(cycle);
        while (panel.canUndo()) host.act([&] { panel.onUndo(); });
        EXPECT_EQ(layerNames(host), start);
        while (panel.canRedo()) host.act([&] { panel.onRedo(); });
        EXPECT_EQ(layerNames(host), end);
    }
    // Whatever is made next takes a new name.
    host.act([&] { panel.onAddLayer(); });
    const std::string added = panel.baseLayers().items.back().text;
    EXPECT_EQ(std::count(end.begin(), end.end(), added), 0);
}

}  // namespace
}  // namespace towerloom
