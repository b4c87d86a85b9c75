#include "layers/LevelGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace towerloom {

namespace {
int nextCellSerial = 0;  // process-wide: serials tell features of both cached storeys apart

// A feature's size may only be centred where the rounded world coordinate is a multiple of it.
bool aligned(float centre, int size) {
    const float rounded = std::round(centre);
    const float quotient = rounded / static_cast<float>(size);
    const float fraction = quotient - std::floor(quotient);
    return !(std::fabs(fraction) > 0.00001f);
}
}  // namespace

GridCell::GridCell() : serial(nextCellSerial++) {}

void GridCell::reset() {
    links = 0;
    kind = Empty;
    size_x = size_y = size_z = 1;
    params.fill(0.0f);
    layer_id = -1;
    owner = nullptr;
}

LevelGrid::LevelGrid() { clear(); }

void LevelGrid::clear() {
    set_parent_.fill(-1);
    set_rank_.fill(0);
    link_groups = kGridCellCount;
    for (auto& column : cells)
        for (GridCell& c : column) c.reset();
}

int LevelGrid::indexOf(const GridCell& c) const {
    return static_cast<int>(&c - &cells[0][0]);
}

GridIndex LevelGrid::positionOf(const GridCell& c) const {
    const int index = indexOf(c);
    return GridIndex{index / kGridSide, index % kGridSide};
}

int LevelGrid::findRoot(int index) {
    int root = index;
    while (set_parent_[root] >= 0) root = set_parent_[root];
    while (set_parent_[index] >= 0) {
        const int next = set_parent_[index];
        set_parent_[index] = root;
        index = next;
    }
    return root;
}

bool LevelGrid::sameGroup(const GridCell& a, const GridCell& b) {
    return findRoot(indexOf(a)) == findRoot(indexOf(b));
}

void LevelGrid::join(const GridCell& a, const GridCell& b) {
    const int ra = findRoot(indexOf(a));
    const int rb = findRoot(indexOf(b));
    if (ra == rb) return;
    if (set_rank_[ra] < set_rank_[rb]) {
        set_parent_[ra] = rb;
    } else if (set_rank_[ra] > set_rank_[rb]) {
        set_parent_[rb] = ra;
    } else {
        set_parent_[ra] = rb;
        ++set_rank_[rb];
    }
    --link_groups;
}

bool LevelGrid::placeFeature(const GridMapping& mapping, int layer_id, CellKind kind, int i, int j,
                             unsigned links, int size_x, int size_y, int size_z) {
    if (!contains(i, j)) return false;
    const GridPoint centre = mapping.cellCenter(i, j);
    if (!aligned(centre.x, size_x) || !aligned(centre.y, size_y)) return false;

    const int hx = (size_x - 1) / 2;
    const int hy = (size_y - 1) / 2;
    const int usedX = std::min(mapping.cells_x, kGridSide);
    const int usedY = std::min(mapping.cells_y, kGridSide);
    const int x0 = std::max(0, i - hx), x1 = std::min(usedX - 1, i + hx);
    const int y0 = std::max(0, j - hy), y1 = std::min(usedY - 1, j + hy);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            if (cells[x][y].kind != Empty) return false;

    GridCell& home = cells[i][j];
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (x == i && y == j) continue;
            GridCell& c = cells[x][y];
            c.reset();
            c.kind = Covered;
            c.center_x = centre.x;
            c.center_y = centre.y;
            c.layer_id = layer_id;
            c.owner = &home;
            join(c, home);
        }
    }

    home.reset();
    home.links = links;
    home.kind = kind;
    home.center_x = centre.x;
    home.center_y = centre.y;
    home.size_x = std::abs(size_x);
    home.size_y = std::abs(size_y);
    home.size_z = std::abs(size_z);
    home.layer_id = layer_id;
    if (links == 0) return true;

    // Merge with the neighbouring features this one may link to; the bits come later.
    const unsigned accepted = neighbourLinks(i, j, false);
    const int reachX = (size_x + 1) / 2;
    const int reachY = (size_y + 1) / 2;
    struct Step { unsigned bit; int di; int dj; };
    const Step steps[4] = {{kLinkPlusX, reachX, 0}, {kLinkMinusX, -reachX, 0},
                           {kLinkPlusY, 0, reachY}, {kLinkMinusY, 0, -reachY}};
    for (const Step& s : steps) {
        if ((accepted & links & s.bit) != 0 && contains(i + s.di, j + s.dj))
            join(cells[i + s.di][j + s.dj], home);
    }
    return true;
}

unsigned LevelGrid::neighbourLinks(int i, int j, bool strict) const {
    if (!contains(i, j)) return 0;
    const GridCell& self = cells[i][j];
    const int hx = (self.size_x + 1) / 2;
    const int hy = (self.size_y + 1) / 2;
    unsigned result = 0;
    for (int d = 0; d < 4; ++d) {
        const int ni = i + kDirections[d].di * hx;
        const int nj = j + kDirections[d].dj * hy;
        if (!contains(ni, nj)) continue;
        const GridCell& n = cells[ni][nj];
        const GridCell& o = n.owner != nullptr ? *n.owner : n;
        if (o.kind == Empty) continue;
        bool accepts = hasLink(o.links, oppositeDirection(d));
        if (strict) {
            if (o.kind == Shaft) accepts = false;
        } else if (o.links == 0) {
            accepts = true;
        }
        if (accepts) result |= linkBit(d);
    }
    return result;
}

void LevelGrid::connectNeighbours() {
    // Directions in the order the touching cells are visited: -x, +x, -y, +y.
    constexpr int kOrder[4] = {3, 1, 2, 0};
    for (int i = 0; i < kGridSide; ++i) {
        for (int j = 0; j < kGridSide; ++j) {
            GridCell& c = cells[i][j];
            if (c.kind == Empty || c.links == 0) continue;
            for (int d : kOrder) {
                const int ni = i + kDirections[d].di;
                const int nj = j + kDirections[d].dj;
                if (!contains(ni, nj)) continue;
                GridCell& n = cells[ni][nj];
                if (n.kind == Empty || sameGroup(n, c)) continue;
                if (n.links != 0) n.links |= linkBit(oppositeDirection(d));
                c.links |= linkBit(d);
                join(n, c);
            }
        }
    }
}

}  // namespace towerloom
