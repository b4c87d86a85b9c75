// ExportWorkflow: the panel's "Export to glTF": asks for a file, builds the storeys the view
// shows and writes them whole (a temporary file renamed over the target), with the same
// message as a failed scene save.
#pragma once

#include <cstddef>
#include <string>

#include "export/StoreyExport.h"

namespace towerloom {

class Dialogs;
class LayerManager;

enum class ExportResult {
    Exported,
    Cancelled,  // the dialog was cancelled: nothing written, nothing shown
    Failed,     // nothing could be written: any old file is intact and the user was told
};

// What an export wrote, for the window to tell: the file (".glb" added) and its triangles.
struct ExportReport {
    std::string path;
    std::size_t triangles = 0;
};

// `report` (may be null) is filled when the result is Exported.
ExportResult exportToGltf(Dialogs& dialogs, const LayerManager& layers, const StoreyExportRequest& request,
                          ExportReport* report = nullptr);

}  // namespace towerloom
