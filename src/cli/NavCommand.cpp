// towerloom-cli nav: the navigation mesh of a window of storeys, what is reachable from a point
// and the shortest path to another, as figures, a picture over the storeys' maps and the
// tile-set file engines embedding Detour load.
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "cli/CliOutput.h"
#include "cli/CliScene.h"
#include "cli/Commands.h"
#include "export/GridMap.h"
#include "layers/LevelGrid.h"
#include "layers/StoreyWindow.h"
#include "navigation/NavBuild.h"
#include "navigation/NavQuery.h"
#include "tools/PngFile.h"

namespace towerloom {
namespace {

constexpr long kMaxNavStoreys = 1024;  // Detour's 32-bit identities leave room for this many tiles
constexpr int kMapGap = 8;             // pixels between the storeys' maps in the picture
constexpr size_t kMaxIslandsListed = 20;

bool parseStoreyRange(const std::string& text, long& first, long& last) {
    const size_t dots = text.find("..");
    const auto whole = [](const std::string& t, long& v) { return parseWholeNumber(t, v) && std::labs(v) < 100000000L; };
    if (dots == std::string::npos) {
        if (!whole(text, first)) return false;
        last = first;
        return true;
    }
    return whole(text.substr(0, dots), first) && whole(text.substr(dots + 2), last);
}

// "X,Y,Z": three numbers; false for anything else. Non-finite numbers parse (they are refused
// later, with the reason).
bool parsePoint(const std::string& text, Vector3d& point) {
    std::stringstream in(text);
    std::string part;
    float v[3];
    for (float& value : v) {
        if (!std::getline(in, part, ',') || part.empty()) return false;
        char* end = nullptr;
        value = std::strtof(part.c_str(), &end);
        if (end != part.c_str() + part.size()) return false;
    }
    if (std::getline(in, part, ',')) return false;
    point = {v[0], v[1], v[2]};
    return true;
}

std::string pointText(const Vector3d& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return text;
}

void printReach(const NavReach& reach) {
    std::printf("reached: %zu cells, %.2f m^2 of floor on %zu storeys\n", reach.cells.size(), reach.area,
                reach.storeys.size());
    for (const NavStoreyFigures& s : reach.storeys)
        std::printf("  storey %d: %d cells, %.2f m^2\n", s.storey, s.cells, s.area);
    std::printf("islands not reached: %zu\n", reach.islands.size());
    for (size_t k = 0; k < reach.islands.size() && k < kMaxIslandsListed; ++k) {
        const NavIsland& island = reach.islands[k];
        std::printf("  storey %d: %d cells, %.2f m^2, at cell (%d, %d)\n", island.storey, island.cells, island.area,
                    island.sample.x, island.sample.y);
    }
    if (reach.islands.size() > kMaxIslandsListed)
        std::printf("  ... and %zu more\n", reach.islands.size() - kMaxIslandsListed);
}

void printPath(const NavPath& path, const Vector3d& to) {
    if (!path.reachable) {
        std::printf("path to %s: unreachable\n", pointText(to).c_str());
        return;
    }
    std::printf("path to %s: %.2f m walked, %d ride%s, %.1f s\n", pointText(to).c_str(), path.length, path.rides,
                path.rides == 1 ? "" : "s", path.seconds);
    std::printf("  corners:");
    for (const Vector3d& c : path.corners) std::printf(" %s", pointText(c).c_str());
    std::printf("\n  cells:");
    for (const NavCell& c : path.cells) std::printf(" %d:(%d,%d)", c.storey, c.x, c.y);
    std::printf("\n");
}

// The storeys' maps side by side, first storey on the left; cells with reached floor tinted
// green, floor that is not reached red.
std::string reachPicture(const LayerManager& layers, const NavBuildRequest& request, const NavMesh& mesh,
                         const NavReach& reach) {
    const int size = normaliseWindowSize(request.windowSize);
    const int count = request.lastStorey - request.firstStorey + 1;
    const int side = size * kMapCellPixels;
    const int width = count * side + (count - 1) * kMapGap;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * side * 3, 255);
    auto grid = std::make_unique<LevelGrid>();
    for (int k = 0; k < count; ++k) {
        const int storey = request.firstStorey + k;
        const GridMapping mapping = windowAround(request.focusX, request.focusY, size, size, static_cast<float>(storey));
        generateStorey(*grid, &layers, mapping, storey);
        const MapPicture map = gridMapPicture(*grid, mapping);
        const std::set<NavCell> floor = floorCells(mesh, storey);
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                const unsigned char* from = &map.rgb[(static_cast<size_t>(row) * side + column) * 3];
                unsigned char* to = &rgb[(static_cast<size_t>(row) * width + k * (side + kMapGap) + column) * 3];
                const int inset = 2;  // the tint leaves each cell's edge and the link bars visible
                const int i = column / kMapCellPixels, j = (side - 1 - row) / kMapCellPixels;
                const int cx = column % kMapCellPixels, cy = (side - 1 - row) % kMapCellPixels;
                const NavCell cell{storey, static_cast<int>(std::lround(mapping.min_x)) + i,
                                   static_cast<int>(std::lround(mapping.min_y)) + j};
                const bool inner = cx >= inset && cx < kMapCellPixels - inset && cy >= inset && cy < kMapCellPixels - inset;
                int tint = -1;
                if (inner && reach.cells.count(cell) != 0) tint = 1;
                else if (inner && floor.count(cell) != 0) tint = 0;
                for (int c = 0; c < 3; ++c) {
                    int v = from[c];
                    if (tint >= 0) v = (v + (tint == 1 ? (c == 1 ? 255 : 40) : (c == 0 ? 255 : 40))) / 2;
                    to[c] = static_cast<unsigned char>(v);
                }
            }
        }
    }
    return encodePng(width, side, 3, rgb);
}

}  // namespace

int runNav(const NavOptions& options) {
    CliScene scene;
    if (!loadSceneReporting(options.scene, scene)) return kExitFailure;

    NavBuildRequest request;
    long first = characterStorey(scene), last = first;
    if (!options.storeys.empty() && !parseStoreyRange(options.storeys, first, last))
        return fail("--storeys must be A..B or A with whole numbers, not \"" + options.storeys + "\"");
    if (last < first) return fail("--storeys must not end below where it starts");
    if (last - first + 1 > kMaxNavStoreys)
        return fail("--storeys spans " + std::to_string(last - first + 1) + " storeys; at most " +
                    std::to_string(kMaxNavStoreys) + " fit one navigation mesh");
    request.firstStorey = static_cast<int>(first);
    request.lastStorey = static_cast<int>(last);
    CellPoint focus = characterCell(scene);
    if (!options.focus.empty() && !parseCellPoint(options.focus, focus))
        return fail("--focus must be X,Y with two whole numbers, not \"" + options.focus + "\"");
    request.focusX = static_cast<float>(focus.x);
    request.focusY = static_cast<float>(focus.y);
    request.windowSize = options.size.value_or(scene.settings.windowSizeX);

    Vector3d from = scene.settings.character.Position;
    if (!options.from.empty() && !parsePoint(options.from, from))
        return fail("--from must be X,Y,Z with three numbers, not \"" + options.from + "\"");
    Vector3d to;
    if (!options.to.empty() && !parsePoint(options.to, to))
        return fail("--to must be X,Y,Z with three numbers, not \"" + options.to + "\"");

    // Region bakes (--region, --tile) will build their pieces' tiles here the same way: one
    // NavPiece per piece over the region's layout, on the region's tile grid (NavBuild.h).
    const NavBuildResult built = buildWindowNavMesh(scene.manager, request);
    if (!built.mesh) return fail(built.error);
    const NavMesh& mesh = *built.mesh;
    std::printf("navmesh: storeys %d..%d, cells (%d, %d) to (%d, %d), %d tiles, %d polygons, %d rides\n",
                request.firstStorey, request.lastStorey, built.cells.x0, built.cells.y0, built.cells.x1 - 1,
                built.cells.y1 - 1, built.tiles, mesh.polygonCount(), built.rides);

    const NavSpot start = locate(mesh, from);
    if (!start.found) return fail("--from " + pointText(from) + ": " + start.error);
    NavSpot end;
    if (!options.to.empty()) {
        end = locate(mesh, to);
        if (!end.found) return fail("--to " + pointText(to) + ": " + end.error);
    }
    std::printf("from %s\n", pointText(start.eye).c_str());
    const NavReach reach = reachFrom(mesh, start);
    printReach(reach);
    if (!options.to.empty()) printPath(pathBetween(mesh, start, end), end.eye);

    if (!options.png.empty()) {
        const std::string bytes = reachPicture(scene.manager, request, mesh, reach);
        if (bytes.empty()) return fail("could not encode the picture");
        if (!writeOutput(options.png, bytes)) return kExitFailure;
    }
    if (!options.out.empty() && !writeOutput(options.out, mesh.tileSetBytes())) return kExitFailure;
    return kExitOk;
}

}  // namespace towerloom
