// AnchoredLayout: the layout of the endless world. Every cell of every storey is one pure function
// of the scene, the storey and the cell, whatever rectangle it is asked for with: any two layouts
// agree on every cell they share (kind, links, sizes, heights, bevel, layer, owner), so pieces made
// by different runs, threads or machines always fit together.
//
// Placement is the window's (every base layer places its features by the same rules; variables
// are functions of the world position), made over the asked cells and an apron wide enough that
// a feature near the edge is placed as it would be anywhere. The links are made local:
//  - the world is cut into blocks of kAnchorBlockCells x kAnchorBlockCells cells, anchored at
//    multiples of the block size; a cell belongs to the block it lies in;
//  - inside each block, touching features are linked into a spanning forest exactly as the
//    window links its cells (scan x outer, y inner; neighbours -x, +x, -y, +y), the features'
//    own cells and the joins placement makes inside the block counting as joined;
//  - between two blocks that share a side, the groups of both that touch across it are joined
//    by a forest of their own: the joins placement makes across the side first, then the
//    touching pairs along the side in increasing coordinate, one link wherever two groups are
//    not joined yet.
// So the links a block's cells get depend on that block and the four beside it, and placement on
// the cells within kPlacementApron of those: a cell depends on the scene within
// kAnchoredDependencyRadius cells of it, and on nothing else.
//
// The links the forest adds form no loop inside a block, nor inside two blocks that share a
// side; a loop can only pass through three or four blocks around a block corner. The links a
// layer requests itself (Connectivity) are kept as requested and may close loops anywhere, as
// they do in the window.
#pragma once

#include <cstdint>
#include <vector>

#include "layers/RegionLayout.h"

namespace towerloom {

class LayerManager;

constexpr int kAnchorBlockShift = 3;
constexpr int kAnchorBlockCells = 1 << kAnchorBlockShift;
// Cells around the blocks being linked whose placement they need. A feature (3 x 3 at most) is
// refused where an earlier layer's feature stands in its area, so a placement near the edge can
// be wrong only within two cells more for each base layer; the junction tester, which needs two
// cells of room, adds its two: 2 + 2 x the scene's base layers, at most 2 + 2 x 5.
int placementApron(const LayerManager* layers);
constexpr int kPlacementApron = 12;  // the widest apron placementApron gives
constexpr int kAnchoredDependencyRadius = 2 * kAnchorBlockCells + kPlacementApron;

// Cells around a piece that its layout must also hold so that the piece's border cells, and the
// ring of neighbours a navigation tile looks at, have the neighbour facts of the endless world.
constexpr int kPieceMargin = 4;

// Cell coordinates the anchored layout is exact for: beyond them single-precision world
// positions no longer tell neighbouring cells apart.
constexpr long long kAnchoredCellLimit = 1LL << 24;

// Whether every cell of `region` lies inside +-kAnchoredCellLimit.
bool insideAnchoredWorld(const CellRegion& region);

// Lays out `storey` of `layers` (may be null: the storey stays empty) over exactly `region`
// (1 .. kMaxRegionCells cells, inside +-kAnchoredCellLimit) into `out`; each cell is the
// anchored cell of the endless world.
void layOutAnchored(const LayerManager* layers, const CellRegion& region, int storey, RegionLayout& out);

// Everything an anchored layout is made from, for checking its rules: the layout of the whole
// working area (the blocks of the region, the blocks beside them and the apron), the links the
// forest made (some of which a layer may have requested too), and the joins placement made.
struct AnchoredWork {
    CellRegion blocks;                      // in cells: the blocks the region touches, whole
    RegionLayout area;                      // linked as layOutAnchored links it
    std::vector<std::uint8_t> forestLinks;  // per cell of `area`
    std::vector<RegionLayout::PlacementJoin> joins;
};
void layOutAnchoredWork(const LayerManager* layers, const CellRegion& region, int storey, AnchoredWork& work);

// `region` grown by `margin` cells on every side.
CellRegion grownRegion(const CellRegion& region, int margin);

// The block holding world cell coordinate `cell` along one axis.
long long anchorBlockOf(long long cell);

}  // namespace towerloom
