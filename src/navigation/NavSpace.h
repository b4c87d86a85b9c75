// NavSpace: the walker the navigation meshes are built for, the measures of the voxel grid that
// builds them, and the one mapping between the program's world and the meshes' space.
//
// The program's world is z up, one cell per world unit, storey s standing on z = 2s. The meshes
// lie where the glTF export puts the geometry: mesh (x, y, z) = world (x, z, -y), y up, one cell
// = one metre, so an engine finds the mesh on the exported storeys.
#pragma once

#include <array>
#include <cstddef>

#include "entities/Vector3d.h"

namespace towerloom {

// The walker: the first-person character, a sphere of radius 0.1 whose centre (its eye) stands
// 0.1 over the floor, so it needs 0.2 of headroom, cannot climb and never steps down a ledge.
constexpr float kNavAgentRadius = 0.1f;
constexpr float kNavAgentHeight = 0.2f;
constexpr float kNavEyeHeight = 0.1f;

// The voxel grid: cars and doors leave the walker passages of 0.1 to 0.15, so the cells must be
// a fraction of that; heights need only tell a floor from a lintel 0.2 over it. At 1/30 m the
// walker's radius is exactly 3 cells and a car's doorway keeps 3 cells of passage (at 1/24 it
// keeps one or none and the cars drop out of the mesh); a metre is a whole number of cells, so
// every car and cell edge meets the grid the same way in every tile.
constexpr float kNavCellSize = 1.0f / 30.0f;
constexpr float kNavCellHeight = 0.01f;
// How far above and below the storey's floor a tile looks: walls higher than the walker do not
// matter to it, and nothing under the floor does.
constexpr float kNavBelowFloor = 0.05f;
constexpr float kNavAboveFloor = 0.5f;
// Vertical tolerance a mesh query and Detour's joins use to find a floor at a point; far below
// the 2 between storeys, so no two storeys are ever joined except by a ride.
constexpr float kNavFloorTolerance = 0.05f;

constexpr float kStoreyRise = 2.0f;  // world z between two storeys' floors

// Times are seconds: walking covers 1 / 1.1 world units a second; a car ride takes one cycle
// of 10 s to climb one storey (2 units, the length Detour measures for the connection).
constexpr float kNavWalkSecondsPerUnit = 1.1f;
constexpr float kNavRideSeconds = 10.0f;

// Polygon areas and flags of the meshes.
constexpr unsigned char kNavAreaFloor = 0;
constexpr unsigned char kNavAreaRide = 1;
constexpr unsigned short kNavFlagWalk = 1;
constexpr unsigned short kNavFlagRide = 2;

inline float storeyFloorZ(int storey) { return kStoreyRise * static_cast<float>(storey); }

// World point -> mesh point and back.
inline std::array<float, 3> toNav(const Vector3d& w) { return {w.x, w.z, -w.y}; }
inline Vector3d fromNav(const float* p) { return {p[0], -p[2], p[1]}; }

// A rectangle of world cells: cell (x, y) is the unit square centred on world (x, y). Lower
// corner inclusive, upper exclusive, as the bake plans count them.
struct NavCells {
    int x0 = 0, y0 = 0;
    int x1 = 0, y1 = 0;

    int width() const { return x1 - x0; }
    int depth() const { return y1 - y0; }
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    // Row-major index of cell (x, y) inside: rows of width() cells from y0.
    std::size_t indexOf(int x, int y) const {
        return static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x - x0);
    }
};

}  // namespace towerloom
