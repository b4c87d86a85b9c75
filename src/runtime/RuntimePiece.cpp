#include "runtime/RuntimePiece.h"

#include <memory>

#include "building/BuiltStorey.h"
#include "entities/Vehicle.h"
#include "export/AnchoredPiece.h"
#include "export/GeometryHash.h"
#include "export/StoreyExport.h"
#include "navigation/NavBuild.h"
#include "navigation/NavTile.h"

namespace towerloom {

void toGltfFrame(std::vector<float>& xyz) {
    for (std::size_t k = 0; k + 2 < xyz.size(); k += 3) {
        const float y = xyz[k + 1];
        xyz[k + 1] = xyz[k + 2];
        xyz[k + 2] = -y;
    }
}

void fromGltfFrame(std::vector<float>& xyz) {
    for (std::size_t k = 0; k + 2 < xyz.size(); k += 3) {
        const float z = xyz[k + 1];
        xyz[k + 1] = -xyz[k + 2];
        xyz[k + 2] = z;
    }
}

void RuntimePiece::build(const LayerManager& layers, const CellRegion& cells, int storey, unsigned flags,
                         std::int64_t timeMs) {
    cells_ = cells;
    storey_ = storey;
    flags_ = flags;
    StoreyExportRequest request;
    request.cars = (flags & kPieceCars) != 0;
    request.collision = (flags & kPieceCollision) != 0;
    request.carTimeMs = timeMs;
    // One layout of the piece serves its geometry, cars, collision and navigation tile.
    auto layout = std::make_unique<RegionLayout>();
    layOutPiece(layers, cells, storey, *layout);
    PieceBuiltFn placeCars;
    if (request.cars)
        placeCars = [this](const BuiltStorey& built) {
            for (int k = 0; k < built.entityCount; ++k) {
                const auto* car = dynamic_cast<const Vehicle*>(&built.entity(k));
                if (car == nullptr) continue;
                // Not yet updated: position, size and angle as the shaft set the car up.
                cars_.push_back({car->position, car->size, car->angle});
            }
        };
    scene_ = exportPieceOfLayout(layers, *layout, cells, storey, request, placeCars);
    if ((flags & kPieceNavmesh) != 0) buildNavTile(layers, *layout);
    if ((flags & kPieceGltfFrame) != 0) {
        // The hash is of the program's frame: take it before the frame changes.
        hash_ = geometryHash(scene_);
        std::call_once(hashOnce_, [] {});
        for (ExportNode& node : scene_.nodes)
            for (ExportPrimitive& primitive : node.primitives) {
                toGltfFrame(primitive.positions);
                toGltfFrame(primitive.normals);
            }
    }
}

const ExportNode* RuntimePiece::part(int part) const {
    static const char* const kNames[] = {nullptr, "cars", "collision"};
    if (part == 0) return scene_.nodes.empty() ? nullptr : &scene_.nodes.front();
    if (part < 0 || part > 2) return nullptr;
    for (std::size_t k = 1; k < scene_.nodes.size(); ++k)
        if (scene_.nodes[k].name == kNames[part]) return &scene_.nodes[k];
    return nullptr;
}

std::uint64_t RuntimePiece::hash() const {
    std::call_once(hashOnce_, [this] { hash_ = geometryHash(scene_); });
    return hash_;
}

CarAtTime RuntimePiece::carAt(int index, std::int64_t timeMs) const {
    const CarPlacement& placement = cars_[static_cast<std::size_t>(index)];
    Vehicle car;
    car.setup(placement.position, placement.size, placement.angle);
    car.update(timeMs);
    return {car.position, car.size, car.angle, car.baseZ, car.atRest};
}

void RuntimePiece::buildNavTile(const LayerManager& layers, const RegionLayout& layout) {
    // Rides join the cars to the storey above: its layout of the same cells finds their ends.
    std::unique_ptr<RegionLayout> above;
    if ((flags_ & kPieceRides) != 0) {
        above = std::make_unique<RegionLayout>();
        layOutPiece(layers, cells_, storey_ + 1, *above);
    }
    const int width = static_cast<int>(cells_.width());
    const int height = static_cast<int>(cells_.height());
    // Every piece of one size shares the grid whose tile (0, 0) is cells 0 .. width-1, 0 .. height-1,
    // so the tiles of a streamer's pieces join in one Detour mesh.
    const NavTileGrid grid = tileGridFor({0, 0, width, height});
    NavTile tile = buildRegionNavTile(layers, layout, above.get(), storey_, cells_, grid, storey_);
    navTile_.data = std::move(tile.data);
    navTile_.origin[0] = grid.originX;
    navTile_.origin[1] = 0.0f;
    navTile_.origin[2] = grid.originZ;
    navTile_.tileWidth = grid.tileWidth;
    navTile_.tileHeight = grid.tileDepth;
    navTile_.tileX = tile.tileX;
    navTile_.tileY = tile.tileY;
    navTile_.layer = storey_;
}

std::size_t RuntimePiece::bytesHeld() const {
    std::size_t bytes = sizeof *this + navTile_.data.size() + cars_.size() * sizeof(CarPlacement);
    for (const ExportNode& node : scene_.nodes)
        for (const ExportPrimitive& p : node.primitives)
            bytes += (p.positions.size() + p.normals.size()) * sizeof(float) + p.indices.size() * sizeof(std::uint32_t);
    return bytes;
}

}  // namespace towerloom
