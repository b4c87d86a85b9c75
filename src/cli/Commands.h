// The commands of towerloom-cli. Each loads its scene, checks its arguments, does its work and
// returns the process exit code; failures print one line on stderr and write nothing. Options
// arrive typed and of their shape (cli/ArgumentOptions.h); a command checks only what depends on
// the scene or on other options.
#pragma once

#include <optional>
#include <string>

#include "cli/Arguments.h"
#include "entities/Vector3d.h"
#include "export/BakePlan.h"
#include "layers/RegionLayout.h"

namespace towerloom {

constexpr int kMaxPictureSide = 16384;                               // a preview's width and height
constexpr int kMaxRenderSide = 8192;                                 // a render's
constexpr long long kMaxRenderTimeMs = 1000LL * 60 * 60 * 24 * 365;  // a year of running time
// What --size takes as a 3D window size (used as a multiple of 4, at most 28).
constexpr int kMinWindowSizeOption = 1;
constexpr int kMaxWindowSizeOption = 30;

struct InfoOptions {
    std::string scene;
};
int runInfo(const InfoOptions& options);

struct MapOptions {
    std::string scene;
    std::optional<int> storey;         // default: the character's storey
    std::optional<CellPoint> focus;    // default: the character's cell
    std::optional<CellRegion> region;  // the region layout of those cells instead of a window
    std::string png;                   // empty: text on stdout
};
int runMap(const MapOptions& options);

struct PreviewOptions {
    std::string scene;
    int layer = 0;
    PictureSize size{450, 600};  // the 3D view's area in the window at start
    PanOffset pan;               // added to the layer's translation, in layer units
    double zoom = 1.0;           // the layer's scales are multiplied by this (positive, finite)
    std::string out;
};
int runPreview(const PreviewOptions& options);

class CliScene;

// Loads `path` into `scene`, printing its version warnings; false after printing why it failed.
bool loadSceneReporting(const std::string& path, CliScene& scene);
// Where the scene's character stands: its storey and its focus cell (0 for what no int holds).
int characterStorey(const CliScene& scene);
CellPoint characterCell(const CliScene& scene);
// Why a region beyond the cells the endless world is exact for is refused, for `option`.
std::string anchoredWorldBound(const std::string& option);

}  // namespace towerloom

namespace towerloom {

struct ExportOptions {
    std::string scene;
    std::string out;
    std::string format;                  // glb, gltf or obj; empty: from the extension of `out`, else glb
    std::optional<StoreyRange> storeys;  // none: the character's storey
    std::optional<CellPoint> focus;      // none: the character's cell
    std::optional<int> size;             // 3D window size; none: the scene's
    bool collision = false;
    bool cars = false;
    bool navmesh = false;              // add the navigation mesh of what is exported as the node "navmesh"
    bool compress = false;             // glTF buffers compressed (EXT_meshopt_compression)
    std::string names = "default";     // default, godot, unreal or unity: collision and navmesh node names
    std::optional<Tile> tile;          // needs region
    std::optional<CellRegion> region;  // bake every window of the region, one file per window and storey
    std::string layout =
        "region";  // "region": pieces cut from each storey's region layout; "windows": each piece its own window
};
int runExport(const ExportOptions& options);

// The geometry hash (export/GeometryHash.h) of every piece `export --region` bakes for the same
// options, one line a piece: "X0,Y0,X1,Y1 STOREY HASH TRIANGLES".
struct HashOptions {
    std::string scene;
    std::optional<CellRegion> region;    // required
    std::optional<StoreyRange> storeys;  // none: the character's storey
    std::optional<int> size;             // piece size; none: the scene's window size
    bool collision = false;
    bool cars = false;
    std::optional<Tile> tile;
};
int runHash(const HashOptions& options);

}  // namespace towerloom

namespace towerloom {

struct RenderOptions {
    std::string scene;
    std::string out;
    PictureSize size{450, 600};  // the 3D view's area in the window at start
    std::string view;            // "top" or "first"; empty: the scene's view
    long long timeMs = 0;        // running time the cars are shown at
};
int runRender(const RenderOptions& options);

}  // namespace towerloom

namespace towerloom {

struct NavOptions {
    std::string scene;
    std::optional<StoreyRange> storeys;  // none: the character's storey
    std::optional<CellPoint> focus;      // none: the character's cell
    std::optional<int> size;             // 3D window size (a region's piece size); none: the scene's
    std::optional<CellRegion> region;    // one tile per bake piece of the region instead of a window
    std::optional<Vector3d> from;        // world (an eye point); none: the character's position
    std::optional<Vector3d> to;          // world; none: no path
    std::string png;                     // the storeys' maps with the reachable cells over them
    std::string out;                     // the tile-set file (MSET)
};
int runNav(const NavOptions& options);

}  // namespace towerloom
