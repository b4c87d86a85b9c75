// NavMesh: a Detour tiled navigation mesh assembled from NavTiles, with what each tile stands
// for (its storey, its cells and, when it was built here, which feature each cell belongs to),
// written and read as the tile-set file engines embedding Detour load:
//   int32 magic 'MSET' (0x4D534554), int32 version 1, int32 tile count, dtNavMeshParams
//   (float orig[3], tileWidth, tileHeight; int32 maxTiles, maxPolys), then per tile a dtTileRef
//   (uint32), an int32 data size and the tile's bytes from dtCreateNavMeshData; little-endian.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "navigation/NavTile.h"

class dtNavMesh;
class dtNavMeshQuery;
struct dtMeshTile;

namespace towerloom {

class LevelGrid;
class RegionLayout;
struct GridMapping;

constexpr int kNavSetMagic = 0x4D534554;  // 'MSET'

// Detour looks for a point among at most this many tiles over one place of the tile grid, the
// newest first (its query's and its joins' fixed buffers): in a higher stack of storeys the
// lowest are never found. A mesh that answers queries holds at most this many storeys.
constexpr int kNavTilesFoundPerPlace = 32;
constexpr int kNavSetVersion = 1;

// Detour's 32-bit polygon identities share 22 bits between the tile and the polygon index (at
// least 10 stay for the salt). What a tile holds is known only once it is built, so a request
// is judged first at this many polygons (and rides) a cell: the example scenes' tiles hold up to
// about 3.6.
constexpr int kNavIdentityBits = 22;
constexpr int kNavPolygonsPerCellEstimate = 4;
// The most tiles of `cellsPerTile` cells that fit Detour's identities at the estimate above.
long long maxNavTilesOf(long long cellsPerTile);

// What a tile of the mesh stands for.
struct NavTileInfo {
    int storey = 0;
    NavCells cells;
    // Per cell of `cells` (row-major from (x0, y0), x fastest): an identity of the feature the
    // cell belongs to (shared by a shaft's nine cells), -1 for an empty cell. Empty when unknown
    // (a mesh read from a file): every cell then stands for itself.
    std::vector<long> features;
};

// The feature identities of `cells` in a layout laid out by `mapping` (cells outside it are empty).
std::vector<long> featuresOf(const LevelGrid& layout, const GridMapping& mapping, const NavCells& cells);
// The same for `cells` of a region layout (cells outside its region are empty).
std::vector<long> featuresOf(const RegionLayout& layout, const NavCells& cells);

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Assembles `tiles` (tiles without data are left out) on `grid`. Sizes Detour's tile and
    // polygon identities to fit; false with `error` set when they cannot or a tile is refused.
    // `features` (may be empty) runs parallel to `tiles`.
    bool assemble(const NavTileGrid& grid, std::vector<NavTile> tiles, std::vector<std::vector<long>> features,
                  std::string& error);

    // The tile-set file's bytes; empty for a mesh never assembled.
    std::string tileSetBytes() const;
    // Reads a tile-set file's bytes; false with `error` set (bad magic or version, short data, a
    // tile Detour refuses). Tiles read so know their storey (kept in the tile's user id) and
    // cells, not their features.
    bool readTileSet(const std::string& bytes, std::string& error);

    const dtNavMesh* detour() const { return mesh_.get(); }
    bool empty() const { return tileCount() == 0; }
    int tileCount() const;
    // What the Detour tile stands for, or null for a tile of another mesh.
    const NavTileInfo* infoOf(const dtMeshTile* tile) const;
    int polygonCount() const;  // ground polygons of every tile
    // Detour's query over this mesh, made on first use and kept (its node pool is large): one
    // caller at a time. Null for a mesh never assembled.
    dtNavMeshQuery* query() const;

private:
    struct DetourDeleter {
        void operator()(dtNavMesh* mesh) const;
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* query) const;
    };
    std::unique_ptr<dtNavMesh, DetourDeleter> mesh_;
    mutable std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    std::vector<NavTileInfo> infos_;  // indexed by the tile's index in the Detour mesh
    NavTileGrid grid_;
};

}  // namespace towerloom
