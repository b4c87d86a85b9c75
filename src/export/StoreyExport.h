// Storey export: the geometry of a range of storeys exactly as the program builds them for a
// focus and a window size, described through the geometry sink into export meshes: one node
// per storey ("storey 3"), and optionally the cars at time 0 ("cars") and every recorded
// collision shape ("collision").
#pragma once

#include <cstdint>
#include <functional>

#include "export/ExportMesh.h"

namespace towerloom {

class BuiltStorey;
class LayerManager;
class RegionLayout;
struct PieceCells;

struct StoreyExportRequest {
    int firstStorey = 0;  // inclusive
    int lastStorey = 0;   // inclusive, >= firstStorey
    float focusX = 0.0f;  // focus cell, as the level cache is handed it
    float focusY = 0.0f;
    int windowSize = 16;  // normalised as the level cache does (4 .. 28, multiple of 4)
    bool cars = false;
    bool collision = false;
    bool namedByCells = false;   // storey nodes named "storey 3 cells 0,-28" (unique across a bake's pieces)
    std::int64_t carTimeMs = 0;  // running time the cars are placed at (the command line: 5000, at rest)
    bool anchored = false;       // the anchored world's cells of each window, not the window's own layout
};

// The storeys a view shows: the storey at `storeyPosition` (whole storeys are floors), and the
// one above while the viewer is between two floors; cars on, at the running time `timeMs`.
StoreyExportRequest shownStoreys(float focusX, float focusY, float storeyPosition, int windowSize, std::int64_t timeMs);

// Storeys built so far out of the total, after each storey.
using ExportProgressFn = std::function<void(long done, long total)>;

ExportScene exportStoreys(const LayerManager& layers, const StoreyExportRequest& request,
                          const ExportProgressFn& progress = nullptr);

// One piece of a region layout built as one storey node, the way a region bake writes it: the
// piece's cells with their neighbours across its border taken from the region (cars, collision
// and car time as in `request`; its storeys, focus and window size are not used).
// `cells` (may be null) says which cells of the world the piece is: its node then carries them,
// named by them. `built` (may be empty) is shown the piece's storey as the mesh builder made it,
// before any car moves: its cars are where their shafts set them up.
using PieceBuiltFn = std::function<void(const BuiltStorey& built)>;
ExportScene exportRegionPiece(const LayerManager& layers, const RegionLayout& region, const PieceCells& piece,
                              int storey, const StoreyExportRequest& request, const ExportCells* cells = nullptr,
                              const PieceBuiltFn& built = nullptr);

// Materials of an export: one per distinct texture colour of the program (the level's parts and
// the cars), then the collision shapes' own colour. Part k of a storey uses materialOfPart(k).
int materialOfPart(int part);
int carMaterial();
int collisionMaterial();

}  // namespace towerloom
