// Level mesh builder: turns one filled LevelGrid (the layout) into a storey's drawing parts
// (one per entry of the layers' part table, such as a layer's walls or its floors) and a BuiltStorey
// (its cells' collision shapes and its elevator cars), and replays a built storey each frame.
// GL-free: recording and replay go through the two seams below. The builder only reads the
// layout; everything it makes goes into the built storey.
//
// How the level cache calls it (GL context current):
//   BufferedDisplay display(buffers);               // world/PartBuffers.h: the seams over vertex buffers
//   buildStorey(grid, built, layers, display, lowerParts, 2.0f * storey, &vehicleObservers);
//   ...every frame...
//   drawStorey(built, layers, display, materialTextures, lowerParts, entityTextures[0]);
// Geometry always starts from the sinks' own identity matrix plus the (0, 0, z) storey offset,
// so recorded shapes and car positions come out in world coordinates whatever GL's model-view
// holds; the GL drawing itself is relative to GL's model-view, which should be the identity
// while parts are recorded (the cache's refresh sets it so).
#pragma once

#include <array>

#include "building/CellPieces.h"
#include "entities/GeometrySink.h"

namespace towerloom {

class BuiltStorey;
class GeometrySink;
class LayerManager;
class LevelGrid;
class VehicleObservers;

constexpr int kMaxDrawnParts = 10;  // drawing parts per storey; partTable entries beyond are never drawn

// Where the drawing passes of a storey go, one part at a time: parts are named by unsigned
// numbers the caller chooses. The program's recorder keeps each part as a vertex buffer
// (world/PartBuffers.h); the export collects the triangles, and tests count the calls, so no
// display is needed to test the builder.
class PartRecorder {
public:
    virtual ~PartRecorder() = default;
    // Starts recording part `part`; geometry drawn through the returned sink goes into it until
    // endPart. The sink's own matrix stack is at the identity on return.
    virtual GeometrySink& beginPart(unsigned part) = 0;
    virtual void endPart() = 0;  // closes the part begun last
};

// A PartRecorder that keeps nothing: for builds that want only a storey's shapes and cars.
class DiscardingRecorder : public PartRecorder {
public:
    GeometrySink& beginPart(unsigned) override {
        sink_.loadIdentity();
        return sink_;
    }
    void endPart() override {}

private:
    struct Discard : GeometrySink {
        void quadGrid(const Vector3d&, const Vector3d&, const Vector3d&, const Vector3d&, int, int) override {}
    } sink_;
};

// Where a storey is replayed each frame (the program's painter binds GL_TEXTURE_2D and draws
// the parts from their vertex buffers).
class StoreyPainter {
public:
    virtual ~StoreyPainter() = default;
    virtual void bindTexture(unsigned texture) = 0;  // texture name bound to GL_TEXTURE_2D
    virtual void drawPart(unsigned part) = 0;        // replays a recorded part
    virtual GeometrySink& immediate() = 0;           // draws now (the cars); matrix stack at identity
};

// Builds storey geometry for the layout `grid` at height z (world units; storey s has z = 2s):
// records parts partBase .. partBase + n - 1 (n = min(partCount, 10)) through `parts`, then
// records every cell's wall quads as world-space collision shapes into built.cellShapes and lists
// the cars the shafts make through built.addEntity (cars beyond the storey's 100 are deleted at
// once). Deletes the built storey's old cars first and sets built.ready at the end; shapes are
// appended to what the cells hold (the cache clears the built storey with its grid). `observers`
// (not owned, may be null) is handed to every new car. With `partsKept` the parts are left as
// they are: they already hold this very layout at this z (the cache swapped the storey from its
// other slot), so only the shapes and cars are made anew. `facts` (not owned, may be null) gives
// each cell's neighbour facts instead of the grid: a piece cut from a region layout sees the
// features beyond its border there.
void buildStorey(const LevelGrid& grid, BuiltStorey& built, const LayerManager& layers, PartRecorder& parts,
                 unsigned partBase, float z, VehicleObservers* observers = nullptr, bool partsKept = false,
                 const NeighbourFactsTable* facts = nullptr);

// Replays a built storey: for k < min(partCount, 10) binds materialTextures[k] and draws part
// partBase + k; then binds entityTexture and renders every listed car through painter.immediate().
void drawStorey(const BuiltStorey& built, const LayerManager& layers, StoreyPainter& painter,
                const std::array<unsigned, kMaxDrawnParts>& materialTextures, unsigned partBase,
                unsigned entityTexture);

}  // namespace towerloom
