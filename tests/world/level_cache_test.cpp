// The level cache's window and storey bookkeeping, driven without a display: a recording
// compiler stands in for the GL side, and the grids' contents are compared with storeys
// generated directly from the same layers.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "building/BuiltStorey.h"
#include "layers/AnchoredLayout.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "world/LevelCache.h"
#include "world/level_cache_scene.h"

namespace towerloom {
namespace {

// Shared record of the calls the cache makes on its compiler. Grids and built storeys are kept as
// addresses, so a test can tell which object was used, not merely whether two objects look alike.
struct CompilerLog {
    struct Build {
        const LevelGrid* grid;
        const BuiltStorey* built;
        unsigned partBase;
        float z;
        bool partsKept;
    };
    struct Draw {
        const BuiltStorey* built;
        unsigned partBase;
        unsigned entityTexture;
    };
    // Counts the createResources calls that really set something up; a call on resources already
    // created leaves it alone.
    int creations = 0;
    std::vector<Build> builds;
    std::vector<Draw> draws;
};

// The two part bases differ, so a test can see which block a grid carries after the lower and
// upper grids trade places.
constexpr unsigned kLowerBlock = 1;
constexpr unsigned kUpperBlock = 11;

// Does no GL work: it fills in the resource fields, marks storeys ready and logs its arguments.
// The cache takes ownership of the compiler, so the log lives outside it and must outlive it.
class RecordingCompiler : public StoreyCompiler {
public:
    explicit RecordingCompiler(CompilerLog& log) : log_(log) {}
    bool createResources(GlResources& res) override {
        // Returning false before the counter is touched makes repeated calls harmless, which the
        // walk test relies on when it expects one creation over five refreshes.
        if (res.created) return false;
        ++log_.creations;
        res.lowerParts = kLowerBlock;
        res.upperParts = kUpperBlock;
        res.entityTextures = {101, 102};
        res.created = true;
        return true;
    }
    void buildStorey(const LevelGrid& grid, BuiltStorey& built, const LayerManager*, unsigned partBase, float z,
                     VehicleObservers*, bool partsKept, const NeighbourFactsTable*) override {
        // The tests read this flag back through lowerBuilt() and upperBuilt(), so a storey has to
        // be marked ready here just as if it had been compiled.
        built.ready = true;
        log_.builds.push_back({&grid, &built, partBase, z, partsKept});
    }
    void drawStorey(const BuiltStorey& built, const LayerManager*, const GlResources&, unsigned partBase,
                    unsigned entityTexture) override {
        log_.draws.push_back({&built, partBase, entityTexture});
    }

private:
    CompilerLog& log_;
};

// kind and links of every cell: enough to tell two storeys' layouts apart.
std::vector<unsigned> layoutOf(const LevelGrid& grid) {
    // Cells are pushed with i outermost over the full grid side, the same order as anchoredLayout,
    // so the two vectors compare cell by cell. A cell of kind 2 with links 5 becomes 2 * 16 + 5 =
    // 37.
    std::vector<unsigned> out;
    for (int i = 0; i < kGridSide; ++i)
        for (int j = 0; j < kGridSide; ++j)
            out.push_back(static_cast<unsigned>(grid.cell(i, j).kind) * 16u + grid.cell(i, j).links);
    return out;
}

// Gives each test a fresh cache over the default scene. The cache points at layers and its
// compiler refers to log, so cache is declared last: members are destroyed in reverse order and it
// goes first.
class LevelCacheTest : public ::testing::Test {
protected:
    static constexpr int kWindow = 12;  // cells along each axis of every refresh
    void SetUp() override {
        testing::buildDefaultScene(layers);
        cache = std::make_unique<LevelCache>(std::make_unique<RecordingCompiler>(log));
        cache->setLayers(&layers);
    }

    // Clears the logged builds first, so builtHeights() and keptParts() describe just the latest
    // refresh; logged draws stay. The result is update()'s own: true when storeys were rebuilt,
    // false when nothing had to change.
    bool refreshAt(float storey, bool force = false, float fx = 5.0f, float fy = 5.0f) {
        log.builds.clear();
        return cache->update(force, CacheFocus{fx, fy, storey, kWindow, kWindow});
    }

    // The layout of storey s generated straight into a fresh grid over the cache's current window.
    std::vector<unsigned> storeyLayout(int s) {
        // Reads the mapping at the time of the call, so refresh the cache first and compute the
        // expectation anew after a scroll. connectNeighbours() runs after generation and before
        // the layout is read, because links are part of what is compared.
        auto grid = std::make_unique<LevelGrid>();
        grid->clear();
        layers.generateAll(*grid, cache->mapping(), static_cast<float>(s));
        grid->connectNeighbours();
        return layoutOf(*grid);
    }

    // Heights in build order. A storey lies at twice its number, so {8, 6} means storey 4 was
    // built first and storey 3 second.
    std::vector<float> builtHeights() const {
        std::vector<float> zs;
        for (const auto& b : log.builds) zs.push_back(b.z);
        return zs;
    }
    // Per build, whether the storey kept the parts recorded for it before.
    std::vector<bool> keptParts() const {
        std::vector<bool> kept;
        for (const auto& b : log.builds) kept.push_back(b.partsKept);
        return kept;
    }

    LayerManager layers;
    CompilerLog log;
    std::unique_ptr<LevelCache> cache;
};

// The anchored world's cells of the cache's window, as a bake lays them out.
std::vector<unsigned> anchoredLayout(const LayerManager& layers, const GridMapping& window, int storey) {
    RegionLayout region;
    // The casts lose nothing here: with a 12-cell window the edges lie on whole cells, as the
    // window moves in steps of 3.
    const int x0 = static_cast<int>(window.minX), y0 = static_cast<int>(window.minY);
    layOutAnchored(&layers, {x0, y0, x0 + window.cellsX, y0 + window.cellsY}, storey, region);
    std::vector<unsigned> out;
    for (int i = 0; i < kGridSide; ++i)
        for (int j = 0; j < kGridSide; ++j) {
            // The region covers just the window, while the grid array is larger. Cells past the
            // window are expected as 0, which also checks that the cache leaves nothing behind
            // there.
            const bool inside = i < window.cellsX && j < window.cellsY;
            out.push_back(inside ? region.cell(i, j).kind * 16u + region.cell(i, j).links : 0u);
        }
    return out;
}

TEST_F(LevelCacheTest, AnchoredWorldFillsBothStoreysWithTheBakedCellsAndBack) {
    refreshAt(3.5f);
    cache->setAnchored(true);
    // The position and window are the same as in the refresh before, so force is passed to have
    // both storeys filled again under the new setting.
    ASSERT_TRUE(refreshAt(3.5f, true));
    EXPECT_EQ(layoutOf(cache->lowerGrid()), anchoredLayout(layers, cache->mapping(), 3));
    EXPECT_EQ(layoutOf(cache->upperGrid()), anchoredLayout(layers, cache->mapping(), 4));
    // A storey move keeps the anchored storey it already holds and fills the new one anchored.
    refreshAt(4.5f);
    EXPECT_EQ(layoutOf(cache->lowerGrid()), anchoredLayout(layers, cache->mapping(), 4));
    EXPECT_EQ(layoutOf(cache->upperGrid()), anchoredLayout(layers, cache->mapping(), 5));
    cache->setAnchored(false);
    refreshAt(4.5f, true);
    EXPECT_EQ(layoutOf(cache->lowerGrid()), storeyLayout(4));
}

TEST_F(LevelCacheTest, NeighbouringStoreysDifferSoContentsIdentifyThem) {
    refreshAt(3.0f);
    // Guards the other tests: if storeys 3 and 4 had equal layouts, or storey 3 were empty,
    // comparing contents could not reveal a wrong or unfilled grid.
    ASSERT_NE(storeyLayout(3), storeyLayout(4));
    ASSERT_NE(storeyLayout(3), std::vector<unsigned>(kGridCellCount, 0u));
}

// Walking up from the floor of storey 3 to the floor of storey 4 and sinking back between them.
TEST_F(LevelCacheTest, WalkBetweenStoreysThreeAndFourSwapsAndFillsOnlyWhatChanged) {
    // Which grid object of the previous step should now serve in a role. Any skips the check, as
    // the first step has no predecessor.
    enum Origin { Any, PrevLower, PrevUpper };
    struct Step {
        float p;
        bool rebuilt;
        int lowerStorey;
        int upperStorey;  // -1: upper grid cleared (not ready)
        Origin lowerFrom;
        Origin upperFrom;
        std::vector<float> builtZ;
        std::vector<bool> kept;  // per build: the parts recorded for that very storey stay
    };
    // Every rebuild makes both storeys' shapes and cars anew, but a storey whose grid was only
    // swapped (or kept) is not recorded again: its parts already hold it at the same height.
    const std::vector<Step> steps = {
        {3.0f, true, 3, -1, Any, Any, {6.0f}, {false}},
        {3.4f, true, 3, 4, PrevLower, PrevUpper, {8.0f, 6.0f}, {false, true}},  // moved up, upper not ready: no swap
        {3.6f, false, 3, 4, PrevLower, PrevUpper, {}, {}},                      // same two storeys, same window
        {4.0f, true, 4, -1, PrevUpper, PrevLower, {8.0f}, {true}},              // storey 4 becomes the lower grid
        {3.7f, true, 3, 4, PrevUpper, PrevLower, {8.0f, 6.0f}, {true, false}},  // sinking: storey 4 kept above
    };
    // Addresses and part bases from the step before. Comparing them shows that grids are exchanged
    // rather than copied: going from 3.6 to 4.0, the lower grid must be the very object that was
    // the upper one.
    const LevelGrid* prevLower = nullptr;
    const LevelGrid* prevUpper = nullptr;
    unsigned prevLowerParts = 0;
    unsigned prevUpperParts = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "p = " << step.p);
        EXPECT_EQ(refreshAt(step.p), step.rebuilt);
        EXPECT_EQ(builtHeights(), step.builtZ);
        EXPECT_EQ(keptParts(), step.kept);

        const LevelGrid* lower = &cache->lowerGrid();
        const LevelGrid* upper = &cache->upperGrid();
        // The expected layout is generated separately from the layers, so a swap that put the
        // right object in the wrong role, or skipped a needed fill, shows up here.
        EXPECT_EQ(layoutOf(*lower), storeyLayout(step.lowerStorey));
        EXPECT_TRUE(cache->lowerBuilt().ready);
        if (step.upperStorey < 0) {
            EXPECT_FALSE(cache->upperBuilt().ready);
        } else {
            EXPECT_TRUE(cache->upperBuilt().ready);
            EXPECT_EQ(layoutOf(*upper), storeyLayout(step.upperStorey));
        }
        if (step.lowerFrom != Any) {
            EXPECT_EQ(lower, step.lowerFrom == PrevLower ? prevLower : prevUpper);
            EXPECT_EQ(upper, step.upperFrom == PrevLower ? prevLower : prevUpper);
            // Blocks of part names travel with their grids.
            EXPECT_EQ(cache->lowerParts(), step.lowerFrom == PrevLower ? prevLowerParts : prevUpperParts);
            EXPECT_EQ(cache->upperParts(), step.upperFrom == PrevLower ? prevLowerParts : prevUpperParts);
        }
        // Each build must have received the part block and built storey that belong to its grid
        // after the swap, not those of the role the grid had before it.
        for (const auto& b : log.builds) {
            EXPECT_EQ(b.partBase, b.grid == lower ? cache->lowerParts() : cache->upperParts());
            // A grid's built storey travels with it.
            EXPECT_EQ(b.built, b.grid == lower ? &cache->lowerBuilt() : &cache->upperBuilt());
        }
        prevLower = lower;
        prevUpper = upper;
        prevLowerParts = cache->lowerParts();
        prevUpperParts = cache->upperParts();
    }
    EXPECT_EQ(log.creations, 1);
}

TEST_F(LevelCacheTest, ForcedRefreshWithUnchangedWindowRegeneratesBothStoreys) {
    refreshAt(3.4f);
    const LevelGrid* lower = &cache->lowerGrid();
    EXPECT_FALSE(refreshAt(3.4f));
    EXPECT_TRUE(refreshAt(3.4f, true));
    EXPECT_EQ(builtHeights(), (std::vector<float>{8.0f, 6.0f}));
    EXPECT_EQ(keptParts(), (std::vector<bool>{false, false})) << "a forced refresh records everything";
    EXPECT_EQ(&cache->lowerGrid(), lower);
    EXPECT_EQ(layoutOf(cache->lowerGrid()), storeyLayout(3));
    EXPECT_EQ(layoutOf(cache->upperGrid()), storeyLayout(4));

    // On a floor one storey is in use, so even a forced refresh builds storey 3 alone, at height
    // 6, and the upper storey stays unready.
    refreshAt(3.0f);
    EXPECT_TRUE(refreshAt(3.0f, true));
    EXPECT_EQ(builtHeights(), (std::vector<float>{6.0f}));
    EXPECT_FALSE(cache->upperBuilt().ready);
}

TEST_F(LevelCacheTest, ScrollBetweenTheSameTwoFloorsRegeneratesBothForTheNewWindow) {
    refreshAt(3.4f);
    // Focus 5 -> 9 crosses a quarter step of 3; the storey position stays between floors 3 and 4.
    EXPECT_TRUE(refreshAt(3.45f, false, 9.0f, 5.0f));
    EXPECT_EQ(keptParts(), (std::vector<bool>{false, false})) << "a new window records both storeys";
    // With 12 cells the quarter step is 3: focus 9 is already a multiple of 3, and half the window
    // less gives 9 - 6 = 3.
    EXPECT_EQ(cache->mapping().minX, 3.0f);
    EXPECT_EQ(layoutOf(cache->lowerGrid()), storeyLayout(3));
    EXPECT_EQ(layoutOf(cache->upperGrid()), storeyLayout(4));
}

TEST_F(LevelCacheTest, StoreyMoveTogetherWithAScrollLeavesNoStaleGrid) {
    refreshAt(3.6f);
    EXPECT_TRUE(refreshAt(4.0f, false, 9.0f, 5.0f));  // crosses a floor and a quarter step at once
    EXPECT_EQ(layoutOf(cache->lowerGrid()), storeyLayout(4));
    EXPECT_EQ(keptParts(), std::vector<bool>{false}) << "storey 4's parts were recorded for the old window";
    // Now the sinking direction: storey 4 is held as the lower grid for the window around 5.
    // Moving to 3.5 at focus 9 needs it above, but its cells belong to the old window, so it must
    // be generated again.
    refreshAt(4.0f, false, 5.0f, 5.0f);
    EXPECT_TRUE(refreshAt(3.5f, false, 9.0f, 5.0f));
    EXPECT_EQ(layoutOf(cache->lowerGrid()), storeyLayout(3));
    EXPECT_EQ(layoutOf(cache->upperGrid()), storeyLayout(4));
}

// A jump such as 3 to 7 or 7 to 1.5 lands on storeys neither grid holds, so there is nothing to
// reuse and both parts flags are false.
TEST_F(LevelCacheTest, JumpOfSeveralStoreysFillsTheStoreysNowInUse) {
    refreshAt(3.0f);
    EXPECT_TRUE(refreshAt(7.0f));
    EXPECT_EQ(layoutOf(cache->lowerGrid()), storeyLayout(7));
    EXPECT_TRUE(refreshAt(1.5f));
    EXPECT_EQ(layoutOf(cache->lowerGrid()), storeyLayout(1));
    EXPECT_EQ(layoutOf(cache->upperGrid()), storeyLayout(2));
    EXPECT_EQ(builtHeights(), (std::vector<float>{4.0f, 2.0f}));
    EXPECT_EQ(keptParts(), (std::vector<bool>{false, false}));
}

TEST_F(LevelCacheTest, DrawsTheUpperStoreyFirstAndOnlyBetweenFloors) {
    cache->draw();
    EXPECT_TRUE(log.draws.empty()) << "nothing exists before the first refresh";

    refreshAt(3.4f);
    cache->draw();
    ASSERT_EQ(log.draws.size(), 2u);
    EXPECT_EQ(log.draws[0].built, &cache->upperBuilt());
    EXPECT_EQ(log.draws[0].partBase, cache->upperParts());
    EXPECT_EQ(log.draws[0].entityTexture, 102u);
    EXPECT_EQ(log.draws[1].built, &cache->lowerBuilt());
    EXPECT_EQ(log.draws[1].partBase, cache->lowerParts());
    EXPECT_EQ(log.draws[1].entityTexture, 101u);

    // refreshAt() clears builds but not draws, so the two draws from between the floors have to be
    // removed before counting again.
    log.draws.clear();
    refreshAt(4.0f);
    cache->draw();
    ASSERT_EQ(log.draws.size(), 1u);
    EXPECT_EQ(log.draws[0].built, &cache->lowerBuilt());
}

TEST_F(LevelCacheTest, CellHeightReadsTheLowerGridWithinTheArrayBounds) {
    EXPECT_EQ(cache->cellHeightAt(0.0f, 0.0f), 1.0f) << "before the first refresh";
    refreshAt(3.0f);
    const GridMapping& m = cache->mapping();
    ASSERT_EQ(m.cellsX, 12);
    // Written straight into the cache's own grid to give one cell a recognisable height. Positions
    // off the array read as 1, while an untouched cell inside it, such as (25, 25), reads as 0.
    cache->lowerGrid().cell(20, 5).params[0] = 0.7f;  // beyond cellsX: bounds are the array's
    struct Case {
        int i;
        int j;
        float expected;
    };
    const Case cases[] = {{20, 5, 0.7f}, {30, 5, 1.0f}, {-1, 5, 1.0f}, {5, 30, 1.0f}, {25, 25, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cell (" << c.i << ", " << c.j << ")");
        EXPECT_EQ(cache->cellHeightAt(m.minX + static_cast<float>(c.i), m.minY + static_cast<float>(c.j)), c.expected);
    }
}

// Sizes round down to a multiple of four and are then held between 4 and 28: 13 gives 12, 2 gives
// 4 and 30 gives 28. The two int extremes check that the arithmetic does not overflow.
TEST(LevelCacheWindow, SizesAreNormalisedToMultiplesOfFourUpToTwentyEight) {
    const int cases[][2] = {{2, 4},  {13, 12}, {30, 28}, {29, 28}, {100, 28},     {0, 4},
                            {-5, 4}, {4, 4},   {28, 28}, {8, 8},   {INT_MAX, 28}, {INT_MIN, 4}};
    CompilerLog log;
    for (const auto& c : cases) {
        EXPECT_EQ(normaliseWindowSize(c[0]), c[1]) << "size " << c[0];
        // A new cache per size keeps one case from affecting the next. No layers are set, since
        // computeWindow() is used without generating anything.
        LevelCache cache(std::make_unique<RecordingCompiler>(log));
        cache.computeWindow(CacheFocus{0.0f, 0.0f, 0.0f, c[0], c[0]});
        EXPECT_EQ(cache.mapping().cellsX, c[1]);
        EXPECT_EQ(cache.mapping().cellsY, c[1]);
    }
}

TEST(LevelCacheWindow, WindowMovesInQuarterStepsOfItsSize) {
    CompilerLog log;
    LevelCache cache(std::make_unique<RecordingCompiler>(log));
    struct Case {
        float focusX;
        WindowChange change;
        float minX;
    };
    // Window size 8: quarter steps of 2; the window spans 8 cells around the snapped focus.
    const Case walk[] = {
        {focusCoordinate(5.0f), WindowChange::Scrolled, 0.0f},
        {focusCoordinate(5.4f), WindowChange::Unchanged, 0.0f},
        {focusCoordinate(5.6f), WindowChange::Scrolled, 2.0f},
        {focusCoordinate(-1.0f), WindowChange::Scrolled, -6.0f},
    };
    for (const Case& c : walk) {
        SCOPED_TRACE(::testing::Message() << "focus x " << c.focusX);
        EXPECT_EQ(cache.computeWindow(CacheFocus{c.focusX, 0.0f, 0.0f}), c.change);
        EXPECT_EQ(cache.mapping().minX, c.minX);
        EXPECT_EQ(cache.mapping().maxX, c.minX + 8.0f);
        EXPECT_EQ(cache.mapping().spanX, 8.0f);
        // Grid column i stands for world x = minX + i.
        EXPECT_EQ(cache.mapping().cellCenter(7, 0).x, c.minX + 7.0f);
    }
}

TEST(LevelCacheWindow, StoreyChangesAreClassifiedBySign) {
    CompilerLog log;
    LevelCache cache(std::make_unique<RecordingCompiler>(log));
    struct Case {
        float p;
        WindowChange change;
    };
    // Each change is relative to the previous row and depends on the floors around p. From 3.0 to
    // 3.4 the upper one goes from 3 to 4, so it moved up; 3.4 to 3.6 stays between the same two;
    // 4.0 to 3.7 lowers the bottom one to 3. The tiny excess in 3.000001 still counts as floor 3.
    const Case walk[] = {{3.0f, WindowChange::MovedUp},        {3.0f, WindowChange::Unchanged},
                         {3.000001f, WindowChange::Unchanged}, {3.4f, WindowChange::MovedUp},
                         {3.6f, WindowChange::Unchanged},      {4.0f, WindowChange::MovedUp},
                         {3.7f, WindowChange::MovedDown},      {3.0f, WindowChange::MovedDown}};
    for (const Case& c : walk) EXPECT_EQ(cache.computeWindow(CacheFocus{0.0f, 0.0f, c.p}), c.change) << "p = " << c.p;
}

TEST(LevelCacheWindow, StoreyPositionOfAnEyeSnapsToFloors) {
    struct Case {
        float eyeZ;
        float p;
    };
    // The position is (eye z - 0.1) / 2, so 6.1 gives 3 and -1.9 gives -1. The comparison is exact
    // because a float error left above a floor would bring a second storey into use.
    const Case cases[] = {{6.1f, 3.0f}, {8.1f, 4.0f}, {0.1f, 0.0f}, {-1.9f, -1.0f}, {2.1f, 1.0f}};
    for (const Case& c : cases) EXPECT_EQ(storeyPosition(c.eyeZ), c.p) << "eye z " << c.eyeZ;
    EXPECT_NEAR(storeyPosition(6.9f), 3.4f, 1e-6f);
    // Snapping must not swallow real positions between floors: 6.9 gives 3.4 and has to stay
    // there.
    EXPECT_NE(storeyPosition(6.9f), 3.0f);
}

TEST(LevelCacheWindow, FocusRoundsHalvesUp) {
    // Halves go towards positive infinity, as floor(x + 0.5) does: -0.5 becomes 0, where
    // std::round would give -1. This keeps the rounding steps evenly spaced across zero.
    const float cases[][2] = {{5.4f, 5.0f}, {5.5f, 6.0f}, {-0.5f, 0.0f}, {-1.6f, -2.0f}};
    for (const auto& c : cases) EXPECT_EQ(focusCoordinate(c[0]), c[1]) << c[0];
}

}  // namespace
}  // namespace towerloom
