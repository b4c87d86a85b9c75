// ExportOutput: how an export reaches the disk: the file name rules of --out and the writing of
// one exported scene in its format (an .obj with its .mtl beside it).
#pragma once

#include <string>

#include "export/ExportMesh.h"

namespace towerloom {

// What one export file may hold, in storeys times cells per storey. A file is built whole in
// memory before it is written: the heaviest example scene (shaft_tower at --size 28 with --cars
// and --collision) peaks at about 19 KB per cell of a storey, small windows at up to 24 KB, so
// a file at the bound stays under 1 GB.
constexpr long kMaxCellStoreysPerFile = 40000;
// The most storeys of `windowSize` x `windowSize` cells one file may hold (at least 1).
long maxStoreysPerFile(int windowSize);

// The format an export to `path` is written in when --format is not given: gltf or obj by the
// extension of the file name (std::filesystem's: ".hidden" has none), else glb.
std::string outputFormatOf(const std::string& path);

// Makes the folder `path` goes into, and the folders above it, when they are missing (one that
// appears meanwhile counts as made; "-", standard output, has none); false after reporting the failure.
bool makeOutputFolder(const std::string& path);

// Makes the output folder, then writes the scene in `format` (glb, gltf or obj) to `path` (and the .mtl beside an
// .obj); false after reporting the failure.
bool writeScene(const ExportScene& scene, const std::string& format, const std::string& path);

}  // namespace towerloom
