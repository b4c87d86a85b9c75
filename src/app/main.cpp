// Process entry: one Shell for the whole run, published for the GLUT callbacks, with the control
// panel and the scene workflows plugged into its hooks.
#include <memory>
#include <string>

#include "app/GlutShell.h"
#include "app/Registry.h"
#include "app/SceneBinding.h"
#include "app/Shell.h"
#include "persistence/SceneWorkflows.h"
#include "platform/Clock.h"
#include "platform/DataDirectory.h"
#include "platform/DialogsZenity.h"
#include "ui/ControlPanel.h"

int main() {
    using namespace towerloom;
    // On the heap: the World's cached storeys are too large for the main thread's stack.
    auto shell = std::make_unique<Shell>(systemClock());
    RegistryScope registry(*shell);
    Application& app = shell->app;

    const DataFolders& folders = programDataFolders();
    ZenityDialogs dialogs([&app](const std::string& text) { app.notice = text; });
    dialogs.setStartFolders(folders.scenes, folders.data);
    ControlPanel panel(app, nullptr);
    ApplicationSceneHost sceneHost(app, [&panel] { panel.sceneChanged(); });
    SceneWorkflows scenes(sceneHost, dialogs, folders.data);
    panel.setScenes(&scenes);

    app.hooks.buildPanel = [&panel] { panel.install(); };
    app.hooks.resetScene = [&scenes] { scenes.resetToDefaults(); };
    app.hooks.loadScene = [&scenes] { scenes.loadFromUser(); };

    // Closing the window ends the process inside the loop; these objects live until then.
    return runShell(*shell);
}
