// towerloom-cli nav: the navigation mesh of a window of storeys (or of a region's bake pieces), what is reachable from
// a point and the shortest path to another, as figures, a picture over the storeys' maps and the tile-set file engines
// embedding Detour load.
#include <cmath>
#include <cstdio>
#include <memory>

#include "cli/CliOutput.h"
#include "cli/CliScene.h"
#include "cli/Commands.h"
#include "export/BakePlan.h"
#include "export/GridMap.h"
#include "layers/AnchoredLayout.h"
#include "layers/LevelGrid.h"
#include "layers/StoreyWindow.h"
#include "navigation/NavBuild.h"
#include "navigation/NavQuery.h"
#include "tools/PngFile.h"

namespace towerloom {
namespace {

constexpr int kMapGap = 8;  // pixels between the storeys' maps in the picture
constexpr size_t kMaxIslandsListed = 20;

std::string pointText(const Vector3d& p) {
    // A very large coordinate can need more than 96 characters in %.3f form; snprintf then cuts
    // the text short and still terminates it.
    char text[96];
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return text;
}

// Prints the totals, then a line per storey, then the islands. The island count is printed in full
// even when the list below it is cut.
void printReach(std::FILE* report, const NavReach& reach) {
    std::fprintf(report, "reached: %zu cells, %.2f m^2 of floor on %zu storeys\n", reach.cells.size(), reach.area,
                 reach.storeys.size());
    for (const NavStoreyFigures& s : reach.storeys)
        std::fprintf(report, "  storey %d: %d cells, %.2f m^2\n", s.storey, s.cells, s.area);
    std::fprintf(report, "islands not reached: %zu\n", reach.islands.size());
    // The list stops at kMaxIslandsListed: of 23 islands, 20 get a line and the line after the
    // loop says 3 more.
    for (size_t k = 0; k < reach.islands.size() && k < kMaxIslandsListed; ++k) {
        const NavIsland& island = reach.islands[k];
        std::fprintf(report, "  storey %d: %d cells, %.2f m^2, at cell (%d, %d)\n", island.storey, island.cells,
                     island.area, island.sample.x, island.sample.y);
    }
    if (reach.islands.size() > kMaxIslandsListed)
        std::fprintf(report, "  ... and %zu more\n", reach.islands.size() - kMaxIslandsListed);
}

// Prints the route as figures, corner points and cells. For an unreachable target only that fact
// is printed, and the length, rides and time are left unread.
void printPath(std::FILE* report, const NavPath& path, const Vector3d& to) {
    if (!path.reachable) {
        std::fprintf(report, "path to %s: unreachable\n", pointText(to).c_str());
        return;
    }
    std::fprintf(report, "path to %s: %.2f m walked, %d ride%s, %.1f s\n", pointText(to).c_str(), path.length,
                 path.rides, path.rides == 1 ? "" : "s", path.seconds);
    std::fprintf(report, "  corners:");
    for (const Vector3d& c : path.corners) std::fprintf(report, " %s", pointText(c).c_str());
    std::fprintf(report, "\n  cells:");
    for (const NavCell& c : path.cells) std::fprintf(report, " %d:(%d,%d)", c.storey, c.x, c.y);
    std::fprintf(report, "\n");
}

// One storey's map as the picture shows it: its pixels and where its cells lie.
struct StoreyMap {
    MapPicture picture;
    int cellX0 = 0, cellY0 = 0;  // world cell at the picture's lower left
    // Region maps may be drawn with another cell size, so the picture code divides by this field
    // and not by the constant.
    int cellPixels = kMapCellPixels;
};

// The storeys' maps side by side, first storey on the left; cells with reached floor tinted
// green, floor that is not reached red.
template <typename MapOf>
std::string reachPicture(int firstStorey, int lastStorey, MapOf mapOf, const NavMesh& mesh, const NavReach& reach) {
    // At least one storey is needed, because the first map sets the size of the whole picture;
    // runNav refuses a range that runs downwards before it gets here.
    const int count = lastStorey - firstStorey + 1;
    std::vector<StoreyMap> maps;
    // The callers' mapOf refills one shared layout or grid on each call, so each map has to be a
    // finished picture of its own when it is returned.
    for (int k = 0; k < count; ++k) maps.push_back(mapOf(firstStorey + k));
    // The first map's size is used to index all the others, so mapOf must return pictures of equal
    // width and height. Both callers draw the same cells for each storey.
    const int side = maps[0].picture.width, rows = maps[0].picture.height;
    // Gaps lie between maps only: three maps 400 pixels wide take 3 * 400 + 2 * 8 = 1216 pixels.
    // The canvas starts white, and the gaps stay so because no pixel is copied into them.
    const int width = count * side + (count - 1) * kMapGap;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * rows * 3, 255);
    for (int k = 0; k < count; ++k) {
        const int storey = firstStorey + k;
        const StoreyMap& map = maps[static_cast<size_t>(k)];
        const int cellPixels = map.cellPixels;
        // Looked up once per storey, since the loops below ask about a cell for every pixel.
        const std::set<NavCell> floor = floorCells(mesh, storey);
        // The tint leaves each cell's edge and the link bars visible where cells are large enough.
        const int inset = cellPixels >= kMapCellPixels ? 2 : 0;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < side; ++column) {
                const unsigned char* from = &map.picture.rgb[(static_cast<size_t>(row) * side + column) * 3];
                // Map k starts at column k * (side + kMapGap): with maps 400 pixels wide, the
                // third one starts at 816.
                unsigned char* to = &rgb[(static_cast<size_t>(row) * width + k * (side + kMapGap) + column) * 3];
                // Picture rows run downwards while cell y runs upwards, so the row is flipped
                // first. With 160 rows and 16 pixels to a cell, row 0 falls in cell row 9 and row
                // 159 in cell row 0.
                const int i = column / cellPixels, j = (rows - 1 - row) / cellPixels;
                const int cx = column % cellPixels, cy = (rows - 1 - row) % cellPixels;
                const NavCell cell{storey, map.cellX0 + i, map.cellY0 + j};
                const bool inner = cx >= inset && cx < cellPixels - inset && cy >= inset && cy < cellPixels - inset;
                // -1 leaves the pixel as the map drew it, 1 is reached floor and 0 is floor that
                // is not reached. Reach is tested first, so a cell found in both sets turns green.
                int tint = -1;
                if (inner && reach.cells.count(cell) != 0)
                    tint = 1;
                else if (inner && floor.count(cell) != 0)
                    tint = 0;
                for (int c = 0; c < 3; ++c) {
                    int v = from[c];
                    // Each channel is averaged with the tint, which keeps the map's lines
                    // readable: under green, a white pixel becomes (147, 255, 147) and a black one
                    // (20, 127, 20).
                    if (tint >= 0) v = (v + (tint == 1 ? (c == 1 ? 255 : 40) : (c == 0 ? 255 : 40))) / 2;
                    to[c] = static_cast<unsigned char>(v);
                }
            }
        }
    }
    return encodePng(width, rows, 3, rgb);
}

}  // namespace

// Works from cheap checks to costly work: options, scene, storey and region limits, then the mesh,
// the two points, the report and last the output files. The report is printed before the files are
// written, so a run that fails on a file has already shown its figures.
int runNav(const NavOptions& options) {
    // What cannot be asked at all is refused before the scene is read.
    if (!options.png.empty() && !options.out.empty() && sameOutput(options.png, options.out))
        return fail("--png and --out both name " +
                    (isStandardOutput(options.out) ? std::string("standard output") : options.out) +
                    ": one stream or file carries one output");
    if (options.region && options.focus) return fail("--focus and --region exclude each other: a region has no focus");
    if (options.storeys && options.storeys->last < options.storeys->first)
        return fail("--storeys must not end below where it starts");

    CliScene scene;
    if (!loadSceneReporting(options.scene, scene)) return kExitFailure;

    NavBuildRequest request;
    const StoreyRange storeys = options.storeys.value_or(StoreyRange{characterStorey(scene), characterStorey(scene)});
    // Checked before any tile is built, and for windows and regions alike, since both stack one
    // tile per storey over the same place.
    if (storeys.count() > kNavTilesFoundPerPlace)
        return fail("--storeys spans " + std::to_string(storeys.count()) +
                    " storeys; a navigation mesh answers for at most " + std::to_string(kNavTilesFoundPerPlace) +
                    " (Detour finds a point among " + std::to_string(kNavTilesFoundPerPlace) +
                    " storeys over one place): give fewer storeys");
    request.firstStorey = storeys.first;
    request.lastStorey = storeys.last;
    // The focus serves the window build and the window's maps. A region takes its cells from
    // --region, so there this value has no effect.
    const CellPoint focus = options.focus.value_or(characterCell(scene));
    request.focusX = static_cast<float>(focus.x);
    request.focusY = static_cast<float>(focus.y);
    request.windowSize = options.size.value_or(scene.settings.windowSizeX);

    // The report shares no stream with a file: with an output on standard output it goes to stderr.
    std::FILE* report = (isStandardOutput(options.png) && !options.png.empty()) ||
                                (isStandardOutput(options.out) && !options.out.empty())
                            ? stderr
                            : stdout;

    const bool region = options.region.has_value();
    NavRegionRequest regionRequest;
    // The length of the progress bar: one tile per storey for a window, replaced below by the
    // piece count for a region.
    long totalTiles = storeys.count();
    if (region) {
        const CellRegion& asked = *options.region;
        // The request keeps the size as asked; the plan, the tile limit and the messages need the
        // size the pieces are really cut at.
        const int pieceSize = normaliseWindowSize(request.windowSize);
        const BakePlan plan(asked, {request.firstStorey, request.lastStorey}, pieceSize);
        const long long cellsPerTile = static_cast<long long>(pieceSize) * pieceSize;
        // The limit depends on the piece size: pieces of 28 x 28 are judged at 784 cells per tile.
        const long long most = maxNavTilesOf(cellsPerTile);
        const std::string regionText = "--region " + std::to_string(asked.x0) + "," + std::to_string(asked.y0) + "," +
                                       std::to_string(asked.x1) + "," + std::to_string(asked.y1) + " (" +
                                       std::to_string(asked.width()) + " x " + std::to_string(asked.height()) +
                                       " cells)";
        // tooLarge comes first, here and in the message, so that the piece count is not relied on
        // for a plan that is too large to number.
        if (plan.tooLarge() || plan.pieceCount() > most)
            return fail(regionText + " on " + std::to_string(storeys.count()) + " storey" +
                        (storeys.count() == 1 ? "" : "s") + " makes " +
                        (plan.tooLarge() ? std::string("too many") : std::to_string(plan.pieceCount())) + " tiles of " +
                        std::to_string(pieceSize) + " x " + std::to_string(pieceSize) +
                        " cells; one navigation mesh holds about " + std::to_string(most) +
                        " (Detour's 22 bits of tile and polygon identities): give a smaller region or fewer storeys");
        // The mesh and the picture both span the cells the plan's pieces cover, so the picture
        // limit is tested on these and not on the region as typed.
        const CellRegion covered = plan.covered();
        const long long side = std::max(covered.width(), covered.height());
        // Tested ahead of the build, so that a picture which cannot be drawn does not first cost a
        // whole mesh.
        if (!options.png.empty() && side > kMaxMapPictureSide)
            return fail(regionText + " is " + std::to_string(side) + " cells a side; --png draws at most " +
                        std::to_string(kMaxMapPictureSide) + " cells a side");
        regionRequest.firstStorey = request.firstStorey;
        regionRequest.lastStorey = request.lastStorey;
        regionRequest.covered = covered;
        regionRequest.pieceSize = pieceSize;
        totalTiles = static_cast<long>(plan.pieceCount());
    }

    NavBuildResult built;
    {
        // The inner block ends the bar's life before an error or the report is printed.
        Progress bar("building the navigation mesh", totalTiles, "tiles", "tiles");
        // The builder's own total is ignored, because the bar was given its total when it was
        // made.
        const NavBuildProgress step = [&bar](long done, long) { bar.step(done); };
        built = region ? buildRegionNavMesh(scene.manager, regionRequest, step)
                       : buildWindowNavMesh(scene.manager, request, step);
    }
    if (!built.mesh) return fail(built.error);
    const NavMesh& mesh = *built.mesh;

    // A point the user gives must stand on a floor; the character may stand anywhere, and a mesh
    // does not depend on it.
    const Vector3d from = options.from.value_or(scene.settings.character.Position);
    const NavSpot start = locate(mesh, from);
    // Only a start the user typed is refused here. A character standing off the floor passes on
    // with start.found false, and the report says that nothing was reached.
    if (!start.found && options.from) return fail("--from " + pointText(from) + ": " + start.error);
    NavSpot end;
    // The target is located before the first report line, so a bad --to leaves no half report
    // behind.
    if (options.to) {
        end = locate(mesh, *options.to);
        if (!end.found) return fail("--to " + pointText(*options.to) + ": " + end.error);
    }
    // The upper cell bounds are exclusive, hence the - 1: cells from 0 up to 28 are printed as 0
    // to 27.
    std::fprintf(report, "navmesh: storeys %d..%d, cells (%d, %d) to (%d, %d), %d tiles, %d polygons, %d rides\n",
                 request.firstStorey, request.lastStorey, built.cells.x0, built.cells.y0, built.cells.x1 - 1,
                 built.cells.y1 - 1, built.tiles, mesh.polygonCount(), built.rides);
    // Stays empty when there is no start; the picture is still drawn, and then shows the floor as
    // not reached.
    NavReach reach;
    if (start.found) {
        std::fprintf(report, "from %s\n", pointText(start.eye).c_str());
        reach = reachFrom(mesh, start);
        printReach(report, reach);
        if (options.to) printPath(report, pathBetween(mesh, start, end), end.eye);
    } else {
        std::fprintf(report, "from the character at %s: %s; nothing reached (give --from)\n", pointText(from).c_str(),
                     start.error.c_str());
        if (options.to) std::fprintf(report, "path to %s: no start on a floor\n", pointText(end.eye).c_str());
    }

    // Every output is made before any is written, and then written all or none.
    std::vector<FileContents> outputs;
    if (!options.png.empty()) {
        std::string bytes;
        if (region) {
            // One layout serves all storeys. Each call lays it out anew, so its picture and cell
            // size are read before the next storey overwrites it.
            auto layout = std::make_unique<RegionLayout>();
            bytes = reachPicture(
                request.firstStorey, request.lastStorey,
                [&](int storey) {
                    layOutAnchored(&scene.manager, regionRequest.covered, storey, *layout);
                    return StoreyMap{regionMapPicture(*layout), regionRequest.covered.x0, regionRequest.covered.y0,
                                     regionMapCellPixels(*layout)};
                },
                mesh, reach);
        } else {
            const int size = normaliseWindowSize(request.windowSize);
            auto grid = std::make_unique<LevelGrid>();
            bytes = reachPicture(
                request.firstStorey, request.lastStorey,
                [&](int storey) {
                    // The picture's window is placed from the same focus and size the mesh was
                    // asked for; with any other window the tints would fall on the wrong cells.
                    const GridMapping mapping =
                        windowAround(request.focusX, request.focusY, size, size, static_cast<float>(storey));
                    generateStorey(*grid, &scene.manager, mapping, storey);
                    // The mapping holds its corner in floating point. Rounding to the nearest cell
                    // matters because a plain cast would turn -3.9999 into -3 and shift the tints
                    // by one cell.
                    return StoreyMap{gridMapPicture(*grid, mapping), static_cast<int>(std::lround(mapping.minX)),
                                     static_cast<int>(std::lround(mapping.minY)), kMapCellPixels};
                },
                mesh, reach);
        }
        // Leaving here writes no file, because the outputs are only collected so far.
        if (bytes.empty()) return fail("could not encode the picture");
        outputs.push_back({options.png, std::move(bytes)});
    }
    if (!options.out.empty()) outputs.push_back({options.out, mesh.tileSetBytes()});
    if (!outputs.empty() && !writeOutputs(std::move(outputs))) return kExitFailure;
    return kExitOk;
}

}  // namespace towerloom
