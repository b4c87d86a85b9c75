// ApplicationSceneHost: the scene workflows' view of the Application: its World as a stored
// object, its LayerManager, the default World settings and the news that a new scene is in place.
#pragma once

#include <functional>

#include "persistence/SceneHost.h"

namespace towerloom {

class Application;

class ApplicationSceneHost : public SceneHost {
public:
    // `rebuildPanelList`: the panel's base-layer list rebuild (makes the last base layer current
    // and refreshes the active view); empty before a panel exists. `app` must outlive the host.
    ApplicationSceneHost(Application& app, std::function<void()> rebuildPanelList);

    Serializable& world() override;
    LayerManager& layers() override;
    // The World's WorldSettings::applyDefaultScene.
    void setDefaultWorldSettings() override;
    // The panel's list rebuild; without a panel, the last base layer becomes current and a forced
    // refresh of the active view is asked for.
    void sceneChanged() override;
    // Runs the refresh asked for so far (Application::flushRefresh).
    void settleViews() override;

private:
    Application& app_;
    std::function<void()> rebuildPanelList_;
};

}  // namespace towerloom
