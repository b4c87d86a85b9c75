// Cell pieces: what the geometry of blocks, nodes and shafts shares (the neighbour facts of a
// cell, quads that skip themselves without extent, the faces of the unit cube, blocks), below
// the mesh builder so that node and shaft geometry need not include it.
//
// Every piece draws through `sink` in its current frame. A pass is a drawing part (0, 1, 2, ...)
// or the record pass (kRecordPass), in which the sink is a shape recorder aimed at the cell's
// shapes; pieces that are never recorded check the part.
#pragma once

#include <array>

#include "entities/Vector3d.h"
#include "layers/LevelGrid.h"

namespace towerloom {

class GeometrySink;
class LevelGrid;
class RegionLayout;
struct GridCell;

constexpr int kRecordPass = -1;  // the part number of the record pass

// What a cell knows about the features around it, in directions d = 0 (+y), 1 (+x), 2 (-y), 3 (-x).
struct NeighbourFacts {
    unsigned acceptingLinks = 0;              // non-strict neighbourLinks: bit d when the feature there accepts a link
    unsigned linkingBack = 0;                 // strict neighbourLinks: it links back and is not a shaft
    std::array<float, 4> neighbourHeights{};  // nodeHeight of the neighbouring feature's centre; 0 outside the grid
    std::array<int, 4> neighbourKinds{};      // kind of that centre cell; Empty outside the grid
};
// The facts for cell (i, j), 0 <= i, j < 30, looking (size + 1) / 2 cells away along each axis.
NeighbourFacts neighbourFacts(const LevelGrid& grid, int i, int j);
// The same for cell (i, j) of a region layout: a piece cut from a region sees its neighbours
// across the piece's border.
NeighbourFacts neighbourFacts(const RegionLayout& region, int i, int j);
// Facts given for every cell of a grid, [i][j], instead of taken from the grid itself.
using NeighbourFactsTable = std::array<std::array<NeighbourFacts, kGridSide>, kGridSide>;

// True when quad c0..c3 under the column-major matrix m has extent: finite corners and non-zero
// edges and area. Quads without extent are neither drawn nor recorded.
bool quadHasExtent(const float m[16], const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3);

// One quad of cell geometry (nU x nV cells when drawn, one shape when recorded); skipped without extent.
void emitQuad(GeometrySink& sink, const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3,
              int nU, int nV);
// A face of the unit cube: rotate rotY degrees about y, then rotX about x, then the square at z = +0.5
// facing into the cube, 2 x 2.
void cubeFace(GeometrySink& sink, float rotY, float rotX);
// The inward wall face of the unit cube on side d (0..3; others draw nothing). Walls belong to
// part 0 and to the record pass only.
void sideFace(GeometrySink& sink, int d, int part);
void ceilingFace(GeometrySink& sink);  // top of the unit cube, facing down
void floorFace(GeometrySink& sink);    // bottom of the unit cube, facing up
// A block: a 0.9 cube scaled by the feature's sizes, centred on the storey floor; drawn in every
// pass of its layer, never recorded.
void blockMesh(GeometrySink& sink, const GridCell& cell, int part);

}  // namespace towerloom
