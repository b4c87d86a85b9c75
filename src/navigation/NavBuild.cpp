/*
 * Turns generated storeys into navigation tiles and assembles them into one mesh, either for a
 * window around a focus or for a region cut into pieces. In both cases a storey's cells are laid
 * out, built into shapes and cars, gathered as a NavInput and handed to buildNavTile, with the
 * storey above present so that cars continuing there become rides. Tiles with data are collected
 * next to their feature lists and passed to assemble at the end. The large grids and storeys are
 * reused between passes, so whatever is needed from one must be taken before the next build
 * overwrites it.
 */
#include "navigation/NavBuild.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "building/BuiltStorey.h"
#include "building/MeshBuilder.h"
#include "building/RegionPiece.h"
#include "entities/GeometrySink.h"
#include "layers/AnchoredLayout.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "layers/StoreyWindow.h"

namespace towerloom {

namespace {

// The mesh builder's drawing parts are not wanted here: buildStorey is asked to keep them, so
// only the shapes and cars are made.
using NoParts = DiscardingRecorder;

// One storey of a window with all that a NavPiece points to. The big members sit behind pointers,
// so swapping two levels exchanges addresses and copies no grid. The facts are filled only for an
// anchored request; otherwise they hold nothing meant for this storey.
struct BuiltLevel {
    std::unique_ptr<LevelGrid> layout = std::make_unique<LevelGrid>();
    std::unique_ptr<NeighbourFactsTable> facts = std::make_unique<NeighbourFactsTable>();
    std::unique_ptr<BuiltStorey> built = std::make_unique<BuiltStorey>();
    GridMapping mapping;
    int storey = 0;

    void build(const LayerManager& layers, const NavBuildRequest& request, int size, int at) {
        storey = at;
        mapping = windowAround(request.focusX, request.focusY, size, size, static_cast<float>(at));
        built->clear();
        if (request.anchored)
            cutAnchoredWindow(&layers, mapping, at, *layout, *facts);
        else
            generateStorey(*layout, &layers, mapping, at);
        NoParts parts;
        buildStorey(*layout, *built, layers, parts, 0, storeyFloorZ(at), nullptr, true,
                    request.anchored ? facts.get() : nullptr);
    }
};

// Around a region tile, the cells whose geometry reaches into the tile or the border Recast
// looks at (a fraction of a cell): the ring of neighbouring cells, and the ring beyond it that
// holds the centres of the 3 x 3 shafts reaching into the first (a feature is built from its
// centre cell only).
constexpr int kRegionRing = 2;

// One cut of a region storey built as the bake builds a piece: the cells, their facts from the
// whole region, and the shapes and cars built from them.
struct RegionCut {
    std::unique_ptr<LevelGrid> layout = std::make_unique<LevelGrid>();
    std::unique_ptr<NeighbourFactsTable> facts = std::make_unique<NeighbourFactsTable>();
    std::unique_ptr<BuiltStorey> built = std::make_unique<BuiltStorey>();

    // Cuts the cells and their facts first, because buildStorey reads both, and clears the
    // previous cut's shapes before building into the same storage.
    void build(const LayerManager& layers, const RegionLayout& region, const PieceCells& cells, int storey) {
        cutPiece(region, cells, *layout, *facts);
        built->clear();
        NoParts parts;
        buildStorey(*layout, *built, layers, parts, 0, storeyFloorZ(storey), nullptr, true, facts.get());
    }
};

// Splits [begin, end) into the fewest runs of at most kGridSide cells, as equal as they come.
std::vector<std::pair<int, int>> runsOf(int begin, int end) {
    // Rounds up, so an empty range gives no runs. Neighbouring runs compute their common bound by
    // the same formula and so leave no gap or overlap: 10 cells in 3 runs give [0, 3), [3, 6) and
    // [6, 10).
    const int count = (end - begin + kGridSide - 1) / kGridSide;
    std::vector<std::pair<int, int>> runs;
    for (int k = 0; k < count; ++k)
        runs.push_back({begin + (end - begin) * k / count, begin + (end - begin) * (k + 1) / count});
    return runs;
}

}  // namespace

// Cells are centred on whole coordinates, hence the half cell, and mesh z is -y, so the highest y
// gives the lowest z. Covering 0 to 32 both ways puts the origin at x -0.5, z -31.5; with pieces
// of 16, the one with y 16 to 32 fills z -31.5 to -15.5, the first row.
NavTileGrid regionTileGrid(const CellRegion& covered, int pieceSize) {
    NavTileGrid grid;
    grid.originX = static_cast<float>(covered.x0) - 0.5f;
    grid.originZ = -(static_cast<float>(covered.y1) - 0.5f);
    grid.tileWidth = grid.tileDepth = static_cast<float>(pieceSize);
    return grid;
}

// Gathers the input of every cut into one NavInput before making the tile, so a piece split over
// several cuts still gives a single tile. Both layouts are cut with the same indices, so `above`
// must cover the same region as `layout`.
NavTile buildRegionNavTile(const LayerManager& layers, const RegionLayout& layout, const RegionLayout* above,
                           int storey, const CellRegion& cells, const NavTileGrid& grid, int layer) {
    const CellRegion& region = layout.region();
    const NavCells tileCells{cells.x0, cells.y0, cells.x1, cells.y1};
    // The tile's cells and their ring inside the region, in region indices, cut into pieces the
    // window grid holds (each feature is built by the one cut that holds its centre).
    const int i0 = std::max(cells.x0 - kRegionRing, region.x0) - region.x0;
    // With region.x0 at -3, region.x1 at 19 and a piece from 0 to 16, the indices run from 1 to
    // 21: the 16 cells and two more on each side. A region ending sooner shortens the ring.
    const int i1 = std::min(cells.x1 + kRegionRing, region.x1) - region.x0;
    const int j0 = std::max(cells.y0 - kRegionRing, region.y0) - region.y0;
    const int j1 = std::min(cells.y1 + kRegionRing, region.y1) - region.y0;
    NavInput input;
    input.floorY = storeyFloorZ(storey);
    RegionCut cut, cutAbove;
    for (const auto& [a, b] : runsOf(i0, i1)) {
        for (const auto& [c, d] : runsOf(j0, j1)) {
            const PieceCells piece{a, c, b - a, d - c};
            cut.build(layers, layout, piece, storey);
            if (above != nullptr) cutAbove.build(layers, *above, piece, storey + 1);
            // Takes the cut's indices back to world cells. navPiece keeps its address, so it has
            // to live until the gathering below is done.
            const GridMapping mapping =
                regionMapping({region.x0 + a, region.y0 + c, region.x0 + b, region.y0 + d}, storey);
            NavPiece navPiece;
            navPiece.layout = cut.layout.get();
            navPiece.mapping = &mapping;
            navPiece.built = cut.built.get();
            navPiece.above = above != nullptr ? cutAbove.built.get() : nullptr;
            navPiece.storey = storey;
            navPiece.cells = tileCells;
            navPiece.facts = cut.facts.get();
            // The gathered input holds its own coordinates, so the next pass may overwrite both
            // cuts.
            input.append(gatherNavInput(navPiece));
        }
    }
    return buildNavTile(input, tileCells, storey, grid, layer);
}

NavBuildResult buildRegionNavMesh(const LayerManager& layers, const NavRegionRequest& request,
                                  const NavBuildProgress& progress) {
    NavBuildResult result;
    const CellRegion& covered = request.covered;
    result.cells = {covered.x0, covered.y0, covered.x1, covered.y1};
    const NavTileGrid grid = regionTileGrid(covered, request.pieceSize);
    // Rounded up to match the loops below, whose last piece is clipped: 40 cells in pieces of 16
    // make 3 columns, the last 8 wide. pieceSize must be positive.
    const long columns = (covered.width() + request.pieceSize - 1) / request.pieceSize;
    const long rows = (covered.height() + request.pieceSize - 1) / request.pieceSize;
    const long total = columns * rows * (static_cast<long>(request.lastStorey) - request.firstStorey + 1);
    long done = 0;
    std::vector<NavTile> tiles;
    std::vector<std::vector<long>> features;
    auto layout = std::make_unique<RegionLayout>();
    auto above = std::make_unique<RegionLayout>();
    for (long s = request.firstStorey; s <= request.lastStorey; ++s) {
        const int storey = static_cast<int>(s);
        const bool hasAbove = s < request.lastStorey;
        // Pieces in the bake's order: columns along x, then rows along y.
        for (int y = covered.y0; y < covered.y1; y += request.pieceSize) {
            for (int x = covered.x0; x < covered.x1; x += request.pieceSize) {
                const CellRegion piece{x, y, std::min(x + request.pieceSize, covered.x1),
                                       std::min(y + request.pieceSize, covered.y1)};
                const CellRegion grown = grownRegion(piece, kPieceMargin);
                layOutAnchored(&layers, grown, storey, *layout);
                // Uses the same grown cells as the storey itself, as the shared indices require.
                // Storeys are the outer loop, so this layout is overwritten by the next piece and
                // laid out again when its own storey comes.
                if (hasAbove) layOutAnchored(&layers, grown, storey + 1, *above);
                NavTile tile = buildRegionNavTile(layers, *layout, hasAbove ? above.get() : nullptr, storey, piece,
                                                  grid, static_cast<int>(s - request.firstStorey));
                // Reported before empty tiles are skipped, so the count still reaches the total.
                if (progress) progress(++done, total);
                if (tile.data.empty()) continue;
                ++result.tiles;
                result.rides += tile.rides;
                // Kept in step with `tiles`, entry for entry, and read before the tile is moved
                // away and the layout reused.
                features.push_back(featuresOf(*layout, tile.cells));
                tiles.push_back(std::move(tile));
            }
        }
    }
    result.mesh = std::make_unique<NavMesh>();
    // A failed assembly leaves its message in the result and no mesh; the tile and ride counts
    // stay as counted.
    if (!result.mesh->assemble(grid, std::move(tiles), std::move(features), result.error)) result.mesh.reset();
    return result;
}

NavBuildResult buildWindowNavMesh(const LayerManager& layers, const NavBuildRequest& request,
                                  const NavBuildProgress& progress) {
    NavBuildResult result;
    const int size = normaliseWindowSize(request.windowSize);
    const GridMapping window = windowAround(request.focusX, request.focusY, size, size, 0.0f);
    result.cells = {static_cast<int>(std::lround(window.minX)), static_cast<int>(std::lround(window.minY)),
                    static_cast<int>(std::lround(window.minX)) + size,
                    static_cast<int>(std::lround(window.minY)) + size};
    const NavTileGrid grid = tileGridFor(result.cells);

    std::vector<NavTile> tiles;
    std::vector<std::vector<long>> features;
    BuiltLevel current, above;
    // Only the first storey is built here; each later one is built as `above` and then swapped in.
    // Storeys 3 to 5 thus take three builds, not five.
    current.build(layers, request, size, request.firstStorey);
    for (long s = request.firstStorey; s <= request.lastStorey; ++s) {
        const bool hasAbove = s < request.lastStorey;
        if (hasAbove) above.build(layers, request, size, static_cast<int>(s + 1));
        NavPiece piece;
        piece.layout = current.layout.get();
        piece.mapping = &current.mapping;
        piece.built = current.built.get();
        piece.above = hasAbove ? above.built.get() : nullptr;
        piece.storey = current.storey;
        piece.cells = result.cells;
        // Null makes gatherNavInput work the facts out from the grid itself.
        piece.facts = request.anchored ? current.facts.get() : nullptr;
        NavTile tile = buildNavTile(piece, grid, static_cast<int>(s - request.firstStorey));
        if (progress)
            progress(s - request.firstStorey + 1, static_cast<long>(request.lastStorey) - request.firstStorey + 1);
        // A storey without a tile must still reach the swap below, so it is not skipped with
        // continue.
        if (!tile.data.empty()) {
            ++result.tiles;
            result.rides += tile.rides;
            features.push_back(featuresOf(*current.layout, current.mapping, result.cells));
            tiles.push_back(std::move(tile));
        }
        // The storey above becomes the current one, and the finished one's storage takes the next
        // build. After the last storey the swapped-in level is stale, but the loop ends before it
        // is read.
        std::swap(current, above);
    }
    result.mesh = std::make_unique<NavMesh>();
    if (!result.mesh->assemble(grid, std::move(tiles), std::move(features), result.error)) result.mesh.reset();
    return result;
}

}  // namespace towerloom
