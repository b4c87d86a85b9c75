#include "navigation/NavQuery.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>

namespace towerloom {

namespace {

// Sizes the polygon buffer of a whole path, rides included; the corner limit below applies to each
// walk between rides.
constexpr int kMaxPathPolys = 16384;
constexpr int kMaxCorners = 4096;
constexpr float kPathSampleStep = 0.05f;  // metres between the samples that list a path's cells
// How far from the eye's floor a floor may be (vertically) and how far sideways its nearest
// point may lie: a point within the walker's radius of a wall is still on that floor.
constexpr float kLocateDown = 0.05f;
constexpr float kLocateSideways = kNavAgentRadius + 2.0f * kNavCellSize;

using Polygon2 = std::vector<std::array<double, 2>>;

// Visits ground polygons by tile slot, then by index, and passes over ride connections. `fn` gets
// the tile, the polygon and its full reference.
template <typename Fn>
void forEachGroundPolygon(const dtNavMesh& mesh, Fn fn) {
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile == nullptr || tile->header == nullptr) continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            // The base reference has 0 in its polygon bits, so or-ing in the index gives the
            // polygon's own reference.
            fn(*tile, poly, base | static_cast<dtPolyRef>(p));
        }
    }
}

// The polygon seen from above, in world x and y; the height is dropped.
Polygon2 outline(const dtMeshTile& tile, const dtPoly& poly) {
    Polygon2 out;
    for (int k = 0; k < poly.vertCount; ++k) {
        const Vector3d w = fromNav(&tile.verts[poly.verts[k] * 3]);
        out.push_back({w.x, w.y});
    }
    return out;
}

// Shoelace formula: the unit square sums to 2 and gives 1. The absolute value makes the result the
// same for either winding.
double area(const Polygon2& p) {
    double twice = 0.0;
    for (size_t k = 0; k < p.size(); ++k) {
        const auto& a = p[k];
        const auto& b = p[(k + 1) % p.size()];
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return std::fabs(twice) / 2.0;
}

// The part of convex `p` on the side of the line axis = value where `keepBelow` says.
Polygon2 clip(const Polygon2& p, int axis, double value, bool keepBelow) {
    Polygon2 out;
    for (size_t k = 0; k < p.size(); ++k) {
        const auto& a = p[k];
        const auto& b = p[(k + 1) % p.size()];
        // Signed distances from the line, positive on the side that is kept. Corners exactly on
        // the line count as kept.
        const double da = keepBelow ? value - a[axis] : a[axis] - value;
        const double db = keepBelow ? value - b[axis] : b[axis] - value;
        if (da >= 0.0) out.push_back(a);
        if ((da >= 0.0) != (db >= 0.0)) {
            // The two distances lie on different sides of the test, so their difference is never
            // 0. Cutting an edge from 0.2 to 0.8 at 0.5 gives da = 0.3, db = -0.3 and t = 0.5.
            const double t = da / (da - db);
            out.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])});
        }
    }
    return out;
}

// Adds the polygon's floor area to each cell of `storey` it covers.
void addCellAreas(const Polygon2& p, int storey, std::map<NavCell, double>& areas) {
    // Needs at least one corner in `p`, as the bounds start from the first.
    double minX = p[0][0], maxX = minX, minY = p[0][1], maxY = minY;
    for (const auto& v : p) {
        minX = std::min(minX, v[0]), maxX = std::max(maxX, v[0]);
        minY = std::min(minY, v[1]), maxY = std::max(maxY, v[1]);
    }
    // Cell x spans x - 0.5 to x + 0.5, so floor(v + 0.5) names the cell that holds v. A polygon
    // from 0.5 to 2.5 visits cells 1 to 3; cell 3 only touches the edge, and its zero area is
    // dropped later by the threshold in cellsOf.
    for (long x = std::lround(std::floor(minX + 0.5)); x <= std::lround(std::floor(maxX + 0.5)); ++x) {
        const Polygon2 column =
            clip(clip(p, 0, static_cast<double>(x) - 0.5, false), 0, static_cast<double>(x) + 0.5, true);
        if (column.size() < 3) continue;
        for (long y = std::lround(std::floor(minY + 0.5)); y <= std::lround(std::floor(maxY + 0.5)); ++y) {
            const Polygon2 square =
                clip(clip(column, 1, static_cast<double>(y) - 0.5, false), 1, static_cast<double>(y) + 0.5, true);
            // Areas add up over polygons, because the floor of one cell may be split between
            // several of them.
            if (square.size() >= 3) areas[{storey, static_cast<int>(x), static_cast<int>(y)}] += area(square);
        }
    }
}

// Cells holding floor of the polygons `take` accepts, with the feature rule: when one cell of
// a feature holds floor, all its cells count.
template <typename Take>
std::set<NavCell> cellsOf(const NavMesh& mesh, Take take) {
    // Sums are completed before the threshold is applied, so slivers that are too small one by one
    // can still make a cell count together.
    std::map<NavCell, double> areas;
    forEachGroundPolygon(*mesh.detour(), [&](const dtMeshTile& tile, const dtPoly& poly, dtPolyRef ref) {
        if (take(ref)) addCellAreas(outline(tile, poly), mesh.infoOf(&tile)->storey, areas);
    });
    std::set<NavCell> cells;
    for (const auto& [cell, a] : areas)
        if (a >= kNavCellAreaEpsilon) cells.insert(cell);
    std::set<std::pair<int, long>> features;  // (storey, feature) with floor
    const dtNavMesh& detour = *mesh.detour();
    // The first pass notes which features have floor, the second adds all their cells. One pass
    // would not do, since a feature's cell with floor may come after its other cells. The storey
    // is part of the key because features over each other share the same centre.
    for (int pass = 0; pass < 2; ++pass) {
        for (int t = 0; t < detour.getMaxTiles(); ++t) {
            const NavTileInfo* info = mesh.infoOf(detour.getTile(t));
            // Tiles read from a file have no features, so their cells count only by their own
            // floor.
            if (info == nullptr || info->features.empty()) continue;
            const NavCells& r = info->cells;
            for (int y = r.y0; y < r.y1; ++y) {
                for (int x = r.x0; x < r.x1; ++x) {
                    const long feature = info->features[r.indexOf(x, y)];
                    if (feature < 0) continue;
                    if (pass == 0 && cells.count({info->storey, x, y}) != 0) features.insert({info->storey, feature});
                    if (pass == 1 && features.count({info->storey, feature}) != 0) cells.insert({info->storey, x, y});
                }
            }
        }
    }
    return cells;
}

// Costs are metres walked: Detour's search estimates what is left as 0.999 of the straight
// distance and fixes where it enters a polygon when it first reaches it, so a cost of more than
// a unit a metre (seconds, 1.1 a metre) weakens the estimate, the search enters polygons from
// the side and the funnel then straightens a longer corridor. A ride costs the metres walked in
// its time; seconds follow from metres at the end.
const dtQueryFilter& walkerFilter() {
    static const dtQueryFilter kFilter = [] {
        dtQueryFilter f;
        f.setIncludeFlags(kNavFlagWalk | kNavFlagRide);
        f.setExcludeFlags(0);
        f.setAreaCost(kNavAreaFloor, 1.0f);
        f.setAreaCost(kNavAreaRide, kNavRideSeconds / kNavWalkSecondsPerUnit / kStoreyRise);
        return f;
    }();
    return kFilter;
}

// Rounds to the nearest storey, so a floor height slightly off its nominal value still gives the
// right number.
int storeyOfFloor(float floorZ) { return static_cast<int>(std::lround(floorZ / kStoreyRise)); }

}  // namespace

// Lowers the eye to its floor, asks Detour for the nearest walkable polygon and then checks the
// distance itself. On success `spot.eye` is the snapped point, which may lie a little aside from
// the one given.
NavSpot locate(const NavMesh& mesh, const Vector3d& eye) {
    NavSpot spot;
    if (!std::isfinite(eye.x) || !std::isfinite(eye.y) || !std::isfinite(eye.z)) {
        spot.error = "the point is not finite";
        return spot;
    }
    dtNavMeshQuery* query = mesh.query();
    const Vector3d floor{eye.x, eye.y, eye.z - kNavEyeHeight};
    const auto centre = toNav(floor);
    const float extents[3] = {kLocateSideways, kLocateDown, kLocateSideways};
    dtPolyRef ref = 0;
    float nearest[3] = {0, 0, 0};
    // In Detour's coordinates the middle component is the height, hence the small extent there.
    // Without a query, `ref` stays 0 and the point is reported as off the floor.
    if (query != nullptr) query->findNearestPoly(centre.data(), extents, &walkerFilter(), &ref, nearest);
    const float sideways = std::hypot(nearest[0] - centre[0], nearest[2] - centre[2]);
    // The search area is a box, whose corners lie about 1.41 times as far out as its sides, so the
    // sideways distance is tested again as a circle.
    if (ref == 0 || sideways > kLocateSideways || std::fabs(nearest[1] - centre[1]) > kLocateDown) {
        spot.error = "the point is not on any walkable floor";
        return spot;
    }
    spot.found = true;
    spot.polygon = ref;
    const Vector3d onFloor = fromNav(nearest);
    spot.eye = {onFloor.x, onFloor.y, onFloor.z + kNavEyeHeight};
    return spot;
}

// Floods outward from the start polygon, then derives cells, figures per storey and the unreached
// islands from the set of polygons found. A start that was not found, or a mesh never assembled,
// gives an empty result.
NavReach reachFrom(const NavMesh& mesh, const NavSpot& start) {
    NavReach reach;
    if (!start.found || mesh.detour() == nullptr) return reach;
    const dtNavMesh& detour = *mesh.detour();

    // Breadth first along Detour's links: a ride links its boarding floor to the car's
    // connection and that to the floor above, never back, so rides are followed upwards only.
    std::set<dtPolyRef> seen{start.polygon};
    std::deque<dtPolyRef> open{start.polygon};
    while (!open.empty()) {
        const dtPolyRef ref = open.front();
        open.pop_front();
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(detour.getTileAndPolyByRef(ref, &tile, &poly))) continue;
        // Ride connections pass the search on to their links but are no floor, so they stay out of
        // the result.
        if (poly->getType() == DT_POLYTYPE_GROUND) reach.polygons.insert(ref);
        for (unsigned k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
            const dtPolyRef next = tile->links[k].ref;
            // Marking a polygon as seen when it is queued, not when it is taken out, keeps it from
            // being queued twice.
            if (next != 0 && seen.insert(next).second) open.push_back(next);
        }
    }

    reach.cells = cellsOf(mesh, [&](dtPolyRef ref) { return reach.polygons.count(ref) != 0; });
    std::map<int, NavStoreyFigures> storeys;
    forEachGroundPolygon(detour, [&](const dtMeshTile& tile, const dtPoly& poly, dtPolyRef ref) {
        if (reach.polygons.count(ref) == 0) return;
        const int storey = mesh.infoOf(&tile)->storey;
        const double a = area(outline(tile, poly));
        // Both loops set the storey, as either may be the one that creates the entry; the map then
        // yields the storeys in ascending order.
        storeys[storey].storey = storey;
        storeys[storey].area += a;
        reach.area += a;
    });
    for (const NavCell& cell : reach.cells) {
        storeys[cell.storey].storey = cell.storey;
        ++storeys[cell.storey].cells;
    }
    for (const auto& [storey, figures] : storeys) reach.storeys.push_back(figures);

    // Islands: the floor not reached, joined along its own links.
    std::set<dtPolyRef> grouped;
    // Each unreached polygon not yet in a group starts a new island and gathers its neighbours.
    // `grouped` lasts across islands so that none is reported twice.
    forEachGroundPolygon(detour, [&](const dtMeshTile& firstTile, const dtPoly&, dtPolyRef first) {
        if (reach.polygons.count(first) != 0 || grouped.count(first) != 0) return;
        std::set<dtPolyRef> members{first};
        std::deque<dtPolyRef> todo{first};
        grouped.insert(first);
        while (!todo.empty()) {
            const dtPolyRef ref = todo.front();
            todo.pop_front();
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            detour.getTileAndPolyByRef(ref, &tile, &poly);
            for (unsigned k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
                const dtPolyRef next = tile->links[k].ref;
                const dtMeshTile* nextTile = nullptr;
                const dtPoly* nextPoly = nullptr;
                if (next == 0 || dtStatusFailed(detour.getTileAndPolyByRef(next, &nextTile, &nextPoly))) continue;
                // Connections are not followed here, so two unreached floors joined only by a ride
                // count as two islands.
                if (nextPoly->getType() != DT_POLYTYPE_GROUND || reach.polygons.count(next) != 0) continue;
                if (grouped.insert(next).second) {
                    members.insert(next);
                    todo.push_back(next);
                }
            }
        }
        NavIsland island;
        island.storey = mesh.infoOf(&firstTile)->storey;
        // Runs over the whole mesh for each island, as does the area sum below, so the cost grows
        // with islands times polygons.
        const std::set<NavCell> cells = cellsOf(mesh, [&](dtPolyRef ref) { return members.count(ref) != 0; });
        island.cells = static_cast<int>(cells.size());
        forEachGroundPolygon(detour, [&](const dtMeshTile& tile, const dtPoly& poly, dtPolyRef ref) {
            if (members.count(ref) != 0) island.area += area(outline(tile, poly));
        });
        // The first cell in order of storey, x and y. An island too small for any cell to pass the
        // threshold keeps the default sample.
        if (!cells.empty()) island.sample = *cells.begin();
        reach.islands.push_back(island);
    });
    return reach;
}

// Finds the chain of polygons first, then the corners in it, then length, cells and time from the
// corners. A late failure can leave some corners and rides filled in, so callers must look at
// `reachable` before using the rest.
NavPath pathBetween(const NavMesh& mesh, const NavSpot& from, const NavSpot& to) {
    NavPath path;
    dtNavMeshQuery* query = mesh.query();
    if (!from.found || !to.found || query == nullptr) return path;
    const auto start = toNav({from.eye.x, from.eye.y, from.eye.z - kNavEyeHeight});
    const auto end = toNav({to.eye.x, to.eye.y, to.eye.z - kNavEyeHeight});
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int count = 0;
    const dtStatus status = query->findPath(from.polygon, to.polygon, start.data(), end.data(), &walkerFilter(),
                                            polys.data(), &count, kMaxPathPolys);
    // When the goal can't be reached, Detour still succeeds with a path to the closest polygon it
    // found; only a chain that ends in the goal's polygon counts.
    if (dtStatusFailed(status) || count == 0 || polys[static_cast<size_t>(count - 1)] != to.polygon) return path;

    // Detour's funnel works seen from above, so two rides of one car stacked over each other
    // would lose the corner between them: each walk between rides is straightened on its own.
    std::vector<float> corners(kMaxCorners * 3);
    std::vector<unsigned char> flags(kMaxCorners);
    std::vector<dtPolyRef> refs(kMaxCorners);
    const dtNavMesh& detour = *mesh.detour();
    std::array<float, 3> legStart = start;
    std::vector<dtPolyRef> leg;
    // Straightens the polygons gathered in `leg` from `legStart` to `legEnd` and appends the
    // corners at eye height. Fails when there is no floor in the leg.
    const auto walk = [&](const std::array<float, 3>& legEnd) {
        int cornerCount = 0;
        if (leg.empty() || dtStatusFailed(query->findStraightPath(
                               legStart.data(), legEnd.data(), leg.data(), static_cast<int>(leg.size()), corners.data(),
                               flags.data(), refs.data(), &cornerCount, kMaxCorners, 0)))
            return false;
        for (int k = 0; k < cornerCount; ++k) {
            const Vector3d floor = fromNav(&corners[static_cast<size_t>(k) * 3]);
            const Vector3d eye{floor.x, floor.y, floor.z + kNavEyeHeight};
            // A walk begins where the previous ride ended, and that corner is already in the list;
            // the comparison keeps it from appearing twice.
            if (path.corners.empty() || !(path.corners.back() == eye)) path.corners.push_back(eye);
        }
        return true;
    };
    for (int k = 0; k < count; ++k) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        detour.getTileAndPolyByRef(polys[static_cast<size_t>(k)], &tile, &poly);
        if (poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION) {
            leg.push_back(polys[static_cast<size_t>(k)]);
            continue;
        }
        // A ride: walk to where the car boards, then stand where it sets the rider down.
        std::array<float, 3> board{}, alight{};
        // Detour stores a connection as a polygon of two vertices, its start first and its end
        // second.
        std::copy_n(&tile->verts[poly->verts[0] * 3], 3, board.begin());
        std::copy_n(&tile->verts[poly->verts[1] * 3], 3, alight.begin());
        if (!walk(board)) return path;
        const Vector3d up = fromNav(alight.data());
        path.corners.push_back({up.x, up.y, up.z + kNavEyeHeight});
        ++path.rides;
        // The next walk starts on the upper floor with an empty leg, so no polygon from below gets
        // into its straightening.
        legStart = alight;
        leg.clear();
    }
    // The loop closes a walk only at a ride, so the last one, or the only one on a path without
    // rides, is closed here.
    if (!walk(end)) return path;
    path.reachable = true;

    // Length and cells of the walks; a ride's two corners lie straight over each other.
    for (size_t k = 0; k + 1 < path.corners.size(); ++k) {
        const Vector3d& a = path.corners[k];
        const Vector3d& b = path.corners[k + 1];
        // A height change of more than half a storey marks a ride, which adds neither length nor
        // cells.
        if (std::fabs(b.z - a.z) > kStoreyRise / 2.0f) continue;
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        path.length += length;
        const int storey = storeyOfFloor(a.z - kNavEyeHeight);
        // Rounding up keeps the samples no further apart than the step: 0.12 m gives 3 steps, 0.04
        // m each. At least one step avoids dividing by 0 when the two corners lie over each other.
        const int steps = std::max(1, static_cast<int>(std::ceil(length / kPathSampleStep)));
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            const NavCell cell{storey, static_cast<int>(std::lround(std::floor(a.x + t * (b.x - a.x) + 0.5f))),
                               static_cast<int>(std::lround(std::floor(a.y + t * (b.y - a.y) + 0.5f)))};
            // Only repeats in a row are dropped, so a cell the path returns to later is listed
            // again.
            if (path.cells.empty() || path.cells.back() != cell) path.cells.push_back(cell);
        }
    }
    // Uses the same walking and riding figures as the search filter, so the reported time matches
    // what the search weighed.
    path.seconds = path.length * kNavWalkSecondsPerUnit + path.rides * static_cast<double>(kNavRideSeconds);
    return path;
}

// Polygons outside `reach` are returned too, with `reached` false; an empty reach therefore still
// gives the whole floor.
std::vector<NavFloorPolygon> floorPolygons(const NavMesh& mesh, const NavReach& reach) {
    std::vector<NavFloorPolygon> out;
    if (mesh.detour() == nullptr) return out;
    forEachGroundPolygon(*mesh.detour(), [&](const dtMeshTile& tile, const dtPoly& poly, dtPolyRef ref) {
        NavFloorPolygon polygon;
        polygon.storey = mesh.infoOf(&tile)->storey;
        polygon.reached = reach.polygons.count(ref) != 0;
        for (int k = 0; k < poly.vertCount; ++k) polygon.corners.push_back(fromNav(&tile.verts[poly.verts[k] * 3]));
        out.push_back(std::move(polygon));
    });
    return out;
}

// Works out the cells of all storeys and then keeps one, so asking storey by storey repeats the
// full work each time.
std::set<NavCell> floorCells(const NavMesh& mesh, int storey) {
    if (mesh.detour() == nullptr) return {};
    std::set<NavCell> all = cellsOf(mesh, [](dtPolyRef) { return true; });
    std::set<NavCell> out;
    for (const NavCell& c : all)
        if (c.storey == storey) out.insert(c);
    return out;
}

}  // namespace towerloom
