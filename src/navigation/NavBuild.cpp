#include "navigation/NavBuild.h"

#include <cmath>
#include <utility>

#include "building/BuiltStorey.h"
#include "building/MeshBuilder.h"
#include "entities/GeometrySink.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "layers/StoreyWindow.h"

namespace towerloom {

namespace {

// The mesh builder's lists are not wanted here: buildStorey is asked to keep them, so only the
// shapes and cars are made; this compiler is never handed geometry.
class NoLists : public DisplayListCompiler {
public:
    GeometrySink& beginList(unsigned) override { return sink_; }
    void endList() override {}

private:
    struct Discard : GeometrySink {
        void quadGrid(const Vector3d&, const Vector3d&, const Vector3d&, const Vector3d&, int, int) override {}
    } sink_;
};

struct BuiltLevel {
    std::unique_ptr<LevelGrid> layout = std::make_unique<LevelGrid>();
    std::unique_ptr<BuiltStorey> built = std::make_unique<BuiltStorey>();
    GridMapping mapping;
    int storey = 0;

    void build(const LayerManager& layers, const NavBuildRequest& request, int size, int at) {
        storey = at;
        mapping = windowAround(request.focusX, request.focusY, size, size, static_cast<float>(at));
        built->clear();
        generateStorey(*layout, &layers, mapping, at);
        NoLists lists;
        buildStorey(*layout, *built, layers, lists, 0, storeyFloorZ(at), nullptr, true);
    }
};

}  // namespace

NavBuildResult buildWindowNavMesh(const LayerManager& layers, const NavBuildRequest& request) {
    NavBuildResult result;
    const int size = normaliseWindowSize(request.windowSize);
    const GridMapping window = windowAround(request.focusX, request.focusY, size, size, 0.0f);
    result.cells = {static_cast<int>(std::lround(window.min_x)), static_cast<int>(std::lround(window.min_y)),
                    static_cast<int>(std::lround(window.min_x)) + size, static_cast<int>(std::lround(window.min_y)) + size};
    const NavTileGrid grid = tileGridFor(result.cells);

    std::vector<NavTile> tiles;
    std::vector<std::vector<long>> features;
    BuiltLevel current, above;
    current.build(layers, request, size, request.firstStorey);
    for (long s = request.firstStorey; s <= request.lastStorey; ++s) {
        const bool hasAbove = s < request.lastStorey;
        if (hasAbove) above.build(layers, request, size, static_cast<int>(s + 1));
        NavPiece piece;
        piece.layout = current.layout.get();
        piece.mapping = &current.mapping;
        piece.built = current.built.get();
        piece.above = hasAbove ? above.built.get() : nullptr;
        piece.storey = current.storey;
        piece.cells = result.cells;
        NavTile tile = buildNavTile(piece, grid, static_cast<int>(s - request.firstStorey));
        if (!tile.data.empty()) {
            ++result.tiles;
            result.rides += tile.rides;
            features.push_back(featuresOf(*current.layout, current.mapping, result.cells));
            tiles.push_back(std::move(tile));
        }
        std::swap(current, above);
    }
    result.mesh = std::make_unique<NavMesh>();
    if (!result.mesh->assemble(grid, std::move(tiles), std::move(features), result.error)) result.mesh.reset();
    return result;
}

}  // namespace towerloom
