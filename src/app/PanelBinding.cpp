/*
 * Carries the panel's reads and changes to the Application's World, layers and overlays, and its
 * scene commands to the editor or, without one, to the scene workflows. Settings are written
 * straight into the World, and a redraw or refresh is a separate request. Load, save and export
 * may finish long after the button returns, because their work sits in a callback handed to the
 * dialogs.
 */
#include "app/PanelBinding.h"

#include "app/Application.h"
#include "app/Overlays.h"
#include "persistence/SceneEditor.h"
#include "persistence/SceneWorkflows.h"
#include "platform/Dialogs.h"
#include "ui/ExportWorkflow.h"

namespace towerloom {

LayerManager& ApplicationPanelHost::layers() { return app_.layers; }

int ApplicationPanelHost::windowSize() const { return app_.world.windowSizeX; }

// Both axes get the same value, which is why windowSize() can read X alone.
void ApplicationPanelHost::setWindowSize(int size) {
    app_.world.windowSizeX = size;
    app_.world.windowSizeY = size;
}

int ApplicationPanelHost::viewMode() const { return app_.world.viewMode; }

void ApplicationPanelHost::setViewMode(int mode) { app_.world.viewMode = mode; }

int ApplicationPanelHost::renderMode() const { return app_.world.renderMode; }

void ApplicationPanelHost::setRenderMode(int mode) { app_.world.renderMode = mode; }

bool ApplicationPanelHost::anchoredWorld() const { return app_.world.levelCache.anchored(); }

void ApplicationPanelHost::setAnchoredWorld(bool on) { app_.world.levelCache.setAnchored(on); }

void ApplicationPanelHost::requestViewRefresh() { app_.requestRefresh(true); }

// Without dialogs `then` runs inside the button's own call, so the commit that follows the button
// already sees its result and no extra sceneEdited is needed.
void ApplicationPanelHost::withAnswer(DialogKind kind, std::function<void()> then) {
    if (dialogs_ == nullptr) {
        then();
        return;
    }
    dialogs_->ask(kind, [this, then = std::move(then)] {
        then();
        // The panel's own commit ran when the button returned, before the answer: look again.
        if (app_.hooks.sceneEdited) app_.hooks.sceneEdited();
    });
}

void ApplicationPanelHost::loadScene() {
    withAnswer(DialogKind::Open, [this] {
        // editor_ and scenes_ are read when the answer arrives, not when the button is pressed;
        // with both null nothing is loaded.
        if (editor_ != nullptr) {
            editor_->load();
        } else if (scenes_ != nullptr) {
            scenes_->loadFromUser();
        }
    });
}

void ApplicationPanelHost::saveScene() {
    withAnswer(DialogKind::Save, [this] {
        // Starting at Cancelled covers the case of no editor and no workflows: the early return
        // below then keeps scenes_ from being dereferenced while null.
        SaveResult result = SaveResult::Cancelled;
        if (editor_ != nullptr) {
            result = editor_->saveAs();
        } else if (scenes_ != nullptr) {
            result = scenes_->saveScene();
        }
        if (result != SaveResult::Saved) return;
        app_.showMessage(savedMessage(editor_ != nullptr ? editor_->sceneFile() : scenes_->sceneFile()));
    });
}

// Asks nothing, so it runs at once and needs no later sceneEdited.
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
    // The storeys shown when the button was pressed, whatever moves while the dialog is open.
    StoreyExportRequest request = shownStoreys(focus.x, focus.y, focus.storey, focus.cellsX, world.runningTime);
    request.anchored = world.levelCache.anchored();
    // The request is captured by value, since this function's locals are gone by the time the
    // callback may run.
    dialogs_->ask(DialogKind::Export, [this, request] {
        ExportReport report;
        // Any result but Exported leaves the message line as it was.
        if (exportToGltf(*dialogs_, app_.layers, request, &report) == ExportResult::Exported) {
            app_.showMessage(exportedMessage(report.triangles, request.firstStorey, request.lastStorey, report.path));
        }
    });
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
    // Flipping the flag draws nothing by itself; the view shows the change at its next redisplay.
    if (app_.hooks.postRedisplay) app_.hooks.postRedisplay();
}

void ApplicationPanelHost::showMessage(const std::string& text) { app_.showMessage(text); }

}  // namespace towerloom
