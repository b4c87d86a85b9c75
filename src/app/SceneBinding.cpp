#include "app/SceneBinding.h"

#include <utility>

#include "app/Application.h"

namespace towerloom {

ApplicationSceneHost::ApplicationSceneHost(Application& app, std::function<void()> rebuildPanelList)
    : app_(app), rebuildPanelList_(std::move(rebuildPanelList)) {}

Serializable& ApplicationSceneHost::world() { return app_.world; }

LayerManager& ApplicationSceneHost::layers() { return app_.layers; }

void ApplicationSceneHost::setDefaultWorldSettings() {
    LevelCache& cache = app_.world.levelCache;
    if (cache.WindowSizeX != kDefaultSceneWindowSize) {
        cache.WindowSizeX = kDefaultSceneWindowSize;
        cache.WindowSizeY = kDefaultSceneWindowSize;
    }
    app_.world.topDownCamera.reset();
    app_.world.character.reset();
    app_.world.viewMode = kTopDownView;
}

void ApplicationSceneHost::sceneChanged() {
    if (rebuildPanelList_) {
        rebuildPanelList_();
        return;
    }
    LayerManager& layers = app_.layers;
    layers.current = layers.base_count > 0 ? layers.base_layers[layers.base_count - 1].get() : nullptr;
    layers.rebuildParts();
    app_.requestRefresh(true);
}

void ApplicationSceneHost::settleViews() { app_.flushRefresh(); }

}  // namespace towerloom
