/*
 * Builds storeys into an ExportScene: one node of triangles per storey, plus shared nodes for cars
 * and collision shapes on request. exportStoreys walks a range of storeys around a focus and
 * exportRegionPiece takes a single piece; both start from emptyExportScene, let addStorey fill the
 * nodes and finish with addExtraNodes. Material indices come from one static palette that
 * emptyExportScene copies in the same order, so an index given to a collector fits every scene
 * made here. Within addStorey the level geometry is built first, then the entities are updated,
 * and only then are they rendered and read for collision.
 */
#include "export/StoreyExport.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "building/BuiltStorey.h"
#include "building/MeshBuilder.h"
#include "building/RegionPiece.h"
#include "building/ShaftGeometry.h"
#include "building/StoreyColours.h"
#include "entities/ScriptableEntity.h"
#include "entities/Vehicle.h"
#include "export/MeshCollector.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "layers/RegionLayout.h"
#include "layers/StoreyWindow.h"

namespace towerloom {
namespace {

// The texture colours of the program with duplicates folded: the level parts' ten, then the cars'.
struct Palette {
    std::vector<Texel> colours;
    // Maps a drawing part's texture to its index in `colours`; parts with equal texels share one
    // index.
    std::array<int, kMaterialTextureCount> partMaterial{};
    int car = 0;

    // Returns the index of an equal texel if there is one, otherwise appends. Entries are never
    // moved, so indices handed out earlier stay good.
    int add(const Texel& texel) {
        for (size_t k = 0; k < colours.size(); ++k)
            if (colours[k] == texel) return static_cast<int>(k);
        colours.push_back(texel);
        return static_cast<int>(colours.size() - 1);
    }
    // Parts go in before the car, so a car texel equal to a part's reuses that part's material
    // instead of adding one.
    Palette() {
        for (int k = 0; k < kMaterialTextureCount; ++k) partMaterial[k] = add(materialTexels()[k]);
        car = add(entityTexels()[0]);
    }
};

// Built on the first call and constant afterwards, which keeps material indices the same from one
// export to the next.
const Palette& palette() {
    static const Palette kPalette;
    return kPalette;
}

constexpr std::array<float, 3> kCollisionColour{0.9f, 0.1f, 0.1f};

// Every drawing part of a storey becomes the storey node's primitive of that part's material.
class CollectingRecorder : public PartRecorder {
public:
    // The collector keeps a pointer to `node`, so the node must stay in place for as long as parts
    // are recorded.
    CollectingRecorder(ExportNode& node, const ExportNode* hint) : collector_(node) { collector_.setReserveHint(hint); }
    void setRepeats(std::function<int(int, int)> repeatOf) { collector_.setRepeats(std::move(repeatOf)); }
    // The matrix is reset for each part, so transforms left by one part don't carry over into the
    // next.
    GeometrySink& beginPart(unsigned part) override {
        collector_.loadIdentity();
        collector_.setMaterial(materialOfPart(static_cast<int>(part)));
        return collector_;
    }
    void endPart() override {}

private:
    MeshCollector collector_;
};

// Splits the four-cornered shape along the diagonal from corner 0 to corner 2; both triangles
// carry the shape's one normal.
void addShape(ExportNode& node, const CollisionShape& shape) {
    const auto point = [](const Vector3d& v) { return std::array<float, 3>{v.x, v.y, v.z}; };
    const std::array<float, 3> n{shape.normal.x, shape.normal.y, shape.normal.z};
    ExportPrimitive& out = node.primitiveFor(collisionMaterial());
    out.addTriangle(point(shape.corners[0]), point(shape.corners[1]), point(shape.corners[2]), n);
    out.addTriangle(point(shape.corners[0]), point(shape.corners[2]), point(shape.corners[3]), n);
}

}  // namespace

int materialOfPart(int part) { return palette().partMaterial[static_cast<size_t>(part) % kMaterialTextureCount]; }
int carMaterial() { return palette().car; }
// One past the last palette colour, which is where emptyExportScene puts the collision material.
// Anything pushed between the two would break this index.
int collisionMaterial() { return static_cast<int>(palette().colours.size()); }

// Between two floors both storeys are exported: position 2.4 gives 2 to 3, exactly 3.0 gives only
// 3, and -0.5 gives -1 to 0.
StoreyExportRequest shownStoreys(float focusX, float focusY, float storeyPosition, int windowSize,
                                 std::int64_t timeMs) {
    StoreyExportRequest request;
    const float lower = std::floor(storeyPosition);
    // Checked before the cast, since converting a NaN, an infinity or a value beyond int's range
    // is undefined. Such positions fall back to storey 0 alone.
    const bool usable = std::isfinite(lower) && std::fabs(lower) < 1.0e9f;
    request.firstStorey = usable ? static_cast<int>(lower) : 0;
    request.lastStorey = request.firstStorey + (usable && storeyPosition > lower ? 1 : 0);
    request.focusX = focusX;
    request.focusY = focusY;
    request.windowSize = windowSize;
    request.cars = true;
    request.carTimeMs = timeMs;
    return request;
}

namespace {

ExportScene emptyExportScene() {
    ExportScene scene;
    // Palette order must be kept here, because materialOfPart and carMaterial return positions in
    // that list.
    for (const Texel& t : palette().colours) {
        char name[32];
        std::snprintf(name, sizeof name, "colour_%02x%02x%02x", t[0], t[1], t[2]);
        scene.materials.push_back({name, {t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f}});
    }
    scene.materials.push_back({"collision", kCollisionColour});
    return scene;
}

// The car as one of the scene's cars: its shaft is the shaft cell whose centre is nearest.
void addCar(ExportScene& scene, const Vehicle& car, const std::vector<const GridCell*>& shafts, int storey) {
    ExportCar out;
    out.home = {car.position.x, car.position.y, car.baseZ};
    // The side is worked out from this angle, wrapped so that it lands in 0 to 3: 180 degrees
    // gives -1 and then 3, the same side as -180.
    out.angleDeg = car.angle;
    out.storey = storey;
    float best = 1e30f;
    for (const GridCell* cell : shafts) {
        const float dx = cell->centerX - car.position.x, dy = cell->centerY - car.position.y;
        // Squared distances are enough for a comparison. On a tie the shaft found first wins, and
        // with no shafts the car keeps its default shaft cell.
        if (dx * dx + dy * dy >= best) continue;
        best = dx * dx + dy * dy;
        out.shaftX = static_cast<int>(std::lround(cell->centerX));
        out.shaftY = static_cast<int>(std::lround(cell->centerY));
    }
    // Angles are 90 - 90 d degrees for side d.
    out.side = static_cast<int>(((std::lround((90.0f - car.angle) / 90.0f) % 4) + 4) % 4);
    out.name = "car storey " + std::to_string(storey) + " shaft " + std::to_string(out.shaftX) + "," +
               std::to_string(out.shaftY) + " side " + std::to_string(out.side);
    scene.cars.push_back(std::move(out));
}

// The table of the layout's cells 0 .. width - 1, 0 .. height - 1.
ExportCellTable cellTable(const LevelGrid& grid, const LayerManager& layers, int width, int height) {
    // Three strings with one character per cell, row by row: i runs fastest, so with width 8 cell
    // (3, 2) is character 19.
    ExportCellTable table;
    static constexpr char kKinds[] = ".NBS+";
    static constexpr char kHex[] = "0123456789abcdef";
    for (int j = 0; j < height && j < kGridSide; ++j) {
        for (int i = 0; i < width && i < kGridSide; ++i) {
            const GridCell& cell = grid.cell(i, j);
            const int kind = static_cast<int>(cell.kind);
            table.kinds += kind >= 0 && kind < 5 ? kKinds[kind] : '?';
            // Only the low four bits are written, as one hex digit: links 11 becomes 'b'.
            table.links += kHex[cell.links & 15u];
            char layer = '.';
            // Stays '.' when none of the first ten base layers has the cell's id, as an index
            // above 9 wouldn't fit one character. If several match, the last one wins.
            for (int k = 0; k < layers.baseCount && k < 10; ++k)
                if (layers.baseLayers[static_cast<size_t>(k)] &&
                    layers.baseLayers[static_cast<size_t>(k)]->id == cell.layerId)
                    layer = static_cast<char>('0' + k);
            table.layers += layer;
        }
    }
    return table;
}

// Builds the layout `grid` of `storey` into a "storey N" node of `scene`, and its cars and
// collision shapes into `cars` and `collision` when the request asks for them.
void addStorey(ExportScene& scene, ExportNode& cars, ExportNode& collision, const LevelGrid& grid, BuiltStorey& built,
               const LayerManager& layers, int storey, const StoreyExportRequest& request,
               const NeighbourFactsTable* facts, const ExportCells* cells, const PieceBuiltFn& builtFn = nullptr) {
    // The storey before this one is the best guess of its size.
    const ExportNode* previous = scene.nodes.empty() ? nullptr : &scene.nodes.back();
    // A local node, moved into the scene once it is complete. Until then `previous` points into
    // scene.nodes, so nothing may be pushed there while the recorder is in use.
    ExportNode node{"storey " + std::to_string(storey), {}};
    if (cells != nullptr && request.namedByCells)
        node.name += " cells " + std::to_string(cells->x0) + "," + std::to_string(cells->y0);
    CollectingRecorder recorder(node, previous);
    // Every shaft is a repeat of the node: the writers store the shafts that look alike once.
    std::vector<int> repeatOfCell(static_cast<size_t>(kGridSide) * kGridSide, -1);
    for (int i = 0; i < kGridSide; ++i) {
        for (int j = 0; j < kGridSide; ++j) {
            const GridCell& cell = grid.cell(i, j);
            if (cell.kind != kShaft) continue;
            // The index is read before the push below, so it names the repeat about to be added.
            // Cells that aren't shafts keep -1.
            repeatOfCell[static_cast<size_t>(i) * kGridSide + j] = static_cast<int>(node.repeats.size());
            ExportRepeat repeat;
            repeat.name = node.name + " shaft " + std::to_string(std::lround(cell.centerX)) + "," +
                          std::to_string(std::lround(cell.centerY));
            // Storeys are 2 units high, so the floor of storey 3 lies at z = 6.
            repeat.origin = {cell.centerX, cell.centerY, 2.0f * static_cast<float>(storey)};
            node.repeats.push_back(std::move(repeat));
        }
    }
    if (!node.repeats.empty())
        recorder.setRepeats([&repeatOfCell](int i, int j) {
            // Cell indices outside the grid belong to no repeat, and the check also keeps the
            // lookup inside the table.
            return i >= 0 && j >= 0 && i < kGridSide && j < kGridSide
                       ? repeatOfCell[static_cast<size_t>(i) * kGridSide + j]
                       : -1;
        });
    buildStorey(grid, built, layers, recorder, 0, 2.0f * static_cast<float>(storey), nullptr, false, facts);
    // Called after the geometry is built but before the entities are updated, so the callback sees
    // them ahead of the requested time.
    if (builtFn) builtFn(built);
    node.hasCells = cells != nullptr;
    if (cells != nullptr) {
        node.cells = *cells;
        // The table's size comes from the cell bounds, whose upper ends are exclusive: x0 = 10 and
        // x1 = 18 make 8 columns.
        node.cellTable = cellTable(grid, layers, cells->x1 - cells->x0, cells->y1 - cells->y0);
    }
    // The recorder still points at the local node, so it must not be used after this move.
    scene.nodes.push_back(std::move(node));
    // Cars stand where they are at the asked time. A car records its walls before it notes
    // whether it rests, so the second update leaves them as a car standing there has them.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < built.entityCount; ++k) built.entity(k).update(request.carTimeMs);
    if (request.cars) {
        MeshCollector carSink(cars);
        carSink.setMaterial(carMaterial());
        std::vector<const GridCell*> shafts;
        for (int i = 0; i < kGridSide; ++i)
            for (int j = 0; j < kGridSide; ++j)
                if (grid.cell(i, j).kind == kShaft) shafts.push_back(&grid.cell(i, j));
        for (int k = 0; k < built.entityCount; ++k) {
            // Every entity is drawn into the cars node, but only a Vehicle also becomes an entry
            // in scene.cars.
            built.entity(k).render(carSink);
            if (const auto* car = dynamic_cast<const Vehicle*>(&built.entity(k))) addCar(scene, *car, shafts, storey);
        }
    }
    if (request.collision) {
        for (const auto& column : built.shapesByCell)
            for (const ShapeStore& cell : column)
                for (int k = 0; k < cell.count; ++k) addShape(collision, cell.shapes[k]);
        // Entity shapes are read after the updates above, so a car's collision matches its place
        // at carTimeMs.
        for (int k = 0; k < built.entityCount; ++k) {
            const ShapeStore& carShapes = built.entity(k).shapes;
            for (int n = 0; n < carShapes.count; ++n) addShape(collision, carShapes.shapes[n]);
        }
    }
}

// The body every car shares and the ride every car makes, taken from a car itself.
void addCarBodyAndRide(ExportScene& scene) {
    // A stand-alone car at the origin, so the body is collected around its own home and the
    // offsets below are pure height differences.
    Vehicle car;
    car.setup({0.0f, 0.0f, 0.0f}, kShaftCarSize, 0.0f);
    constexpr std::int64_t kRest = kVehicleCycleMs / 2;  // the middle of the cycle: at its floor
    car.update(kRest);
    MeshCollector body(scene.carBody);
    body.setMaterial(carMaterial());
    car.render(body);

    ExportRide& ride = scene.ride;
    ride.periodSeconds = static_cast<float>(kVehicleCycleMs) / 1000.0f;
    constexpr std::int64_t kStepMs = 125;
    // Samples the height every 125 ms, both ends included: a cycle of 1000 ms would give 9 keys.
    for (std::int64_t t = 0; t <= kVehicleCycleMs; t += kStepMs) {
        // The cycle's end is the limit from below (its start is the next cycle's bottom).
        car.update(t < kVehicleCycleMs ? t : kVehicleCycleMs - 1);
        ride.times.push_back(static_cast<float>(t) / 1000.0f);
        ride.offsets.push_back(car.position.z - car.baseZ);
    }
    // The stop: the milliseconds around the middle of the cycle in which the car counts as at rest.
    std::int64_t from = kRest, to = kRest;
    // Walks outwards from the middle one millisecond at a time, updating the car to the next
    // candidate before testing atRest. The bounds on `from` and `to` keep the search within one
    // cycle.
    for (car.update(from - 1); car.atRest && from > 0; car.update(from - 1)) --from;
    for (car.update(to + 1); car.atRest && to + 1 < kVehicleCycleMs; car.update(to + 1)) ++to;
    ride.restFrom = static_cast<float>(from) / 1000.0f;
    // `to` is the last millisecond at rest, so the stop ends one later: rest from 4000 to 5999 is
    // stored as 4.0 to 6.0 seconds.
    ride.restTo = static_cast<float>(to + 1) / 1000.0f;
}

// Runs after all storeys, since only then is it known whether there are cars; without one, the
// body and ride are left empty. Both nodes are moved from and can't be used afterwards.
void addExtraNodes(ExportScene& scene, ExportNode& cars, ExportNode& collision, const StoreyExportRequest& request) {
    if (request.cars && !scene.cars.empty()) addCarBodyAndRide(scene);
    if (request.cars) scene.nodes.push_back(std::move(cars));
    if (request.collision) scene.nodes.push_back(std::move(collision));
}

}  // namespace

ExportScene exportStoreys(const LayerManager& layers, const StoreyExportRequest& request,
                          const ExportProgressFn& progress) {
    ExportScene scene = emptyExportScene();
    const int size = normaliseWindowSize(request.windowSize);
    // Both ends count: storeys 2 to 4 make 3.
    const long total = static_cast<long>(request.lastStorey) - request.firstStorey + 1;
    ExportNode cars{"cars", {}, ExportRole::Cars};
    ExportNode collision{"collision", {}, ExportRole::Collision};
    scene.nodes.reserve(static_cast<size_t>(total) + 3);
    auto grid = std::make_unique<LevelGrid>();
    auto built = std::make_unique<BuiltStorey>();
    auto facts = std::make_unique<NeighbourFactsTable>();
    for (long s = request.firstStorey; s <= request.lastStorey; ++s) {
        const int storey = static_cast<int>(s);
        const GridMapping mapping =
            windowAround(request.focusX, request.focusY, size, size, static_cast<float>(storey));
        // The same grid, storey and facts objects serve every pass, so what the previous storey
        // built must be cleared first.
        built->clear();
        // Only the anchored path fills `facts`, which is why addStorey gets null for the other one
        // rather than an unfilled table.
        if (request.anchored)
            cutAnchoredWindow(&layers, mapping, storey, *grid, *facts);
        else
            generateStorey(*grid, &layers, mapping, storey);
        const int x0 = static_cast<int>(std::lround(mapping.minX));
        const int y0 = static_cast<int>(std::lround(mapping.minY));
        const ExportCells cells{storey, x0, y0, x0 + mapping.cellsX, y0 + mapping.cellsY};
        addStorey(scene, cars, collision, *grid, *built, layers, storey, request,
                  request.anchored ? facts.get() : nullptr, &cells);
        // Reported after the storey is in the scene, counting from 1: storeys 2 to 4 give 1, 2 and
        // 3 of 3.
        if (progress) progress(s - request.firstStorey + 1, total);
    }
    addExtraNodes(scene, cars, collision, request);
    return scene;
}

// `cells` may be null: the node then has no cell table and its name is just the storey.
ExportScene exportRegionPiece(const LayerManager& layers, const RegionLayout& region, const PieceCells& piece,
                              int storey, const StoreyExportRequest& request, const ExportCells* cells,
                              const PieceBuiltFn& builtFn) {
    ExportScene scene = emptyExportScene();
    ExportNode cars{"cars", {}, ExportRole::Cars};
    ExportNode collision{"collision", {}, ExportRole::Collision};
    auto grid = std::make_unique<LevelGrid>();
    auto built = std::make_unique<BuiltStorey>();
    auto facts = std::make_unique<NeighbourFactsTable>();
    cutPiece(region, piece, *grid, *facts);
    // A copy, because the caller's request is const and a piece's node name has to carry its cell
    // corner to tell pieces of one storey apart.
    StoreyExportRequest named = request;
    named.namedByCells = true;
    addStorey(scene, cars, collision, *grid, *built, layers, storey, named, facts.get(), cells, builtFn);
    addExtraNodes(scene, cars, collision, request);
    return scene;
}

}  // namespace towerloom
