// ExportOutput: how an export reaches the disk: the file name rules of --out and the writing of
// one exported scene in its format (an .obj with its .mtl beside it).
#pragma once

#include <string>

#include "export/ExportMesh.h"

namespace towerloom {

// The text after the last '.' of the file name (not of a folder); empty when there is none.
std::string extensionOf(const std::string& path);
// `path` without its extension and the dot before it.
std::string withoutExtension(const std::string& path);
// The part after the last '/'.
std::string fileNameOf(const std::string& path);

// Writes the scene in `format` (glb, gltf or obj) to `path` (and the .mtl beside an .obj);
// false after reporting the failure.
bool writeScene(const ExportScene& scene, const std::string& format, const std::string& path);

}  // namespace towerloom
