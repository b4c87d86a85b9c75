// NavBuild: the navigation mesh of a range of storeys as the program builds them for a focus
// and a window size (the window the level cache and the exporters use): each storey generated,
// built without GL (its shapes and cars), and made one tile, rides joining it to the storey above.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "layers/RegionLayout.h"
#include "navigation/NavMesh.h"

namespace towerloom {

class LayerManager;

struct NavBuildRequest {
    int firstStorey = 0;  // inclusive
    int lastStorey = 0;   // inclusive, >= firstStorey
    float focusX = 0.0f;  // focus cell, as the level cache is handed it
    float focusY = 0.0f;
    int windowSize = 16;    // normalised as the level cache does (4 .. 28, multiple of 4)
    bool anchored = false;  // the anchored world's cells of the window, not the window's own layout
};

struct NavBuildResult {
    std::unique_ptr<NavMesh> mesh;  // null when `error` is set
    std::string error;
    NavCells cells;  // the window's cells
    int tiles = 0;   // tiles with walkable floor
    int rides = 0;   // off-mesh connections
};

// Told after each tile is built: tiles built so far and in all (storeys, or pieces times storeys).
using NavBuildProgress = std::function<void(long done, long total)>;

// Builds the mesh. Storeys without walkable floor give no tile; a range with none at all gives an
// empty mesh (not an error). Deterministic.
NavBuildResult buildWindowNavMesh(const LayerManager& layers, const NavBuildRequest& request,
                                  const NavBuildProgress& progress = nullptr);

// ---- Regions: the pieces of a region bake, one tile per piece and storey ----
//
// A region bake cuts its pieces from one layout per storey (layers/RegionLayout.h), so tiles of
// neighbouring pieces see the same walls at their common border and Detour joins them there.

// The tile grid of a region whose pieces are `pieceSize` cells square from the lower corner of
// `covered` (the cells the pieces cover together): tile (0, 0) is the piece at the region's
// lowest x and highest y, so every piece has tile coordinates >= 0.
NavTileGrid regionTileGrid(const CellRegion& covered, int pieceSize);

// The tile of the piece `cells` (world cells inside layout.region()) of `storey`, built from the
// region layout: the piece's own cells and a ring around them, whose walls and floors shape the
// tile's border, each cut with its neighbour facts taken from the whole region and built as the
// bake builds it. `above` is the same region one storey up (null: no rides).
NavTile buildRegionNavTile(const LayerManager& layers, const RegionLayout& layout, const RegionLayout* above,
                           int storey, const CellRegion& cells, const NavTileGrid& grid, int layer);

struct NavRegionRequest {
    int firstStorey = 0;  // inclusive
    int lastStorey = 0;   // inclusive, >= firstStorey
    CellRegion covered;   // the cells the pieces cover together (a whole number of pieces each way)
    int pieceSize = 16;   // cells along each side of a piece
};

// The mesh of every piece of `covered` on every storey of the request. `result.cells` is the
// covered region. Each piece (and the same piece one storey up, for its rides) is laid out on
// its own by the anchored layout, grown by kPieceMargin, so memory follows a piece, not the
// region. Deterministic.
NavBuildResult buildRegionNavMesh(const LayerManager& layers, const NavRegionRequest& request,
                                  const NavBuildProgress& progress = nullptr);

}  // namespace towerloom
