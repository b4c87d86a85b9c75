/*
 * Copies a rectangle of a laid-out region into a window grid, along with neighbour facts read from
 * the region itself. cutPiece works on a layout the caller already holds. cutAnchoredWindow first
 * lays out the window's cells with a margin around them, then has cutPiece leave that margin out.
 */
#include "building/RegionPiece.h"

#include <cmath>

#include "layers/AnchoredLayout.h"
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
            // An empty cell keeps the cleared grid cell and the default facts set above.
            if (from.kind == kEmpty) continue;
            GridCell& to = grid.cell(i, j);
            const GridPoint centre = region.centrePoint(ri, rj);
            to.kind = static_cast<CellKind>(from.kind);
            to.links = from.links;
            to.centerX = centre.x;
            to.centerY = centre.y;
            to.sizeX = from.sizeX;
            to.sizeY = from.sizeY;
            to.sizeZ = from.sizeZ;
            to.nodeHeight() = from.nodeHeight;
            to.bevel() = from.bevel;
            to.layerId = region.layerIdAt(ri, rj);
            if (from.kind == kCovered) {
                const GridIndex c = region.centreOf(ri, rj);
                const int ci = c.i - piece.i0, cj = c.j - piece.j0;
                // The owner points into this same grid. The centre may not be copied yet, which
                // does not matter because only its address is taken. With i0 = 10 and width 5, a
                // centre at region column 14 gives ci = 4 and is linked; column 15 gives 5 and is
                // not.
                if (ci >= 0 && ci < piece.width && cj >= 0 && cj < piece.height) to.owner = &grid.cell(ci, cj);
            }
            facts[i][j] = neighbourFacts(region, ri, rj);
        }
    }
}

void cutAnchoredWindow(const LayerManager* layers, const GridMapping& mapping, int storey, LevelGrid& grid,
                       NeighbourFactsTable& facts) {
    // Window corners are whole numbers well inside int range (a window only follows its focus).
    const auto corner = [](float v) { return static_cast<int>(std::fmax(std::fmin(std::floor(v), 1.0e9f), -1.0e9f)); };
    const CellRegion cells{corner(mapping.minX), corner(mapping.minY), corner(mapping.minX) + mapping.cellsX,
                           corner(mapping.minY) + mapping.cellsY};
    RegionLayout layout;
    layOutAnchored(layers, grownRegion(cells, kPieceMargin), storey, layout);
    // The layout's indices start at the grown corner, so the window's own first cell sits
    // kPieceMargin in on both axes.
    cutPiece(layout, {kPieceMargin, kPieceMargin, mapping.cellsX, mapping.cellsY}, grid, facts);
}

}  // namespace towerloom
