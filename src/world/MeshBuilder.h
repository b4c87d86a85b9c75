// Level mesh builder: turns one filled LevelGrid into a storey's display lists (one per drawing
// part), its cells' collision shapes and its elevator cars, and replays a built storey each frame.
//
// How the level cache calls it (GL context current):
//   GlDisplay gl;                                    // world/GlSink.h: the GL backends below
//   buildStorey(grid, layers, gl, lowerLists, 2.0f * storey, &vehicleObservers);
//   ...every frame...
//   drawStorey(grid, layers, gl, materialTextures, lowerLists, entityTextures[0]);
// Geometry always starts from the sinks' own identity matrix plus the (0, 0, z) storey offset,
// so recorded shapes and car positions come out in world coordinates whatever GL's model-view
// holds; the GL drawing itself is relative to GL's model-view, which should be the identity
// while lists are compiled (the cache's refresh sets it so).
#pragma once

#include <array>

#include "entities/Vector3d.h"

namespace towerloom {

class GeometrySink;
class LayerManager;
class LevelGrid;
class VehicleObservers;
struct GridCell;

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

// Builds storey geometry for the grid at height z (world units; storey s has z = 2s): compiles
// lists listBase .. listBase + n - 1 (n = min(part_count, 10)) through `lists`, then records every
// cell's wall quads as world-space collision shapes and creates one car per shaft rail, listed
// through grid.addEntity (cars beyond the grid's 100 are deleted at once). Deletes the grid's old
// cars first and sets grid.ready at the end. `observers` (not owned, may be null) is handed to
// every new car.
void buildStorey(LevelGrid& grid, const LayerManager& layers, DisplayListCompiler& lists,
                 unsigned listBase, float z, VehicleObservers* observers = nullptr);

// Replays a built storey: for k < min(part_count, 10) binds materialTextures[k] and calls list
// listBase + k; then binds entityTexture and renders every listed car through painter.immediate().
void drawStorey(const LevelGrid& grid, const LayerManager& layers, StoreyPainter& painter,
                const std::array<unsigned, kMaxDrawnParts>& materialTextures, unsigned listBase,
                unsigned entityTexture);

// ---- Pieces shared by the cell geometry (blocks here, nodes and shafts in their own files) ----
// Every piece draws through `sink` in its current frame. In the record pass the sink is a shape
// recorder aimed at the cell's shapes and the cell's record_shapes flag is set; pieces that are
// never recorded check that flag.

// What a cell knows about the features around it, in directions d = 0 (+y), 1 (+x), 2 (-y), 3 (-x).
struct NeighbourFacts {
    unsigned A = 0;                      // non-strict neighbourLinks: bit d when the feature there accepts a link
    unsigned B = 0;                      // strict neighbourLinks: it links back and is not a shaft
    std::array<float, 4> nh{};           // node_height of the neighbouring feature's centre; 0 outside the grid
    std::array<int, 4> nk{};             // kind of that centre cell; Empty outside the grid
};
// The facts for cell (i, j), 0 <= i, j < 30, looking (size + 1) / 2 cells away along each axis.
NeighbourFacts neighbourFacts(const LevelGrid& grid, int i, int j);

// True when quad c0..c3 under the column-major matrix m has extent: finite corners and non-zero
// edges and area. Quads without extent are neither drawn nor recorded.
bool quadHasExtent(const float m[16], const Vector3d& c0, const Vector3d& c1, const Vector3d& c2,
                   const Vector3d& c3);

// One quad of cell geometry (nU x nV cells when drawn, one shape when recorded); skipped without extent.
void emitQuad(GeometrySink& sink, const Vector3d& c0, const Vector3d& c1, const Vector3d& c2,
              const Vector3d& c3, int nU, int nV);
// A face of the unit cube: rotate rotY degrees about y, then rotX about x, then the square at z = +0.5
// facing into the cube, 2 x 2.
void cubeFace(GeometrySink& sink, float rotY, float rotX);
// The inward wall face of the unit cube on side d (0..3; others draw nothing). Walls belong to
// part 0 and to the record pass only.
void sideFace(GeometrySink& sink, const GridCell& cell, int d, int part);
void ceilingFace(GeometrySink& sink);  // top of the unit cube, facing down
void floorFace(GeometrySink& sink);    // bottom of the unit cube, facing up
// A block: a 0.9 cube scaled by the feature's sizes, centred on the storey floor; never recorded.
void blockMesh(GeometrySink& sink, const GridCell& cell);

}  // namespace towerloom
