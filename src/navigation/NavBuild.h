// NavBuild: the navigation mesh of a range of storeys as the program builds them for a focus
// and a window size (the window the level cache and the exporters use): each storey generated,
// built without GL (its shapes and cars), and made one tile, rides joining it to the storey above.
#pragma once

#include <memory>
#include <string>

#include "navigation/NavMesh.h"

namespace towerloom {

class LayerManager;

struct NavBuildRequest {
    int firstStorey = 0;  // inclusive
    int lastStorey = 0;   // inclusive, >= firstStorey
    float focusX = 0.0f;  // focus cell, as the level cache is handed it
    float focusY = 0.0f;
    int windowSize = 16;  // normalised as the level cache does (4 .. 28, multiple of 4)
};

struct NavBuildResult {
    std::unique_ptr<NavMesh> mesh;  // null when `error` is set
    std::string error;
    NavCells cells;                 // the window's cells
    int tiles = 0;                  // tiles with walkable floor
    int rides = 0;                  // off-mesh connections
};

// Builds the mesh. Storeys without walkable floor give no tile; a range with none at all gives an
// empty mesh (not an error). Deterministic.
NavBuildResult buildWindowNavMesh(const LayerManager& layers, const NavBuildRequest& request);

// Region bakes build their pieces the same way: a piece is a NavPiece over the region's layout
// (its cells and the storey above for the rides), buildNavTile on the region's NavTileGrid with
// layer = storey - the region's first storey, then NavMesh::assemble of all pieces' tiles.

}  // namespace towerloom
