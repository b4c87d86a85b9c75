#include "ui/ExportWorkflow.h"

#include "export/SceneWriters.h"
#include "persistence/SceneFileWrite.h"
#include "persistence/SceneWorkflows.h"
#include "platform/Dialogs.h"

namespace towerloom {

std::string withGlbExtension(const std::string& path) {
    const std::string extension = ".glb";
    const bool has = path.size() >= extension.size() &&
                     path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
    return has ? path : path + extension;
}

ExportResult exportToGltf(Dialogs& dialogs, const LayerManager& layers, const StoreyExportRequest& request) {
    const std::string chosen = dialogs.chooseExportFile();
    if (chosen.empty()) return ExportResult::Cancelled;
    const std::string bytes = writeGltf(exportStoreys(layers, request), true);
    if (bytes.empty() || !replaceFileContents(withGlbExtension(chosen), bytes)) {
        dialogs.showMessage(kWriteFailureText, kXmlFailureCaption);
        return ExportResult::Failed;
    }
    return ExportResult::Exported;
}

}  // namespace towerloom
