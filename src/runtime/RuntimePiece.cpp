#include "runtime/RuntimePiece.h"

#include <cmath>
#include <memory>

#include "building/BuiltStorey.h"
#include "building/MeshBuilder.h"
#include "building/RegionPiece.h"
#include "entities/Vehicle.h"
#include "export/AnchoredPiece.h"
#include "export/GeometryHash.h"
#include "export/StoreyExport.h"
#include "layers/AnchoredLayout.h"
#include "navigation/NavBuild.h"
#include "navigation/NavTile.h"

namespace towerloom {

namespace {}  // namespace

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
    scene_ = exportAnchoredPiece(layers, cells, storey, request);
    if (request.cars) placeCars(layers);
    if ((flags & kPieceNavmesh) != 0) buildNavTile(layers);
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

void RuntimePiece::placeCars(const LayerManager& layers) {
    // The cars of the piece's shafts, from the same anchored cells its geometry is built from:
    // only the shapes and cars are made (the drawing parts are not wanted here).
    auto layout = std::make_unique<RegionLayout>();
    layOutAnchored(&layers, grownRegion(cells_, kPieceMargin), storey_, *layout);
    auto grid = std::make_unique<LevelGrid>();
    auto facts = std::make_unique<NeighbourFactsTable>();
    cutPiece(*layout, {kPieceMargin, kPieceMargin, static_cast<int>(cells_.width()), static_cast<int>(cells_.height())},
             *grid, *facts);
    auto built = std::make_unique<BuiltStorey>();
    DiscardingRecorder recorder;
    buildStorey(*grid, *built, layers, recorder, 0, 2.0f * static_cast<float>(storey_), nullptr, true, facts.get());
    for (int k = 0; k < built->entityCount; ++k) {
        const auto* car = dynamic_cast<const Vehicle*>(&built->entity(k));
        if (car == nullptr) continue;
        // A car not yet updated keeps its setup: position, size and angle as the shaft gave them.
        cars_.push_back({car->position, car->size, car->angle});
    }
}

CarAtTime RuntimePiece::carAt(int index, std::int64_t timeMs) const {
    const CarPlacement& placement = cars_[static_cast<std::size_t>(index)];
    Vehicle car;
    car.setup(placement.position, placement.size, placement.angle);
    car.update(timeMs);
    return {car.position, car.size, car.angle, car.baseZ, car.atRest};
}

void RuntimePiece::buildNavTile(const LayerManager& layers) {
    const CellRegion grown = grownRegion(cells_, kPieceMargin);
    auto layout = std::make_unique<RegionLayout>();
    layOutAnchored(&layers, grown, storey_, *layout);
    std::unique_ptr<RegionLayout> above;
    if ((flags_ & kPieceRides) != 0) {
        above = std::make_unique<RegionLayout>();
        layOutAnchored(&layers, grown, storey_ + 1, *above);
    }
    const int width = static_cast<int>(cells_.width());
    const int height = static_cast<int>(cells_.height());
    // Every piece of one size shares the grid whose tile (0, 0) is cells 0 .. width-1, 0 .. height-1,
    // so the tiles of a streamer's pieces join in one Detour mesh.
    const NavTileGrid grid = tileGridFor({0, 0, width, height});
    NavTile tile = buildRegionNavTile(layers, *layout, above.get(), storey_, cells_, grid, storey_);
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
