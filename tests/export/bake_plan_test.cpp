// Shares of a bake: disjoint, together the whole job, named by what they hold.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "export/BakePlan.h"

namespace towerloom {
namespace {

TEST(BakePlan, ParsesTilesAndRefusesTheRest) {
    const struct {
        const char* text;
        bool ok;
        int index, count;
    } cases[] = {
        {"1/1", true, 1, 1}, {"3/4", true, 3, 4},  {"4/4", true, 4, 4},    {"0/4", false, 0, 0},
        {"5/4", false, 0, 0}, {"1/0", false, 0, 0}, {"-1/4", false, 0, 0}, {"1/4x", false, 0, 0},
        {"14", false, 0, 0},  {"", false, 0, 0},    {"1/2000000", false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto tile = parseTile(c.text);
        EXPECT_EQ(tile.has_value(), c.ok) << c.text;
        if (tile && c.ok) {
            EXPECT_EQ(std::make_pair(tile->index, tile->count), std::make_pair(c.index, c.count)) << c.text;
        }
    }
}

TEST(BakePlan, WindowsCoverTheRegionFromAQuarterStepAndStoreysRunInside) {
    // 16-cell windows over cells -10..20 x 0..16: the lower corner snaps down to -12.
    const auto pieces = planBake({-10, 0, 20, 16}, {2, 4}, 16);
    ASSERT_EQ(pieces.size(), 2u * 1u * 3u);
    EXPECT_EQ(pieces[0].cells.x0, -12);
    EXPECT_EQ(pieces[0].cells.x1, 4);
    EXPECT_EQ(pieces[0].focusX, -4);
    EXPECT_EQ(pieces[0].focusY, 8);
    EXPECT_EQ(pieces[0].storey, 2);
    EXPECT_EQ(pieces[2].storey, 4);
    EXPECT_EQ(pieces[3].cells.x0, 4);
    EXPECT_TRUE(planBake({0, 0, 0, 16}, {0, 0}, 16).empty());
    EXPECT_TRUE(planBake({0, 0, 16, 16}, {3, 2}, 16).empty());
}

TEST(BakePlan, SharesAreDisjointAndTogetherTheWholeJob) {
    const auto all = planBake({-40, -20, 40, 28}, {-1, 3}, 8);
    using Key = std::tuple<int, int, int>;
    for (const int n : {1, 2, 3, 4, 7, 64, static_cast<int>(all.size()) + 5}) {
        std::set<Key> seen;
        size_t total = 0;
        for (int i = 1; i <= n; ++i) {
            const auto share = piecesOfTile(all, {i, n});
            EXPECT_LE(share.size(), all.size() / n + 1) << "shares are near equal";
            for (const BakePiece& p : share) EXPECT_TRUE(seen.insert({p.cells.x0, p.cells.y0, p.storey}).second);
            total += share.size();
        }
        EXPECT_EQ(total, all.size()) << n << " shares";
    }
}

TEST(BakePlan, FileNamesSayWhichCellsAndStoreyAPieceHolds) {
    BakePiece piece;
    piece.cells = {-12, 0, 4, 16};
    piece.storey = -3;
    EXPECT_EQ(pieceFileName("out/tower", piece, "glb"), "out/tower_cells_-12_0_4_16_storey_-3.glb");
}

}  // namespace
}  // namespace towerloom
