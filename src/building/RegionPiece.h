// RegionPiece: a piece of a region layout cut out for the mesh builder. The piece's cells are
// copied into a window grid (cell (i0 + i, j0 + j) of the region at grid cell (i, j)) and every
// cell's neighbour facts are taken from the whole region, so a door or corridor at the piece's
// border is built on both sides and pieces put side by side are the region built whole. A feature
// is built by the piece that holds its centre cell.
#pragma once

#include "building/CellPieces.h"

namespace towerloom {

class LayerManager;
class LevelGrid;
class RegionLayout;
struct GridMapping;

struct PieceCells {
    int i0 = 0, j0 = 0;         // first cell of the piece, region indices
    int width = 0, height = 0;  // 1 .. 30 cells each, inside the region
};

// Fills `grid` (cleared first) with the piece's cells and `facts` with their neighbour facts.
// Covered cells whose centre lies outside the piece keep no owner (they are never built).
void cutPiece(const RegionLayout& region, const PieceCells& piece, LevelGrid& grid, NeighbourFactsTable& facts);

// Fills `grid` and `facts` with the anchored layout's cells of the window `mapping` (whole cells,
// one a world unit, as windowAround makes them) of `storey`: the window as a bake or a game gets
// it, rather than the window's own layout.
void cutAnchoredWindow(const LayerManager* layers, const GridMapping& mapping, int storey, LevelGrid& grid,
                       NeighbourFactsTable& facts);

}  // namespace towerloom
