// StoreyWindow: which cells a storey is generated for around a focus, and generating it. The
// level cache, the command line and the exporters share these, so a storey exported or mapped
// for a focus is the storey the program shows there.
#pragma once

#include "layers/GridMapping.h"

namespace towerloom {

class LayerManager;
class LevelGrid;

constexpr int kMinWindowSize = 4;   // smallest usable window, and the step between sizes
constexpr int kMaxWindowSize = 28;  // largest multiple of 4 that fits the 30-cell grid
constexpr float kStoreyEpsilon = 0.00001f;

// Storey position of an eye at height z: (z - 0.1) / 2, snapped to a whole storey when within 0.00001.
float storeyPosition(float eyeZ);
// Focus cell coordinate: floor(v + 0.5), the nearest whole number with halves rounded up.
float focusCoordinate(float v);
// A requested window size made usable: 4, 8, ..., 28 (29 and 30 give 28, anything below 4 gives 4).
int normaliseWindowSize(int size);

// The window of cellsX x cellsY cells generated for a focus cell: the focus snapped down to a
// multiple of a quarter window, the window centred on that. `storey` is stored as given.
GridMapping windowAround(float focusX, float focusY, int cellsX, int cellsY, float storey);

// Clears `grid`, lets every base layer of `layers` (may be null: the storey stays empty) place
// its features for `storey` under `mapping`, then links touching features.
void generateStorey(LevelGrid& grid, const LayerManager* layers, const GridMapping& mapping, int storey);

}  // namespace towerloom
