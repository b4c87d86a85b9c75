// NavTile: one Detour tile built from one storey piece with Recast. The walker's measures are
// NavSpace's: voxels of 1/30 x 0.01, the floor eroded by the walker's radius, passages lower
// than its height closed, no climbing; a car ride is a one-way off-mesh connection stored in the
// tile where the car boards, with the ride's area and flag so that paths pay its time.
//
// Tiles of one mesh share a grid (dtNavMeshParams' origin and tile size); a tile's place in it
// follows from its cells, so pieces cut from one region meet at their borders, and a storey is a
// layer of that place. Deterministic: the same piece gives the same bytes.
#pragma once

#include <vector>

#include "navigation/NavGeometry.h"

namespace towerloom {

// The tile grid of a mesh, in mesh space: where tile (0, 0) starts and how large tiles are.
struct NavTileGrid {
    float originX = 0.0f;    // mesh x of the grid's lower corner
    float originZ = 0.0f;    // mesh z of the grid's lower corner
    float tileWidth = 1.0f;  // along mesh x (world x), metres
    float tileDepth = 1.0f;  // along mesh z (world -y), metres
};

// The grid whose tile (0, 0) is exactly `cells` (one window or one bake piece).
NavTileGrid tileGridFor(const NavCells& cells);

struct NavTile {
    std::vector<unsigned char> data;  // dtCreateNavMeshData's bytes; empty when the piece has no walkable floor
    int storey = 0;
    NavCells cells;
    int tileX = 0, tileY = 0, layer = 0;
    int polygons = 0;  // ground polygons
    int rides = 0;     // off-mesh connections stored in the tile
};

// Milliseconds of processor time each stage of one tile's build took (benchmarks ask for them).
struct NavTileTimings {
    double rasterize = 0.0;  // floor rectangles and upright walls into the voxel columns
    double filter = 0.0;   // other triangles through Recast's heightfield; columns without the walker's headroom closed
    double compact = 0.0;  // regions and contours through Recast's compact heightfield, when the runs cannot give them
    double erode = 0.0;    // the walker's radius off every edge
    double regions = 0.0;  // from the rows' runs of walkable columns
    double contours = 0.0;
    double polymesh = 0.0;
    double detour = 0.0;  // the tile's bytes
};

// Builds the tile of `piece` in `grid`, as layer `layer` of its place (storeys stacked over one
// place need distinct layers: the caller numbers them, e.g. storey - first storey). A piece
// without walkable floor gives a tile with no data, never an error.
NavTile buildNavTile(const NavPiece& piece, const NavTileGrid& grid, int layer);
// The same from input already gathered (tests and benchmarks time the two steps apart).
NavTile buildNavTile(const NavInput& input, const NavCells& cells, int storey, const NavTileGrid& grid, int layer,
                     NavTileTimings* timings = nullptr);

}  // namespace towerloom
