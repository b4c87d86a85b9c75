// ApplicationPanelHost: the control panel's view of the Application: its LayerManager, its
// World's settings, its active view and the scene workflows.
#pragma once

#include <functional>
#include <string>

#include "ui/PanelHost.h"

namespace towerloom {

class Application;
class Dialogs;
enum class DialogKind;
class SceneEditor;
class SceneWorkflows;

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
    bool anchoredWorld() const override;
    void setAnchoredWorld(bool on) override;
    void requestViewRefresh() override;
    void loadScene() override;
    void saveScene() override;
    void resetToDefaults() override;
    void exportScene() override;
    bool canUndo() const override;
    bool canRedo() const override;
    void undo() override;
    void redo() override;
    std::string sceneTitle() const override;
    void toggleHelp() override;                          // the help overlay over the view, as F1
    void showMessage(const std::string& text) override;  // the message line over the view

    void setScenes(SceneWorkflows* scenes) { scenes_ = scenes; }
    // The dialogs the panel's load, save and export ask first, without waiting, and that "Export to
    // glTF" reports through; null: load and save ask as they go, and there is no export. Must outlive the host.
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    // With an editor, load, save and reset go through it (they become undo steps) and undo,
    // redo and the scene's name are its; may be null. Must outlive the host.
    void setEditor(SceneEditor* editor) { editor_ = editor; }

private:
    // `then` once the dialog of `kind` is answered (at once without dialogs), then a commit.
    void withAnswer(DialogKind kind, std::function<void()> then);

    Application& app_;
    SceneWorkflows* scenes_;
    SceneEditor* editor_ = nullptr;
    Dialogs* dialogs_ = nullptr;
};

}  // namespace towerloom
