// NavGeometry: what one navigation tile is built from, gathered from a storey's layout and what
// was built from it, in mesh space (NavSpace.h):
//   - walkable floors: every horizontal surface the storey's cells describe at the storey's own
//     floor height (room, arm and core floors, the shaft rings and notches), plus the floors of
//     the storey's cars standing at their home floor. Surfaces at other heights (pole tops, the
//     rings at a shaft's top, block faces) are not floors;
//   - low ceilings: node ceilings lower over the floor than the walker is tall (a node of height
//     0 has its ceiling on its floor), which leave it no headroom;
//   - obstacles: exactly the collision shapes the walker collides with: every cell's recorded
//     walls, and the walls each car records while it rests at its home floor (the upright ones
//     along an axis as rectangles, the others as triangles);
//   - rides: one per car whose twin in the storey above stands at the same place, from the car's
//     floor to the floor one storey up.
#pragma once

#include <vector>

#include "building/CellPieces.h"
#include "entities/Vector3d.h"
#include "navigation/NavSpace.h"

namespace towerloom {

class BuiltStorey;
class LevelGrid;
struct GridMapping;

// One storey, or a piece of one, as a tile is built from it. The layout and the built storey may
// cover more cells than `cells` (a piece cut from a larger region): what lies around the tile
// shapes its border, so that neighbouring tiles meet.
struct NavPiece {
    const LevelGrid* layout = nullptr;     // required
    const GridMapping* mapping = nullptr;  // required: where the layout's cells lie in the world
    const BuiltStorey* built = nullptr;    // required: the layout built (buildStorey) at storey z
    const BuiltStorey* above = nullptr;    // the storey one up built over the same cells, or null: no rides
    int storey = 0;
    NavCells cells;  // the tile's rectangle of world cells
    // The neighbour facts of the layout's cells when they were cut from a region (cutPiece):
    // the walls a cell draws depend on its neighbours across the cut's border, which the
    // layout itself does not hold. Null: the layout is a whole window and knows them.
    const NeighbourFactsTable* facts = nullptr;
};

struct NavRide {
    Vector3d from;  // world: the car's floor centre at its home floor
    Vector3d to;    // world: the same point one storey up
};

// Triangles are 9 floats each (three mesh-space corners).
struct NavInput {
    std::vector<float> floors;
    // Floors that are rectangles along the axes (most are: rooms, arms, rings, car floors), 4
    // floats each: mesh-space min x, min z, max x, max z, at floorY. A tile fills their voxels
    // directly instead of clipping triangles against every voxel.
    std::vector<float> floorRects;
    std::vector<float> lowCeilings;
    std::vector<float> obstacles;
    // Obstacles that are upright rectangles along an axis (most are: the walls of cells and cars),
    // 6 floats each: mesh-space min x, min z, max x, max z (equal along the axis the wall faces),
    // bottom y, top y. A tile closes their columns directly instead of rasterizing two triangles.
    std::vector<float> wallRects;
    std::vector<NavRide> rides;
    float floorY = 0.0f;  // mesh-space height of the storey's floor

    // Adds another input of the same storey (a piece gathered from another cut of its layout).
    void append(const NavInput& other);
};

// Gathers the tile input of `piece`. Reads the layout and built storey only.
NavInput gatherNavInput(const NavPiece& piece);

}  // namespace towerloom
