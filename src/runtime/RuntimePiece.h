// RuntimePiece: one piece of the endless world as the runtime library hands it out: the geometry
// `export --region` builds for those cells (export/AnchoredPiece.h), optionally in the glTF frame,
// the placements of its cars and its navigation tile. Immutable once built: every getter may run
// on any number of threads.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "entities/Vector3d.h"
#include "export/ExportMesh.h"
#include "layers/RegionLayout.h"

namespace towerloom {

class LayerManager;

// Flags of a piece, as the C interface numbers them.
constexpr unsigned kPieceCars = 1;
constexpr unsigned kPieceCollision = 2;
constexpr unsigned kPieceNavmesh = 4;
constexpr unsigned kPieceRides = 8;
constexpr unsigned kPieceGltfFrame = 16;
constexpr unsigned kPieceAllFlags = 31;
constexpr int kMaxPieceSide = 30;  // a piece is cut into one storey window of 30 x 30 cells at most

// Where a car was set up; where it stands at a time follows from it (entities/Vehicle.h).
struct CarPlacement {
    Vector3d position;
    Vector3d size;
    float angle = 0.0f;
};

struct CarAtTime {
    Vector3d position;
    Vector3d size;
    float angle = 0.0f;
    float homeZ = 0.0f;
    bool atRest = false;
};

struct PieceNavTile {
    std::vector<unsigned char> data;
    float origin[3] = {0.0f, 0.0f, 0.0f};
    float tileWidth = 0.0f;
    float tileHeight = 0.0f;
    int tileX = 0, tileY = 0, layer = 0;
};

class RuntimePiece {
public:
    // Builds the piece `cells` of `storey` (a piece without walkable floor has a navigation tile
    // of no bytes). The caller checks the cells (1 .. kMaxPieceSide each way) and flags. Throws
    // only what allocation throws.
    void build(const LayerManager& layers, const CellRegion& cells, int storey, unsigned flags, std::int64_t timeMs);

    const CellRegion& cells() const { return cells_; }
    int storey() const { return storey_; }
    unsigned flags() const { return flags_; }
    const ExportScene& scene() const { return scene_; }
    // The node of a part (0 storey, 1 cars, 2 collision), null when the piece has none.
    const ExportNode* part(int part) const;
    std::uint64_t hash() const;  // computed on first use, in the program's frame
    const std::vector<CarPlacement>& cars() const { return cars_; }
    CarAtTime carAt(int index, std::int64_t timeMs) const;
    bool hasNavTile() const { return (flags_ & kPieceNavmesh) != 0; }
    const PieceNavTile& navTile() const { return navTile_; }
    std::size_t bytesHeld() const;

private:
    void buildNavTile(const LayerManager& layers, const RegionLayout& layout);

    CellRegion cells_;
    int storey_ = 0;
    unsigned flags_ = 0;
    ExportScene scene_;
    std::vector<CarPlacement> cars_;
    PieceNavTile navTile_;
    mutable std::once_flag hashOnce_;
    mutable std::uint64_t hash_ = 0;
};

// The glTF frame's point (x, z, -y) of the program's (x, y, z), and back; both exact.
void toGltfFrame(std::vector<float>& xyz);
void fromGltfFrame(std::vector<float>& xyz);

}  // namespace towerloom
