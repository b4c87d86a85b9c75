#include "navigation/NavTile.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstring>
#include <memory>

#include "navigation/RecastMemory.h"

namespace towerloom {

namespace {

constexpr int kVertsPerPoly = 6;
// Voxel counts of the walker. Its radius in whole voxels; its height one voxel short, because a
// floor's span reaches one voxel over the floor it stands for.
const int kRadiusVoxels = static_cast<int>(std::ceil(kNavAgentRadius / kNavCellSize - 0.001f));
const int kHeightVoxels = static_cast<int>(std::lround(kNavAgentHeight / kNavCellHeight)) - 1;
// Around the tile, the border Recast needs to cut its edges exactly on the tile's sides.
const int kBorderVoxels = kRadiusVoxels + 3;
// A low ceiling is laid at least this high over the floor, so that it stays a span of its own
// instead of merging with the floor's (the walker has no headroom under it either way).
constexpr float kCeilingLift = 2.5f * kNavCellHeight;
constexpr float kMaxContourError = 0.9f;  // voxels: edges stay well within the walker's radius
constexpr int kMergeRegionArea = 400;     // voxels; no minimum: a car's small floor stays

// Adds the thread's processor time since the last lap to a stage's figure (processor time, so
// that other programs sharing the machine do not count).
class StageClock {
public:
    explicit StageClock(NavTileTimings& timings) : timings_(timings), last_(now()) {}
    void lap(double NavTileTimings::*stage) {
        const double at = now();
        timings_.*stage += at - last_;
        last_ = at;
    }

private:
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    }
    NavTileTimings& timings_;
    double last_;
};

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};

// Fills the voxels of the floor rectangles as rasterizing their triangles would: a walkable span
// at the floor's height in every column the rectangle overlaps, without clipping the triangles
// against each voxel (which would take most of a tile's rasterizing).
bool fillFloorRectangles(rcContext& ctx, const NavInput& input, rcHeightfield& solid) {
    const float ics = 1.0f / solid.cs, ich = 1.0f / solid.ch;
    const float height = input.floorY - solid.bmin[1];
    if (height < 0.0f || height > solid.bmax[1] - solid.bmin[1]) return true;
    const auto bottom = static_cast<unsigned short>(rcClamp(static_cast<int>(std::floor(height * ich)), 0, RC_SPAN_MAX_HEIGHT));
    const auto top = static_cast<unsigned short>(
        rcClamp(static_cast<int>(std::ceil(height * ich)), static_cast<int>(bottom) + 1, RC_SPAN_MAX_HEIGHT));
    for (size_t k = 0; k + 3 < input.floorRects.size(); k += 4) {
        const float* r = &input.floorRects[k];
        // Columns whose extent the rectangle overlaps by more than nothing.
        const int x0 = std::max(0, static_cast<int>(std::floor((r[0] - solid.bmin[0]) * ics)));
        const int x1 = std::min(solid.width - 1, static_cast<int>(std::ceil((r[2] - solid.bmin[0]) * ics)) - 1);
        const int z0 = std::max(0, static_cast<int>(std::floor((r[1] - solid.bmin[2]) * ics)));
        const int z1 = std::min(solid.height - 1, static_cast<int>(std::ceil((r[3] - solid.bmin[2]) * ics)) - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                if (!rcAddSpan(&ctx, solid, x, z, bottom, top, RC_WALKABLE_AREA, 0)) return false;
    }
    return true;
}

}  // namespace

NavTileGrid tileGridFor(const NavCells& cells) {
    NavTileGrid grid;
    grid.originX = static_cast<float>(cells.x0) - 0.5f;
    grid.originZ = -(static_cast<float>(cells.y1) - 0.5f);
    grid.tileWidth = static_cast<float>(cells.width());
    grid.tileDepth = static_cast<float>(cells.depth());
    return grid;
}

NavTile buildNavTile(const NavPiece& piece, const NavTileGrid& grid, int layer) {
    return buildNavTile(gatherNavInput(piece), piece.cells, piece.storey, grid, layer);
}

NavTile buildNavTile(const NavInput& input, const NavCells& cells, int storey, const NavTileGrid& grid, int layer,
                     NavTileTimings* timings) {
    NavTileTimings unused;
    StageClock clock(timings != nullptr ? *timings : unused);
    NavTile tile;
    tile.storey = storey;
    tile.cells = cells;
    tile.layer = layer;
    // Mesh-space bounds of the cells: world y runs the other way along mesh z.
    const float minX = static_cast<float>(cells.x0) - 0.5f, maxX = static_cast<float>(cells.x1) - 0.5f;
    const float minZ = -(static_cast<float>(cells.y1) - 0.5f), maxZ = -(static_cast<float>(cells.y0) - 0.5f);
    tile.tileX = static_cast<int>(std::lround((minX - grid.originX) / grid.tileWidth));
    tile.tileY = static_cast<int>(std::lround((minZ - grid.originZ) / grid.tileDepth));
    if ((input.floors.empty() && input.floorRects.empty()) || cells.width() <= 0 || cells.depth() <= 0) return tile;

    rcConfig cfg{};
    cfg.cs = kNavCellSize;
    cfg.ch = kNavCellHeight;
    cfg.walkableSlopeAngle = 45.0f;
    cfg.walkableHeight = kHeightVoxels;
    cfg.walkableClimb = 0;
    cfg.walkableRadius = kRadiusVoxels;
    cfg.borderSize = kBorderVoxels;
    const float pad = static_cast<float>(kBorderVoxels) * kNavCellSize;
    cfg.bmin[0] = minX - pad;
    // Half a voxel off the grid, so the floor's span starts in the middle of a voxel whatever the
    // rounding: its top then lies exactly half a voxel over the floor, taken off again below.
    cfg.bmin[1] = input.floorY - kNavBelowFloor - 0.5f * kNavCellHeight;
    cfg.bmin[2] = minZ - pad;
    cfg.bmax[0] = maxX + pad;
    cfg.bmax[1] = input.floorY + kNavAboveFloor;
    cfg.bmax[2] = maxZ + pad;
    cfg.width = static_cast<int>(std::lround((maxX - minX) / kNavCellSize)) + 2 * kBorderVoxels;
    cfg.height = static_cast<int>(std::lround((maxZ - minZ) / kNavCellSize)) + 2 * kBorderVoxels;

    keepRecastMemory();
    rcContext ctx(false);
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return tile;

    // Floors walkable, then obstacles and low ceilings as solid: where an obstacle's span rises
    // over a floor's, the taller wins and the floor there is closed.
    const auto rasterize = [&](const std::vector<float>& triangles, unsigned char area) {
        const int count = static_cast<int>(triangles.size() / 9);
        if (count == 0) return true;
        std::vector<unsigned char> areas(static_cast<size_t>(count), area);
        return rcRasterizeTriangles(&ctx, triangles.data(), areas.data(), count, *solid, cfg.walkableClimb);
    };
    std::vector<float> ceilings = input.lowCeilings;
    for (size_t k = 1; k < ceilings.size(); k += 3)
        ceilings[k] = std::fmax(ceilings[k], input.floorY + kCeilingLift);
    if (!fillFloorRectangles(ctx, input, *solid) || !rasterize(input.floors, RC_WALKABLE_AREA) ||
        !rasterize(input.obstacles, RC_NULL_AREA) ||
        !rasterize(ceilings, RC_NULL_AREA))
        return tile;
    clock.lap(&NavTileTimings::rasterize);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    clock.lap(&NavTileTimings::filter);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact))
        return tile;
    solid.reset();
    clock.lap(&NavTileTimings::compact);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact)) return tile;
    clock.lap(&NavTileTimings::erode);
    if (!rcBuildRegionsMonotone(&ctx, *compact, cfg.borderSize, 0, kMergeRegionArea)) return tile;
    clock.lap(&NavTileTimings::regions);

    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *compact, kMaxContourError, 0, *contours)) return tile;
    clock.lap(&NavTileTimings::contours);
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&ctx, *contours, kVertsPerPoly, *polys)) return tile;
    clock.lap(&NavTileTimings::polymesh);
    if (polys->npolys == 0) return tile;
    for (int k = 0; k < polys->npolys; ++k) {
        polys->areas[k] = kNavAreaFloor;
        polys->flags[k] = kNavFlagWalk;
    }

    std::vector<float> rideVerts;
    std::vector<float> rideRadii;
    std::vector<unsigned short> rideFlags;
    std::vector<unsigned char> rideAreas, rideDirs;
    std::vector<unsigned int> rideIds;
    for (const NavRide& ride : input.rides) {
        const auto a = toNav(ride.from), b = toNav(ride.to);
        if (!(a[0] >= minX && a[0] < maxX && a[2] >= minZ && a[2] < maxZ)) continue;  // boards in another tile
        rideVerts.insert(rideVerts.end(), {a[0], a[1], a[2], b[0], b[1], b[2]});
        rideRadii.push_back(kNavAgentRadius);
        rideFlags.push_back(kNavFlagRide);
        rideAreas.push_back(kNavAreaRide);
        rideDirs.push_back(0);  // cars only climb
        rideIds.push_back(static_cast<unsigned int>(rideIds.size()));
    }

    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.offMeshConVerts = rideVerts.data();
    params.offMeshConRad = rideRadii.data();
    params.offMeshConFlags = rideFlags.data();
    params.offMeshConAreas = rideAreas.data();
    params.offMeshConDir = rideDirs.data();
    params.offMeshConUserID = rideIds.data();
    params.offMeshConCount = static_cast<int>(rideIds.size());
    params.userId = static_cast<unsigned int>(storey);  // read back as the tile's storey
    params.tileX = tile.tileX;
    params.tileY = tile.tileY;
    params.tileLayer = layer;
    std::memcpy(params.bmin, polys->bmin, sizeof params.bmin);
    std::memcpy(params.bmax, polys->bmax, sizeof params.bmax);
    // Polygon heights are span tops, half a voxel over the floor: lowered onto it, so the mesh
    // lies on the exported floors.
    params.bmin[1] -= 0.5f * kNavCellHeight;
    // The tile reaches a storey down (its vertices raised as much, so they stay where they are):
    // Detour looks for a ride's end in the tiles stacked over it with the search box clamped to
    // each tile's bounds. With the bottom at the tile's own floor, the end of a ride from storey
    // s, a storey below the tile of s + 2, would be clamped onto that tile's floor and join it
    // too; from a bottom a storey further down the clamped box does not reach that floor.
    const int lift = static_cast<int>(std::lround(kStoreyRise / kNavCellHeight));
    for (int k = 0; k < polys->nverts; ++k) polys->verts[k * 3 + 1] = static_cast<unsigned short>(polys->verts[k * 3 + 1] + lift);
    params.bmin[1] -= static_cast<float>(lift) * kNavCellHeight;
    params.walkableHeight = kNavAgentHeight;
    params.walkableRadius = kNavAgentRadius;
    // Not a climb (the walker climbs nothing): the vertical reach Detour searches a ride's end
    // and a neighbouring tile's edge within.
    params.walkableClimb = kNavFloorTolerance;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return tile;
    tile.data.assign(data, data + size);
    dtFree(data);
    clock.lap(&NavTileTimings::detour);
    tile.polygons = polys->npolys;
    tile.rides = params.offMeshConCount;
    return tile;
}

}  // namespace towerloom
