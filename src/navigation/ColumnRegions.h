// ColumnRegions: the regions and contours of a navigation tile whose voxel columns hold at most
// one walkable span each, built from the rows' runs of walkable columns instead of span by span.
//
// The regions are those of Recast's monotone partition (no regions merged or dropped) cut at the
// edges of square blocks, and the contours those rcBuildContours traces and simplifies from them,
// for a compact heightfield with one span per open column, joined to each open neighbour, whose
// walkable columns are the eroded ones: so the polygon mesh built from them is the same.
#pragma once

#include <Recast.h>
#include <RecastAlloc.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "navigation/ColumnMask.h"

namespace towerloom {

// The regions of a tile's walkable columns.
struct ColumnRegions {
    struct Start {
        int x, z;
    };
    int width = 0, height = 0;
    // Per column, x + z * width: 0 where nothing is walkable, a border strip's id (with
    // RC_BORDER_REG) there, else a region 1..count, numbered in the order rows first meet them.
    // From Recast's allocator, so that the block is kept between builds (RecastMemory.h).
    struct Free {
        void operator()(std::uint16_t* p) const { rcFree(p); }
    };
    std::unique_ptr<std::uint16_t[], Free> ids;
    int count = 0;
    // The first column (lowest row, then lowest x) of each connected part of each region, in
    // row order then x: where the contours are traced from, in the order they are stored.
    std::vector<Start> starts;

    std::uint16_t at(int x, int z) const {
        return x >= 0 && z >= 0 && x < width && z < height
                   ? ids[static_cast<std::size_t>(x) + static_cast<std::size_t>(z) * static_cast<std::size_t>(width)]
                   : 0;
    }
};

// The regions of `walkable` (a strip of `borderSize` columns along each side keeps the border's
// ids), cut at the edges of blocks of `blockColumns` columns a side measured from the inner
// corner. False when they would not fit Recast's 15-bit region ids.
bool buildColumnRegions(const ColumnMask& walkable, int borderSize, int blockColumns, ColumnRegions& regions);

// The contours of `regions` into `contours` (fresh from rcAllocContourSet): `open` the columns
// with a span (walkable or eroded), `floorTop` every span's top, `cfg` the tile's grid and border.
// The contours carry no raw vertices (the polygon mesh does not read them). False when out of
// memory or when a contour winds backwards, a hole the caller leaves to rcBuildContours.
bool buildColumnContours(const ColumnRegions& regions, const ColumnMask& open, int floorTop, float maxError,
                         const rcConfig& cfg, rcContourSet& contours);

}  // namespace towerloom
