/*
 * Lays out small storeys of features, builds them and makes a navigation mesh of them, and
 * separately works out what can be reached without looking at the mesh. Storeys filled by node()
 * and shaft() must then go through finish(), which links and builds them; generated() returns them
 * already built. mesh() reads the layouts and the built storeys, while floodFill() and
 * walkableCells() read the layouts alone, so a test can hold one answer against the other. One
 * mapping_ turns world cells into grid indices for every storey.
 */
#include "navigation/nav_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <sstream>
#include <tuple>

#include "building/CellPieces.h"
#include "building/MeshBuilder.h"
#include "entities/GeometrySink.h"
#include "layers/LayerManager.h"
#include "layers/StoreyWindow.h"
#include "navigation/NavTile.h"

namespace towerloom::testing {

namespace {

using NoParts = DiscardingRecorder;

// Expects a feature's centre cell, since kind and height are read from the cell passed in; callers
// resolve it through centreOf or across first.
bool walkable(const GridCell& c) {
    // A node's floor has the walker's headroom only when the node is that tall (a Boxes node,
    // height 0, has its ceiling on its floor); shafts stand a storey high.
    return (c.kind == kNode && c.nodeHeight() >= kNavAgentHeight) || c.kind == kShaft;
}

// Whether the feature centred on (i, j) leaves its side d open (a door, an arm's open end, a
// room's missing wall, a shaft's side towards another shaft).
bool sideOpen(const LevelGrid& grid, int i, int j, int d) {
    const GridCell& c = grid.cell(i, j);
    const unsigned accepted = grid.neighbourLinks(i, j, false);
    if (!hasLink(accepted, d)) return false;
    // A room has no links of its own, so it falls through and opens wherever the neighbours' links
    // allow.
    if (c.kind == kNode && c.links != 0) return hasLink(c.links, d);  // a junction opens only its arms
    return true;
}

// The feature across side d of the feature centred on (i, j): the cell a door there opens into.
bool across(const LevelGrid& grid, int i, int j, int d, int& ni, int& nj) {
    const GridCell& c = grid.cell(i, j);
    // Half the size rounded up steps just past the feature's edge: 1 cell from a 1 x 1 node, 2
    // from the centre of a 3 x 3 shaft, so a shaft at i = 6 covers 5..7 and looks at 8.
    ni = i + kDirections[d].di * ((c.sizeX + 1) / 2);
    nj = j + kDirections[d].dj * ((c.sizeY + 1) / 2);
    if (!grid.contains(ni, nj)) return false;
    // The cell reached may be the rim of a larger feature, so it is replaced by that feature's
    // centre, the form in which floodFill compares and stores features.
    const GridIndex at = grid.positionOf(centreOf(grid, ni, nj));
    ni = at.i;
    nj = at.j;
    return true;
}

}  // namespace

const GridCell& centreOf(const LevelGrid& grid, int i, int j) {
    const GridCell* c = &grid.cell(i, j);
    while (c->owner != nullptr) c = c->owner;
    return *c;
}

NavStoreys::NavStoreys(int storeyCount, int firstStorey, int size, int x0, int y0)
    : first_(firstStorey), cells_{x0, y0, x0 + size, y0 + size}, levels_(static_cast<size_t>(storeyCount)) {
    // One world unit per cell: the span equals the cell count. cells_ ends one past the last cell,
    // so size 12 at x0 = 3 holds cells 3..14 and ends at 15.
    mapping_.minX = static_cast<float>(x0);
    mapping_.minY = static_cast<float>(y0);
    mapping_.cellsX = mapping_.cellsY = size;
    mapping_.spanX = mapping_.spanY = static_cast<float>(size);
    mapping_.maxX = mapping_.minX + mapping_.spanX;
    mapping_.maxY = mapping_.minY + mapping_.spanY;
    for (Level& level : levels_) {
        level.layout->clear();
        // Cell centres as a generated storey has them (clear keeps them).
        for (int i = 0; i < kGridSide; ++i)
            for (int j = 0; j < kGridSide; ++j) {
                const GridPoint p = mapping_.cellCenter(i, j);
                level.layout->cell(i, j).centerX = p.x;
                level.layout->cell(i, j).centerY = p.y;
            }
    }
}

NavStoreys NavStoreys::generated(const LayerManager& layers, int firstStorey, int lastStorey, float focusX,
                                 float focusY, int size) {
    const GridMapping window = windowAround(focusX, focusY, size, size, 0.0f);
    // Both storey bounds are inclusive: storeys 2..4 make 3 levels. The corner is cast to int,
    // which is exact only for whole minX and minY.
    NavStoreys out(lastStorey - firstStorey + 1, firstStorey, size, static_cast<int>(window.minX),
                   static_cast<int>(window.minY));
    for (int s = firstStorey; s <= lastStorey; ++s) {
        Level& level = out.levels_[out.index(s)];
        const GridMapping mapping = windowAround(focusX, focusY, size, size, static_cast<float>(s));
        // Layout and shapes are both complete after this loop, so finish() is not called on the
        // result; it would rebuild the storeys with an empty layer manager.
        generateStorey(*level.layout, &layers, mapping, s);
        NoParts parts;
        buildStorey(*level.layout, *level.built, layers, parts, 0, storeyFloorZ(s), nullptr, true);
    }
    return out;
}

void NavStoreys::node(int storey, int x, int y, float height, unsigned links, float bevel) {
    LevelGrid& grid = *levels_[index(storey)].layout;
    const GridIndex at = mapping_.cellAt(static_cast<float>(x), static_cast<float>(y));
    // A failed ASSERT returns from node() only: the test is marked failed, height and bevel stay
    // unset, and the caller carries on.
    ASSERT_TRUE(grid.placeFeature(mapping_, 1, kNode, at.i, at.j, links, 1, 1, 1));
    grid.cell(at.i, at.j).nodeHeight() = height;
    grid.cell(at.i, at.j).bevel() = bevel;
}

void NavStoreys::shaft(int x, int y, float height) {
    for (Level& level : levels_) {
        const GridIndex at = mapping_.cellAt(static_cast<float>(x), static_cast<float>(y));
        ASSERT_TRUE(level.layout->placeFeature(mapping_, 2, kShaft, at.i, at.j, kAllLinks, 3, 3, -1));
        level.layout->cell(at.i, at.j).nodeHeight() = height;
    }
}

void NavStoreys::finish() {
    LayerManager none;
    for (size_t k = 0; k < levels_.size(); ++k) {
        Level& level = levels_[k];
        // Linking comes before building so that the shapes are made from the linked layout. node()
        // and shaft() write to the layout alone, so a feature placed after finish() does not reach
        // the built storey.
        level.layout->connectNeighbours();
        level.built->clear();
        NoParts parts;
        buildStorey(*level.layout, *level.built, none, parts, 0, storeyFloorZ(first_ + static_cast<int>(k)), nullptr,
                    true);
    }
}

std::unique_ptr<NavMesh> NavStoreys::mesh() const {
    const NavTileGrid grid = tileGridFor(cells_);
    std::vector<NavTile> tiles;
    std::vector<std::vector<long>> features;
    for (size_t k = 0; k < levels_.size(); ++k) {
        NavPiece piece;
        piece.layout = levels_[k].layout.get();
        piece.mapping = &mapping_;
        piece.built = levels_[k].built.get();
        // The top storey has nothing above it and passes null.
        piece.above = k + 1 < levels_.size() ? levels_[k + 1].built.get() : nullptr;
        piece.storey = first_ + static_cast<int>(k);
        piece.cells = cells_;
        // k is both the tile's layer and its place in `tiles`, and `features` is filled in the
        // same order, so entry k of each describes the same storey.
        tiles.push_back(buildNavTile(piece, grid, static_cast<int>(k)));
        features.push_back(featuresOf(*piece.layout, mapping_, cells_));
    }
    auto mesh = std::make_unique<NavMesh>();
    std::string error;
    EXPECT_TRUE(mesh->assemble(grid, std::move(tiles), std::move(features), error)) << error;
    return mesh;
}

// Breadth-first over features, each named by its storey and centre indices, so a 3 x 3 shaft is
// visited once and not nine times. A start outside the window or on a feature that is not walkable
// gives an empty set; the storey itself must be one of this object's.
std::set<NavCell> NavStoreys::floodFill(int storey, int x, int y) const {
    struct Feature {
        int storey, i, j;
        bool operator<(const Feature& o) const { return std::tie(storey, i, j) < std::tie(o.storey, o.i, o.j); }
    };
    const GridIndex start = mapping_.cellAt(static_cast<float>(x), static_cast<float>(y));
    const LevelGrid& first = layout(storey);
    if (!first.contains(start.i, start.j) || !walkable(centreOf(first, start.i, start.j))) return {};
    const GridIndex home = first.positionOf(centreOf(first, start.i, start.j));
    std::set<Feature> seen{{storey, home.i, home.j}};
    std::deque<Feature> open{{storey, home.i, home.j}};
    while (!open.empty()) {
        const Feature f = open.front();
        open.pop_front();
        const LevelGrid& grid = layout(f.storey);
        const GridCell& c = grid.cell(f.i, f.j);
        for (int d = 0; d < 4; ++d) {
            int ni = 0, nj = 0;
            if (!sideOpen(grid, f.i, f.j, d) || !across(grid, f.i, f.j, d, ni, nj)) continue;
            const GridCell& n = grid.cell(ni, nj);
            if (!walkable(n) || !sideOpen(grid, ni, nj, oppositeDirection(d))) continue;
            // The neighbour's door on that side must open back into this feature.
            int bi = 0, bj = 0;
            // Stops a passage into the flank of a larger feature. A node at (8, 4) looking towards
            // -x meets cell (7, 4) of a shaft centred on (6, 3), but the shaft's +x side leads to
            // (8, 3), so the two do not join.
            if (!across(grid, ni, nj, oppositeDirection(d), bi, bj) || bi != f.i || bj != f.j) continue;
            // Lintels over a lower neighbour leave the lower node's height to pass under.
            if (std::fmin(c.nodeHeight(), n.nodeHeight()) < kNavAgentHeight) continue;
            // Features are marked when queued, not when taken out, so two neighbours reaching the
            // same one cannot queue it twice.
            if (seen.insert({f.storey, ni, nj}).second) open.push_back({f.storey, ni, nj});
        }
        // A shaft's cars carry the walker to the same shaft one storey up.
        if (c.kind == kShaft && f.storey < lastStorey()) {
            // The same indices serve on the next storey because all layouts share one mapping.
            // Nothing is added for the way down, so a fill started above never reaches the storeys
            // below.
            const GridCell& up = layout(f.storey + 1).cell(f.i, f.j);
            if (up.kind == kShaft && seen.insert({f.storey + 1, f.i, f.j}).second)
                open.push_back({f.storey + 1, f.i, f.j});
        }
    }
    // Widens the features reached to all the cells they own and turns grid indices into world
    // cells: with x0 = 3, index 5 becomes cell 8.
    std::set<NavCell> cells;
    for (int s = first_; s <= lastStorey(); ++s) {
        const LevelGrid& grid = layout(s);
        for (int i = 0; i < mapping_.cellsX; ++i)
            for (int j = 0; j < mapping_.cellsY; ++j) {
                if (grid.cell(i, j).kind == kEmpty) continue;
                const GridIndex c = grid.positionOf(centreOf(grid, i, j));
                if (seen.count({s, c.i, c.j}) != 0) cells.insert({s, cells_.x0 + i, cells_.y0 + j});
            }
    }
    return cells;
}

// Whatever floodFill returns is a subset of this, so the cells left over are walkable floor that
// cannot be reached from its start.
std::set<NavCell> NavStoreys::walkableCells() const {
    std::set<NavCell> cells;
    for (int s = first_; s <= lastStorey(); ++s)
        for (int i = 0; i < mapping_.cellsX; ++i)
            for (int j = 0; j < mapping_.cellsY; ++j) {
                const LevelGrid& grid = layout(s);
                if (grid.cell(i, j).kind != kEmpty && walkable(centreOf(grid, i, j)))
                    cells.insert({s, cells_.x0 + i, cells_.y0 + j});
            }
    return cells;
}

// x and y are not rounded, so a test can place the eye off a cell's centre, as close to a wall as
// it needs.
Vector3d eyeAt(int storey, float x, float y) { return {x, y, storeyFloorZ(storey) + kNavEyeHeight}; }

std::string describe(const std::set<NavCell>& cells) {
    std::ostringstream out;
    for (const NavCell& c : cells) out << "(" << c.storey << ": " << c.x << "," << c.y << ") ";
    return out.str();
}

}  // namespace towerloom::testing
