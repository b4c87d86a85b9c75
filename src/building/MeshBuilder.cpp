/*
 * Walks the layout cell by cell and sends each cell's geometry to a sink chosen by the caller.
 * buildStorey makes one walk per drawing part, filtered by the part table, then one unfiltered
 * walk into a ShapeRecorder that fills the storey's collision shapes. Every walk goes through
 * storeyPass and cellStep, so drawn and recorded geometry share the same code and storey offset.
 * drawStorey later replays the parts by number and needs the same partBase and part count as the
 * build.
 */
#include "building/MeshBuilder.h"

#include <algorithm>

#include "building/BuiltStorey.h"
#include "building/CellPieces.h"
#include "building/NodeGeometry.h"
#include "building/ShaftGeometry.h"
#include "entities/GeometrySink.h"
#include "entities/ShapeRecorder.h"
#include "entities/Vehicle.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"

namespace towerloom {

namespace {

// Building and replaying both take their count from here, so part numbers agree and
// materialTextures is never indexed past its end: a partCount of 12 gives 10, and -1 gives 0.
int drawnParts(const LayerManager& layers) { return std::clamp(layers.partCount, 0, kMaxDrawnParts); }

// The geometry of one cell for one pass (part kRecordPass in the record pass).
void cellStep(const LevelGrid& grid, BuiltStorey& built, int i, int j, GeometrySink& sink, int part,
              VehicleObservers* observers, const NeighbourFactsTable* givenFacts) {
    const GridCell& cell = grid.cell(i, j);
    const NeighbourFacts facts = givenFacts != nullptr ? (*givenFacts)[i][j] : neighbourFacts(grid, i, j);
    switch (cell.kind) {
        case kNode: nodeMesh(sink, cell, facts.acceptingLinks, facts.linkingBack, part, facts.neighbourHeights); break;
        case kShaft: {
            ShaftCars cars = shaftMesh(sink, cell, facts, part, observers);
            // A car the storey cannot list is deleted at once: nothing would update, draw or
            // collide with it.
            for (int k = 0; k < cars.count; ++k) built.addEntity(std::move(cars.cars[k]));
            break;
        }
        case kCovered: break;  // a feature's geometry hangs off its centre cell only
        default: blockMesh(sink, cell, part); break;
    }
}

void storeyPass(const LevelGrid& grid, BuiltStorey& built, const LayerManager& layers, GeometrySink& sink, int pass,
                float z, ShapeRecorder* recorder, VehicleObservers* observers, const NeighbourFactsTable* facts) {
    const bool recording = recorder != nullptr;
    sink.push();
    sink.translate(0.0f, 0.0f, z);
    for (int i = 0; i < kGridSide; ++i) {
        for (int j = 0; j < kGridSide; ++j) {
            const GridCell& cell = grid.cell(i, j);
            if (cell.kind == kEmpty) continue;
            int part = kRecordPass;
            if (!recording) {
                const PartEntry& entry = layers.partTable[pass];
                // A cell is drawn only in passes whose table entry names its layer; the record
                // pass has no such filter and visits every non-empty cell once.
                if (cell.layerId != entry.layerId) continue;
                part = entry.part;
            } else {
                // In the record pass sink and recorder are the same object, so the target must
                // change before the cell emits anything, or its shapes would land in the previous
                // cell's list.
                recorder->setTarget(&built.cellShapes(i, j));
            }
            sink.beginCell(i, j);
            cellStep(grid, built, i, j, sink, part, observers, facts);
            sink.endCell();
        }
    }
    sink.pop();
    if (recorder) recorder->setTarget(nullptr);
}

}  // namespace

void buildStorey(const LevelGrid& grid, BuiltStorey& built, const LayerManager& layers, PartRecorder& parts,
                 unsigned partBase, float z, VehicleObservers* observers, bool partsKept,
                 const NeighbourFactsTable* facts) {
    const int n = drawnParts(layers);
    // Must come before any pass, since cellStep adds new cars to this same list.
    built.destroyEntities();
    for (int k = 0; k < n && !partsKept; ++k) {
        GeometrySink& sink = parts.beginPart(partBase + static_cast<unsigned>(k));
        storeyPass(grid, built, layers, sink, k, z, nullptr, observers, facts);
        parts.endPart();
    }
    ShapeRecorder recorder;
    // The pass number n is not read here: a non-null recorder makes storeyPass use kRecordPass
    // instead of the part table.
    storeyPass(grid, built, layers, recorder, n, z, &recorder, observers, facts);
    built.ready = true;
}

void drawStorey(const BuiltStorey& built, const LayerManager& layers, StoreyPainter& painter,
                const std::array<unsigned, kMaxDrawnParts>& materialTextures, unsigned partBase,
                unsigned entityTexture) {
    const int n = drawnParts(layers);
    GeometrySink& sink = painter.immediate();
    sink.push();
    for (int k = 0; k < n; ++k) {
        painter.bindTexture(materialTextures[k]);
        painter.drawPart(partBase + static_cast<unsigned>(k));
    }
    sink.pop();
    sink.push();
    painter.bindTexture(entityTexture);
    for (int k = 0; k < built.entityCount; ++k) built.entity(k).render(sink);
    sink.pop();
}

}  // namespace towerloom
