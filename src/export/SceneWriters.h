// The export file formats. Each writer turns an ExportScene into the bytes of a file, so the
// caller decides how they reach the disk (the command line and the panel replace files whole).
// The program's world frame (z up, one cell = one metre) becomes glTF's y-up frame:
// (x, y, z) -> (x, z, -y); OBJ files use the same frame.
#pragma once

#include <string>

#include "export/ExportMesh.h"

namespace towerloom {

enum class ExportFormat { Glb, Gltf, Obj };

// glTF 2.0: one mesh and node per ExportNode (named as it), one material per ExportMaterial.
// `binary` gives a .glb; otherwise a .gltf with its buffer embedded as a data URI. Empty on failure.
std::string writeGltf(const ExportScene& scene, bool binary);

// OBJ with its material library: `mtlName` is the file name the OBJ refers to (beside it).
struct ObjFiles {
    std::string obj;
    std::string mtl;
};
ObjFiles writeObj(const ExportScene& scene, const std::string& mtlName);

}  // namespace towerloom
