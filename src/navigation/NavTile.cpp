#include "navigation/NavTile.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include "navigation/ColumnMask.h"
#include "navigation/ColumnRegions.h"
#include "navigation/RecastContours.h"
#include "navigation/RecastMemory.h"
#include "navigation/TilePolygons.h"

namespace towerloom {

namespace {

constexpr int kVertsPerPoly = kTileMaxPolyVerts;
// Voxel counts of the walker. Its radius in whole voxels; its height one voxel short, because a
// floor's span reaches one voxel over the floor it stands for.
const int kRadiusVoxels = static_cast<int>(std::ceil(kNavAgentRadius / kNavCellSize - 0.001f));
const int kHeightVoxels = static_cast<int>(std::lround(kNavAgentHeight / kNavCellHeight)) - 1;
// Around the tile, the border Recast needs to cut its edges exactly on the tile's sides.
const int kBorderVoxels = kRadiusVoxels + 3;
// Voxels in a metre, across and up: whole numbers (NavSpace.h).
const double kColumnsPerMetre = std::round(1.0 / kNavCellSize);
const double kLayersPerMetre = std::round(1.0 / kNavCellHeight);
// The grid's bottom lies this many voxels under the floor: half a voxel off the grid, so the
// floor's span starts in the middle of a voxel whatever the rounding; its top then lies exactly
// half a voxel over the floor, taken off again below.
const double kFloorLayer = std::round(kNavBelowFloor * kLayersPerMetre) + 0.5;
const double kGridLayers = kFloorLayer + std::round(kNavAboveFloor * kLayersPerMetre);
// A low ceiling is laid at least this many voxels over the floor, so that it stays a span of its
// own instead of merging with the floor's (the walker has no headroom under it either way).
constexpr double kCeilingLiftLayers = 2.5;
// Voxel coordinates this close to a voxel edge lie on it.
constexpr double kSnapVoxels = 1e-2;
constexpr float kMaxContourError = 0.9f;  // voxels: edges stay well within the walker's radius
// Regions are cut at the edges of blocks of this many cells a side, measured from the tile's
// corner, so that no contour grows with the floor's extent: a shaft tower's open storey then
// builds in about the time per column of a maze of corridors (measured: 4 to 8 cells cost the
// same time, 8 gives the fewest polygons).
constexpr int kRegionBlockCells = 8;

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
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};

// An array from Recast's allocator, so that it is kept between builds with Recast's own blocks
// (RecastMemory.h) instead of costing fresh pages every build. Not initialised.
template <typename T>
class RecastArray {
public:
    explicit RecastArray(size_t count) : data_(static_cast<T*>(rcAlloc(sizeof(T) * count, RC_ALLOC_TEMP))) {}
    ~RecastArray() { rcFree(data_); }
    RecastArray(const RecastArray&) = delete;
    RecastArray& operator=(const RecastArray&) = delete;
    explicit operator bool() const { return data_ != nullptr; }
    T* data() const { return data_; }

private:
    T* data_;
};

// Mesh space to the tile's voxel units: x and z in columns from the grid's lower corner, y in
// voxel layers from its bottom. A metre is a whole number of voxels and the grid starts a whole
// number of columns before the tile's corner, which lies on a cell edge, so every cell edge lies
// on a column edge. Coordinates within kSnapVoxels of a voxel edge are put on it, and Recast's
// arithmetic in these units is exact for them: a wall on a cell edge always falls in the column
// past the edge (a point on an edge belongs to the column it starts), whatever the tile's origin.
class VoxelFrame {
public:
    VoxelFrame(float cornerX, float cornerZ, float floorY) : cornerX_(cornerX), cornerZ_(cornerZ), floorY_(floorY) {}

    double x(float meshX) const { return snapped((meshX - cornerX_) * kColumnsPerMetre + kBorderVoxels); }
    double z(float meshZ) const { return snapped((meshZ - cornerZ_) * kColumnsPerMetre + kBorderVoxels); }
    double y(float meshY) const { return snapped((meshY - floorY_) * kLayersPerMetre + kFloorLayer); }

    // Triangles (9 floats each) in voxel units, lifted to at least `lowest`.
    std::vector<float> triangles(const std::vector<float>& mesh, double lowest = 0.0) const {
        std::vector<float> out(mesh.size());
        for (size_t k = 0; k + 2 < mesh.size(); k += 3) {
            out[k] = static_cast<float>(x(mesh[k]));
            out[k + 1] = static_cast<float>(std::max(y(mesh[k + 1]), lowest));
            out[k + 2] = static_cast<float>(z(mesh[k + 2]));
        }
        return out;
    }

private:
    static double snapped(double voxels) {
        const double edge = std::round(voxels);
        return std::fabs(voxels - edge) < kSnapVoxels ? edge : voxels;
    }

    double cornerX_, cornerZ_, floorY_;
};

// The columns of a tile's voxel grid. Every floor lies at the storey's height, so a column holds
// at most one walkable span, the floor's, whose top is `floorTop` (voxels over the grid's bottom):
// all a column tells is whether it has floor, and the room over it. Solid spans are folded in as
// Recast's merging and its filter of low spans would treat them: one that reaches over the floor's
// top bounds the room over it, down to none when it merges with the floor's span; one no higher
// than the floor's top leaves it walkable.
class Columns {
public:
    Columns(int width, int height, int floorTop)
        : floorTop_(floorTop),
          floor_(width, height),
          headroom_(static_cast<size_t>(width) * static_cast<size_t>(height)) {
        if (headroom_)
            std::memset(headroom_.data(), kOpenSky, static_cast<size_t>(width) * static_cast<size_t>(height));
    }
    explicit operator bool() const { return static_cast<bool>(headroom_); }

    int width() const { return floor_.width(); }
    int height() const { return floor_.height(); }
    int floorTop() const { return floorTop_; }
    const ColumnMask& floor() const { return floor_; }
    // The room over the floor's top in voxels, at most 255 (the compact heightfield's limit).
    unsigned char room(int x, int z) const { return headroom_.data()[x + z * width()]; }

    void addFloor(int x, int z) { floor_.set(x, z); }
    void addFloor(int x0, int x1, int z) { floor_.setRange(x0, x1, z); }  // columns x0..x1 of row z
    // A solid span from layer `bottom` to `top`.
    void addSolid(int x, int z, int bottom, int top) {
        if (top <= floorTop_) return;
        unsigned char& room = headroom_.data()[x + z * width()];
        room = static_cast<unsigned char>(std::min<int>(room, std::clamp(bottom - floorTop_, 0, 255)));
    }

    // The columns the walker can stand on: floor with more room over it than the walker's height.
    ColumnMask open(int walkableHeight) const {
        ColumnMask open = floor_;
        floor_.forEachSet([&](int x, int z) {
            if (room(x, z) <= walkableHeight) open.clear(x, z);
        });
        return open;
    }

private:
    static constexpr unsigned char kOpenSky = 255;  // the room over a floor with nothing over it

    int floorTop_;
    ColumnMask floor_;
    RecastArray<unsigned char> headroom_;  // per column, x + z * width
};

// The voxel the floor's span reaches up to, as rasterizing a floor triangle gives it.
int floorSpanTop(const NavInput& input, const VoxelFrame& frame) {
    const double height = frame.y(input.floorY);
    const int bottom = rcClamp(static_cast<int>(std::floor(height)), 0, RC_SPAN_MAX_HEIGHT);
    return rcClamp(static_cast<int>(std::ceil(height)), bottom + 1, RC_SPAN_MAX_HEIGHT);
}

// The columns (first, last) along one axis that the stretch from `low` to `high` (voxel units)
// overlaps by more than nothing, or the one holding `low` when they are equal; within 0..count - 1.
std::pair<int, int> columnsOver(double low, double high, int count) {
    const int first = static_cast<int>(std::floor(low));
    return {std::max(first, 0), std::min(std::max(first, static_cast<int>(std::ceil(high)) - 1), count - 1)};
}

// Adds the floor rectangles' columns as rasterizing their triangles would: every column the
// rectangle overlaps by more than nothing, without clipping the triangles against each voxel.
void addFloorRectangles(const NavInput& input, const VoxelFrame& frame, Columns& columns) {
    for (size_t k = 0; k + 3 < input.floorRects.size(); k += 4) {
        const float* r = &input.floorRects[k];
        if (!(frame.x(r[2]) > frame.x(r[0])) || !(frame.z(r[3]) > frame.z(r[1]))) continue;  // no area
        const auto [x0, x1] = columnsOver(frame.x(r[0]), frame.x(r[2]), columns.width());
        const auto [z0, z1] = columnsOver(frame.z(r[1]), frame.z(r[3]), columns.height());
        if (x0 > x1) continue;
        for (int z = z0; z <= z1; ++z) columns.addFloor(x0, x1, z);
    }
}

// Adds the walls (NavInput::wallRects) as rasterizing their two triangles would: a solid span
// from the voxel under the wall's bottom to the voxel over its top (within the grid's layers) in
// every column the wall overlaps by more than nothing along its line, in the row (or column of
// the grid) holding that line.
void addWalls(const NavInput& input, const VoxelFrame& frame, Columns& columns) {
    for (size_t k = 0; k + 5 < input.wallRects.size(); k += 6) {
        const float* r = &input.wallRects[k];
        const double bottom = frame.y(r[4]), top = frame.y(r[5]);
        if (top < 0.0 || bottom > kGridLayers) continue;
        const int low = static_cast<int>(std::floor(std::max(bottom, 0.0)));
        const int high = std::max(static_cast<int>(std::ceil(std::min(top, kGridLayers))), low + 1);
        const auto [x0, x1] = columnsOver(frame.x(r[0]), frame.x(r[2]), columns.width());
        const auto [z0, z1] = columnsOver(frame.z(r[1]), frame.z(r[3]), columns.height());
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) columns.addSolid(x, z, low, high);
    }
}

// The remaining triangles into Recast's heightfield (in voxel units), then its spans into the
// columns: floor triangles walkable, obstacles and low ceilings solid. False when Recast fails.
bool addTriangles(rcContext& ctx, const NavInput& input, const VoxelFrame& frame, Columns& columns) {
    if (input.floors.empty() && input.obstacles.empty() && input.lowCeilings.empty()) return true;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    const float voxelMin[3] = {0.0f, 0.0f, 0.0f};
    const float voxelMax[3] = {static_cast<float>(columns.width()), static_cast<float>(kGridLayers),
                               static_cast<float>(columns.height())};
    if (!solid || !rcCreateHeightfield(&ctx, *solid, columns.width(), columns.height(), voxelMin, voxelMax, 1.0f, 1.0f))
        return false;
    const auto rasterize = [&](const std::vector<float>& triangles, unsigned char area) {
        const int count = static_cast<int>(triangles.size() / 9);
        if (count == 0) return true;
        std::vector<unsigned char> areas(static_cast<size_t>(count), area);
        return rcRasterizeTriangles(&ctx, triangles.data(), areas.data(), count, *solid, 0);
    };
    if (!rasterize(frame.triangles(input.floors), RC_WALKABLE_AREA) ||
        !rasterize(frame.triangles(input.obstacles), RC_NULL_AREA) ||
        !rasterize(frame.triangles(input.lowCeilings, kFloorLayer + kCeilingLiftLayers), RC_NULL_AREA))
        return false;
    // Walkable spans are floor (merged with solid spans no higher: Recast keeps the walkable area
    // where tops tie); a solid span taller than a floor's took its place and reaches over it.
    for (int z = 0; z < columns.height(); ++z)
        for (int x = 0; x < columns.width(); ++x)
            for (const rcSpan* span = solid->spans[x + z * columns.width()]; span != nullptr; span = span->next) {
                if (span->area != RC_NULL_AREA)
                    columns.addFloor(x, z);
                else
                    columns.addSolid(x, z, static_cast<int>(span->smin), static_cast<int>(span->smax));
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
    // The grid in mesh space, as the compact heightfield and the mesh place it (the voxels' bottom
    // kFloorLayer under the floor, VoxelFrame).
    const float pad = static_cast<float>(kBorderVoxels) * kNavCellSize;
    cfg.bmin[0] = minX - pad;
    cfg.bmin[1] = input.floorY - static_cast<float>(kFloorLayer) * kNavCellHeight;
    cfg.bmin[2] = minZ - pad;
    cfg.bmax[0] = maxX + pad;
    cfg.bmax[1] = input.floorY + kNavAboveFloor;
    cfg.bmax[2] = maxZ + pad;
    cfg.width = static_cast<int>(std::lround((maxX - minX) / kNavCellSize)) + 2 * kBorderVoxels;
    cfg.height = static_cast<int>(std::lround((maxZ - minZ) / kNavCellSize)) + 2 * kBorderVoxels;
    const VoxelFrame frame(minX, minZ, input.floorY);

    keepRecastMemory();
    rcContext ctx(false);
    Columns columns(cfg.width, cfg.height, floorSpanTop(input, frame));
    if (!columns) return tile;
    addFloorRectangles(input, frame, columns);
    addWalls(input, frame, columns);
    clock.lap(&NavTileTimings::rasterize);
    if (!addTriangles(ctx, input, frame, columns)) return tile;
    const ColumnMask open = columns.open(cfg.walkableHeight);
    clock.lap(&NavTileTimings::filter);

    const ColumnMask walkable = erodedColumns(open, cfg.walkableRadius);
    clock.lap(&NavTileTimings::erode);
    const int blockColumns = kRegionBlockCells * static_cast<int>(kColumnsPerMetre);
    ColumnRegions regions;
    bool traced = buildColumnRegions(walkable, cfg.borderSize, blockColumns, regions);
    clock.lap(&NavTileTimings::regions);
    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours) return tile;
    traced = traced && buildColumnContours(regions, open, columns.floorTop(), kMaxContourError, cfg, *contours);
    clock.lap(&NavTileTimings::contours);
    if (!traced) {
        // Regions the runs cannot give: Recast's own, from a compact heightfield of the columns.
        contours.reset(rcAllocContourSet());
        if (!contours || !buildContoursWithRecast(ctx, open, walkable, columns.floorTop(), cfg, blockColumns,
                                                  kMaxContourError, *contours))
            return tile;
        clock.lap(&NavTileTimings::compact);
    }
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> polys(rcAllocPolyMesh());
    if (!polys) return tile;
    if (!buildTilePolygons(*contours, kVertsPerPoly, *polys)) {
        // What our builder leaves to Recast (TilePolygons.h) gets Recast's own, the same mesh.
        polys.reset(rcAllocPolyMesh());
        if (!polys || !rcBuildPolyMesh(&ctx, *contours, kVertsPerPoly, *polys)) return tile;
    }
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
    for (int k = 0; k < polys->nverts; ++k)
        polys->verts[k * 3 + 1] = static_cast<unsigned short>(polys->verts[k * 3 + 1] + lift);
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
