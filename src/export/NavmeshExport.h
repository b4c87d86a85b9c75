// NavmeshExport: the navigation mesh of exported storeys as one more node of the export, named
// "navmesh" with a material of its own: Detour's ground polygons in the program's frame (z up),
// fanned into triangles facing up, so the writers place it like every other node and it lies
// on the exported floors. Off-mesh connections (car rides) are not geometry and are left out.
#pragma once

#include <string>

#include "export/ExportMesh.h"

namespace towerloom {

class LayerManager;
class NavMesh;
class RegionLayout;
struct PieceCells;
struct StoreyExportRequest;

constexpr const char* kNavmeshNodeName = "navmesh";
constexpr const char* kNavmeshMaterialName = "navmesh";

// Appends the "navmesh" material and a node of every ground polygon of `mesh` (an empty node
// for an empty mesh: the writers drop it).
void addNavmeshNode(ExportScene& scene, const NavMesh& mesh);

// The mesh of the storeys `request` exports (its focus, window size and storeys, rides up to its
// last storey), added to `scene`; false with `error` set when Detour cannot hold it.
bool addWindowNavmesh(ExportScene& scene, const LayerManager& layers, const StoreyExportRequest& request,
                      std::string& error);

// The tile of one region piece (the piece's cells of `layout`, rides to `above`, which may be
// null), added to `scene`, as exportRegionPiece builds the piece's storey.
bool addRegionPieceNavmesh(ExportScene& scene, const LayerManager& layers, const RegionLayout& layout,
                           const RegionLayout* above, const PieceCells& piece, int storey, std::string& error);

}  // namespace towerloom
