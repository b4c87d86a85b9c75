// AnchoredPiece: one piece of the endless world built for export, the way every region output
// (bakes, maps, the runtime library) builds it. The piece's cells and a margin around them are
// laid out by the anchored layout (layers/AnchoredLayout.h), so a piece is the same bytes whoever
// makes it and whatever else is made with it. One layout of a piece serves all that is built of
// it: its geometry, cars and collision shapes, and its navigation tile.
#pragma once

#include <string>

#include "export/ExportMesh.h"
#include "export/StoreyExport.h"
#include "layers/RegionLayout.h"

namespace towerloom {

class LayerManager;

// The layout the piece `cells` of `storey` is built from: its cells grown by kPieceMargin.
void layOutPiece(const LayerManager& layers, const CellRegion& cells, int storey, RegionLayout& out);

// The piece `cells` (1 .. 30 cells each way) of `storey` as one storey node, from `layout`
// (layOutPiece of the same cells and storey); cars, collision and car time as in `request` (its
// storeys, focus and window size are not used). `built` as exportRegionPiece has it.
ExportScene exportPieceOfLayout(const LayerManager& layers, const RegionLayout& layout, const CellRegion& cells,
                                int storey, const StoreyExportRequest& request, const PieceBuiltFn& built = nullptr);

// The same, laid out here.
ExportScene exportAnchoredPiece(const LayerManager& layers, const CellRegion& cells, int storey,
                                const StoreyExportRequest& request);

// The piece's navigation tile added to `scene`, from `layout` and, for rides joining the cars to
// the storey above, `above` (layOutPiece of the cells one storey up; null: no rides). False with
// `error` set when Detour cannot hold it.
bool addPieceNavmesh(ExportScene& scene, const LayerManager& layers, const RegionLayout& layout,
                     const RegionLayout* above, const CellRegion& cells, int storey, std::string& error);

}  // namespace towerloom
