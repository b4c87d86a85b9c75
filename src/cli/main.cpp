// towerloom-cli: the designs of Towerloom outside the window: inspect a scene, map a storey,
// render an input layer, and (with the export and render commands) take the geometry out.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>

#include "cli/ArgumentOptions.h"
#include "cli/CliOutput.h"
#include "cli/Commands.h"
#include "platform/ThreadPool.h"
#include "serial/Version.h"

using namespace towerloom;

namespace {

// --help and --version: the text goes out through the checked write, so a full disk fails the run.
int answerOnStandardOutput(CLI::App& app, const CLI::Error& answer) {
    std::ostringstream text;
    // CLI11 puts the help or version text into the string stream and returns the exit code that
    // belongs to it. Printing straight to std::cout would bypass the checked write.
    const int code = app.exit(answer, text, std::cerr);
    if (!writeOutput(kStandardOutput, text.str())) return kExitFailure;
    return finishStandardOutput(code);
}

}  // namespace

// Declares the commands, parses, settles the thread count and then runs one command. The options
// are bound by reference to the structs declared here, so those must live in main until the
// command has run; parsing fills them in, and the commands only read them afterwards.
int main(int argc, char** argv) {
    CLI::App app{std::string("towerloom-cli: Towerloom scenes without a window (Towerloom ") + kVersionText + ")",
                 "towerloom-cli"};
    // Exactly one command must be given: none or two end as a parse error, so the dispatch at the
    // end finds a single match.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("towerloom-cli ") + kVersionText);

    // What the options of several commands take.
    const std::string coordinates =
        "between " + std::to_string(1 - kMaxCoordinate) + " and " + std::to_string(kMaxCoordinate - 1);
    // The text says what an option takes and the second part is a further test on the value read;
    // empty braces add no test.
    const Accepts<CellPoint> focusCell{"X,Y with two whole numbers", {}};
    const Accepts<StoreyRange> storeyRange{"A..B or A with whole numbers " + coordinates, {}};
    const Accepts<CellRegion> cellRegion{"X0,Y0,X1,Y1 with whole numbers " + coordinates + ", X1 > X0 and Y1 > Y0", {}};
    // The limits appear in the text and in the test from the same constants, so a changed limit
    // stays in step in both.
    const Accepts<int> windowSize{"a 3D window size from " + std::to_string(kMinWindowSizeOption) + " to " +
                                      std::to_string(kMaxWindowSizeOption) +
                                      " cells (used as a multiple of 4, at most 28)",
                                  fromTo(kMinWindowSizeOption, kMaxWindowSizeOption)};
    const Accepts<Vector3d> worldPoint{"X,Y,Z with three finite numbers", {}};
    // Makes the size rule for a given limit, since preview and render allow different sides. The
    // test captures maxSide by value because it outlives this call. Both sides are tested: with a
    // limit of 1000, 1000x1000 passes and 1001x10 does not.
    const auto pictureSize = [](int maxSide) {
        return Accepts<PictureSize>{
            "WxH with both between 1 and " + std::to_string(maxSide),
            [maxSide](const PictureSize& size) { return size.width <= maxSide && size.height <= maxSide; }};
    };

    InfoOptions info;
    CLI::App* infoCommand =
        app.add_subcommand("info", "Load and check a scene; print its version, layer tree and window size");
    infoCommand->add_option("SCENE", info.scene, "Scene file (.xml)")->required();

    MapOptions map;
    CLI::App* mapCommand = app.add_subcommand("map", "Print a storey's generated grid (or draw it as a PNG)");
    mapCommand->add_option("SCENE", map.scene, "Scene file (.xml)")->required();
    // The casts make both bounds int, the type the check is to compare in. The range is symmetric,
    // from 1 - kMaxCoordinate to kMaxCoordinate - 1, as the text above spells out.
    addTypedOption(*mapCommand, "--storey", map.storey, "Storey to generate (default: the character's)",
                   {"a whole number " + coordinates,
                    fromTo(static_cast<int>(1 - kMaxCoordinate), static_cast<int>(kMaxCoordinate - 1))});
    addTypedOption(*mapCommand, "--focus", map.focus, "Focus cell X,Y (default: the character's cell)", focusCell);
    addTypedOption(
        *mapCommand, "--region", map.region,
        "Lay the storey out over the cells X0,Y0,X1,Y1 as one region (as region bakes do) instead of a window",
        cellRegion);
    mapCommand->add_option("--png", map.png, "Write a PNG picture of the map instead of text");

    PreviewOptions preview;
    CLI::App* previewCommand =
        app.add_subcommand("preview", "Render an input layer's greyscale picture as the 2D viewer shows it");
    previewCommand->add_option("SCENE", preview.scene, "Scene file (.xml)")->required();
    // No scene has been read while the arguments are parsed, so whether a layer with this id
    // exists can only be settled by the command itself.
    addTypedOption(*previewCommand, "--layer", preview.layer, "Id of the input layer (see info)",
                   {"a layer's id (a whole number; info lists them)", {}})
        ->required();
    // capture_default_str shows the value the field holds at this moment as the default in --help,
    // so a default has to be set in the struct before this call.
    addTypedOption(*previewCommand, "--size", preview.size, "Picture size WxH in pixels", pictureSize(kMaxPictureSide))
        ->capture_default_str();
    addTypedOption(*previewCommand, "--pan", preview.pan, "Added to the layer's translation X,Y (layer units)",
                   {"X,Y with two finite numbers", {}});
    // The comparison refuses 0 and negative numbers, and NaN as well, because NaN > 0.0 is false.
    addTypedOption(*previewCommand, "--zoom", preview.zoom, "Multiplies the layer's scale",
                   {"a positive number", [](const double& zoom) { return zoom > 0.0; }})
        ->capture_default_str();
    previewCommand->add_option("--out", preview.out, "PNG file to write, or - for standard output")->required();

    ExportOptions exportOptions;
    CLI::App* exportCommand =
        app.add_subcommand("export", "Export the geometry of storeys as glTF (.glb/.gltf) or OBJ");
    exportCommand->add_option("SCENE", exportOptions.scene, "Scene file (.xml)")->required();
    exportCommand
        ->add_option("--out", exportOptions.out,
                     "Output file, or - for standard output (with --region: the name stem of the files)")
        ->required();
    exportCommand->add_option("--format", exportOptions.format, "glb, gltf or obj (default: from --out, else glb)");
    // Left unset when not given, because the default depends on the scene's character, which is
    // not known until the scene is loaded.
    addTypedOption(*exportCommand, "--storeys", exportOptions.storeys,
                   "Storeys A..B, or one storey A (default: the character's)", storeyRange);
    addTypedOption(*exportCommand, "--focus", exportOptions.focus, "Focus cell X,Y (default: the character's cell)",
                   focusCell);
    addTypedOption(*exportCommand, "--size", exportOptions.size, "3D window size in cells (default: the scene's)",
                   windowSize);
    exportCommand->add_flag("--collision", exportOptions.collision,
                            "Add the collision shapes as the node \"collision\"");
    exportCommand->add_flag("--cars", exportOptions.cars,
                            "Add the elevator cars, each a node beneath \"cars\" with its ride as an animation");
    exportCommand->add_flag("--navmesh", exportOptions.navmesh,
                            "Add the navigation mesh of the exported storeys as the node \"navmesh\"");
    exportCommand->add_flag("--compress", exportOptions.compress,
                            "Compress the glTF buffers (EXT_meshopt_compression; the reader needs its decoder)");
    // A name outside the list is a parse error, so a typing mistake is reported before any scene
    // is loaded. A new naming scheme has to be added to this list too.
    exportCommand
        ->add_option("--names", exportOptions.names,
                     "Name the collision and navmesh nodes for an engine's importer: default, godot "
                     "(-colonly, -navmesh), unreal (UCX_) or unity (_collider, _navmesh)")
        ->check(CLI::IsMember({"default", "godot", "unreal", "unity"}));
    addTypedOption(*exportCommand, "--region", exportOptions.region,
                   "Bake every window of the cells X0,Y0,X1,Y1 for each storey, one file per window and storey",
                   cellRegion);
    addTypedOption(*exportCommand, "--tile", exportOptions.tile, "Bake only share I of N of the region's files (I/N)",
                   {"I/N with 1 <= I <= N <= " + std::to_string(kMaxTileCount), {}});
    // The list judges what is typed on the command line; the default comes from the ExportOptions
    // field and is only shown in --help here, so the field must hold one of these words.
    exportCommand
        ->add_option("--layout", exportOptions.layout,
                     "region: every piece cut from one layout of the whole region, so pieces meet (default); "
                     "windows: each piece laid out as the window the program shows for it")
        ->check(CLI::IsMember({"region", "windows"}))
        ->capture_default_str();

    HashOptions hash;
    CLI::App* hashCommand = app.add_subcommand(
        "hash", "Print the geometry hash of every piece export --region bakes (the runtime library's hash)");
    hashCommand->add_option("SCENE", hash.scene, "Scene file (.xml)")->required();
    // A missing region already fails the parse here. The field is still an optional, and runHash
    // tests it again before reading it, which covers a call that does not come through this
    // parser.
    addTypedOption(*hashCommand, "--region", hash.region, "The cells X0,Y0,X1,Y1 as export --region takes them",
                   cellRegion)
        ->required();
    addTypedOption(*hashCommand, "--storeys", hash.storeys, "Storeys A..B, or one storey A (default: the character's)",
                   storeyRange);
    // Shares the rule of export's --size, so the same numbers are accepted by both and a hash can
    // be asked for any piece size that can be baked.
    addTypedOption(*hashCommand, "--size", hash.size, "Piece size in cells as export takes it (default: the scene's)",
                   windowSize);
    hashCommand->add_flag("--collision", hash.collision, "Pieces with their collision shapes, as export --collision");
    hashCommand->add_flag("--cars", hash.cars, "Pieces with their cars at time 0, as export --cars");
    addTypedOption(*hashCommand, "--tile", hash.tile, "Only share I of N of the pieces (I/N)",
                   {"I/N with 1 <= I <= N <= " + std::to_string(kMaxTileCount), {}});

    RenderOptions render;
    CLI::App* renderCommand = app.add_subcommand("render", "Draw the 3D view offscreen (no display needed) into a PNG");
    renderCommand->add_option("SCENE", render.scene, "Scene file (.xml)")->required();
    renderCommand->add_option("--out", render.out, "PNG file to write, or - for standard output")->required();
    // Uses the limit of the offscreen view, which is a separate constant from the one for preview.
    addTypedOption(*renderCommand, "--size", render.size, "Picture size WxH in pixels", pictureSize(kMaxRenderSide))
        ->capture_default_str();
    renderCommand->add_option("--view", render.view,
                              "top (the overview camera) or first (first person); default: the scene's");
    // 0LL matches the type of kMaxRenderTimeMs, so both bounds of the check are of one type. The
    // limit itself is allowed.
    addTypedOption(
        *renderCommand, "--time", render.timeMs, "Running time in ms the elevator cars are shown at",
        {"a running time from 0 to " + std::to_string(kMaxRenderTimeMs) + " ms", fromTo(0LL, kMaxRenderTimeMs)})
        ->capture_default_str();

    NavOptions nav;
    CLI::App* navCommand = app.add_subcommand(
        "nav", "Build the navigation mesh of storeys; print what is reachable and the path to a point");
    navCommand->add_option("SCENE", nav.scene, "Scene file (.xml)")->required();
    addTypedOption(*navCommand, "--storeys", nav.storeys, "Storeys A..B, or one storey A (default: the character's)",
                   storeyRange);
    // Giving --focus together with --region passes the parser; runNav refuses the pair before it
    // loads the scene.
    addTypedOption(*navCommand, "--focus", nav.focus, "Focus cell X,Y (default: the character's cell)", focusCell);
    addTypedOption(*navCommand, "--size", nav.size,
                   "3D window size in cells, or a region's piece size (default: the scene's)", windowSize);
    addTypedOption(*navCommand, "--region", nav.region,
                   "Cells X0,Y0,X1,Y1: one tile per piece as a region bake cuts them, instead of a window", cellRegion);
    addTypedOption(*navCommand, "--from", nav.from,
                   "Start X,Y,Z in world coordinates, an eye 0.1 over the floor (default: the character)", worldPoint);
    addTypedOption(*navCommand, "--to", nav.to, "Print the shortest path to X,Y,Z (world coordinates)", worldPoint);
    // Neither --png nor --out is required. Without them nav only prints its report, and with both
    // they must name different targets, which runNav checks.
    navCommand->add_option("--png", nav.png, "Draw the storeys' maps with the reachable cells as a PNG");
    navCommand->add_option("--out", nav.out, "Write the navigation mesh as a Detour tile-set file (MSET)");

    // The threads of the work split in bands (the preview fills), for every command that makes
    // something: option over variable over the processors this process may run on.
    std::optional<int> threads;
    const std::string threadCounts = "a whole number of threads from 1 to " + std::to_string(kMaxThreads);
    // The five commands share one variable, which works because a run has only one command. info
    // and hash do not offer the option, so typing it there is a parse error.
    for (CLI::App* command : {mapCommand, previewCommand, exportCommand, renderCommand, navCommand})
        addTypedOption(*command, "--threads", threads,
                       std::string("Use at most N threads (default: $") + kThreadsVariable +
                           ", else every processor this process may run on)",
                       {threadCounts, fromTo(1, kMaxThreads)})
            ->type_name("N");

    // Handlers are tried from top to bottom, and the help and version classes derive from
    // CLI::ParseError. Placed after that handler they would be caught by it, and --help would end
    // as a failure.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return answerOnStandardOutput(app, e);
    } catch (const CLI::CallForAllHelp& e) {
        return answerOnStandardOutput(app, e);
    } catch (const CLI::CallForVersion& e) {
        return answerOnStandardOutput(app, e);
    } catch (const ArgumentError& e) {
        return fail(e.what());  // names the option and what it takes
    } catch (const CLI::ParseError& e) {
        // One line, then the usual pointer to --help.
        return fail(e.what() + std::string(" (see --help)"));
    }

    // Set before the command runs, so that its work already finds the chosen count. With --threads
    // given the variable is not looked at, so a bad value in it does not matter then.
    if (threads) {
        ThreadPool::setSharedThreadCount(*threads);
    } else if (const char* text = std::getenv(kThreadsVariable); text != nullptr && *text != '\0' && !*infoCommand) {
        // The variable is only checked here, so that a bad value stops the run before any work;
        // the parsed count is not kept. An empty variable counts as unset. info skips the check,
        // while hash is held to it although it has no --threads.
        if (!parseThreadCount(text))
            return fail(std::string(kThreadsVariable) + " must be " + threadCounts + ", not \"" + text + "\"");
    }

    // A subcommand converts to true when it was given on the command line. A command added above
    // also needs its line here, or it would parse and then end in the closing kExitFailure without
    // a word. The return type is deduced, so each branch must return the same type.
    const auto runCommand = [&]() {
        if (*infoCommand) return runInfo(info);
        if (*mapCommand) return runMap(map);
        if (*previewCommand) return runPreview(preview);
        if (*exportCommand) return runExport(exportOptions);
        if (*hashCommand) return runHash(hash);
        if (*renderCommand) return runRender(render);
        if (*navCommand) return runNav(nav);
        return kExitFailure;
    };
    // Text on standard output counts only once it has arrived: a full disk fails the run.
    const int code = finishStandardOutput(runCommand());
    // A version warning is worth a line only when the run did what was asked.
    if (code == kExitOk) printWarnings();
    // This is the code after the output check, so it can report a failure although the command
    // itself succeeded.
    return code;
}
