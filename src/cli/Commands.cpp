/*
 * Runs the info, map and preview commands. Each loads its scene through loadSceneReporting, which
 * turns a failed load into one error line and holds version warnings back, and then sends text or
 * a PNG to its output. A region map is streamed to the PNG row by row, while a window map and a
 * preview are encoded in memory and go out through writeOutput. The scene is changed in memory at
 * most, so what a preview does to its layer ends with the run.
 */
#include "cli/Commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include <cerrno>

#include "cli/CliOutput.h"
#include "cli/CliScene.h"
#include "export/GridMap.h"
#include "layers/AnchoredLayout.h"
#include "layers/LevelGrid.h"
#include "layers/RegionLayout.h"
#include "layers/StoreyWindow.h"
#include "layers/SubGenerator.h"
#include "serial/Serializable.h"
#include "tools/PngFile.h"

namespace towerloom {
namespace {

// %g keeps six significant digits and drops trailing zeros: 1.50 prints as 1.5 and 1234567 as
// 1.23457e+06.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Recurses through the fed variables. At depth 0 the layer's name is indented 2 spaces and its
// variables 4; a feeding layer is printed at depth + 2, so 6 spaces, which puts it under the
// variable it feeds.
void printLayer(const GeneratorBase& layer, int depth) {
    const std::string indent(static_cast<size_t>(2 * depth + 2), ' ');
    std::printf("%s%s", indent.c_str(), layerName(layer).c_str());
    // Only input layers carry a transform, so a base layer's line ends after its name.
    if (const auto* input = dynamic_cast<const SubGenerator*>(&layer)) {
        const Transform& t = input->transform;
        std::printf(", inverse %s, scale %s x %s, translate %s, %s", input->inverse ? "on" : "off",
                    number(t.scale_x).c_str(), number(t.scale_y).c_str(), number(t.translate_x).c_str(),
                    number(t.translate_y).c_str());
    }
    std::printf("\n");
    for (int v = 0; v < layer.variableCount; ++v) {
        const LayerVariable& variable = layer.variables[v];
        if (variable.input) {
            std::printf("%s  %s: fed by %s, %s when unfed\n", indent.c_str(), variable.name.c_str(),
                        layerName(*variable.input).c_str(), number(variable.value).c_str());
            printLayer(*variable.input, depth + 2);
        } else {
            std::printf("%s  %s = %s\n", indent.c_str(), variable.name.c_str(), number(variable.value).c_str());
        }
    }
}

}  // namespace

bool loadSceneReporting(const std::string& path, CliScene& scene) {
    std::string error;
    if (!scene.load(path, error)) {
        // Some load errors already contain the path; `namesPath` keeps it from being printed
        // twice.
        fail(scene.namesPath ? error : path + ": " + error);
        return false;
    }
    for (const std::string& w : scene.warnings) warn(path + ": " + w);
    return true;
}

// Floors rather than truncates, so a storey position of -0.5 is storey -1, not 0. The range is
// tested before the cast because converting a float that int cannot hold, or a NaN, is undefined
// behaviour; such positions count as storey 0.
int characterStorey(const CliScene& scene) {
    const float p = std::floor(storeyPosition(scene.settings.character.Position.z));
    return std::isfinite(p) && std::fabs(p) < 1e9f ? static_cast<int>(p) : 0;
}

CellPoint characterCell(const CliScene& scene) {
    const auto cell = [](float v) {
        const float c = focusCoordinate(v);
        return std::isfinite(c) && std::fabs(c) < 1e9f ? static_cast<int>(c) : 0;
    };
    return {cell(scene.settings.character.Position.x), cell(scene.settings.character.Position.y)};
}

std::string anchoredWorldBound(const std::string& option) {
    return option + " must lie within cells -" + std::to_string(kAnchoredCellLimit) + " .. " +
           std::to_string(kAnchoredCellLimit) + ", where neighbouring cells still have positions of their own";
}

int runInfo(const InfoOptions& options) {
    CliScene scene;
    if (!loadSceneReporting(options.scene, scene)) return kExitFailure;
    const WorldSettings& s = scene.settings;
    std::printf("scene %s\n", options.scene.c_str());
    std::printf("version %d.%d\n", scene.majorVersion, scene.minorVersion);
    std::printf("3D window size %d x %d (generated as %d x %d)\n", s.windowSizeX, s.windowSizeY, s.usedWindowSizeX(),
                s.usedWindowSizeY());
    const Vector3d& p = s.character.Position;
    std::printf("character at %s, %s, %s (storey %d)\n", number(p.x).c_str(), number(p.y).c_str(), number(p.z).c_str(),
                characterStorey(scene));
    std::printf("view %s, %s\n", s.viewMode == kTopDownView ? "top-down" : "first person",
                s.renderMode == kSolidRender ? "solid" : "wireframe");
    std::printf("layers (%d):\n", scene.manager.baseCount);
    for (int k = 0; k < scene.manager.baseCount; ++k) printLayer(*scene.manager.baseLayers[k], 0);
    return kExitOk;
}

namespace {

// Standard output as a picture's byte sink; `error` keeps the errno value of a failed write.
class StandardOutputBytes : public ByteSink {
public:
    // The first failure sticks: once this is set, later writes send nothing and return false, so
    // the errno value reported is that of the original cause.
    int error = 0;
    bool write(const void* data, std::size_t size) override {
        // The bytes below go straight to the descriptor, past stdio's buffer. Text printed earlier
        // has to be flushed first or it would come out after them.
        if (error == 0) error = flushStandardOutput();
        // write() may take fewer bytes than offered, as a pipe often does: if 600 of 1000 go out,
        // the next call starts at byte 600 with 400 left. An interrupted call (EINTR) moves
        // nothing and is tried again.
        for (std::size_t done = 0; error == 0 && done < size;) {
            const ssize_t wrote = ::write(STDOUT_FILENO, static_cast<const char*>(data) + done, size - done);
            if (wrote < 0 && errno != EINTR) error = errno;
            if (wrote > 0) done += static_cast<std::size_t>(wrote);
        }
        return error == 0;
    }
};

constexpr int kMaxTextMapSide = 256;  // a text map wider than this is unreadable: draw it

// Draws a region from the anchored layout instead of a window around a focus. Returns the exit
// code, with any failure already reported.
int runRegionMap(const MapOptions& options, const CellRegion& region, const CliScene& scene, int storey) {
    if (!insideAnchoredWorld(region)) return fail(anchoredWorldBound("--region"));
    // The longer side decides: 300 x 10 cells is refused as text, while 256 x 256 is still
    // printed.
    const long long side = std::max(region.width(), region.height());
    if (options.png.empty() && side > kMaxTextMapSide)
        return fail("--region is " + std::to_string(region.width()) + " x " + std::to_string(region.height()) +
                    " cells; text maps go up to " + std::to_string(kMaxTextMapSide) + " a side: draw it with --png");
    if (options.png.empty()) {
        std::fputs(anchoredRegionMapText(&scene.manager, region, storey).c_str(), stdout);
        return kExitOk;
    }
    // The picture goes out row by row as the bands of the region are laid out: any size of
    // region takes the memory of a band.
    const RegionMapSize size = regionMapSize(region);
    // `standardOutput` is declared out here, not inside the branch that uses it, because the
    // writer keeps sending rows to it until finish and its `error` is read after that.
    PngRowWriter png;
    StandardOutputBytes standardOutput;
    const bool started = options.png == kStandardOutput
                             ? png.begin(standardOutput, static_cast<int>(size.width), static_cast<int>(size.height), 3)
                             : png.begin(options.png, static_cast<int>(size.width), static_cast<int>(size.height), 3);
    if (!started) return fail(png.error());
    Progress bar("drawing the map", static_cast<long>(size.height), "rows", "rows");
    const bool drawn = streamRegionMap(
        &scene.manager, region, storey, [&png](const unsigned char* row) { return png.writeRow(row); },
        [&bar](long long done, long long) { bar.step(static_cast<long>(done)); });
    std::string error;
    // finish runs only when every row was drawn. If drawing stopped early, `error` stays empty and
    // the message comes from the writer instead.
    if (!drawn || !png.finish(error)) {
        // The progress line is taken off first so that the failure does not land on top of it. The
        // sink's errno value is preferred to the writer's text because it names the cause, such as
        // a full disk.
        bar.erase();
        if (standardOutput.error != 0) return fail(writeFailureText(kStandardOutput, standardOutput.error));
        return fail(error.empty() ? png.error() : error);
    }
    return kExitOk;
}

}  // namespace

// The storey and focus not given as options come from the character, so a bare map shows where the
// character stands. A region needs no focus, which is why the two are refused together, before the
// scene is loaded.
int runMap(const MapOptions& options) {
    if (options.region && options.focus) return fail("--region and --focus cannot be given together");
    CliScene scene;
    if (!loadSceneReporting(options.scene, scene)) return kExitFailure;
    const int storey = options.storey.value_or(characterStorey(scene));
    if (options.region) return runRegionMap(options, *options.region, scene, storey);
    const CellPoint focus = options.focus.value_or(characterCell(scene));
    const int sx = scene.settings.usedWindowSizeX();
    const int sy = scene.settings.usedWindowSizeY();
    // The same mapping must go to generateStorey and to the text or picture below: it ties the
    // grid's cells to world cells around the focus.
    const GridMapping mapping =
        windowAround(static_cast<float>(focus.x), static_cast<float>(focus.y), sx, sy, static_cast<float>(storey));
    auto grid = std::make_unique<LevelGrid>();
    generateStorey(*grid, &scene.manager, mapping, storey);
    if (options.png.empty()) {
        std::fputs(gridMapText(*grid, mapping, storey).c_str(), stdout);
        return kExitOk;
    }
    const MapPicture picture = gridMapPicture(*grid, mapping);
    const std::string bytes = encodePng(picture.width, picture.height, 3, picture.rgb);
    if (bytes.empty()) return fail("could not encode the map picture");
    return writeOutput(options.png, bytes) ? kExitOk : kExitFailure;
}

// Pans and zooms by editing the loaded layer's own transform, then has the layer fill its preview
// at the requested size.
int runPreview(const PreviewOptions& options) {
    const int width = options.size.width, height = options.size.height;
    CliScene scene;
    if (!loadSceneReporting(options.scene, scene)) return kExitFailure;
    SubGenerator* layer = scene.findInputLayer(options.layer);
    if (layer == nullptr) {
        // An id that belongs to a base layer gets its own message, since the id does exist and "no
        // input layer" alone would mislead.
        if (scene.isBaseLayer(options.layer))
            return fail("layer " + std::to_string(options.layer) + " is a base layer; preview shows input layers");
        return fail("no input layer has id " + std::to_string(options.layer) + " (towerloom-cli info lists them)");
    }
    Transform& t = layer->transform;
    t.translate_x += options.pan.x;
    t.translate_y += options.pan.y;
    // `zoom` is a positive, finite double, but the product is a float: a zoom of 1e-60 becomes 0.
    // Hence the result is tested and not the option. Written as !(sx > 0), the test also catches
    // NaN, for which each comparison is false.
    const float sx = t.scale_x * static_cast<float>(options.zoom);
    const float sy = t.scale_y * static_cast<float>(options.zoom);
    if (!(sx > 0.0f) || !(sy > 0.0f) || !std::isfinite(sx) || !std::isfinite(sy))
        return fail("--zoom makes the layer's scale zero or infinite");
    t.scale_x = sx;
    t.scale_y = sy;

    ViewRect view;
    view.setSize(width, height);
    layer->fillPreview(view);
    // The preview's first row is the bottom of the view; a picture file starts at the top.
    std::vector<unsigned char> rows(layer->preview.size());
    // Copies the rows in reverse order: with a height of 600, preview row 0 becomes picture row
    // 599 and row 599 becomes row 0. One byte per pixel, matching the single channel given to
    // encodePng.
    for (int j = 0; j < height; ++j)
        std::copy_n(&layer->preview[static_cast<size_t>(j) * width], width,
                    &rows[static_cast<size_t>(height - 1 - j) * width]);
    const std::string bytes = encodePng(width, height, 1, rows);
    if (bytes.empty()) return fail("could not encode the preview");
    return writeOutput(options.out, bytes) ? kExitOk : kExitFailure;
}

}  // namespace towerloom
