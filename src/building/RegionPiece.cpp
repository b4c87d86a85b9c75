#include "building/RegionPiece.h"

#include "layers/LevelGrid.h"
#include "layers/RegionLayout.h"

namespace towerloom {

void cutPiece(const RegionLayout& region, const PieceCells& piece, LevelGrid& grid, NeighbourFactsTable& facts) {
    grid.clear();
    for (auto& column : facts) column.fill(NeighbourFacts{});
    for (int i = 0; i < piece.width; ++i) {
        for (int j = 0; j < piece.height; ++j) {
            const int ri = piece.i0 + i, rj = piece.j0 + j;
            const RegionCell& from = region.cell(ri, rj);
            if (from.kind == Empty) continue;
            GridCell& to = grid.cell(i, j);
            const GridPoint centre = region.centrePoint(ri, rj);
            to.kind = static_cast<CellKind>(from.kind);
            to.links = from.links;
            to.center_x = centre.x;
            to.center_y = centre.y;
            to.size_x = from.sizeX;
            to.size_y = from.sizeY;
            to.size_z = from.sizeZ;
            to.node_height() = from.nodeHeight;
            to.bevel() = from.bevel;
            to.layer_id = region.layerIdAt(ri, rj);
            if (from.kind == Covered) {
                const GridIndex c = region.centreOf(ri, rj);
                const int ci = c.i - piece.i0, cj = c.j - piece.j0;
                if (ci >= 0 && ci < piece.width && cj >= 0 && cj < piece.height) to.owner = &grid.cell(ci, cj);
            }
            facts[i][j] = neighbourFacts(region, ri, rj);
        }
    }
}

}  // namespace towerloom
