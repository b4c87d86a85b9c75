// LevelGrid: the layout of one storey. A fixed 30 x 30 array of cells, each empty or part of a
// feature placed by a base layer, the links between touching features and a disjoint set that
// keeps those links free of cycles. What is built from a layout (collision shapes, cars, drawing
// parts) is not the layout's: see building/BuiltStorey.h.
//
// A grid takes 86,416 bytes (about 86 kB: 900 cells of 88 bytes and the disjoint set's two
// arrays of 900 ints): allocate it on the heap (std::make_unique<LevelGrid>()), once, and clear
// it in place for every storey.
#pragma once

#include <array>

#include "layers/FeatureGrid.h"
#include "layers/GridMapping.h"
#include "layers/LinkBits.h"

namespace towerloom {

constexpr int kGridSide = 30;  // cells along x and along y
constexpr int kGridCellCount = kGridSide * kGridSide;
constexpr int kCellParams = 10;  // shape parameters per cell

struct GridCell {
    GridCell();  // takes the next serial of the process-wide cell counter (first 0)

    unsigned links = 0;  // requested and established links (low four bits)
    CellKind kind = kEmpty;
    float centerX = 0.0f;                     // world x of the feature's centre cell (kept by clear)
    float centerY = 0.0f;                     // world y of the feature's centre cell (kept by clear)
    int sizeX = 1;                            // feature extent in cells along x
    int sizeY = 1;                            // along y
    int sizeZ = 1;                            // extent in storeys (magnitude of what the layer asked)
    std::array<float, kCellParams> params{};  // [0] node height, [1] bevel; others never set by a layer
    int layerId = -1;                         // id of the base layer that placed the feature; -1 when empty
    GridCell* owner = nullptr;                // centre cell of the feature for a Covered cell, else null (not owned)
    int serial;                               // never changes; tells features apart in the collision gather

    // Empty again: kind Empty, no links, sizes 1, params 0, layerId -1, no owner. The centre
    // coordinates and the serial stay.
    void reset();

    float& nodeHeight() { return params[0]; }
    float nodeHeight() const { return params[0]; }
    float& bevel() { return params[1]; }
    float bevel() const { return params[1]; }
};

class LevelGrid : public FeatureGrid {
public:
    LevelGrid();  // cells constructed in cell order (serials ascending), then clear()
    LevelGrid(const LevelGrid&) = delete;
    LevelGrid& operator=(const LevelGrid&) = delete;

    // Empties every cell (GridCell::reset) and resets the disjoint set (900 groups).
    void clear();

    // FeatureGrid: placement by the shared rules (layers/LayoutRules.h), 0 <= i, j < 30.
    bool placeFeature(const GridMapping& mapping, int layerId, CellKind kind, int i, int j, unsigned links, int sizeX,
                      int sizeY, int sizeZ) override;
    void setNodeHeight(int i, int j, float height) override { cells[i][j].nodeHeight() = height; }
    void setBevel(int i, int j, float bevel) override { cells[i][j].bevel() = bevel; }
    int extentX() const override { return kGridSide; }
    int extentY() const override { return kGridSide; }

    // Directions (bits) in which the feature centred on (i, j) may link to the neighbouring
    // feature. Non-strict: a neighbour that requested the opposite direction or no links at
    // all accepts. Strict: only one that requested the opposite direction and is not a Shaft.
    unsigned neighbourLinks(int i, int j, bool strict) const;

    // Links touching occupied cells of different groups into a spanning forest (scan order
    // i outer, j inner; neighbours -x, +x, -y, +y).
    void connectNeighbours();

    // Disjoint-set queries over the cells (both cells must belong to this grid).
    bool sameGroup(const GridCell& a, const GridCell& b);
    void join(const GridCell& a, const GridCell& b);  // on equal ranks a's root goes under b's

    GridCell& cell(int i, int j) { return cells[i][j]; }  // i along x, j along y, both 0..29
    const GridCell& cell(int i, int j) const { return cells[i][j]; }
    bool contains(int i, int j) const { return i >= 0 && i < kGridSide && j >= 0 && j < kGridSide; }
    // Where a cell of this grid lies: cell(positionOf(c).i, positionOf(c).j) is c.
    GridIndex positionOf(const GridCell& c) const;

    int linkCount = kGridCellCount;   // disjoint-set elements, always 900
    int linkGroups = kGridCellCount;  // distinct groups; one less after each successful join
    std::array<std::array<GridCell, kGridSide>, kGridSide> cells;  // cells[i][j]

private:
    int indexOf(const GridCell& c) const;
    int findRoot(int index);

    std::array<int, kGridCellCount> unionParent_{};  // parent index, -1 for a root
    std::array<int, kGridCellCount> unionRank_{};
};

}  // namespace towerloom
