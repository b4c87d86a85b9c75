#include "layers/AnchoredLayout.h"

#include <algorithm>
#include <array>
#include <utility>

#include "layers/LayerManager.h"

namespace towerloom {

namespace {

constexpr long long kAnchorBlock = kAnchorBlockCells;

}  // namespace

// Links a placed working area by the anchored rules (AnchoredLayout.h). The area's disjoint set
// holds each block's groups; a block side's groups get a disjoint set of their own, so that no
// side's links depend on another's.
class AnchoredLinker {
public:
    AnchoredLinker(RegionLayout& area, const std::vector<RegionLayout::PlacementJoin>& joins, const CellRegion& blocks,
                   std::vector<std::uint8_t>* forest)
        : area_(area),
          joins_(joins),
          bx0_(blockOf(blocks.x0)),
          bx1_(blockOf(blocks.x1 - 1LL)),
          by0_(blockOf(blocks.y0)),
          by1_(blockOf(blocks.y1 - 1LL)),
          forest_(forest) {
        const CellRegion& region = area.region();
        columnBlock_.resize(static_cast<std::size_t>(area.extentX()));
        rowBlock_.resize(static_cast<std::size_t>(area.extentY()));
        for (int i = 0; i < area.extentX(); ++i) columnBlock_[static_cast<std::size_t>(i)] = blockOf(region.x0 + i);
        for (int j = 0; j < area.extentY(); ++j) rowBlock_[static_cast<std::size_t>(j)] = blockOf(region.y0 + j);
    }

    void link() {
        linkInsideBlocks();
        sortCrossJoins();
        for (int bx = bx0_ - 1; bx <= bx1_; ++bx)
            for (int by = by0_; by <= by1_; ++by) linkAcrossSide(bx, by, true);
        for (int bx = bx0_; bx <= bx1_; ++bx)
            for (int by = by0_ - 1; by <= by1_; ++by) linkAcrossSide(bx, by, false);
    }

private:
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
    // The side between block (bx, by) and the next one along x (alongX) or y that link() links,
    // numbered from 0; -1 for any other side.
    int sideIndex(int bx, int by, bool alongX) const {
        const int columns = bx1_ - bx0_ + 1, rows = by1_ - by0_ + 1;
        if (alongX) {
            if (bx < bx0_ - 1 || bx > bx1_ || by < by0_ || by > by1_) return -1;
            return (by - by0_) * (columns + 1) + (bx - bx0_ + 1);
        }
        if (bx < bx0_ || bx > bx1_ || by < by0_ - 1 || by > by1_) return -1;
        return rows * (columns + 1) + (by - by0_ + 1) * columns + (bx - bx0_);
    }
    int sideCount() const {
        const int columns = bx1_ - bx0_ + 1, rows = by1_ - by0_ + 1;
        return rows * (columns + 1) + (rows + 1) * columns;
    }

    // The forest inside every block: the window's scan, neighbours only within the cell's block.
    // The forest inside every block linked, and inside the blocks beside them.
    void linkInsideBlocks() {
        // A column of blocks at a time: its cells lie in memory one run after another.
        for (int bx = bx0_ - 1; bx <= bx1_ + 1; ++bx)
            for (int by = by0_ - 1; by <= by1_ + 1; ++by) linkInsideBlock(bx, by);
    }

    // One block's forest, in a disjoint set of the block's own cells, read into arrays of the
    // block's own first. Placement has united the features it joined inside the block (so every
    // group's root lies in it); a feature's own cells are united here, those of a feature whose
    // centre lies in another block where they meet. The links made and the block's groups, each cell under its group's
    // root, are written back to the area.
    void linkInsideBlock(int bx, int by) {
        constexpr int kSide = kAnchorBlockCells;
        constexpr int kCells = kSide * kSide;
        const CellRegion& region = area_.region();
        const int i0 = static_cast<int>(static_cast<long long>(bx) * kSide - region.x0);
        const int j0 = static_cast<int>(static_cast<long long>(by) * kSide - region.y0);
        std::array<std::uint8_t, kCells> parent{}, kind{}, links{}, made{}, size{};
        std::array<bool, kCells> joinedBefore{};
        // Trees joined by size stay a few levels deep: a walk with no writes is quickest here.
        const auto find = [&parent](int at) {
            while (parent[static_cast<std::size_t>(at)] != at) at = parent[static_cast<std::size_t>(at)];
            return at;
        };
        const auto unite = [&](int a, int b) {
            std::size_t ra = static_cast<std::size_t>(find(a)), rb = static_cast<std::size_t>(find(b));
            if (ra == rb) return;
            if (size[ra] > size[rb]) std::swap(ra, rb);
            parent[ra] = static_cast<std::uint8_t>(rb);
            size[rb] = static_cast<std::uint8_t>(size[rb] + size[ra]);
        };
        for (int u = 0; u < kSide; ++u) {
            const std::size_t column = area_.index(i0 + u, j0);
            for (int v = 0; v < kSide; ++v) {
                const int local = u * kSide + v;
                const auto at = static_cast<std::size_t>(local);
                const RegionCell& cell = area_.cells_[column + static_cast<std::size_t>(v)];
                kind[at] = cell.kind;
                links[at] = cell.links;
                size[at] = 1;  // a tree from placement counts as small: only the depth matters
                joinedBefore[at] = area_.parent_[column + static_cast<std::size_t>(v)] >= 0;
                if (!joinedBefore[at]) {  // most cells: no join of placement
                    parent[at] = static_cast<std::uint8_t>(at);
                    continue;
                }
                const GridIndex root =
                    cellAt(static_cast<std::size_t>(area_.findRoot(column + static_cast<std::size_t>(v))));
                parent[at] = static_cast<std::uint8_t>((root.i - i0) * kSide + (root.j - j0));
            }
        }
        for (int u = 0; u < kSide; ++u) {
            for (int v = 0; v < kSide; ++v) {
                const int i = i0 + u, j = j0 + v;
                const int local = u * kSide + v;
                if (kind[static_cast<std::size_t>(local)] != kCovered) continue;
                const RegionCell& cell = area_.cell(i, j);
                const int ownerU = u + cell.ownerDx, ownerV = v + cell.ownerDy;
                if (ownerU >= 0 && ownerU < kSide && ownerV >= 0 && ownerV < kSide) {
                    unite(local, ownerU * kSide + ownerV);
                    continue;
                }
                if (u > 0 && occupied(i - 1, j) && sameOwner(i, j, i - 1, j)) unite(u * kSide + v, (u - 1) * kSide + v);
                if (v > 0 && occupied(i, j - 1) && sameOwner(i, j, i, j - 1)) unite(u * kSide + v, u * kSide + v - 1);
            }
        }
        // The window's scan: x outer, y inner; neighbours -x, +x, -y, +y.
        constexpr int kOrder[4] = {3, 1, 2, 0};
        for (int u = 0; u < kSide; ++u) {
            for (int v = 0; v < kSide; ++v) {
                const int at = u * kSide + v;
                if (kind[static_cast<std::size_t>(at)] == kEmpty || links[static_cast<std::size_t>(at)] == 0) continue;
                for (int d : kOrder) {
                    const int nu = u + kDirections[d].di, nv = v + kDirections[d].dj;
                    if (nu < 0 || nv < 0 || nu >= kSide || nv >= kSide) continue;
                    const int next = nu * kSide + nv;
                    if (kind[static_cast<std::size_t>(next)] == kEmpty || find(next) == find(at)) continue;
                    if (links[static_cast<std::size_t>(next)] != 0)
                        made[static_cast<std::size_t>(next)] |=
                            static_cast<std::uint8_t>(linkBit(oppositeDirection(d)));
                    made[static_cast<std::size_t>(at)] |= static_cast<std::uint8_t>(linkBit(d));
                    unite(next, at);
                }
            }
        }
        for (int at = 0; at < kCells; ++at) {
            const int u = at / kSide, v = at % kSide;
            if (made[static_cast<std::size_t>(at)] != 0) addLinks(i0 + u, j0 + v, made[static_cast<std::size_t>(at)]);
            const int root = find(at);
            if (root == at && !joinedBefore[static_cast<std::size_t>(at)]) continue;
            area_.parent_[area_.index(i0 + u, j0 + v)] =
                root == at ? -1 : static_cast<std::int32_t>(area_.index(i0 + root / kSide, j0 + root % kSide));
        }
    }

    // The side of two blocks a join of placement crosses, or -1.
    int sideOf(const RegionLayout::PlacementJoin& join) const {
        const GridIndex a = cellAt(join.neighbour), b = cellAt(join.centre);
        const int ax = columnBlock(a.i), ay = rowBlock(a.j), bx = columnBlock(b.i), by = rowBlock(b.j);
        if (ay == by && std::abs(ax - bx) == 1) return sideIndex(std::min(ax, bx), ay, true);
        if (ax == bx && std::abs(ay - by) == 1) return sideIndex(ax, std::min(ay, by), false);
        return -1;
    }

    // Placement's joins between two blocks that share a side, by side (a counting sort).
    void sortCrossJoins() {
        sideStart_.assign(static_cast<std::size_t>(sideCount()) + 1, 0);
        for (const RegionLayout::PlacementJoin& join : joins_) {
            const int side = sideOf(join);
            if (side >= 0) ++sideStart_[static_cast<std::size_t>(side) + 1];
        }
        for (std::size_t k = 1; k < sideStart_.size(); ++k) sideStart_[k] += sideStart_[k - 1];
        crossJoins_.resize(sideStart_.back());
        std::vector<std::size_t> next(sideStart_.begin(), sideStart_.end() - 1);
        for (const RegionLayout::PlacementJoin& join : joins_) {
            const int side = sideOf(join);
            if (side >= 0) crossJoins_[next[static_cast<std::size_t>(side)]++] = join;
        }
    }

    // Links the groups of block (bx, by) and the next block along x (alongX) or y that touch
    // across their common side.
    void linkAcrossSide(int bx, int by, bool alongX) {
        const CellRegion& region = area_.region();
        // The side's first cell pair: `inner` in the lower block, one step along the axis beyond.
        const long long x = bx, y = by;
        const int i0 = static_cast<int>(alongX ? (x + 1) * kAnchorBlock - 1 - region.x0 : x * kAnchorBlock - region.x0);
        const int j0 = static_cast<int>(alongX ? y * kAnchorBlock - region.y0 : (y + 1) * kAnchorBlock - 1 - region.y0);
        const int stepI = alongX ? 0 : 1, stepJ = alongX ? 1 : 0;
        const int acrossI = alongX ? 1 : 0, acrossJ = alongX ? 0 : 1;
        const unsigned forward = alongX ? kLinkPlusX : kLinkPlusY;
        const unsigned backward = alongX ? kLinkMinusX : kLinkMinusY;

        groups_.clear();
        const auto side = static_cast<std::size_t>(sideIndex(bx, by, alongX));
        for (std::size_t k = sideStart_[side]; k < sideStart_[side + 1]; ++k) {
            const GridIndex a = cellAt(crossJoins_[k].neighbour), b = cellAt(crossJoins_[k].centre);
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
    int bx0_, bx1_, by0_, by1_;  // the blocks linked on every side
    std::vector<int> columnBlock_;
    std::vector<int> rowBlock_;
    std::vector<RegionLayout::PlacementJoin> crossJoins_;  // by side
    std::vector<std::size_t> sideStart_;                   // side k's joins: [sideStart_[k], sideStart_[k + 1])
    SideGroups groups_;
    std::vector<std::uint8_t>* forest_;  // null, or the links the forest made, per cell
};

int placementApron(const LayerManager* layers) {
    const int baseLayers = layers != nullptr ? std::clamp(layers->baseCount, 0, kMaxBaseLayers) : 0;
    return 2 + 2 * baseLayers;
}

long long anchorBlockOf(long long cell) { return cell >> kAnchorBlockShift; }  // rounds towards minus infinity

bool insideAnchoredWorld(const CellRegion& region) {
    return region.x0 >= -kAnchoredCellLimit && region.y0 >= -kAnchoredCellLimit && region.x1 <= kAnchoredCellLimit &&
           region.y1 <= kAnchoredCellLimit;
}

CellRegion grownRegion(const CellRegion& region, int margin) {
    return {region.x0 - margin, region.y0 - margin, region.x1 + margin, region.y1 + margin};
}

namespace {

// Lays out the working area of `region` into `area` and links it; `all` and `forest` (may be
// null) take placement's joins between features and the links the forest made.
CellRegion layOutArea(const LayerManager* layers, const CellRegion& region, int storey, RegionLayout& area,
                      std::vector<RegionLayout::PlacementJoin>* all, std::vector<std::uint8_t>* forest) {
    const long long bx0 = anchorBlockOf(region.x0), bx1 = anchorBlockOf(static_cast<long long>(region.x1) - 1);
    const long long by0 = anchorBlockOf(region.y0), by1 = anchorBlockOf(static_cast<long long>(region.y1) - 1);
    const CellRegion blocks{static_cast<int>(bx0 * kAnchorBlock), static_cast<int>(by0 * kAnchorBlock),
                            static_cast<int>((bx1 + 1) * kAnchorBlock), static_cast<int>((by1 + 1) * kAnchorBlock)};
    // The blocks beside them, and the apron their placement needs.
    const CellRegion grown = grownRegion(blocks, kAnchorBlockCells + placementApron(layers));
    area.reset(grown, regionMapping(grown, storey));
    std::vector<RegionLayout::PlacementJoin> across;
    if (layers != nullptr) {
        const RegionLayout::BlockJoins joins{kAnchorBlockShift, &across, all};
        area.joinByBlocks(&joins);
        layers->generateAll(area, area.mapping(), static_cast<float>(storey));
        area.joinByBlocks(nullptr);
    }
    if (forest != nullptr) forest->assign(static_cast<std::size_t>(grown.cellCount()), 0);
    AnchoredLinker(area, across, blocks, forest).link();
    return blocks;
}

}  // namespace

void layOutAnchoredWork(const LayerManager* layers, const CellRegion& region, int storey, AnchoredWork& work) {
    work.joins.clear();
    work.blocks = layOutArea(layers, region, storey, work.area, &work.joins, &work.forestLinks);
}

void layOutAnchored(const LayerManager* layers, const CellRegion& region, int storey, RegionLayout& out) {
    layOutArea(layers, region, storey, out, nullptr, nullptr);
    out.narrowTo(region);
}

}  // namespace towerloom
