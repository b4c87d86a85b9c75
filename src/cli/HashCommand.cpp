/*
 * Prints one line for each piece of a region's bake: cell bounds, storey, geometry hash and
 * triangle count. The options are checked before the scene is loaded; a bake plan then numbers the
 * pieces, and the chosen share of those numbers is walked in order. Each piece is built, hashed
 * and dropped before the next, so the geometry of one piece is held at a time.
 */
#include <cstdio>

#include "cli/CliOutput.h"
#include "cli/CliScene.h"
#include "cli/Commands.h"
#include "export/AnchoredPiece.h"
#include "export/BakePlan.h"
#include "export/GeometryHash.h"
#include "export/StoreyExport.h"
#include "layers/StoreyWindow.h"

namespace towerloom {

int runHash(const HashOptions& options) {
    if (!options.region) return fail("--region X0,Y0,X1,Y1 is required: the pieces are those export --region bakes");
    if (options.storeys && options.storeys->last < options.storeys->first)
        return fail("--storeys " + std::to_string(options.storeys->first) + ".." +
                    std::to_string(options.storeys->last) + " runs downwards; give the lower storey first");
    CliScene scene;
    if (!loadSceneReporting(options.scene, scene)) return kExitFailure;
    const StoreyRange storeys = options.storeys.value_or(StoreyRange{characterStorey(scene), characterStorey(scene)});
    const int windowSize = normaliseWindowSize(options.size.value_or(scene.settings.windowSizeX));
    const BakePlan plan(*options.region, storeys, windowSize);
    if (plan.tooLarge())
        return fail("--region and --storeys make more pieces than one bake can number; hash less at once");
    const PieceRange share = piecesOfTile(plan.pieceCount(), options.tile.value_or(Tile{}));
    // The pieces `export --region` writes for the same options, built the same way.
    StoreyExportRequest request;
    request.windowSize = windowSize;
    request.cars = options.cars;
    request.collision = options.collision;
    // The share is half open: begin is hashed, end is not. An empty share prints nothing and still
    // succeeds.
    for (long long index = share.begin; index < share.end; ++index) {
        const BakePiece piece = plan.piece(index);
        const ExportScene out = exportAnchoredPiece(scene.manager, piece.cells, piece.storey, request);
        std::printf("%d,%d,%d,%d %d %s %zu\n", piece.cells.x0, piece.cells.y0, piece.cells.x1, piece.cells.y1,
                    piece.storey, geometryHashText(geometryHash(out)).c_str(), out.triangleCount());
    }
    // printf may only fill a buffer, so a full disk can first show at this flush; without it the
    // run could report success for lost lines.
    return std::fflush(stdout) == 0 ? kExitOk : fail("cannot write the hashes to standard output");
}

}  // namespace towerloom
