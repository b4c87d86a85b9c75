// ExportOutput: how an export reaches the disk: the file name rules of --out and the writing of
// one exported scene in its format (an .obj with its .mtl beside it).
#pragma once

#include <string>

#include "export/ExportMesh.h"
#include "export/SceneWriters.h"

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

// What a run wrote, for its summary line.
struct ExportTally {
    long files = 0;
    std::size_t triangles = 0;
    std::size_t bytes = 0;
};

// Makes the output folder, then writes the scene in `format` (glb, gltf or obj) to `path` (and the .mtl beside an
// .obj), glTF as `gltf` says (its `binary` follows the format); false after reporting the failure. Adds
// what it wrote to `tally` when given.
bool writeScene(const ExportScene& scene, const std::string& format, const std::string& path,
                const GltfOptions& gltf = {}, ExportTally* tally = nullptr);

// The summary line of an export: "Exported 24,100 triangles, storeys 0-1, 1 file, 1,234,567 bytes, to x.glb".
std::string exportSummary(const ExportTally& tally, int firstStorey, int lastStorey, const std::string& target);

}  // namespace towerloom
