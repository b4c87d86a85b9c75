/*
 * Gives the scene workflows access to the World and layers, and answers a new scene with the
 * panel's list rebuild or, without one, a fallback whose refresh waits for settleViews.
 */
#include "app/SceneBinding.h"

#include <utility>

#include "app/Application.h"

namespace towerloom {

ApplicationSceneHost::ApplicationSceneHost(Application& app, std::function<void()> rebuildPanelList)
    : app_(app), rebuildPanelList_(std::move(rebuildPanelList)) {}

Serializable& ApplicationSceneHost::world() { return app_.world; }

LayerManager& ApplicationSceneHost::layers() { return app_.layers; }

void ApplicationSceneHost::setDefaultWorldSettings() { app_.world.applyDefaultScene(); }

void ApplicationSceneHost::sceneChanged() {
    if (rebuildPanelList_) {
        rebuildPanelList_();
        return;
    }
    LayerManager& layers = app_.layers;
    // With three base layers, index 2 becomes current; with none, null avoids index -1.
    layers.current = layers.baseCount > 0 ? layers.baseLayers[layers.baseCount - 1].get() : nullptr;
    layers.rebuildParts();
    app_.requestRefresh(true);
}

void ApplicationSceneHost::settleViews() { app_.flushRefresh(); }

}  // namespace towerloom
