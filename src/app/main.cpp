// Process entry: one Shell for the whole run, published for the GLUT callbacks, with the control
// panel and the scene workflows plugged into its hooks.
#include <memory>
#include <string>

#include "app/GlutShell.h"
#include "app/PanelBinding.h"
#include "app/Registry.h"
#include "app/SceneBinding.h"
#include "app/Shell.h"
#include "persistence/SceneWorkflows.h"
#include "platform/Clock.h"
#include "platform/DialogsZenity.h"
#include "platform/ExecutableDirectory.h"
#include "ui/ControlPanel.h"

int main() {
    using namespace towerloom;
    // On the heap: the World's cached storeys are too large for the main thread's stack.
    auto shell = std::make_unique<Shell>(systemClock());
    RegistryScope registry(*shell);
    Application& app = shell->app;

    ZenityDialogs dialogs([&app](const std::string& text) { app.notice = text; });
    ApplicationPanelHost panelHost(app, nullptr);
    ControlPanel panel(panelHost);
    ApplicationSceneHost sceneHost(app, [&panel] { panel.sceneChanged(); });
    SceneWorkflows scenes(sceneHost, dialogs, executableDirectory());
    panelHost.setScenes(&scenes);

    app.hooks.buildPanel = [&app, &panel] {
        app.hooks.drawPanel = [&panel] { panel.draw(); };
        app.hooks.selectedVariable = [&panel] { return panel.selectedVariable(); };
        app.hooks.refreshValueField = [&panel] { panel.refreshValueField(); };
        panel.build();
    };
    app.hooks.resetScene = [&scenes] { scenes.resetToDefaults(); };
    app.hooks.loadScene = [&scenes] { scenes.loadFromUser(); };

    // Closing the window ends the process inside the loop; these objects live until then.
    return runShell(*shell);
}
