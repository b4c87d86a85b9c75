// The commands of towerloom-cli. Each loads its scene, checks its arguments, does its work and
// returns the process exit code; failures print one line on stderr and write nothing.
#pragma once

#include <optional>
#include <string>

#include "layers/RegionLayout.h"

namespace towerloom {

struct CellPoint {
    int x = 0;
    int y = 0;
};

struct InfoOptions {
    std::string scene;
};
int runInfo(const InfoOptions& options);

struct MapOptions {
    std::string scene;
    std::optional<int> storey;      // default: the character's storey
    std::optional<CellPoint> focus; // default: the character's cell
    std::string region;             // "X0,Y0,X1,Y1": the region layout of those cells instead of a window
    std::string png;                // empty: text on stdout
};
int runMap(const MapOptions& options);

struct PreviewOptions {
    std::string scene;
    int layer = 0;
    std::string size = "450x600";  // the 3D view's area in the window at start
    std::string pan;               // "X,Y": added to the layer's translation, in layer units
    double zoom = 1.0;             // the layer's scales are multiplied by this
    std::string out;
};
int runPreview(const PreviewOptions& options);

class CliScene;

// Loads `path` into `scene`, printing its version warnings; false after printing why it failed.
bool loadSceneReporting(const std::string& path, CliScene& scene);
// Where the scene's character stands: its storey and its focus cell (0 for what no int holds).
int characterStorey(const CliScene& scene);
CellPoint characterCell(const CliScene& scene);

// Parsers shared by the commands; false for text that is not exactly the form asked.
bool parseWholeNumber(const std::string& text, long& value);        // decimal digits with an optional '-'

bool parseSize(const std::string& text, int& width, int& height);  // "WxH", 1..16384 each
bool parseCellPoint(const std::string& text, CellPoint& point);     // "X,Y", integers
bool parseFloatPair(const std::string& text, float& a, float& b);   // "A,B", finite numbers
// "X0,Y0,X1,Y1", whole numbers within +-10^9, X1 > X0 and Y1 > Y0; false with `error` set otherwise.
bool parseRegion(const std::string& text, CellRegion& region, std::string& error);

}  // namespace towerloom

namespace towerloom {

struct ExportOptions {
    std::string scene;
    std::string out;
    std::string format;   // glb, gltf or obj; empty: from the extension of `out`, else glb
    std::string storeys;  // "A..B" or "A"; empty: the character's storey
    std::string focus;    // "X,Y"; empty: the character's cell
    std::optional<int> size;  // 3D window size; none: the scene's
    bool collision = false;
    bool cars = false;
    bool navmesh = false;  // add the navigation mesh of what is exported as the node "navmesh"
    std::string tile;     // "I/N"; needs region
    std::string region;   // "X0,Y0,X1,Y1": bake every window of the region, one file per window and storey
    std::string layout = "region";  // "region": pieces cut from each storey's region layout; "windows": each piece its own window
};
int runExport(const ExportOptions& options);

}  // namespace towerloom

namespace towerloom {

struct RenderOptions {
    std::string scene;
    std::string out;
    std::string size = "450x600";  // the 3D view's area in the window at start
    std::string view;              // "top" or "first"; empty: the scene's view
    long long timeMs = 0;          // running time the cars are shown at
};
int runRender(const RenderOptions& options);

}  // namespace towerloom

namespace towerloom {

struct NavOptions {
    std::string scene;
    std::string storeys;       // "A..B" or "A"; empty: the character's storey
    std::string focus;         // "X,Y"; empty: the character's cell
    std::optional<int> size;   // 3D window size (a region's piece size); none: the scene's
    std::string region;        // "X0,Y0,X1,Y1": one tile per bake piece of the region instead of a window
    std::string from;          // "X,Y,Z" world (an eye point); empty: the character's position
    std::string to;            // "X,Y,Z" world; empty: no path
    std::string png;           // the storeys' maps with the reachable cells over them
    std::string out;           // the tile-set file (MSET)
};
int runNav(const NavOptions& options);

}  // namespace towerloom
