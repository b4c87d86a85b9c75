#include "app/PanelBinding.h"

#include "app/Application.h"
#include "persistence/SceneEditor.h"
#include "persistence/SceneWorkflows.h"
#include "ui/ExportWorkflow.h"

namespace towerloom {

LayerManager& ApplicationPanelHost::layers() { return app_.layers; }

int ApplicationPanelHost::windowSize() const { return app_.world.levelCache.WindowSizeX; }

void ApplicationPanelHost::setWindowSize(int size) {
    app_.world.levelCache.WindowSizeX = size;
    app_.world.levelCache.WindowSizeY = size;
}

int ApplicationPanelHost::viewMode() const { return app_.world.viewMode; }

void ApplicationPanelHost::setViewMode(int mode) { app_.world.viewMode = mode; }

int ApplicationPanelHost::renderMode() const { return app_.world.renderMode; }

void ApplicationPanelHost::setRenderMode(int mode) { app_.world.renderMode = mode; }

void ApplicationPanelHost::refreshActiveView() { app_.activeView()->refresh(true); }

void ApplicationPanelHost::loadScene() {
    if (editor_ != nullptr) {
        editor_->load();
    } else if (scenes_ != nullptr) {
        scenes_->loadFromUser();
    }
}

void ApplicationPanelHost::saveScene() {
    if (editor_ != nullptr) {
        editor_->saveAs();
    } else if (scenes_ != nullptr) {
        scenes_->saveScene();
    }
}

void ApplicationPanelHost::resetToDefaults() {
    if (editor_ != nullptr) {
        editor_->resetToDefaults();
    } else if (scenes_ != nullptr) {
        scenes_->resetToDefaults();
    }
}

void ApplicationPanelHost::exportScene() {
    if (dialogs_ == nullptr) return;
    const World& world = app_.world;
    const CacheFocus focus = world.cacheFocus();
    exportToGltf(*dialogs_, app_.layers,
                 shownStoreys(focus.x, focus.y, focus.storey, world.levelCache.WindowSizeX, world.runningTime));
}

bool ApplicationPanelHost::canUndo() const { return editor_ != nullptr && editor_->canUndo(); }

bool ApplicationPanelHost::canRedo() const { return editor_ != nullptr && editor_->canRedo(); }

void ApplicationPanelHost::undo() {
    if (editor_ != nullptr) editor_->undo();
}

void ApplicationPanelHost::redo() {
    if (editor_ != nullptr) editor_->redo();
}

std::string ApplicationPanelHost::sceneTitle() const { return editor_ != nullptr ? editor_->title() : std::string(); }

void ApplicationPanelHost::toggleHelp() {
    app_.overlays.help = !app_.overlays.help;
    if (app_.hooks.postRedisplay) app_.hooks.postRedisplay();
}

}  // namespace towerloom
