// AnchoredLayout: the layout of the endless world. Every cell of every storey is one pure function
// of the scene, the storey and the cell, whatever rectangle it is asked for with: any two layouts
// agree on every cell they share (kind, links, sizes, heights, bevel, layer, owner), so pieces made
// by different runs, threads or machines always fit together.
#pragma once

#include "layers/RegionLayout.h"

namespace towerloom {

class LayerManager;

// Cells around a piece that its layout must also hold so that the piece's border cells, and the
// ring of neighbours a navigation tile looks at, have the neighbour facts of the endless world.
constexpr int kPieceMargin = 4;

// Lays out `storey` of `layers` (may be null: the storey stays empty) over exactly `region`
// (1 .. kMaxRegionCells cells) into `out`; each cell is the anchored cell of the endless world.
void layOutAnchored(const LayerManager* layers, const CellRegion& region, int storey, RegionLayout& out);

// `region` grown by `margin` cells on every side.
CellRegion grownRegion(const CellRegion& region, int margin);

}  // namespace towerloom
