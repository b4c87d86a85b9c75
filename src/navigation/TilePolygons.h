// TilePolygons: the convex polygons of a navigation tile from its contours, the same mesh
// rcBuildPolyMesh gives field by field and in the same order (so the tile's bytes do not
// change): each contour cut into triangles by its shortest ears, its vertices welded across
// contours, the triangles merged greedily into polygons of up to `vertsPerPoly` vertices (the
// longest shared edge first, ties to the first pair in index order, the last polygon moved into
// the freed slot), then the vertices on the border strip's edge taken out and the holes they
// leave filled again, and the links between polygons and to the tile's sides.
//
// The merge keeps every pair's merge value between steps and recomputes only the pairs of the
// polygons a step changed, instead of all pairs every step: a contour costs about its triangle
// count times its neighbours, not the cube of its triangle count.
#pragma once

#include <Recast.h>

namespace towerloom {

// The most vertices a polygon may have here (Detour's limit).
constexpr int kTileMaxPolyVerts = 6;

// Fills `mesh` (fresh from rcAllocPolyMesh; its arrays from Recast's allocator, freed by
// rcFreePolyMesh) from `contours`. False, with `mesh` to be thrown away, for what this builder
// leaves to rcBuildPolyMesh: no contour with a polygon, more vertices than 16-bit indices hold,
// `vertsPerPoly` outside 3..kTileMaxPolyVerts, a contour that cannot be cut into triangles, or
// out of memory. `neighbourLimit`: the most polygons sharing an edge with one polygon that the
// kept merge values follow; past it a contour's merge goes on by plain scans of all pairs, as
// Recast's (the limit is only lowered to test those).
constexpr int kTileMergeNeighbours = 8;
bool buildTilePolygons(const rcContourSet& contours, int vertsPerPoly, rcPolyMesh& mesh,
                       int neighbourLimit = kTileMergeNeighbours);

}  // namespace towerloom
