// Shares of a bake: disjoint, together the whole job, named by what they hold.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "export/BakePlan.h"

namespace towerloom {
namespace {

TEST(BakePlan, WindowsCoverTheRegionFromAQuarterStepAndStoreysRunInside) {
    // 16-cell windows over cells -10..20 x 0..16: the lower corner snaps down to -12.
    const BakePlan plan({-10, 0, 20, 16}, {2, 4}, 16);
    // Two windows along x (-12..4 and 4..20), one along y and storeys 2 to 4. A quarter step is 4
    // cells, which is why -10 snaps to -12.
    ASSERT_EQ(plan.pieceCount(), 2 * 1 * 3);
    const BakePiece first = plan.piece(0);
    EXPECT_EQ(first.cells.x0, -12);
    EXPECT_EQ(first.cells.x1, 4);
    // The focus is the window's middle: (-12 + 4) / 2 = -4.
    EXPECT_EQ(first.focusX, -4);
    EXPECT_EQ(first.focusY, 8);
    EXPECT_EQ(first.storey, 2);
    EXPECT_EQ(plan.piece(2).storey, 4);
    EXPECT_EQ(plan.piece(3).cells.x0, 4);
    EXPECT_EQ(plan.covered().x0, -12);
    EXPECT_EQ(plan.covered().x1, 20);
    EXPECT_EQ(plan.covered().y1, 16);
    // A region of no width and a storey range that runs backwards both give an empty plan.
    EXPECT_EQ(BakePlan({0, 0, 0, 16}, {0, 0}, 16).pieceCount(), 0);
    EXPECT_EQ(BakePlan({0, 0, 16, 16}, {3, 2}, 16).pieceCount(), 0);
}

TEST(BakePlan, SharesAreDisjointAndTogetherTheWholeJob) {
    const BakePlan plan({-40, -20, 40, 28}, {-1, 3}, 8);
    const long long all = plan.pieceCount();
    using Key = std::tuple<int, int, int>;
    // The plan has 10 x 6 windows on 5 storeys, 300 pieces. The last count, 305, exceeds that, so
    // some shares must come out empty.
    for (const int n : {1, 2, 3, 4, 7, 64, static_cast<int>(all) + 5}) {
        std::set<Key> seen;
        long long total = 0;
        for (int i = 1; i <= n; ++i) {
            const PieceRange share = piecesOfTile(all, {i, n});
            EXPECT_LE(share.end - share.begin, all / n + 1) << "shares are near equal";
            for (long long k = share.begin; k < share.end; ++k) {
                const BakePiece p = plan.piece(k);
                // The insert fails if an earlier share held the same piece; with no repeats, a
                // matching total proves that none is missing.
                EXPECT_TRUE(seen.insert({p.cells.x0, p.cells.y0, p.storey}).second);
            }
            total += share.end - share.begin;
        }
        EXPECT_EQ(total, all) << n << " shares";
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
