// The anchored layout: any two regions agree on every cell they share, links included; touching
// features are joined inside the one or two blocks holding the touching cells; the links the
// forest adds close no loop inside a block or two blocks beside each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "layers/AnchoredLayout.h"
#include "layers/LayerManager.h"
#include "layers/RegionLayout.h"
#include "persistence/example_scenes.h"

namespace towerloom {
namespace {

using testing::ExampleScene;
using testing::exampleScenes;

// Both ends are included by the loops below, so six storeys are tried, two of them below 0.
constexpr int kFirstStorey = -2;
constexpr int kLastStorey = 3;

// The low corner is drawn from -reach..reach on each axis and each side is at least 1, so the
// region is never empty. x1 and y1 are exclusive, as in the other regions here.
CellRegion randomRegion(std::mt19937& random, int reach, int maxSide) {
    std::uniform_int_distribution<int> corner(-reach, reach);
    std::uniform_int_distribution<int> side(1, maxSide);
    const int x0 = corner(random), y0 = corner(random);
    return {x0, y0, x0 + side(random), y0 + side(random)};
}

// A region overlapping `a` by at least one cell.
CellRegion overlapping(std::mt19937& random, const CellRegion& a, int maxSide) {
    // The cell (cx, cy) drawn here is the one both regions will share. `a` must not be empty, or
    // a.x1 - 1 would fall below a.x0 and the distribution's range would be invalid.
    std::uniform_int_distribution<int> inX(a.x0, a.x1 - 1), inY(a.y0, a.y1 - 1);
    std::uniform_int_distribution<int> side(1, maxSide);
    const int cx = inX(random), cy = inY(random);
    std::uniform_int_distribution<int> before(0, maxSide - 1);
    // The remainder is 0..maxSide - 1, so the low corner never passes the shared cell, and a side
    // of at least 1 keeps the divisor from being 0.
    const int x0 = cx - before(random) % side(random), y0 = cy - before(random) % side(random);
    // The far edge is raised to cx + 1 when the side drawn is too short to reach the shared cell:
    // with cx 10, x0 4 and side 3 the edge would be 7, so it becomes 11.
    return {x0, y0, std::max(x0 + side(random), cx + 1), std::max(y0 + side(random), cy + 1)};
}

// Every fact of world cell (x, y) in both layouts.
void expectSameCell(const RegionLayout& a, const RegionLayout& b, int x, int y) {
    // Cells are read by their offset from the region's low corner, so one world cell has different
    // indices in the two layouts: x 5 is column 8 in a region starting at -3.
    const int ai = x - a.region().x0, aj = y - a.region().y0;
    const int bi = x - b.region().x0, bj = y - b.region().y0;
    const RegionCell& p = a.cell(ai, aj);
    const RegionCell& q = b.cell(bi, bj);
    SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y));
    // A failed ASSERT returns from this helper only, not from the test, so callers have to look at
    // HasFatalFailure themselves.
    ASSERT_EQ(p.kind, q.kind);
    ASSERT_EQ(p.links, q.links);
    ASSERT_EQ(p.sizeX, q.sizeX);
    ASSERT_EQ(p.sizeY, q.sizeY);
    ASSERT_EQ(p.sizeZ, q.sizeZ);
    ASSERT_EQ(p.ownerDx, q.ownerDx);
    ASSERT_EQ(p.ownerDy, q.ownerDy);
    ASSERT_EQ(p.nodeHeight, q.nodeHeight);
    ASSERT_EQ(p.bevel, q.bevel);
    ASSERT_EQ(a.layerIdAt(ai, aj), b.layerIdAt(bi, bj));
    const GridPoint pc = a.centrePoint(ai, aj), qc = b.centrePoint(bi, bj);
    ASSERT_EQ(pc.x, qc.x);
    ASSERT_EQ(pc.y, qc.y);
}

// Counts the cells the two layouts share and checks each.
long long expectAgree(const RegionLayout& a, const RegionLayout& b) {
    // This is the intersection of two half-open rectangles. If the regions are disjoint on an
    // axis, the low end is not below the high end, no cell is visited and the result is 0.
    const int x0 = std::max(a.region().x0, b.region().x0), x1 = std::min(a.region().x1, b.region().x1);
    const int y0 = std::max(a.region().y0, b.region().y0), y1 = std::min(a.region().y1, b.region().y1);
    long long shared = 0;
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            expectSameCell(a, b, x, y);
            // Stopping at the first differing cell keeps one mismatch from being reported for each
            // cell after it. The differing cell is not counted.
            if (::testing::Test::HasFatalFailure()) return shared;
            ++shared;
        }
    }
    return shared;
}

class AnchoredScenes : public ::testing::TestWithParam<std::string> {};

TEST_P(AnchoredScenes, OverlappingRegionsAgreeOnEverySharedCell) {
    ExampleScene scene(GetParam());
    // The fixed seed gives the same regions on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(2027);
    long long occupied = 0;
    for (int storey = kFirstStorey; storey <= kLastStorey; ++storey) {
        for (int pair = 0; pair < 4; ++pair) {
            const CellRegion first = randomRegion(random, 150, 70);
            const CellRegion second = overlapping(random, first, 70);
            SCOPED_TRACE("storey " + std::to_string(storey) + " regions " + std::to_string(first.x0) + "," +
                         std::to_string(first.y0) + ".." + std::to_string(first.x1) + "," + std::to_string(first.y1) +
                         " and " + std::to_string(second.x0) + "," + std::to_string(second.y0) + ".." +
                         std::to_string(second.x1) + "," + std::to_string(second.y1));
            RegionLayout a, b;
            layOutAnchored(&scene.layers(), first, storey, a);
            layOutAnchored(&scene.layers(), second, storey, b);
            // overlapping() guarantees a shared cell, so a count of 0 means that nothing was
            // compared or that the first shared cell already differed.
            EXPECT_GT(expectAgree(a, b), 0);
            if (HasFatalFailure()) return;
            for (int i = 0; i < a.extentX(); ++i)
                for (int j = 0; j < a.extentY(); ++j) occupied += a.cell(i, j).kind != kEmpty ? 1 : 0;
        }
    }
    // Two empty layouts agree trivially, so the test also demands that at least one cell of the
    // first regions was occupied.
    EXPECT_GT(occupied, 0) << "the scene places nothing in the regions tried";
}

TEST_P(AnchoredScenes, PiecesCutAnyWayAreTheRegionWhole) {
    ExampleScene scene(GetParam());
    std::mt19937 random(7);
    // The region is 82 by 74 cells and none of its edges is a multiple of the block size 8, so it
    // cuts through blocks on all four sides.
    const CellRegion whole{-37, -23, 45, 51};
    for (int storey : {0, 1}) {
        RegionLayout region;
        layOutAnchored(&scene.layers(), whole, storey, region);
        // Random cuts along x and y, each piece laid out on its own.
        for (int cut = 0; cut < 2; ++cut) {
            std::vector<int> xs{whole.x0, whole.x1}, ys{whole.y0, whole.y1};
            // Cuts are drawn strictly between the edges, so a cut never coincides with the
            // region's own border.
            std::uniform_int_distribution<int> atX(whole.x0 + 1, whole.x1 - 1), atY(whole.y0 + 1, whole.y1 - 1);
            for (int k = 0; k < 3; ++k) {
                xs.push_back(atX(random));
                ys.push_back(atY(random));
            }
            // std::unique removes only neighbouring equal values, so the sort must come first. A
            // repeated cut left in the list would produce a piece of zero width.
            std::sort(xs.begin(), xs.end());
            std::sort(ys.begin(), ys.end());
            xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
            ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
            // Neighbouring cuts bound half-open pieces that tile the region without gap or
            // overlap. Three distinct cuts per axis give five edges, hence four strips each way
            // and 16 pieces.
            for (std::size_t p = 0; p + 1 < xs.size(); ++p) {
                for (std::size_t q = 0; q + 1 < ys.size(); ++q) {
                    RegionLayout piece;
                    layOutAnchored(&scene.layers(), {xs[p], ys[q], xs[p + 1], ys[q + 1]}, storey, piece);
                    expectAgree(region, piece);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

// A disjoint set over the cells of a working area, for the checks below.
class CellSets {
public:
    explicit CellSets(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }
    // Each step points a cell at its grandparent and moves there, which shortens the chain for
    // later calls. With 0 -> 1 -> 2 -> 3, find(0) sets 0 -> 2, goes on to 2 and ends at the root
    // 3.
    std::size_t find(std::size_t at) {
        while (parent_[at] != at) at = parent_[at] = parent_[parent_[at]];
        return at;
    }
    bool join(std::size_t a, std::size_t b) {  // false when already joined
        a = find(a);
        b = find(b);
        if (a == b) return false;
        // Only roots are re-pointed, so the whole set of `a` moves under the root of `b` at once.
        parent_[a] = b;
        return true;
    }

private:
    std::vector<std::size_t> parent_;
};

// The working area of one anchored layout, read with world coordinates.
struct Work {
    AnchoredWork work;
    const RegionLayout& area() const { return work.area; }
    // Cells are numbered column by column, y running fastest, the order that forestLinks and the
    // placement joins are read in here. With 10 cells along y and the corner at (-3, -3), cell
    // (-1, 2) is 2 * 10 + 5 = 25. The cell must lie in the area: a negative offset would wrap to a
    // huge index.
    std::size_t indexOf(int x, int y) const {
        return static_cast<std::size_t>(x - area().region().x0) * static_cast<std::size_t>(area().extentY()) +
               static_cast<std::size_t>(y - area().region().y0);
    }
    const RegionCell& at(int x, int y) const { return area().cell(x - area().region().x0, y - area().region().y0); }
    bool occupied(int x, int y) const { return at(x, y).kind != kEmpty; }
    std::uint8_t forest(int x, int y) const { return work.forestLinks[indexOf(x, y)]; }
    // ownerDx and ownerDy lead from a cell to its feature's owner cell, so two cells belong
    // together when both lead to the same world cell: x 4 with offset 1 and x 5 with offset 0 both
    // name x 5.
    bool sameOwner(int x, int y, int nx, int ny) const {
        return x + at(x, y).ownerDx == nx + at(nx, ny).ownerDx && y + at(x, y).ownerDy == ny + at(nx, ny).ownerDy;
    }
    // The inverse of indexOf: index 25 with 10 cells along y gives column 2 and row 5, added to
    // the area's low corner.
    std::pair<int, int> worldOf(std::size_t index) const {
        const auto extentY = static_cast<std::size_t>(area().extentY());
        return {area().region().x0 + static_cast<int>(index / extentY),
                area().region().y0 + static_cast<int>(index % extentY)};
    }
};

struct Block {
    long long bx, by;
    bool operator==(const Block& o) const { return bx == o.bx && by == o.by; }
};
Block blockOf(int x, int y) { return {anchorBlockOf(x), anchorBlockOf(y)}; }

// Joins, inside the cells of `blocks`, what counts as one: a feature's own cells, placement's
// joins inside one block and, with `crossJoins`, those between two of the blocks; then touching
// cells joined by a link the forest made. Returns false (and stops) on a forest link that joins
// cells already joined: a loop.
bool joinInside(const Work& w, const std::vector<Block>& blocks, CellSets& sets, bool crossJoins) {
    const auto inside = [&](int x, int y) {
        return std::find(blocks.begin(), blocks.end(), blockOf(x, y)) != blocks.end();
    };
    const CellRegion& r = w.area().region();
    for (int x = r.x0; x < r.x1; ++x) {
        for (int y = r.y0; y < r.y1; ++y) {
            if (!inside(x, y) || !w.occupied(x, y)) continue;
            for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                // The range tests must stay ahead of occupied(), which would otherwise read a cell
                // outside the working area.
                if (nx >= r.x1 || ny >= r.y1 || !inside(nx, ny) || !w.occupied(nx, ny)) continue;
                // The result of join is ignored because a feature may close rings among its own
                // cells: in a 2 by 2 feature the fourth touching pair is already joined.
                if (w.sameOwner(x, y, nx, ny)) sets.join(w.indexOf(x, y), w.indexOf(nx, ny));
            }
        }
    }
    // Placement's joins go in before the forest's links, so that a forest link between features
    // placement has already joined is reported as a loop.
    for (const RegionLayout::PlacementJoin& join : w.work.joins) {
        const auto [ax, ay] = w.worldOf(join.neighbour);
        const auto [bx, by] = w.worldOf(join.centre);
        if (!inside(ax, ay) || !inside(bx, by)) continue;
        if (crossJoins || blockOf(ax, ay) == blockOf(bx, by)) sets.join(join.neighbour, join.centre);
    }
    for (int x = r.x0; x < r.x1; ++x) {
        for (int y = r.y0; y < r.y1; ++y) {
            if (!inside(x, y) || !w.occupied(x, y)) continue;
            // Looking only towards +x and +y meets each touching pair once. Meeting it twice would
            // make the second join fail and look like a loop.
            const std::pair<int, int> forward[2] = {{x + 1, y}, {x, y + 1}};
            const unsigned out[2] = {kLinkPlusX, kLinkPlusY}, back[2] = {kLinkMinusX, kLinkMinusY};
            for (int k = 0; k < 2; ++k) {
                const auto [nx, ny] = forward[k];
                if (nx >= r.x1 || ny >= r.y1 || !inside(nx, ny) || !w.occupied(nx, ny)) continue;
                // A link counts when either cell carries it, and one marked on both sides is still
                // a single join.
                const bool linked = (w.forest(x, y) & out[k]) != 0 || (w.forest(nx, ny) & back[k]) != 0;
                if (linked && !sets.join(w.indexOf(x, y), w.indexOf(nx, ny))) return false;
            }
        }
    }
    return true;
}

TEST_P(AnchoredScenes, TouchingFeaturesJoinInsideTheirBlocksWithoutLoops) {
    ExampleScene scene(GetParam());
    std::mt19937 random(11);
    long long checkedPairs = 0;
    for (int storey = kFirstStorey; storey <= kLastStorey; ++storey) {
        const CellRegion region = randomRegion(random, 100, 40);
        Work w;
        layOutAnchoredWork(&scene.layers(), region, storey, w.work);
        const CellRegion& blocks = w.work.blocks;
        std::vector<Block> all;
        // x1 and y1 are exclusive, so the last block is that of the cell before them: with x1 = 16
        // the last cell is 15, in block 1, while 16 itself would add block 2.
        for (long long bx = anchorBlockOf(blocks.x0); bx <= anchorBlockOf(blocks.x1 - 1); ++bx)
            for (long long by = anchorBlockOf(blocks.y0); by <= anchorBlockOf(blocks.y1 - 1); ++by)
                all.push_back({bx, by});
        // No loop inside one block. Inside two blocks sharing a side, a loop needs placement's joins
        // across the side (features whose own links reach each other there), which each block
        // links on its own side: without them, none.
        for (const Block& b : all) {
            // Each block is tried alone, then with its +x and its +y neighbour, so a pair sharing
            // a side comes up once. joinInside visits only cells of the working area, so a
            // neighbour beyond it adds nothing.
            for (const std::vector<Block>& group : {std::vector<Block>{b}, std::vector<Block>{b, {b.bx + 1, b.by}},
                                                    std::vector<Block>{b, {b.bx, b.by + 1}}}) {
                // Each group needs fresh sets, since joins left from another group would show up
                // as loops. They span the whole area because cell indices are area-wide.
                CellSets sets(static_cast<std::size_t>(w.area().region().cellCount()));
                EXPECT_TRUE(joinInside(w, group, sets, false)) << "a loop in block " << b.bx << "," << b.by << " ("
                                                               << group.size() << " blocks), storey " << storey;
            }
        }
        // Every touching pair of different features, one of which asks for links, is joined
        // inside the one or two blocks of the touching cells.
        for (int x = blocks.x0; x < blocks.x1; ++x) {
            for (int y = blocks.y0; y < blocks.y1; ++y) {
                if (!w.occupied(x, y)) continue;
                for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                    if (nx >= blocks.x1 || ny >= blocks.y1 || !w.occupied(nx, ny) || w.sameOwner(x, y, nx, ny))
                        continue;
                    // Two touching features that both have no links on these cells are not
                    // required to be joined.
                    if (w.at(x, y).links == 0 && w.at(nx, ny).links == 0) continue;
                    std::vector<Block> holding{blockOf(x, y)};
                    if (!(blockOf(nx, ny) == holding[0])) holding.push_back(blockOf(nx, ny));
                    CellSets sets(static_cast<std::size_t>(w.area().region().cellCount()));
                    // Joins across the side count here, as they may be what connects the two
                    // touching features.
                    joinInside(w, holding, sets, true);
                    EXPECT_EQ(sets.find(w.indexOf(x, y)), sets.find(w.indexOf(nx, ny)))
                        << "cells " << x << "," << y << " and " << nx << "," << ny << " storey " << storey;
                    ++checkedPairs;
                }
            }
        }
    }
    // Without a single touching pair the joining check would pass having tested nothing.
    EXPECT_GT(checkedPairs, 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, AnchoredScenes, ::testing::ValuesIn(exampleScenes()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The name is cut at the first dot; without one, find returns npos
                             // and substr keeps the whole string.
                             std::string name = info.param.substr(0, info.param.find('.'));
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so other characters become underscores.
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

TEST(AnchoredLayout, BlocksAreAnchoredAtMultiplesOfTheBlockSize) {
    struct Case {
        long long cell, block;
    };
    // The negative cells show that blocks round down: -8..-1 form block -1 and -9 opens block -2.
    // Division truncating towards 0 would put -1 in block 0 beside 0..7.
    const Case cases[] = {{0, 0}, {7, 0}, {8, 1}, {-1, -1}, {-8, -1}, {-9, -2}, {1000000, 125000}};
    for (const Case& c : cases) EXPECT_EQ(anchorBlockOf(c.cell), c.block) << c.cell;
}

TEST(AnchoredLayout, AnEmptySceneLaysOutEmptyCells) {
    RegionLayout out;
    // A null layer manager stands for a scene without layers. The region -3..5 by -3..4 must still
    // yield its full 8 by 7 cells.
    layOutAnchored(nullptr, {-3, -3, 5, 4}, 0, out);
    // The extents are asserted first because the loops below run over them, and an empty layout
    // would pass those loops unchecked.
    ASSERT_EQ(out.extentX(), 8);
    ASSERT_EQ(out.extentY(), 7);
    for (int i = 0; i < out.extentX(); ++i)
        for (int j = 0; j < out.extentY(); ++j) EXPECT_EQ(out.cell(i, j).kind, kEmpty);
}

}  // namespace
}  // namespace towerloom
