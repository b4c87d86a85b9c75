// AnchoredPiece: one piece of the endless world built for export, the way every region output
// (bakes, maps, the runtime library) builds it. The piece's cells and a margin around them are
// laid out by the anchored layout (layers/AnchoredLayout.h), so a piece is the same bytes whoever
// makes it and whatever else is made with it.
#pragma once

#include <string>

#include "export/ExportMesh.h"
#include "layers/RegionLayout.h"

namespace towerloom {

class LayerManager;
struct StoreyExportRequest;

// The piece `cells` (1 .. 30 cells each way) of `storey` as one storey node; cars, collision and
// car time as in `request` (its storeys, focus and window size are not used).
ExportScene exportAnchoredPiece(const LayerManager& layers, const CellRegion& cells, int storey,
                                const StoreyExportRequest& request);

// The piece's navigation tile added to `scene`; `rides` joins the cars to the storey above.
// False with `error` set when Detour cannot hold it.
bool addAnchoredPieceNavmesh(ExportScene& scene, const LayerManager& layers, const CellRegion& cells, int storey,
                             bool rides, std::string& error);

}  // namespace towerloom
