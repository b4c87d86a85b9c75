// NavQuery: the questions a navigation mesh answers, in the program's world coordinates (z up,
// points are the walker's eye, 0.1 over its floor, as the status line shows the character):
//   - where a point stands on the mesh (or why it does not);
//   - what is reachable from it: polygons, cells and floor area per storey, and the islands of
//     floor that are not reachable, following the car rides upwards;
//   - the shortest path between two points: its corners, length walked, rides and time.
// Deterministic: the same mesh and points give the same answer.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "entities/Vector3d.h"
#include "navigation/NavMesh.h"

namespace towerloom {

// A cell of a storey in world cell coordinates.
struct NavCell {
    int storey = 0;
    int x = 0;
    int y = 0;
    friend auto operator<=>(const NavCell&, const NavCell&) = default;
};

// A point placed on the mesh.
struct NavSpot {
    bool found = false;
    std::string error;          // why not, one line: not finite, or not on any walkable floor
    std::uint32_t polygon = 0;  // Detour polygon reference
    Vector3d eye;               // the eye over the nearest point of the mesh (world)
};

// Where the eye at `eye` (world) stands: the polygon under it whose nearest point lies within
// the walker's reach sideways and within a few centimetres of the eye's floor (eye z - 0.1).
NavSpot locate(const NavMesh& mesh, const Vector3d& eye);

struct NavStoreyFigures {
    int storey = 0;
    int cells = 0;
    double area = 0.0;  // square metres of walkable floor
};

struct NavIsland {
    int storey = 0;
    int cells = 0;
    double area = 0.0;
    NavCell sample;  // one of its cells, to find it by
};

struct NavReach {
    std::set<std::uint32_t> polygons;       // ground polygons reached
    std::set<NavCell> cells;                // cells reached (a feature's cells all count when any does)
    std::vector<NavStoreyFigures> storeys;  // per storey reached, ascending
    double area = 0.0;
    std::vector<NavIsland> islands;  // floor not reached, in tile and polygon order
};

// A cell counts as holding floor when at least this much of it (m^2) does.
constexpr double kNavCellAreaEpsilon = 0.001;

NavReach reachFrom(const NavMesh& mesh, const NavSpot& start);

struct NavPath {
    bool reachable = false;
    std::vector<Vector3d> corners;  // eye points from start to end (world); a ride is two corners one storey apart
    std::vector<NavCell> cells;     // cells walked through, in order, each once per visit
    double length = 0.0;            // metres walked (rides not counted)
    int rides = 0;
    double seconds = 0.0;  // walking at the character's speed plus the rides' time
};

// The shortest path in time. Unreachable ends (reachFrom(from) lacks `to`) give reachable false.
NavPath pathBetween(const NavMesh& mesh, const NavSpot& from, const NavSpot& to);

// One ground polygon of the mesh in world coordinates, for pictures and overlays.
struct NavFloorPolygon {
    int storey = 0;
    std::vector<Vector3d> corners;  // on the floor, in the polygon's order around its edge
    bool reached = false;
};
// Every ground polygon, tiles and polygons in order, marked by `reach`.
std::vector<NavFloorPolygon> floorPolygons(const NavMesh& mesh, const NavReach& reach);

// The cells of `storey` that hold walkable floor at all (reached or not), feature rule included.
std::set<NavCell> floorCells(const NavMesh& mesh, int storey);

}  // namespace towerloom
