// Process entry: one Shell for the whole run, published for the GLUT callbacks, with the control
// panel and the scene workflows plugged into its hooks.
#include <memory>
#include <string>

#include "app/GlutShell.h"
#include "app/PanelBinding.h"
#include "app/Registry.h"
#include "app/SceneBinding.h"
#include "app/Shell.h"
#include "persistence/SceneEditor.h"
#include "persistence/SceneWorkflows.h"
#include "platform/Clock.h"
#include "platform/DataDirectory.h"
#include "platform/DialogsZenity.h"
#include "ui/ControlPanel.h"
#include "ui/PanelSelection.h"

int main() {
    using namespace towerloom;
    // On the heap: the World's cached storeys are too large for the main thread's stack.
    auto shell = std::make_unique<Shell>(systemClock());
    RegistryScope registry(*shell);
    Application& app = shell->app;

    const DataFolders& folders = programDataFolders();
    ZenityDialogs dialogs([&app](const std::string& text) { app.notice = text; });
    dialogs.setStartFolders(folders.scenes, folders.data);
    ApplicationPanelHost panelHost(app, nullptr);
    ControlPanel panel(panelHost);
    ApplicationSceneHost sceneHost(app, [&panel] { panel.sceneChanged(); });
    SceneWorkflows scenes(sceneHost, dialogs, folders.data);
    panelHost.setScenes(&scenes);
    panelHost.setDialogs(&dialogs);
    SceneEditor editor(sceneHost, scenes);
    editor.setSelectionKeeper({[&panel] { return panel.model().selectedVariable(); },
                               [&panel, &app](const LayerPath& path, int variable) {
                                   selectInPanel(panel.model(), app.layers, path, variable);
                               }});
    panelHost.setEditor(&editor);

    app.hooks.buildPanel = [&app, &panel] {
        app.hooks.drawPanel = [&panel] { panel.draw(); };
        app.hooks.selectedVariable = [&panel] { return panel.selectedVariable(); };
        app.hooks.refreshValueField = [&panel] { panel.refreshValueField(); };
        // Whatever a widget did is complete once its action returns: the undo history looks then.
        panel.setAfterAction([&app] {
            if (app.hooks.sceneEdited) app.hooks.sceneEdited();
        });
        panel.build();
    };
    app.hooks.resetScene = [&scenes, &editor] {
        scenes.resetToDefaults();
        editor.start();
    };
    app.hooks.loadScene = [&editor] { editor.load(); };
    app.hooks.undo = [&editor] { editor.undo(); };
    app.hooks.redo = [&editor] { editor.redo(); };
    app.hooks.save = [&editor] { editor.save(); };
    app.hooks.sceneEdited = [&editor] { editor.commit(); };

    // Closing the window ends the process inside the loop; these objects live until then.
    return runShell(*shell);
}
