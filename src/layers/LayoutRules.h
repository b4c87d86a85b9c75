// LayoutRules: how features are placed and linked on a storey, written once for every layout
// (the window's LevelGrid and the RegionLayout of any rectangle of cells). A layout type `G`
// offers these cell accessors, with (i, j) inside its extent unless said otherwise:
//   int extentX(), extentY()               cells held along x and y
//   bool contains(i, j)                    any (i, j)
//   CellKind kindAt(i, j); unsigned linksAt(i, j); void addLinks(i, j, bits)
//   int sizeXAt(i, j), sizeYAt(i, j)       stored sizes
//   GridIndex centreOf(i, j)               the owner of a Covered cell, else (i, j) itself
//   bool sameGroupAt(a, b); void joinAt(a, b)   disjoint set; on equal ranks a's root goes under b's
//   void coverCell(x, y, centre, cx, cy, layerId)          a Covered cell of the feature at `centre`
//   void setCentre(i, j, kind, links, cx, cy, sx, sy, sz, layerId)   the feature's centre cell
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "layers/FeatureGrid.h"
#include "layers/LinkBits.h"

namespace towerloom::layout_rules {

// A feature's size may only be centred where the rounded world coordinate is a multiple of it.
inline bool aligned(float centre, int size) {
    const float rounded = std::round(centre);
    const float quotient = rounded / static_cast<float>(size);
    const float fraction = quotient - std::floor(quotient);
    return !(std::fabs(fraction) > 0.00001f);
}

// Directions (bits) in which the feature centred on (i, j) may link to the neighbouring feature
// (size + 1) / 2 cells away. Non-strict: a neighbour that requested the opposite direction or no
// links at all accepts. Strict: only one that requested the opposite direction and is not a Shaft.
template <class G>
unsigned neighbourLinks(const G& grid, int i, int j, bool strict) {
    if (!grid.contains(i, j)) return 0;
    const int hx = (grid.sizeXAt(i, j) + 1) / 2;
    const int hy = (grid.sizeYAt(i, j) + 1) / 2;
    unsigned result = 0;
    for (int d = 0; d < 4; ++d) {
        const int ni = i + kDirections[d].di * hx;
        const int nj = j + kDirections[d].dj * hy;
        if (!grid.contains(ni, nj)) continue;
        const GridIndex o = grid.centreOf(ni, nj);
        const CellKind kind = grid.kindAt(o.i, o.j);
        if (kind == kEmpty) continue;
        const unsigned links = grid.linksAt(o.i, o.j);
        bool accepts = hasLink(links, oppositeDirection(d));
        if (strict) {
            if (kind == kShaft) accepts = false;
        } else if (links == 0) {
            accepts = true;
        }
        if (accepts) result |= linkBit(d);
    }
    return result;
}

template <class G>
bool placeFeature(G& grid, const GridMapping& mapping, int layerId, CellKind kind, int i, int j, unsigned links,
                  int sizeX, int sizeY, int sizeZ) {
    if (!grid.contains(i, j)) return false;
    const GridPoint centre = mapping.cellCenter(i, j);
    if (!aligned(centre.x, sizeX) || !aligned(centre.y, sizeY)) return false;

    const int hx = (sizeX - 1) / 2;
    const int hy = (sizeY - 1) / 2;
    const int usedX = std::min(mapping.cellsX, grid.extentX());
    const int usedY = std::min(mapping.cellsY, grid.extentY());
    const int x0 = std::max(0, i - hx), x1 = std::min(usedX - 1, i + hx);
    const int y0 = std::max(0, j - hy), y1 = std::min(usedY - 1, j + hy);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            if (grid.kindAt(x, y) != kEmpty) return false;

    const GridIndex home{i, j};
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (x == i && y == j) continue;
            grid.coverCell(x, y, home, centre.x, centre.y, layerId);
            grid.joinAt(GridIndex{x, y}, home);
        }
    }
    grid.setCentre(i, j, kind, links, centre.x, centre.y, std::abs(sizeX), std::abs(sizeY), std::abs(sizeZ), layerId);
    if (links == 0) return true;

    // Merge with the neighbouring features this one may link to; the bits come later.
    const unsigned accepted = neighbourLinks(grid, i, j, false);
    const int reachX = (sizeX + 1) / 2;
    const int reachY = (sizeY + 1) / 2;
    struct Step {
        unsigned bit;
        int di;
        int dj;
    };
    const Step steps[4] = {
        {kLinkPlusX, reachX, 0}, {kLinkMinusX, -reachX, 0}, {kLinkPlusY, 0, reachY}, {kLinkMinusY, 0, -reachY}};
    for (const Step& s : steps) {
        if ((accepted & links & s.bit) != 0 && grid.contains(i + s.di, j + s.dj))
            grid.joinAt(GridIndex{i + s.di, j + s.dj}, home);
    }
    return true;
}

// Links touching occupied cells of different groups into a spanning forest (scan order i outer,
// j inner; neighbours -x, +x, -y, +y).
template <class G>
void connectNeighbours(G& grid) {
    // Directions in the order the touching cells are visited: -x, +x, -y, +y.
    constexpr int kOrder[4] = {3, 1, 2, 0};
    const int extentX = grid.extentX(), extentY = grid.extentY();
    for (int i = 0; i < extentX; ++i) {
        for (int j = 0; j < extentY; ++j) {
            if (grid.kindAt(i, j) == kEmpty || grid.linksAt(i, j) == 0) continue;
            const GridIndex c{i, j};
            for (int d : kOrder) {
                const GridIndex n{i + kDirections[d].di, j + kDirections[d].dj};
                if (!grid.contains(n.i, n.j)) continue;
                if (grid.kindAt(n.i, n.j) == kEmpty || grid.sameGroupAt(n, c)) continue;
                if (grid.linksAt(n.i, n.j) != 0) grid.addLinks(n.i, n.j, linkBit(oppositeDirection(d)));
                grid.addLinks(i, j, linkBit(d));
                grid.joinAt(n, c);
            }
        }
    }
}

}  // namespace towerloom::layout_rules
