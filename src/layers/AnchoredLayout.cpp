#include "layers/AnchoredLayout.h"

#include <algorithm>
#include <utility>

#include "layers/LayerManager.h"

namespace towerloom {

namespace {

constexpr long long kAnchorBlock = kAnchorBlockCells;

long long floorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A small disjoint set over the groups met along one block side, named by their roots in the
// blocks' own disjoint set.
class SideGroups {
public:
    void clear() {
        roots_.clear();
        parent_.clear();
    }
    bool joined(std::int32_t a, std::int32_t b) { return find(idOf(a)) == find(idOf(b)); }
    void join(std::int32_t a, std::int32_t b) {
        const std::size_t ra = find(idOf(a)), rb = find(idOf(b));
        if (ra != rb) parent_[ra] = rb;
    }

private:
    std::size_t idOf(std::int32_t root) {
        const auto found = std::find(roots_.begin(), roots_.end(), root);
        if (found != roots_.end()) return static_cast<std::size_t>(found - roots_.begin());
        roots_.push_back(root);
        parent_.push_back(parent_.size());
        return parent_.size() - 1;
    }
    std::size_t find(std::size_t at) {
        while (parent_[at] != at) at = parent_[at] = parent_[parent_[at]];
        return at;
    }
    std::vector<std::int32_t> roots_;  // a side meets a few dozen groups: a list is quickest
    std::vector<std::size_t> parent_;
};

}  // namespace

// Links a placed working area by the anchored rules (AnchoredLayout.h). The area's disjoint set
// holds each block's groups; a block side's groups get a disjoint set of their own, so that no
// side's links depend on another's.
class AnchoredLinker {
public:
    AnchoredLinker(RegionLayout& area, const std::vector<RegionLayout::PlacementJoin>& joins, const CellRegion& blocks,
                   std::vector<std::uint8_t>* forest)
        : area_(area), joins_(joins), blocks_(blocks), forest_(forest) {
        const CellRegion& region = area.region();
        columnBlock_.resize(static_cast<std::size_t>(area.extentX()));
        rowBlock_.resize(static_cast<std::size_t>(area.extentY()));
        for (int i = 0; i < area.extentX(); ++i) columnBlock_[static_cast<std::size_t>(i)] = blockOf(region.x0 + i);
        for (int j = 0; j < area.extentY(); ++j) rowBlock_[static_cast<std::size_t>(j)] = blockOf(region.y0 + j);
    }

    void link() {
        linkInsideBlocks();
        const long long bx0 = anchorBlockOf(blocks_.x0), bx1 = anchorBlockOf(blocks_.x1 - 1);
        const long long by0 = anchorBlockOf(blocks_.y0), by1 = anchorBlockOf(blocks_.y1 - 1);
        sortCrossJoins();
        for (long long by = by0; by <= by1; ++by)
            for (long long bx = bx0 - 1; bx <= bx1; ++bx) linkAcrossSide(bx, by, true);
        for (long long by = by0 - 1; by <= by1; ++by)
            for (long long bx = bx0; bx <= bx1; ++bx) linkAcrossSide(bx, by, false);
    }

private:
    struct CrossJoin {
        long long key;  // the side: lower block and axis
        std::size_t a, b;
    };

    static int blockOf(long long cell) { return static_cast<int>(anchorBlockOf(cell)); }
    int columnBlock(int i) const { return columnBlock_[static_cast<std::size_t>(i)]; }
    int rowBlock(int j) const { return rowBlock_[static_cast<std::size_t>(j)]; }
    bool sameBlock(int i, int j, int ni, int nj) const {
        return columnBlock(i) == columnBlock(ni) && rowBlock(j) == rowBlock(nj);
    }
    GridIndex cellAt(std::size_t index) const {
        const auto extentY = static_cast<std::size_t>(area_.extentY());
        return {static_cast<int>(index / extentY), static_cast<int>(index % extentY)};
    }
    bool occupied(int i, int j) const { return area_.cell(i, j).kind != kEmpty; }
    bool sameOwner(int i, int j, int ni, int nj) const {
        const GridIndex a = area_.centreOf(i, j), b = area_.centreOf(ni, nj);
        return a.i == b.i && a.j == b.j;
    }
    std::int32_t rootOf(int i, int j) { return area_.findRoot(area_.index(i, j)); }
    void addLinks(int i, int j, unsigned bits) {
        RegionCell& cell = area_.cells_[area_.index(i, j)];
        cell.links = static_cast<std::uint8_t>(cell.links | bits);
        if (forest_ != nullptr) {
            std::uint8_t& made = (*forest_)[area_.index(i, j)];
            made = static_cast<std::uint8_t>(made | bits);
        }
    }
    // The side between block (bx, by) and the next one along x (alongX) or y, as a key.
    static long long sideKey(long long bx, long long by, bool alongX) {
        return ((bx + (1LL << 28)) << 30 | (by + (1LL << 28))) << 1 | (alongX ? 1 : 0);
    }

    // The forest inside every block: the window's scan, neighbours only within the cell's block.
    void linkInsideBlocks() {
        const int extentX = area_.extentX(), extentY = area_.extentY();
        for (int i = 0; i < extentX; ++i) {
            for (int j = 0; j < extentY; ++j) {
                if (!occupied(i, j)) continue;
                if (i > 0 && sameBlock(i, j, i - 1, j) && occupied(i - 1, j) && sameOwner(i, j, i - 1, j))
                    area_.join({i, j}, {i - 1, j});
                if (j > 0 && sameBlock(i, j, i, j - 1) && occupied(i, j - 1) && sameOwner(i, j, i, j - 1))
                    area_.join({i, j}, {i, j - 1});
            }
        }
        for (const RegionLayout::PlacementJoin& join : joins_) {
            const GridIndex a = cellAt(join.neighbour), b = cellAt(join.centre);
            if (sameBlock(a.i, a.j, b.i, b.j)) area_.join(a, b);
        }
        // Directions in the order the touching cells are visited: -x, +x, -y, +y.
        constexpr int kOrder[4] = {3, 1, 2, 0};
        for (int i = 0; i < extentX; ++i) {
            for (int j = 0; j < extentY; ++j) {
                if (!occupied(i, j) || area_.cell(i, j).links == 0) continue;
                for (int d : kOrder) {
                    const int ni = i + kDirections[d].di, nj = j + kDirections[d].dj;
                    if (!area_.contains(ni, nj) || !sameBlock(i, j, ni, nj) || !occupied(ni, nj)) continue;
                    if (area_.sameGroup({ni, nj}, {i, j})) continue;
                    if (area_.cell(ni, nj).links != 0) addLinks(ni, nj, linkBit(oppositeDirection(d)));
                    addLinks(i, j, linkBit(d));
                    area_.join({ni, nj}, {i, j});
                }
            }
        }
    }

    // Placement's joins between two blocks that share a side, by side.
    void sortCrossJoins() {
        for (const RegionLayout::PlacementJoin& join : joins_) {
            const GridIndex a = cellAt(join.neighbour), b = cellAt(join.centre);
            const int ax = columnBlock(a.i), ay = rowBlock(a.j), bx = columnBlock(b.i), by = rowBlock(b.j);
            if (ax == bx && ay == by) continue;
            if (ay == by && std::abs(ax - bx) == 1)
                crossJoins_.push_back({sideKey(std::min(ax, bx), ay, true), join.neighbour, join.centre});
            else if (ax == bx && std::abs(ay - by) == 1)
                crossJoins_.push_back({sideKey(ax, std::min(ay, by), false), join.neighbour, join.centre});
        }
        std::sort(crossJoins_.begin(), crossJoins_.end(),
                  [](const CrossJoin& l, const CrossJoin& r) { return l.key < r.key; });
    }

    // Links the groups of block (bx, by) and the next block along x (alongX) or y that touch
    // across their common side.
    void linkAcrossSide(long long bx, long long by, bool alongX) {
        const CellRegion& region = area_.region();
        // The side's first cell pair: `inner` in the lower block, one step along the axis beyond.
        const int i0 =
            static_cast<int>(alongX ? (bx + 1) * kAnchorBlock - 1 - region.x0 : bx * kAnchorBlock - region.x0);
        const int j0 =
            static_cast<int>(alongX ? by * kAnchorBlock - region.y0 : (by + 1) * kAnchorBlock - 1 - region.y0);
        const int stepI = alongX ? 0 : 1, stepJ = alongX ? 1 : 0;
        const int acrossI = alongX ? 1 : 0, acrossJ = alongX ? 0 : 1;
        const unsigned forward = alongX ? kLinkPlusX : kLinkPlusY;
        const unsigned backward = alongX ? kLinkMinusX : kLinkMinusY;

        groups_.clear();
        const long long key = sideKey(bx, by, alongX);
        const auto first = std::lower_bound(crossJoins_.begin(), crossJoins_.end(), key,
                                            [](const CrossJoin& join, long long k) { return join.key < k; });
        for (auto join = first; join != crossJoins_.end() && join->key == key; ++join) {
            const GridIndex a = cellAt(join->a), b = cellAt(join->b);
            groups_.join(rootOf(a.i, a.j), rootOf(b.i, b.j));
        }
        for (int k = 0; k < kAnchorBlock; ++k) {
            const int i = i0 + k * stepI, j = j0 + k * stepJ;
            const int ni = i + acrossI, nj = j + acrossJ;
            if (occupied(i, j) && occupied(ni, nj) && sameOwner(i, j, ni, nj))
                groups_.join(rootOf(i, j), rootOf(ni, nj));
        }
        for (int k = 0; k < kAnchorBlock; ++k) {
            const int i = i0 + k * stepI, j = j0 + k * stepJ;
            const int ni = i + acrossI, nj = j + acrossJ;
            if (!occupied(i, j) || !occupied(ni, nj)) continue;
            const bool inner = area_.cell(i, j).links != 0, outer = area_.cell(ni, nj).links != 0;
            if (!inner && !outer) continue;
            const std::int32_t a = rootOf(i, j), b = rootOf(ni, nj);
            if (groups_.joined(a, b)) continue;
            if (inner) addLinks(i, j, forward);
            if (outer) addLinks(ni, nj, backward);
            groups_.join(a, b);
        }
    }

    RegionLayout& area_;
    const std::vector<RegionLayout::PlacementJoin>& joins_;
    CellRegion blocks_;
    std::vector<int> columnBlock_;
    std::vector<int> rowBlock_;
    std::vector<CrossJoin> crossJoins_;
    SideGroups groups_;
    std::vector<std::uint8_t>* forest_;  // null, or the links the forest made, per cell
};

long long anchorBlockOf(long long cell) { return floorDiv(cell, kAnchorBlock); }

bool insideAnchoredWorld(const CellRegion& region) {
    return region.x0 >= -kAnchoredCellLimit && region.y0 >= -kAnchoredCellLimit && region.x1 <= kAnchoredCellLimit &&
           region.y1 <= kAnchoredCellLimit;
}

CellRegion grownRegion(const CellRegion& region, int margin) {
    return {region.x0 - margin, region.y0 - margin, region.x1 + margin, region.y1 + margin};
}

namespace {

void layOutArea(const LayerManager* layers, const CellRegion& region, int storey, AnchoredWork& work, bool keepForest) {
    const long long bx0 = anchorBlockOf(region.x0), bx1 = anchorBlockOf(static_cast<long long>(region.x1) - 1);
    const long long by0 = anchorBlockOf(region.y0), by1 = anchorBlockOf(static_cast<long long>(region.y1) - 1);
    work.blocks = {static_cast<int>(bx0 * kAnchorBlock), static_cast<int>(by0 * kAnchorBlock),
                   static_cast<int>((bx1 + 1) * kAnchorBlock), static_cast<int>((by1 + 1) * kAnchorBlock)};
    // The blocks beside them, and the apron their placement needs.
    const CellRegion area = grownRegion(work.blocks, kAnchorBlockCells + kPlacementApron);
    work.area.reset(area, regionMapping(area, storey));
    work.joins.clear();
    if (layers != nullptr) {
        work.area.recordPlacementJoins(&work.joins);
        layers->generateAll(work.area, work.area.mapping(), static_cast<float>(storey));
        work.area.recordPlacementJoins(nullptr);
    }
    work.forestLinks.assign(keepForest ? static_cast<std::size_t>(area.cellCount()) : 0, 0);
    AnchoredLinker(work.area, work.joins, work.blocks, keepForest ? &work.forestLinks : nullptr).link();
}

}  // namespace

void layOutAnchoredWork(const LayerManager* layers, const CellRegion& region, int storey, AnchoredWork& work) {
    layOutArea(layers, region, storey, work, true);
}

void layOutAnchored(const LayerManager* layers, const CellRegion& region, int storey, RegionLayout& out) {
    AnchoredWork work;
    layOutArea(layers, region, storey, work, false);
    out.copyCells(work.area, region);
}

}  // namespace towerloom
