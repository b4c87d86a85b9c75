// Level mesh builder: turns one filled LevelGrid (the layout) into a storey's display lists (one
// per drawing part) and a BuiltStorey (its cells' collision shapes and its elevator cars), and
// replays a built storey each frame. GL-free: lists and replay go through the two seams below.
// The builder only reads the layout; everything it makes goes into the built storey.
//
// How the level cache calls it (GL context current):
//   GlDisplay gl;                                    // world/GlSink.h: the GL backends below
//   buildStorey(grid, built, layers, gl, lowerLists, 2.0f * storey, &vehicleObservers);
//   ...every frame...
//   drawStorey(built, layers, gl, materialTextures, lowerLists, entityTextures[0]);
// Geometry always starts from the sinks' own identity matrix plus the (0, 0, z) storey offset,
// so recorded shapes and car positions come out in world coordinates whatever GL's model-view
// holds; the GL drawing itself is relative to GL's model-view, which should be the identity
// while lists are compiled (the cache's refresh sets it so).
#pragma once

#include <array>

#include "building/CellPieces.h"

namespace towerloom {

class BuiltStorey;
class GeometrySink;
class LayerManager;
class LevelGrid;
class VehicleObservers;

constexpr int kMaxDrawnParts = 10;  // display lists per storey; partTable entries beyond are never drawn

// Where the drawing passes of a storey go. The GL implementation wraps glNewList/glEndList;
// tests substitute a counting one, so no display is needed to test the builder.
class DisplayListCompiler {
public:
    virtual ~DisplayListCompiler() = default;
    // Starts compiling display list `list`; geometry drawn through the returned sink goes into it
    // until endList. The sink's own matrix stack is at the identity on return.
    virtual GeometrySink& beginList(unsigned list) = 0;
    virtual void endList() = 0;  // closes the list begun last
};

// Where a storey is replayed each frame (the GL implementation binds GL_TEXTURE_2D and calls lists).
class StoreyPainter {
public:
    virtual ~StoreyPainter() = default;
    virtual void bindTexture(unsigned texture) = 0;  // texture name bound to GL_TEXTURE_2D
    virtual void callList(unsigned list) = 0;        // replays a compiled display list
    virtual GeometrySink& immediate() = 0;           // draws now (the cars); matrix stack at identity
};

// Builds storey geometry for the layout `grid` at height z (world units; storey s has z = 2s):
// compiles lists listBase .. listBase + n - 1 (n = min(part_count, 10)) through `lists`, then
// records every cell's wall quads as world-space collision shapes into built.cellShapes and lists
// the cars the shafts make through built.addEntity (cars beyond the storey's 100 are deleted at
// once). Deletes the built storey's old cars first and sets built.ready at the end; shapes are
// appended to what the cells hold (the cache clears the built storey with its grid). `observers`
// (not owned, may be null) is handed to every new car. With `listsKept` the lists are left as
// they are: they already hold this very layout at this z (the cache swapped the storey from its
// other slot), so only the shapes and cars are made anew. `facts` (not owned, may be null) gives
// each cell's neighbour facts instead of the grid: a piece cut from a region layout sees the
// features beyond its border there.
void buildStorey(const LevelGrid& grid, BuiltStorey& built, const LayerManager& layers,
                 DisplayListCompiler& lists, unsigned listBase, float z,
                 VehicleObservers* observers = nullptr, bool listsKept = false,
                 const NeighbourFactsTable* facts = nullptr);

// Replays a built storey: for k < min(part_count, 10) binds materialTextures[k] and calls list
// listBase + k; then binds entityTexture and renders every listed car through painter.immediate().
void drawStorey(const BuiltStorey& built, const LayerManager& layers, StoreyPainter& painter,
                const std::array<unsigned, kMaxDrawnParts>& materialTextures, unsigned listBase,
                unsigned entityTexture);

}  // namespace towerloom
