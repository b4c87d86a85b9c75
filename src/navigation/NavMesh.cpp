/*
 * Builds a Detour tiled mesh either from freshly built tiles or from tile-set bytes, and can write
 * it back as those bytes. Both ways in drop the old query, mesh and tile infos first, size the
 * mesh, hand Detour a copy of every tile's data, and file what the tile stands for under the index
 * Detour gave it. Lookups from a Detour tile to its info depend on that shared index. The query
 * object is made later, on demand, and points into the mesh, so it has to go whenever the mesh
 * does. Apart from this, features are computed per cell as keys that cells of one structure share.
 */
#include "navigation/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "layers/GridMapping.h"
#include "layers/LevelGrid.h"
#include "layers/RegionLayout.h"

namespace towerloom {

namespace {

constexpr int kIdentityBits = kNavIdentityBits;

// The smallest number of bits that can index `count` things: 1 needs 0, 5 needs 3, 8 needs 3, 9
// needs 4.
int bitsFor(int count) {
    int bits = 0;
    while ((1 << bits) < count) ++bits;
    return bits;
}

// Little-endian fields, whatever the machine's order.
void putU32(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}
void putI32(std::string& out, int v) { putU32(out, static_cast<std::uint32_t>(v)); }
// Copies the bit pattern rather than the value, so a float read back by Reader::f32 is bit for bit
// the one written.
void putF32(std::string& out, float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    putU32(out, bits);
}

// A cursor over the bytes whose failure sticks: once fewer than four bytes remain, `ok` turns
// false and reads yield 0 without advancing. A caller can therefore read a run of fields and test
// `ok` once afterwards.
struct Reader {
    const std::string& bytes;
    size_t at = 0;
    bool ok = true;

    std::uint32_t u32() {
        if (bytes.size() - at < 4 || at > bytes.size()) {
            ok = false;
            return 0;
        }
        std::uint32_t v = 0;
        // Goes through unsigned char because a plain char may be signed, and a byte of 0x80 or
        // more would then smear ones over the higher bits.
        for (int k = 0; k < 4; ++k)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
        at += 4;
        return v;
    }
    int i32() { return static_cast<int>(u32()); }
    float f32() {
        const std::uint32_t bits = u32();
        float v = 0.0f;
        std::memcpy(&v, &bits, 4);
        return v;
    }
};

// Packs a rounded point into one number. Each coordinate is shifted by 2^30 to be non-negative,
// and x is scaled by 2^31, more than y's shifted part can reach, so different cells get different
// keys. Point (0, 0) gives 2^61 + 2^30. Keys in range are never negative, which leaves -1 free to
// mean an empty cell.
long featureKey(float x, float y) {
    // World cells of a storey lie well within +-2^30 (the command line keeps them so).
    return (static_cast<long>(std::lround(x)) + (1L << 30)) * (1L << 31) +
           (static_cast<long>(std::lround(y)) + (1L << 30));
}

}  // namespace

// Rounds the estimated polygons up to a power of two and gives the remaining identity bits to
// tiles. With 1024 cells a tile the estimate is 4096 polygons, 12 bits, leaving 10 bits or 1024
// tiles. An estimate that takes all 22 bits or more yields 0.
long long maxNavTilesOf(long long cellsPerTile) {
    const long long polygons = std::max(1LL, cellsPerTile * kNavPolygonsPerCellEstimate);
    int bits = 0;
    while ((1LL << bits) < polygons) ++bits;
    return bits >= kIdentityBits ? 0 : 1LL << (kIdentityBits - bits);
}

std::vector<long> featuresOf(const LevelGrid& layout, const GridMapping& mapping, const NavCells& cells) {
    std::vector<long> out(
        static_cast<size_t>(std::max(0, cells.width())) * static_cast<size_t>(std::max(0, cells.depth())), -1);
    for (int y = cells.y0; y < cells.y1; ++y) {
        for (int x = cells.x0; x < cells.x1; ++x) {
            const GridIndex at = mapping.cellAt(static_cast<float>(x), static_cast<float>(y));
            if (!layout.contains(at.i, at.j) || at.i >= mapping.cellsX || at.j >= mapping.cellsY) continue;
            const GridCell* cell = &layout.cell(at.i, at.j);
            // Follows owners up to the cell that owns itself to no other, so that all cells of one
            // structure take the key of the same centre. The hop limit ends the walk even if
            // owners formed a loop.
            for (int hops = 0; cell->owner != nullptr && hops < kGridCellCount; ++hops) cell = cell->owner;
            if (cell->kind == kEmpty) continue;
            const GridIndex centre = layout.positionOf(*cell);
            const GridPoint p = mapping.cellCenter(centre.i, centre.j);
            out[cells.indexOf(x, y)] = featureKey(p.x, p.y);
        }
    }
    return out;
}

std::vector<long> featuresOf(const RegionLayout& layout, const NavCells& cells) {
    std::vector<long> out(
        static_cast<size_t>(std::max(0, cells.width())) * static_cast<size_t>(std::max(0, cells.depth())), -1);
    const CellRegion& region = layout.region();
    for (int y = cells.y0; y < cells.y1; ++y) {
        for (int x = cells.x0; x < cells.x1; ++x) {
            // The region layout is indexed from its own corner, so world cells are shifted by it
            // before the lookup.
            const int i = x - region.x0, j = y - region.y0;
            if (!layout.contains(i, j) || layout.cell(i, j).kind == kEmpty) continue;
            const GridIndex centre = layout.centreOf(i, j);
            // A cell whose centre falls outside the region keeps -1, like an empty one.
            if (!layout.contains(centre.i, centre.j)) continue;
            const GridPoint p = layout.centrePoint(i, j);
            out[cells.indexOf(x, y)] = featureKey(p.x, p.y);
        }
    }
    return out;
}

// Detour's node pool: its indices are 16 bits, so this is the most one search can visit.
constexpr int kQueryNodes = 65535;

void NavMesh::DetourDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
void NavMesh::QueryDeleter::operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }

// A query whose init fails is thrown away, so the caller gets null and the next call tries again.
dtNavMeshQuery* NavMesh::query() const {
    if (!mesh_) return nullptr;
    if (!query_) {
        query_.reset(dtAllocNavMeshQuery());
        if (query_ && dtStatusFailed(query_->init(mesh_.get(), kQueryNodes))) query_.reset();
    }
    return query_.get();
}

NavMesh::NavMesh() = default;
// Members are destroyed in reverse order of declaration, so `query_` goes before the `mesh_` it
// points into.
NavMesh::~NavMesh() = default;

bool NavMesh::assemble(const NavTileGrid& grid, std::vector<NavTile> tiles, std::vector<std::vector<long>> features,
                       std::string& error) {
    query_.reset();
    mesh_.reset();
    infos_.clear();
    grid_ = grid;
    int used = 0;
    int mostPolys = 1;
    for (const NavTile& tile : tiles) {
        if (tile.data.empty()) continue;
        ++used;
        // Rides count too, because Detour stores each off-mesh connection as a polygon of its
        // tile, with an index of its own.
        mostPolys = std::max(mostPolys, tile.polygons + tile.rides);
    }
    const int tileBits = bitsFor(std::max(used, 1));
    const int polyBits = bitsFor(mostPolys);
    if (tileBits + polyBits > kIdentityBits) {
        error = "the navigation mesh is too large for Detour: " + std::to_string(used) + " tiles and a tile of " +
                std::to_string(mostPolys) + " polygons need " + std::to_string(tileBits + polyBits) +
                " bits of identity, Detour has " + std::to_string(kIdentityBits) + ": build fewer tiles";
        return false;
    }
    dtNavMeshParams params{};
    params.orig[0] = grid.originX;
    params.orig[1] = 0.0f;
    params.orig[2] = grid.originZ;
    params.tileWidth = grid.tileWidth;
    params.tileHeight = grid.tileDepth;
    params.maxTiles = 1 << tileBits;
    // Polygons get every bit the tiles leave over. Five used tiles take 3 bits, so maxTiles is 8
    // and maxPolys is 2^19; the total stays at 22 and the salt keeps its 10 bits.
    params.maxPolys = 1 << (kIdentityBits - tileBits);

    mesh_.reset(dtAllocNavMesh());
    if (!mesh_ || dtStatusFailed(mesh_->init(&params))) {
        error = "Detour could not set up the navigation mesh";
        mesh_.reset();
        return false;
    }
    infos_.assign(static_cast<size_t>(params.maxTiles), NavTileInfo{});
    for (size_t k = 0; k < tiles.size(); ++k) {
        NavTile& tile = tiles[k];
        if (tile.data.empty()) continue;
        const int size = static_cast<int>(tile.data.size());
        // DT_TILE_FREE_DATA makes the mesh free this block with dtFree, so it must come from
        // dtAlloc and cannot be the vector's own memory. Ownership passes only when addTile
        // succeeds, hence the dtFree on refusal.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
        std::memcpy(data, tile.data.data(), tile.data.size());
        dtTileRef ref = 0;
        if (dtStatusFailed(mesh_->addTile(data, size, DT_TILE_FREE_DATA, 0, &ref))) {
            dtFree(data);
            error = "Detour refused the tile of storey " + std::to_string(tile.storey);
            mesh_.reset();
            return false;
        }
        // Detour picks the slot, and skipped empty tiles shift the count, so the info is filed
        // under the decoded index and not under `k`. `features` still goes by `k`, as it runs
        // parallel to `tiles`.
        NavTileInfo& info = infos_[mesh_->decodePolyIdTile(ref)];
        info.storey = tile.storey;
        info.cells = tile.cells;
        if (k < features.size()) info.features = std::move(features[k]);
    }
    return true;
}

int NavMesh::tileCount() const {
    if (!mesh_) return 0;
    int count = 0;
    for (int k = 0; k < mesh_->getMaxTiles(); ++k) {
        // The cast selects the const overload of getTile, the one Detour makes public. Slots
        // without a header hold no tile.
        const dtMeshTile* tile = static_cast<const dtNavMesh&>(*mesh_).getTile(k);
        if (tile != nullptr && tile->header != nullptr) ++count;
    }
    return count;
}

int NavMesh::polygonCount() const {
    if (!mesh_) return 0;
    int count = 0;
    for (int k = 0; k < mesh_->getMaxTiles(); ++k) {
        const dtMeshTile* tile = static_cast<const dtNavMesh&>(*mesh_).getTile(k);
        // polyCount includes the off-mesh connections, so they are taken off: 40 polygons with 2
        // rides count as 38.
        if (tile != nullptr && tile->header != nullptr)
            count += tile->header->polyCount - tile->header->offMeshConCount;
    }
    return count;
}

const NavTileInfo* NavMesh::infoOf(const dtMeshTile* tile) const {
    if (!mesh_ || tile == nullptr || tile->header == nullptr) return nullptr;
    const unsigned index = mesh_->decodePolyIdTile(mesh_->getTileRef(tile));
    return index < infos_.size() ? &infos_[index] : nullptr;
}

std::string NavMesh::tileSetBytes() const {
    std::string out;
    if (!mesh_) return out;
    const dtNavMesh& mesh = *mesh_;
    const dtNavMeshParams* params = mesh.getParams();
    putI32(out, kNavSetMagic);
    putI32(out, kNavSetVersion);
    putI32(out, tileCount());
    for (const float v : params->orig) putF32(out, v);
    putF32(out, params->tileWidth);
    putF32(out, params->tileHeight);
    putI32(out, params->maxTiles);
    putI32(out, params->maxPolys);
    for (int k = 0; k < mesh.getMaxTiles(); ++k) {
        const dtMeshTile* tile = mesh.getTile(k);
        if (tile == nullptr || tile->header == nullptr || tile->dataSize == 0) continue;
        // The reference is stored so that reading can restore each tile under the same identity.
        putU32(out, static_cast<std::uint32_t>(mesh.getTileRef(tile)));
        putI32(out, tile->dataSize);
        out.append(reinterpret_cast<const char*>(tile->data), static_cast<size_t>(tile->dataSize));
    }
    return out;
}

bool NavMesh::readTileSet(const std::string& bytes, std::string& error) {
    query_.reset();
    mesh_.reset();
    infos_.clear();
    Reader in{bytes};
    const int magic = in.i32();
    const int version = in.i32();
    const int count = in.i32();
    dtNavMeshParams params{};
    for (float& v : params.orig) v = in.f32();
    params.tileWidth = in.f32();
    params.tileHeight = in.f32();
    params.maxTiles = in.i32();
    params.maxPolys = in.i32();
    // A short header leaves zeros in the fields, so nothing read above is used before this test.
    if (!in.ok || magic != kNavSetMagic) {
        error = "not a navigation tile set (no MSET header)";
        return false;
    }
    if (version != kNavSetVersion) {
        error = "navigation tile set version " + std::to_string(version) + " (only 1 is read)";
        return false;
    }
    // Bounding maxTiles here also bounds the size of `infos_` allocated below.
    if (count < 0 || params.maxTiles < 1 || params.maxTiles > (1 << kIdentityBits) || count > params.maxTiles) {
        error = "navigation tile set with an impossible tile count";
        return false;
    }
    mesh_.reset(dtAllocNavMesh());
    if (!mesh_ || dtStatusFailed(mesh_->init(&params))) {
        error = "Detour refused the tile set's parameters";
        mesh_.reset();
        return false;
    }
    grid_ = {params.orig[0], params.orig[2], params.tileWidth, params.tileHeight};
    infos_.assign(static_cast<size_t>(params.maxTiles), NavTileInfo{});
    for (int k = 0; k < count; ++k) {
        const dtTileRef ref = in.u32();
        const int size = in.i32();
        // Compares with the bytes left before allocating or copying, so a size larger than the
        // input ends the read.
        if (!in.ok || size <= 0 || static_cast<size_t>(size) > bytes.size() - in.at) {
            error = "navigation tile set cut short in tile " + std::to_string(k + 1);
            mesh_.reset();
            return false;
        }
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
        std::memcpy(data, bytes.data() + in.at, static_cast<size_t>(size));
        in.at += static_cast<size_t>(size);
        dtTileRef added = 0;
        // Passing the stored reference makes Detour use the same slot and salt, so polygon
        // references taken from the written mesh still fit this one.
        if (dtStatusFailed(mesh_->addTile(data, size, DT_TILE_FREE_DATA, ref, &added))) {
            dtFree(data);
            error = "Detour refused tile " + std::to_string(k + 1) + " of the tile set";
            mesh_.reset();
            return false;
        }
        const dtMeshTile* tile = static_cast<const dtNavMesh&>(*mesh_).getTileByRef(added);
        NavTileInfo& info = infos_[mesh_->decodePolyIdTile(added)];
        info.storey = static_cast<int>(tile->header->userId);
        // The tile's cells from its bounds (its polygons' bounds are whole cells of the grid).
        const float* lo = tile->header->bmin;
        const float* hi = tile->header->bmax;
        // Cell n spans n - 0.5 to n + 0.5, and mesh z is world y negated, so the far z bound gives
        // y0. Bounds x 2.5 to 6.5 and z -4.5 to -1.5 give x0 = 3, x1 = 7, y0 = 2, y1 = 5, the
        // upper ends exclusive.
        info.cells = {static_cast<int>(std::lround(lo[0] + 0.5f)), static_cast<int>(std::lround(-hi[2] + 0.5f)),
                      static_cast<int>(std::lround(hi[0] + 0.5f)), static_cast<int>(std::lround(-lo[2] + 0.5f))};
    }
    return true;
}

}  // namespace towerloom
