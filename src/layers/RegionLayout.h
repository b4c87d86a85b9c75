// RegionLayout: the layout of one storey over any rectangle of cells, made by the same rules as a
// window's LevelGrid (layers/LayoutRules.h): every base layer places its features with the same
// alignment and free-area tests, variables evaluated at each cell's world position, then touching
// features are linked into one spanning forest. A window's own cells are the special case: the
// region of exactly those cells gives the window's LevelGrid cell for cell, links included.
//
// Cells are stored compactly (about 24 bytes a cell with the disjoint set), i outer, j inner, so
// a district of millions of cells fits; regions above kMaxRegionCells are refused by the callers.
#pragma once

#include <cstdint>
#include <vector>

#include "layers/FeatureGrid.h"
#include "layers/LinkBits.h"

namespace towerloom {

class LayerManager;

// A rectangle of cells in world cell coordinates (cell x stands for world x = x).
struct CellRegion {
    int x0 = 0, y0 = 0;  // lower corner cell, inclusive
    int x1 = 0, y1 = 0;  // upper corner cell, exclusive

    long long width() const { return static_cast<long long>(x1) - x0; }
    long long height() const { return static_cast<long long>(y1) - y0; }
    long long cellCount() const { return width() > 0 && height() > 0 ? width() * height() : 0; }
};

// The largest region one storey's layout is made for: 2^26 cells (8192 x 8192), about 1.6 GB.
constexpr long long kMaxRegionCells = 1LL << 26;

// The mapping of a region: one cell per world unit, cell index 0 at the region's lower corner.
// For a window's own cells this is the mapping the window is generated with.
GridMapping regionMapping(const CellRegion& region, int storey);

// One cell of a region layout: what the builder and the maps read.
struct RegionCell {
    std::uint8_t kind = kEmpty;  // CellKind
    std::uint8_t links = 0;      // requested and established links (low four bits)
    std::uint8_t sizeX = 1;      // feature extent along x, y (cells) and z (storeys)
    std::uint8_t sizeY = 1;
    std::uint8_t sizeZ = 1;
    std::int8_t ownerDx = 0;  // a Covered cell's centre lies at (i + ownerDx, j + ownerDy)
    std::int8_t ownerDy = 0;
    std::uint8_t layerSlot = 0;  // 1 + index into layerIds() of the placing layer; 0 when empty
    float nodeHeight = 0.0f;     // params[0] of the centre cell
    float bevel = 0.0f;          // params[1]
};

class RegionLayout : public FeatureGrid {
public:
    // Lays out `storey` of `layers` (may be null: the storey stays empty) over `region`, which
    // must hold 1 .. kMaxRegionCells cells.
    void generate(const LayerManager* layers, const CellRegion& region, int storey);

    // Empties the layout and sizes it for `region` under `mapping` (no features placed).
    void reset(const CellRegion& region, const GridMapping& mapping);

    // Keeps only the cells inside `region` (which the layout must hold) in view: they keep their
    // place in memory, so nothing is copied; the groups are no longer counted.
    void narrowTo(const CellRegion& region);

    const CellRegion& region() const { return region_; }
    const GridMapping& mapping() const { return mapping_; }
    int extentX() const override { return extentX_; }
    int extentY() const override { return extentY_; }
    bool contains(int i, int j) const { return i >= 0 && i < extentX_ && j >= 0 && j < extentY_; }

    // Cell (i, j) of the region, i along x from region().x0, j along y.
    const RegionCell& cell(int i, int j) const { return cells_[index(i, j)]; }
    // The centre of the feature cell (i, j) belongs to ((i, j) itself unless Covered).
    GridIndex centreOf(int i, int j) const {
        const RegionCell& c = cell(i, j);
        return {i + c.ownerDx, j + c.ownerDy};
    }
    // World point of the feature's centre for cell (i, j), as cellCenter of the mapping gives it.
    GridPoint centrePoint(int i, int j) const;
    int layerIdAt(int i, int j) const;  // id of the placing base layer, -1 when empty
    const std::vector<int>& layerIds() const { return layerIds_; }

    // The same answers as LevelGrid's, for the region.
    unsigned neighbourLinks(int i, int j, bool strict) const;
    void connectNeighbours();
    bool sameGroup(GridIndex a, GridIndex b);
    void join(GridIndex a, GridIndex b);                  // on equal ranks a's root goes under b's
    long long linkGroups() const { return linkGroups_; }  // distinct groups over every cell

    // FeatureGrid
    bool placeFeature(const GridMapping& mapping, int layerId, CellKind kind, int i, int j, unsigned links, int sizeX,
                      int sizeY, int sizeZ) override;
    void setNodeHeight(int i, int j, float height) override { cells_[index(i, j)].nodeHeight = height; }
    void setBevel(int i, int j, float bevel) override { cells_[index(i, j)].bevel = bevel; }

    // Bytes held by the layout's cells and disjoint set.
    std::size_t bytesHeld() const;

    // A join placement makes between two features (a neighbour's cell and a feature's centre),
    // as cell indices of this layout.
    struct PlacementJoin {
        std::size_t neighbour;
        std::size_t centre;
    };
    // Placement's joins by blocks of 2^blockShift x 2^blockShift cells anchored at world multiples:
    // a join between two features of one block unites them as ever; one between features of two
    // blocks is recorded in `across` instead; a feature's own cells are not united (the caller
    // knows them by their owner); every join between two features is also recorded in `all` when
    // it is not null.
    struct BlockJoins {
        int blockShift = 0;
        std::vector<PlacementJoin>* across = nullptr;
        std::vector<PlacementJoin>* all = nullptr;
    };
    // While set (not null), placement joins by `joins`; null makes it unite every join again.
    void joinByBlocks(const BlockJoins* joins) { blockJoins_ = joins; }

private:
    friend class RegionAccess;
    friend class AnchoredLinker;
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(i + offsetI_) * static_cast<std::size_t>(storedExtentY_) +
               static_cast<std::size_t>(j + offsetJ_);
    }
    std::int32_t findRoot(std::size_t at);
    std::uint8_t slotOf(int layerId);

    CellRegion region_;
    GridMapping mapping_;
    int extentX_ = 0;
    int extentY_ = 0;
    int storedExtentY_ = 0;  // cells held along y; more than extentY_ once narrowed
    int offsetI_ = 0;        // where cell (0, 0) is held
    int offsetJ_ = 0;
    std::vector<RegionCell> cells_;
    std::vector<std::int32_t> parent_;  // disjoint set: parent index, -1 for a root
    std::vector<std::uint8_t> rank_;
    long long linkGroups_ = 0;
    std::vector<int> layerIds_;
    const BlockJoins* blockJoins_ = nullptr;
};

}  // namespace towerloom
