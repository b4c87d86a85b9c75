/*
 * Takes an export from the dialog to the finished file: choose a name, build the scene, encode it
 * in memory, then replace the target. Cancelling ends it before anything is built.
 */
#include "ui/ExportWorkflow.h"

#include "export/SceneWriters.h"
#include "persistence/SceneFileWrite.h"
#include "persistence/SceneWorkflows.h"
#include "platform/Dialogs.h"

namespace towerloom {

ExportResult exportToGltf(Dialogs& dialogs, const LayerManager& layers, const StoreyExportRequest& request,
                          ExportReport* report) {
    const std::string chosen = dialogs.chooseExportFile();
    if (chosen.empty()) return ExportResult::Cancelled;
    const ExportScene scene = exportStoreys(layers, request);
    const std::string bytes = writeGltf(scene, true);
    const std::string path = withExtension(chosen, ".glb");
    // Empty output is tested first, so it never replaces an existing file; both failures show one
    // message.
    if (bytes.empty() || !replaceFileContents(path, bytes)) {
        dialogs.showMessage(kWriteFailureText, kXmlFailureCaption);
        return ExportResult::Failed;
    }
    // Left untouched when the export was cancelled or failed.
    if (report != nullptr) *report = ExportReport{path, scene.triangleCount()};
    return ExportResult::Exported;
}

}  // namespace towerloom
