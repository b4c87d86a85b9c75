/*
 * Gathers what a cell needs to know about the features next to it, and draws the basic pieces of
 * cell geometry into a sink. Both neighbourFacts overloads share gatherFacts and differ in how
 * they find a feature's centre. The wall, ceiling and floor faces are angles given to cubeFace,
 * whose square goes through emitQuad and its extent test to the sink. Frames pushed here are
 * popped again.
 */
#include "building/CellPieces.h"

#include <cmath>
#include <utility>

#include "entities/GeometrySink.h"
#include "layers/LevelGrid.h"
#include "layers/RegionLayout.h"

namespace towerloom {

namespace {

// The facts of cell (i, j) of any layout; featureAt(ni, nj) gives the node height and kind of
// the feature covering a cell inside the layout.
template <class Layout, class FeatureAt>
NeighbourFacts gatherFacts(const Layout& layout, int i, int j, int sizeX, int sizeY, FeatureAt featureAt) {
    NeighbourFacts facts;
    facts.acceptingLinks = layout.neighbourLinks(i, j, false);
    facts.linkingBack = layout.neighbourLinks(i, j, true);
    // Half the size, rounded up, steps from the centre to the first cell past the feature: size 3
    // centred at 10 covers 9 to 11, and hx = 2 reaches 12.
    const int hx = (sizeX + 1) / 2;
    const int hy = (sizeY + 1) / 2;
    for (int d = 0; d < 4; ++d) {
        // Sizes come from layers as small positive counts; compute in 64 bits so no size overflows.
        const long long ni = i + static_cast<long long>(kDirections[d].di) * hx;
        const long long nj = j + static_cast<long long>(kDirections[d].dj) * hy;
        // featureAt indexes the layout, so positions outside it are skipped first and keep the
        // default facts.
        if (ni < 0 || ni >= layout.extentX() || nj < 0 || nj >= layout.extentY()) continue;
        const auto [height, kind] = featureAt(static_cast<int>(ni), static_cast<int>(nj));
        facts.neighbourHeights[d] = height;
        facts.neighbourKinds[d] = kind;
    }
    return facts;
}

}  // namespace

NeighbourFacts neighbourFacts(const LevelGrid& grid, int i, int j) {
    const GridCell& cell = grid.cell(i, j);
    return gatherFacts(grid, i, j, cell.sizeX, cell.sizeY, [&grid](int ni, int nj) {
        const GridCell* other = &grid.cell(ni, nj);
        // A covered cell points to its owner, whose height and kind count; a cell without one
        // answers for itself.
        if (other->owner != nullptr) other = other->owner;
        return std::pair<float, int>{other->nodeHeight(), other->kind};
    });
}

NeighbourFacts neighbourFacts(const RegionLayout& region, int i, int j) {
    const RegionCell& cell = region.cell(i, j);
    return gatherFacts(region, i, j, cell.sizeX, cell.sizeY, [&region](int ni, int nj) {
        const GridIndex o = region.centreOf(ni, nj);
        const RegionCell& other = region.cell(o.i, o.j);
        return std::pair<float, int>{other.nodeHeight, static_cast<int>(other.kind)};
    });
}

bool quadHasExtent(const float m[16], const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3) {
    const Vector3d c[4] = {c0, c1, c2, c3};
    Vector3d w[4];
    for (int k = 0; k < 4; ++k) {
        w[k] = transformPoint(m, c[k]);
        if (!isFinite(c[k]) || !isFinite(w[k])) return false;
    }
    // Both sets of corners go in: a matrix that scales an axis to zero can flatten a quad that has
    // area in its own frame.
    return !isDegenerateQuad(c, w);
}

void emitQuad(GeometrySink& sink, const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3,
              int nU, int nV) {
    if (!quadHasExtent(sink.matrix().top(), c0, c1, c2, c3)) return;
    sink.quadGrid(c0, c1, c2, c3, nU, nV);
}

void cubeFace(GeometrySink& sink, float rotY, float rotX) {
    sink.push();
    sink.rotate(rotY, 0.0f, 1.0f, 0.0f);
    sink.rotate(rotX, 1.0f, 0.0f, 0.0f);
    sink.translate(0.0f, 0.0f, 0.5f);
    // Corner order gives the normal -z: the face looks into the cube.
    emitQuad(sink, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}, 2, 2);
    sink.pop();
}

void sideFace(GeometrySink& sink, int d, int part) {
    if (part != 0 && part != kRecordPass) return;
    // For side 0 the square's centre (0, 0, 0.5) turns -90 about x to (0, 0.5, 0), the +y wall;
    // the turn about y then only spins it in place.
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

void blockMesh(GeometrySink& sink, const GridCell& cell, int part) {
    if (part == kRecordPass) return;
    sink.push();
    sink.translate(cell.centerX, cell.centerY, 0.0f);
    // Sizes 3, 1 and 2 give a block of 2.7 by 0.9 by 1.8, whose lower half reaches down to z =
    // -0.9.
    sink.scale(static_cast<float>(cell.sizeX), static_cast<float>(cell.sizeY), static_cast<float>(cell.sizeZ));
    sink.solidCube(0.9f);
    sink.pop();
}

}  // namespace towerloom
