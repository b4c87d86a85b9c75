// RecastContours: a tile's contours built by Recast itself, from a compact heightfield of its
// columns (one span per open column, joined to each open neighbour): the monotone regions, cut
// at the edges of square blocks, then rcBuildContours. ColumnRegions builds the same contours
// from the columns' runs in a fraction of the time; this is where a tile goes when that cannot
// (a region with a hole, more regions than Recast's ids hold), and what tests hold it against.
#pragma once

#include <Recast.h>

#include "navigation/ColumnMask.h"

namespace towerloom {

// `open` the columns with a span, `walkable` those left after the erosion, `floorTop` every
// span's top, `cfg` the tile's grid, border and walker; regions are cut into blocks of
// `blockColumns` columns a side from the inner corner. False when Recast fails.
bool buildContoursWithRecast(rcContext& ctx, const ColumnMask& open, const ColumnMask& walkable, int floorTop,
                             const rcConfig& cfg, int blockColumns, float maxError, rcContourSet& contours);

}  // namespace towerloom
