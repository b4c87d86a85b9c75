/*
 * Turns a generated grid into one display list per drawing part, together with the cells' recorded
 * shapes and the cars. buildStorey walks the grid once for each part and once more with a
 * ShapeRecorder; storeyPass picks the cells that belong to a pass and cellStep chooses the mesh by
 * cell kind. The cell's record_shapes flag tells the mesh functions which sort of pass is running.
 * drawStorey later replays the lists under their material textures and renders the cars on top, so
 * it needs the same layers and list base as the build.
 */
#include "world/MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "entities/GeometrySink.h"
#include "entities/ShapeRecorder.h"
#include "entities/Vehicle.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "world/NodeGeometry.h"
#include "world/ShaftGeometry.h"

namespace towerloom {

namespace {

bool isFinite(const Vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A negative count gives no parts, and the upper limit keeps indices inside materialTextures,
// which has kMaxDrawnParts entries.
int drawnParts(const LayerManager& layers) { return std::clamp(layers.part_count, 0, kMaxDrawnParts); }

// The geometry of one cell for one pass; part is -1 in the record pass.
void cellStep(LevelGrid& grid, int i, int j, GeometrySink& sink, int part, bool recording,
              VehicleObservers* observers) {
    GridCell& cell = grid.cell(i, j);
    const NeighbourFacts facts = neighbourFacts(grid, i, j);
    // Set anew for each visit, since sideFace and blockMesh read it from the cell and not from an
    // argument.
    cell.record_shapes = recording;
    switch (cell.kind) {
        case Node:
            nodeMesh(sink, cell, facts.A, facts.B, part, facts.nh);
            break;
        case Shaft: {
            ShaftCars cars = shaftMesh(sink, cell, facts, part, observers);
            // A car the grid cannot list is deleted at once: nothing would update, draw or
            // collide with it.
            for (int k = 0; k < cars.count; ++k) grid.addEntity(std::move(cars.cars[k]));
            break;
        }
        case Covered:
            break;  // a feature's geometry hangs off its centre cell only
        default:
            blockMesh(sink, cell);
            break;
    }
}

void storeyPass(LevelGrid& grid, const LayerManager& layers, GeometrySink& sink, int pass, float z,
                ShapeRecorder* recorder, VehicleObservers* observers) {
    const bool recording = recorder != nullptr;
    sink.push();
    // Applied in the record pass too, so shapes and drawn geometry share the storey's height.
    sink.translate(0.0f, 0.0f, z);
    for (int i = 0; i < kGridSide; ++i) {
        for (int j = 0; j < kGridSide; ++j) {
            GridCell& cell = grid.cell(i, j);
            if (cell.kind == Empty) continue;
            int part = -1;
            if (!recording) {
                // pass indexes the part table in drawing passes only; the record pass gets the
                // part count instead and takes the cells of every layer.
                const PartEntry& entry = layers.partTable[pass];
                if (cell.layer_id != entry.layer_id) continue;
                part = entry.part;
            } else {
                recorder->setTarget(&cell.shapes);
            }
            cellStep(grid, i, j, sink, part, recording, observers);
        }
    }
    sink.pop();
    // Detaches the recorder from the last cell's shapes, so that nothing recorded later can land
    // there.
    if (recorder) recorder->setTarget(nullptr);
}

}  // namespace

NeighbourFacts neighbourFacts(const LevelGrid& grid, int i, int j) {
    const GridCell& cell = grid.cell(i, j);
    NeighbourFacts facts;
    facts.A = grid.neighbourLinks(i, j, false);
    facts.B = grid.neighbourLinks(i, j, true);
    // Half the size rounded up reaches from the centre to the first cell beyond the edge: a
    // feature of size 3 at i = 10 covers 9 to 11, and 10 + 2 gives 12. Size 1 gives a step of 1.
    const int hx = (cell.size_x + 1) / 2;
    const int hy = (cell.size_y + 1) / 2;
    for (int d = 0; d < 4; ++d) {
        // Sizes come from layers as small positive counts; compute in 64 bits so no size overflows.
        const long long ni = i + static_cast<long long>(kDirections[d].di) * hx;
        const long long nj = j + static_cast<long long>(kDirections[d].dj) * hy;
        // Beyond the grid's edge the facts for this direction keep their defaults.
        if (ni < 0 || ni >= kGridSide || nj < 0 || nj >= kGridSide) continue;
        const GridCell* other = &grid.cell(static_cast<int>(ni), static_cast<int>(nj));
        // A covered cell answers through its owner, which carries the feature's height and kind.
        if (other->owner != nullptr) other = other->owner;
        facts.nh[d] = other->node_height();
        facts.nk[d] = other->kind;
    }
    return facts;
}

bool quadHasExtent(const float m[16], const Vector3d& c0, const Vector3d& c1, const Vector3d& c2,
                   const Vector3d& c3) {
    for (const Vector3d* c : {&c0, &c1, &c2, &c3}) {
        // Finite corners can still overflow once transformed, so both forms are tested before the
        // degeneracy check.
        if (!isFinite(*c) || !isFinite(transformPoint(m, *c))) return false;
    }
    return !isDegenerateQuad(c0, c1, c2, c3, m);
}

void emitQuad(GeometrySink& sink, const Vector3d& c0, const Vector3d& c1, const Vector3d& c2,
              const Vector3d& c3, int nU, int nV) {
    if (!quadHasExtent(sink.matrix().top(), c0, c1, c2, c3)) return;
    sink.quadGrid(c0, c1, c2, c3, nU, nV);
}

void cubeFace(GeometrySink& sink, float rotY, float rotX) {
    sink.push();
    sink.rotate(rotY, 0.0f, 1.0f, 0.0f);
    sink.rotate(rotX, 1.0f, 0.0f, 0.0f);
    // Applied to the corners first, before the two rotations: the square moves to z = 0.5 and is
    // then turned about the cube's centre. Without rotation it is the ceiling; 180 degrees about y
    // takes it to z = -0.5, the floor.
    sink.translate(0.0f, 0.0f, 0.5f);
    // Corner order gives the normal -z: the face looks into the cube.
    emitQuad(sink, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}, 2, 2);
    sink.pop();
}

void sideFace(GeometrySink& sink, const GridCell& cell, int d, int part) {
    // Side faces are drawn with part 0, so a wall does not appear in several lists; the record
    // pass, whose part is -1, gets through by the flag.
    if (part != 0 && !cell.record_shapes) return;
    // The turns put directions 0 to 3 at y = 0.5, x = 0.5, y = -0.5 and x = -0.5. For case 1, 180
    // about x takes the centre to z = -0.5, and -90 about y takes that to x = 0.5.
    switch (d) {
        case 0: cubeFace(sink, -90.0f, -90.0f); break;
        case 1: cubeFace(sink, -90.0f, 180.0f); break;
        case 2: cubeFace(sink, 90.0f, 90.0f); break;
        case 3: cubeFace(sink, 90.0f, 180.0f); break;
        default: break;
    }
}

void ceilingFace(GeometrySink& sink) { cubeFace(sink, 0.0f, 0.0f); }

void floorFace(GeometrySink& sink) { cubeFace(sink, 180.0f, 0.0f); }

void blockMesh(GeometrySink& sink, const GridCell& cell) {
    if (cell.record_shapes) return;
    sink.push();
    sink.translate(cell.center_x, cell.center_y, 0.0f);
    // Scaling after the translation leaves the centre unscaled. The 0.9 cube then leaves a margin:
    // a block of size 2 is 1.8 wide, 0.1 short on each side.
    sink.scale(static_cast<float>(cell.size_x), static_cast<float>(cell.size_y), static_cast<float>(cell.size_z));
    sink.solidCube(0.9f);
    sink.pop();
}

void buildStorey(LevelGrid& grid, const LayerManager& layers, DisplayListCompiler& lists,
                 unsigned listBase, float z, VehicleObservers* observers) {
    const int n = drawnParts(layers);
    // Has to come before the passes, which add cars through cellStep; old cars would otherwise
    // remain beside the new ones.
    grid.destroyEntities();
    for (int k = 0; k < n; ++k) {
        // List names run on from the base: base 11 and part 3 give list 14.
        GeometrySink& sink = lists.beginList(listBase + static_cast<unsigned>(k));
        storeyPass(grid, layers, sink, k, z, nullptr, observers);
        lists.endList();
    }
    ShapeRecorder recorder;
    // The recorder is passed twice, as the sink that takes the geometry and as the object whose
    // target changes from cell to cell.
    storeyPass(grid, layers, recorder, n, z, &recorder, observers);
    grid.ready = true;
}

void drawStorey(const LevelGrid& grid, const LayerManager& layers, StoreyPainter& painter,
                const std::array<unsigned, kMaxDrawnParts>& materialTextures, unsigned listBase,
                unsigned entityTexture) {
    const int n = drawnParts(layers);
    GeometrySink& sink = painter.immediate();
    sink.push();
    for (int k = 0; k < n; ++k) {
        painter.bindTexture(materialTextures[k]);
        painter.callList(listBase + static_cast<unsigned>(k));
    }
    sink.pop();
    sink.push();
    // One binding serves all the cars, and it must follow the loop above, which leaves the last
    // material bound.
    painter.bindTexture(entityTexture);
    for (int k = 0; k < grid.entity_count; ++k) grid.entity(k).render(sink);
    sink.pop();
}

}  // namespace towerloom
