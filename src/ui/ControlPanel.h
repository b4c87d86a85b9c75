// ControlPanel: the program's control panel put together: the panel model working on the
// Application and the scene workflows, its ImGui view, and the shell hooks it fills (panel
// drawing, the variable the Shift+drag adjusts, the value field refresh, and F9).
#pragma once

#include <memory>

#include "ui/PanelHost.h"
#include "ui/PanelModel.h"
#include "ui/PanelView.h"

namespace towerloom {

class Application;
class SceneEditor;
class SceneWorkflows;

// PanelHost on the real Application: its LayerManager, its World's settings and active view.
class ApplicationPanelHost : public PanelHost {
public:
    // `scenes` may be null: load, save and reset then do nothing. Both must outlive the host.
    ApplicationPanelHost(Application& app, SceneWorkflows* scenes) : app_(app), scenes_(scenes) {}

    LayerManager& layers() override;
    int windowSize() const override;
    void setWindowSize(int size) override;
    int viewMode() const override;
    void setViewMode(int mode) override;
    int renderMode() const override;
    void setRenderMode(int mode) override;
    void refreshActiveView() override;
    void loadScene() override;
    void saveScene() override;
    void resetToDefaults() override;
    bool canUndo() const override;
    bool canRedo() const override;
    void undo() override;
    void redo() override;
    std::string sceneTitle() const override;

    void setScenes(SceneWorkflows* scenes) { scenes_ = scenes; }
    // With an editor, load, save and reset go through it (they become undo steps) and undo,
    // redo and the scene's name are its; may be null. Must outlive the host.
    void setEditor(SceneEditor* editor) { editor_ = editor; }

private:
    Application& app_;
    SceneWorkflows* scenes_;
    SceneEditor* editor_ = nullptr;
};

class ControlPanel {
public:
    // Nothing is built or hooked yet. `app` and `scenes` (may be null) must outlive the panel.
    ControlPanel(Application& app, SceneWorkflows* scenes);
    ControlPanel(const ControlPanel&) = delete;
    ControlPanel& operator=(const ControlPanel&) = delete;

    // Fills app.hooks.drawPanel, selectedVariable, refreshValueField and screenshot, then builds
    // the panel (buildControlPanel). Call once, before the scene is reset at start-up.
    void install();

    // What a new scene (load, reset) must call: rebuilds the base-layer list, makes the last
    // base layer current and refreshes the active view.
    void sceneChanged() { model_.refreshBaseLayerList(); }

    void setScenes(SceneWorkflows* scenes) { host_.setScenes(scenes); }
    void setEditor(SceneEditor* editor) { host_.setEditor(editor); }
    PanelModel& model() { return model_; }

private:
    Application& app_;
    ApplicationPanelHost host_;
    PanelModel model_;
    PanelView view_;
};

}  // namespace towerloom
