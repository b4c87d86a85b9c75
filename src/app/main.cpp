// Process entry: one Shell for the whole run, published for the GLUT callbacks, with the control
// panel and the scene workflows plugged into its hooks.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/GlutShell.h"
#include "app/Overlays.h"
#include "app/PanelBinding.h"
#include "app/Registry.h"
#include "app/SceneBinding.h"
#include "app/Shell.h"
#include "app/WindowCloser.h"
#include "persistence/SceneEditor.h"
#include "persistence/SceneWorkflows.h"
#include "platform/Clock.h"
#include "platform/DataDirectory.h"
#include "platform/DialogsAsync.h"
#include "ui/ControlPanel.h"
#include "ui/PanelSelection.h"

int main(int argc, char** argv) {
    using namespace towerloom;
    // --help and --version answer in the terminal; no window opens for them.
    if (const std::optional<int> answered = answerCommandLine(argc, argv, stdout, stderr)) return *answered;
    // On the heap: the World's cached storeys are too large for the main thread's stack.
    auto shell = std::make_unique<Shell>(systemClock());
    RegistryScope registry(*shell);
    Application& app = shell->app;

    const DataFolders& folders = programDataFolders();
    // The window never waits for a dialog: choosers are asked first and answered from the idle tick.
    AsyncZenityDialogs dialogs([&app](const std::string& text) { app.notice = text; });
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
    app.hooks.loadScene = [&dialogs, &editor] { dialogs.ask(DialogKind::Open, [&editor] { editor.load(); }); };
    app.hooks.undo = [&editor] { editor.undo(); };
    app.hooks.redo = [&editor] { editor.redo(); };
    app.hooks.save = [&app, &dialogs, &editor] {
        const auto save = [&app, &editor] {
            if (editor.save() == SaveResult::Saved) app.showMessage(savedMessage(editor.sceneFile()));
        };
        // A scene with its own file is saved at once; one without asks for a file first.
        if (editor.sceneFile().empty()) {
            dialogs.ask(DialogKind::Save, save);
        } else {
            save();
        }
    };
    app.hooks.sceneEdited = [&editor] { editor.commit(); };
    // Closing the window with changes not saved asks first: save, discard or cancel.
    WindowCloser closer(editor, dialogs, leaveShell,
                        [&app](const std::string& path) { app.showMessage(savedMessage(path)); });
    app.hooks.closeRequested = [&closer] { closer.requested(); };
    app.hooks.dialogOpen = [&dialogs] { return dialogs.open(); };
    app.hooks.pollDialogs = [&dialogs] { return dialogs.poll(); };

    // Closing the window ends the process inside the loop; these objects live until then.
    return runShell(*shell);
}
