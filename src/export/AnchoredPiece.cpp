/*
 * Builds one piece of the world for export in two steps: lay out the piece's cells with a margin,
 * then make geometry or a navigation tile from that layout. The steps are separate so that one
 * layout can serve both.
 */
#include "export/AnchoredPiece.h"

#include <memory>

#include "building/RegionPiece.h"
#include "export/NavmeshExport.h"
#include "layers/AnchoredLayout.h"

namespace towerloom {

namespace {

// The piece's cells inside a layout grown by kPieceMargin around them.
PieceCells cellsInMargin(const CellRegion& cells) {
    // The piece starts kPieceMargin cells in from the layout's corner, wherever it lies in the
    // world.
    return {kPieceMargin, kPieceMargin, static_cast<int>(cells.width()), static_cast<int>(cells.height())};
}

}  // namespace

void layOutPiece(const LayerManager& layers, const CellRegion& cells, int storey, RegionLayout& out) {
    layOutAnchored(&layers, grownRegion(cells, kPieceMargin), storey, out);
}

ExportScene exportPieceOfLayout(const LayerManager& layers, const RegionLayout& layout, const CellRegion& cells,
                                int storey, const StoreyExportRequest& request, const PieceBuiltFn& built) {
    // The window in the layout is relative, so the piece's world cells are passed along
    // separately.
    const ExportCells place{storey, cells.x0, cells.y0, cells.x1, cells.y1};
    return exportRegionPiece(layers, layout, cellsInMargin(cells), storey, request, &place, built);
}

ExportScene exportAnchoredPiece(const LayerManager& layers, const CellRegion& cells, int storey,
                                const StoreyExportRequest& request) {
    // Freed on return; a caller that also wants the navigation tile should keep its own layout.
    auto layout = std::make_unique<RegionLayout>();
    layOutPiece(layers, cells, storey, *layout);
    return exportPieceOfLayout(layers, *layout, cells, storey, request);
}

bool addPieceNavmesh(ExportScene& scene, const LayerManager& layers, const RegionLayout& layout,
                     const RegionLayout* above, const CellRegion& cells, int storey, std::string& error) {
    // One cell window goes with both layouts, so `above` must cover the same cells.
    return addRegionPieceNavmesh(scene, layers, layout, above, cellsInMargin(cells), storey, error);
}

}  // namespace towerloom
