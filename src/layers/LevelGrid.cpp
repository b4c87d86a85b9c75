/*
 * Stores one storey as a fixed array of cells beside a disjoint set over the same cells, and lets
 * the shared layout rules work on both. Placement and linking go through two small adapters, one
 * that reads the grid and one that also writes it, so the rules themselves hold no storage. A
 * storey starts with clear, then features are placed, then connectNeighbours links them; cells
 * placed after that get no links from it.
 */
#include "layers/LevelGrid.h"

#include <atomic>

#include "layers/LayoutRules.h"

namespace towerloom {

namespace {
// Process-wide: serials tell features of both cached storeys apart. Grids are made on several
// threads at once (the runtime library's workers), and a long run wraps the count (in C++20 the
// conversion to int is modular), which only two grids built some four billion cells apart could notice.
std::atomic<unsigned> nextCellSerial{0};
}  // namespace

// Relaxed order is enough: the serial only has to be distinct, and no other data is published
// through it.
GridCell::GridCell() : serial(static_cast<int>(nextCellSerial.fetch_add(1, std::memory_order_relaxed))) {}

void GridCell::reset() {
    links = 0;
    kind = kEmpty;
    sizeX = sizeY = sizeZ = 1;
    params.fill(0.0f);
    layerId = -1;
    owner = nullptr;
}

LevelGrid::LevelGrid() { clear(); }

void LevelGrid::clear() {
    // A root is marked by -1 because 0 is a valid cell index.
    unionParent_.fill(-1);
    unionRank_.fill(0);
    linkGroups = kGridCellCount;
    for (auto& column : cells)
        for (GridCell& c : column) c.reset();
}

// Cells lie column after column, so cell (2, 5) has index 2 * 30 + 5 = 65, and positionOf gets
// back 65 / 30 = 2 and 65 % 30 = 5.
int LevelGrid::indexOf(const GridCell& c) const { return static_cast<int>(&c - &cells[0][0]); }

GridIndex LevelGrid::positionOf(const GridCell& c) const {
    const int index = indexOf(c);
    return GridIndex{index / kGridSide, index % kGridSide};
}

int LevelGrid::findRoot(int index) {
    int root = index;
    while (unionParent_[root] >= 0) root = unionParent_[root];
    // Second pass hangs every cell on the path directly under the root, which shortens later
    // searches; this write is why sameGroup cannot be const.
    while (unionParent_[index] >= 0) {
        const int next = unionParent_[index];
        unionParent_[index] = root;
        index = next;
    }
    return root;
}

bool LevelGrid::sameGroup(const GridCell& a, const GridCell& b) { return findRoot(indexOf(a)) == findRoot(indexOf(b)); }

void LevelGrid::join(const GridCell& a, const GridCell& b) {
    const int ra = findRoot(indexOf(a));
    const int rb = findRoot(indexOf(b));
    // Leaving here keeps linkGroups exact: a 3 x 3 feature on a cleared grid makes eight
    // successful joins, 900 to 892.
    if (ra == rb) return;
    if (unionRank_[ra] < unionRank_[rb]) {
        unionParent_[ra] = rb;
    } else if (unionRank_[ra] > unionRank_[rb]) {
        unionParent_[rb] = ra;
    } else {
        unionParent_[ra] = rb;
        // Only a tie deepens the tree, so rank grows here alone.
        ++unionRank_[rb];
    }
    --linkGroups;
}

namespace {

// The cell accessors the shared layout rules read this grid through.
class GridReader {
public:
    explicit GridReader(const LevelGrid& grid) : grid_(grid) {}
    int extentX() const { return kGridSide; }
    int extentY() const { return kGridSide; }
    bool contains(int i, int j) const { return grid_.contains(i, j); }
    CellKind kindAt(int i, int j) const { return grid_.cell(i, j).kind; }
    unsigned linksAt(int i, int j) const { return grid_.cell(i, j).links; }
    int sizeXAt(int i, int j) const { return grid_.cell(i, j).sizeX; }
    int sizeYAt(int i, int j) const { return grid_.cell(i, j).sizeY; }
    GridIndex centreOf(int i, int j) const {
        const GridCell& c = grid_.cell(i, j);
        // Only covered cells have an owner; a centre or empty cell answers with itself.
        return c.owner != nullptr ? grid_.positionOf(*c.owner) : GridIndex{i, j};
    }

private:
    const LevelGrid& grid_;
};

// ... and write it through.
class GridAccess : public GridReader {
public:
    explicit GridAccess(LevelGrid& grid) : GridReader(grid), grid_(grid) {}
    void addLinks(int i, int j, unsigned bits) { grid_.cell(i, j).links |= bits; }
    bool sameGroupAt(GridIndex a, GridIndex b) { return grid_.sameGroup(cellAt(a), cellAt(b)); }
    void joinAt(GridIndex a, GridIndex b) { grid_.join(cellAt(a), cellAt(b)); }
    void coverCell(int x, int y, GridIndex centre, float cx, float cy, int layerId) {
        GridCell& c = grid_.cell(x, y);
        // Clears links too, so connectNeighbours never starts from a covered cell.
        c.reset();
        c.kind = kCovered;
        c.centerX = cx;
        c.centerY = cy;
        c.layerId = layerId;
        c.owner = &cellAt(centre);
    }
    void setCentre(int i, int j, CellKind kind, unsigned links, float cx, float cy, int sx, int sy, int sz,
                   int layerId) {
        GridCell& home = grid_.cell(i, j);
        // Also zeroes node height and bevel, so those must be set after placement.
        home.reset();
        home.links = links;
        home.kind = kind;
        home.centerX = cx;
        home.centerY = cy;
        home.sizeX = sx;
        home.sizeY = sy;
        home.sizeZ = sz;
        home.layerId = layerId;
    }

private:
    GridCell& cellAt(GridIndex p) const { return grid_.cell(p.i, p.j); }
    LevelGrid& grid_;
};

}  // namespace

bool LevelGrid::placeFeature(const GridMapping& mapping, int layerId, CellKind kind, int i, int j, unsigned links,
                             int sizeX, int sizeY, int sizeZ) {
    GridAccess access(*this);
    // Every refusal comes before the first write, so false leaves the cells unchanged.
    return layout_rules::placeFeature(access, mapping, layerId, kind, i, j, links, sizeX, sizeY, sizeZ);
}

unsigned LevelGrid::neighbourLinks(int i, int j, bool strict) const {
    return layout_rules::neighbourLinks(GridReader(*this), i, j, strict);
}

void LevelGrid::connectNeighbours() {
    GridAccess access(*this);
    layout_rules::connectNeighbours(access);
}

}  // namespace towerloom
