/*
 * Exports a scene's geometry, either as one file around a focus cell or, with a region, as a bake
 * of one file per piece and storey. Conflicts between options are refused before the scene is
 * loaded; then both ways share one request, one tally and writeScene. A bake numbers its pieces
 * through BakePlan, takes the share of one tile and builds each piece from a window of its own or
 * from the layout of its cells. A navigation mesh is added to the finished ExportScene just before
 * it is written.
 */
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/CliOutput.h"
#include "cli/CliScene.h"
#include "cli/Commands.h"
#include "cli/ExportOutput.h"
#include "entities/Vehicle.h"
#include "export/AnchoredPiece.h"
#include "export/BakePlan.h"
#include "export/NavmeshExport.h"
#include "export/StoreyExport.h"
#include "layers/AnchoredLayout.h"
#include "layers/StoreyWindow.h"
#include "platform/FileAccess.h"

namespace towerloom {
namespace {

constexpr long kMaxStoreysPerRun = 100000;

}  // namespace

// Returns the exit code. A single export fails without a summary, while a bake that fails keeps
// the pieces it has finished and adds their number to the failure line.
int runExport(const ExportOptions& options) {
    if (options.out.empty()) return fail("--out is empty: give the file to write, or - for standard output");
    const std::string format = options.format.empty() ? outputFormatOf(options.out) : options.format;
    if (format != "glb" && format != "gltf" && format != "obj")
        return fail("--format must be glb, gltf or obj, not \"" + format + "\"");
    if (options.out == kStandardOutput && format == "obj")
        return fail("--out - cannot take obj: an .obj needs its .mtl file beside it; give a file name or --format glb");
    if (options.out == kStandardOutput && options.region)
        return fail("--out - cannot take a --region bake, which writes one file per piece; give a file name stem");
    // A bake names its files after the stem: a stem that is a stream or a device would put them
    // beside it (in /dev).
    if (options.region && (isStandardOutput(options.out) || pathKind(options.out) == PathKind::Special))
        return fail("--out " + options.out +
                    " is a stream or a device; a --region bake writes one file per piece named after --out: give a "
                    "file name stem");
    if (options.tile && !options.region) return fail("--tile needs --region X0,Y0,X1,Y1 to share out");
    if (options.layout != "region" && !options.region)
        return fail("--layout needs --region X0,Y0,X1,Y1 to cut into pieces");
    // A range with equal ends is one storey and passes. This test comes before the count, which
    // has a meaning only for a range that runs upwards.
    if (options.storeys && options.storeys->last < options.storeys->first)
        return fail("--storeys " + std::to_string(options.storeys->first) + ".." +
                    std::to_string(options.storeys->last) + " runs downwards; give the lower storey first");
    if (options.storeys && options.storeys->count() > kMaxStoreysPerRun)
        return fail("--storeys spans more than " + std::to_string(kMaxStoreysPerRun) +
                    " storeys; split the bake with --tile");

    if (format == "obj" && (options.compress || options.names != "default"))
        return fail(std::string(options.compress ? "--compress" : "--names") +
                    " needs a glTF file (glb or gltf): OBJ has neither compression nor importer names");
    GltfOptions gltf;
    gltf.compress = options.compress;
    gltf.names = options.names == "godot"    ? EngineNames::Godot
                 : options.names == "unreal" ? EngineNames::Unreal
                 : options.names == "unity"  ? EngineNames::Unity
                                             : EngineNames::Default;
    // Filled by each writeScene call, so the summary of a bake covers all the pieces of the run.
    ExportTally tally;
    // On a terminal a run ends with one line saying what it wrote, as the window's message line does.
    const auto summarise = [&tally](int first, int last, const std::string& target) {
        // With stderr sent to a file or a pipe nothing is printed, which keeps a script's error
        // output empty on success. The target is escaped because a file name may hold a newline
        // and the summary has to stay on one line.
        if (isatty(fileno(stderr)) == 1)
            std::fprintf(stderr, "%s\n", exportSummary(tally, first, last, escapeControl(target)).c_str());
        return kExitOk;
    };

    CliScene scene;
    if (!loadSceneReporting(options.scene, scene)) return kExitFailure;
    const StoreyRange storeys = options.storeys.value_or(StoreyRange{characterStorey(scene), characterStorey(scene)});
    const CellPoint focus = options.focus.value_or(characterCell(scene));
    // Windows are square here, so the scene's X size stands for both sides. The size is normalised
    // before it is used for the storey limit, the request and the bake plan, so that all three
    // agree.
    const int windowSize = normaliseWindowSize(options.size.value_or(scene.settings.windowSizeX));
    // Both ends count: storeys 3..5 are 5 - 3 + 1 = 3. The cast comes before the subtraction so
    // that it is done in long, not in int.
    const long storeyCount = static_cast<long>(storeys.last) - storeys.first + 1;
    const long maxStoreys = maxStoreysPerFile(windowSize);
    // This limit is for a single file. A bake puts one storey in each file, so it is not held to
    // it.
    if (!options.region && storeyCount > maxStoreys)
        return fail("--storeys " + std::to_string(storeys.first) + ".." + std::to_string(storeys.last) + " puts " +
                    std::to_string(storeyCount) + " storeys in one file; one file holds at most " +
                    std::to_string(maxStoreys) + " storeys of " + std::to_string(windowSize) + " x " +
                    std::to_string(windowSize) + " cells: bake it in pieces with --region and --tile");

    StoreyExportRequest request;
    request.windowSize = windowSize;
    request.cars = options.cars;
    request.collision = options.collision;
    // Cars at rest at their home floors, where the navigation mesh has them and riders board.
    request.carTimeMs = kVehicleCycleMs / 2;

    if (!options.region) {
        request.firstStorey = storeys.first;
        request.lastStorey = storeys.last;
        request.focusX = static_cast<float>(focus.x);
        request.focusY = static_cast<float>(focus.y);
        {
            // The block ends the progress line's life before summarise prints, so the two do not
            // share a line on the terminal.
            Progress bar("exporting", storeyCount, "storeys", "storeys");
            ExportScene out = exportStoreys(scene.manager, request, [&bar](long done, long) { bar.step(done); });
            std::string navError;
            if (options.navmesh && !addWindowNavmesh(out, scene.manager, request, navError)) return fail(navError);
            if (!writeScene(out, format, options.out, gltf, &tally)) return kExitFailure;
        }
        return summarise(storeys.first, storeys.last, options.out == kStandardOutput ? "standard output" : options.out);
    }

    if (!insideAnchoredWorld(*options.region)) return fail(anchoredWorldBound("--region"));
    const BakePlan plan(*options.region, storeys, windowSize);
    // Has to be asked before pieceCount is used below: a plan this large has more pieces than can
    // be numbered.
    if (plan.tooLarge())
        return fail("--region and --storeys make more pieces than one bake can number; bake less at once");
    const bool windows = options.layout == "windows";
    const Tile tile = options.tile.value_or(Tile{});
    // `share` is half open: from 10 to 15 it covers pieces 10 to 14, which is a total of 5.
    const PieceRange share = piecesOfTile(plan.pieceCount(), tile);
    // Drops the extension, so "out/tower.glb" gives the stem "out/tower"; pieceFileName then
    // builds each file's name from the stem, the piece and the format.
    const std::string stem = std::filesystem::path(options.out).replace_extension().string();
    // Held by pointer so that `finish` can destroy it at a chosen moment, before the summary is
    // printed.
    auto bar = std::make_unique<Progress>(
        "baking tile " + std::to_string(tile.index) + "/" + std::to_string(tile.count), share.end - share.begin);
    long done = 0;
    const long total = static_cast<long>(share.end - share.begin);
    // A failure keeps the pieces already written (each whole) and says how many they are.
    const auto noteDone = [&] {
        noteOnFailure("; " + std::to_string(done) + " of " + std::to_string(total) + " pieces written");
    };
    // Set once before the first piece, so that a failure there already says 0 pieces were written.
    noteDone();
    // `done` goes up only after the piece is written, so the failure note never counts the piece
    // that failed. The false it returns needs no further message from the caller.
    const auto write = [&](const BakePiece& piece, const ExportScene& out) {
        if (!writeScene(out, format, pieceFileName(stem, piece, format), gltf, &tally)) return false;
        bar->step(++done);
        noteDone();
        return true;
    };
    const auto finish = [&] {
        bar.reset();  // the progress line goes before the summary comes
        return summarise(storeys.first, storeys.last, stem + "_*." + format);
    };
    if (windows) {
        for (long long index = share.begin; index < share.end; ++index) {
            const BakePiece piece = plan.piece(index);
            // The request is reused from piece to piece: its storeys and focus must be set again
            // for each one before exportStoreys reads them.
            request.firstStorey = request.lastStorey = piece.storey;
            request.namedByCells = true;
            request.focusX = static_cast<float>(piece.focusX);
            request.focusY = static_cast<float>(piece.focusY);
            ExportScene out = exportStoreys(scene.manager, request);
            std::string navError;
            if (options.navmesh && !addWindowNavmesh(out, scene.manager, request, navError)) return fail(navError);
            if (!write(piece, out)) return kExitFailure;
        }
        return finish();
    }
    // Every piece is laid out on its own from the anchored layout: a share costs its own pieces.
    // The piece's one layout serves its geometry and its navigation tile.
    auto layout = std::make_unique<RegionLayout>();
    // Holds the storey above the current piece, for the navigation mesh. Both layouts are
    // allocated once and laid out afresh for each piece that uses them.
    auto above = std::make_unique<RegionLayout>();
    for (long long index = share.begin; index < share.end; ++index) {
        const BakePiece piece = plan.piece(index);
        layOutPiece(scene.manager, piece.cells, piece.storey, *layout);
        ExportScene out = exportPieceOfLayout(scene.manager, *layout, piece.cells, piece.storey, request);
        if (options.navmesh) {
            // The last storey of the bake has nothing above it to ride to: with storeys 2..4,
            // pieces of storey 4 pass null. The comparison is with the whole bake's range, not
            // this tile's share, so a piece comes out the same however the bake is split into
            // tiles.
            const bool rides = piece.storey < storeys.last;
            if (rides) layOutPiece(scene.manager, piece.cells, piece.storey + 1, *above);
            std::string navError;
            if (!addPieceNavmesh(out, scene.manager, *layout, rides ? above.get() : nullptr, piece.cells, piece.storey,
                                 navError))
                return fail(navError);
        }
        if (!write(piece, out)) return kExitFailure;
    }
    return finish();
}

}  // namespace towerloom
