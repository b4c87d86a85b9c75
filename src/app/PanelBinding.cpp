#include "app/PanelBinding.h"

#include "app/Application.h"
#include "persistence/SceneWorkflows.h"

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
    if (scenes_ != nullptr) scenes_->loadFromUser();
}

void ApplicationPanelHost::saveScene() {
    if (scenes_ != nullptr) scenes_->saveScene();
}

void ApplicationPanelHost::resetToDefaults() {
    if (scenes_ != nullptr) scenes_->resetToDefaults();
}

}  // namespace towerloom
