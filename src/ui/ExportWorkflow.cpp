#include "ui/ExportWorkflow.h"

#include "export/SceneWriters.h"
#include "persistence/SceneFileWrite.h"
#include "persistence/SceneWorkflows.h"
#include "platform/Dialogs.h"

namespace towerloom {

ExportResult exportToGltf(Dialogs& dialogs, const LayerManager& layers, const StoreyExportRequest& request) {
    const std::string chosen = dialogs.chooseExportFile();
    if (chosen.empty()) return ExportResult::Cancelled;
    const std::string bytes = writeGltf(exportStoreys(layers, request), true);
    if (bytes.empty() || !replaceFileContents(withExtension(chosen, ".glb"), bytes)) {
        dialogs.showMessage(kWriteFailureText, kXmlFailureCaption);
        return ExportResult::Failed;
    }
    return ExportResult::Exported;
}

}  // namespace towerloom
