#include "export/AnchoredPiece.h"

#include <memory>

#include "building/RegionPiece.h"
#include "export/NavmeshExport.h"
#include "export/StoreyExport.h"
#include "layers/AnchoredLayout.h"

namespace towerloom {

namespace {

// The piece's cells inside a layout grown by kPieceMargin around them.
PieceCells cellsInMargin(const CellRegion& cells) {
    return {kPieceMargin, kPieceMargin, static_cast<int>(cells.width()), static_cast<int>(cells.height())};
}

}  // namespace

ExportScene exportAnchoredPiece(const LayerManager& layers, const CellRegion& cells, int storey,
                                const StoreyExportRequest& request) {
    auto layout = std::make_unique<RegionLayout>();
    layOutAnchored(&layers, grownRegion(cells, kPieceMargin), storey, *layout);
    const ExportCells place{storey, cells.x0, cells.y0, cells.x1, cells.y1};
    return exportRegionPiece(layers, *layout, cellsInMargin(cells), storey, request, &place);
}

bool addAnchoredPieceNavmesh(ExportScene& scene, const LayerManager& layers, const CellRegion& cells, int storey,
                             bool rides, std::string& error) {
    const CellRegion grown = grownRegion(cells, kPieceMargin);
    auto layout = std::make_unique<RegionLayout>();
    layOutAnchored(&layers, grown, storey, *layout);
    std::unique_ptr<RegionLayout> above;
    if (rides) {
        above = std::make_unique<RegionLayout>();
        layOutAnchored(&layers, grown, storey + 1, *above);
    }
    return addRegionPieceNavmesh(scene, layers, *layout, above.get(), cellsInMargin(cells), storey, error);
}

}  // namespace towerloom
