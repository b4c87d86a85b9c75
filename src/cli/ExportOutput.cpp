/*
 * Takes a built scene to its output: names a format from a path, makes the folder, encodes the
 * scene as an OBJ pair or as glTF, and words the closing summary. writeScene makes the folder
 * before it encodes, so a path that cannot be made costs no encoding. Each step returns false on
 * failure and ends the write there, and the caller's tally grows only after the output is written.
 */
#include "cli/ExportOutput.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/CliOutput.h"
#include "export/SceneWriters.h"

namespace towerloom {

long maxStoreysPerFile(int windowSize) {
    const long cells = static_cast<long>(windowSize) * windowSize;
    // A 28 x 28 window has 784 cells, so 40000 / 784 gives 51 storeys. The inner max keeps a
    // window size of 0 from dividing by zero; the outer one still grants one storey when a single
    // storey exceeds the bound, as from 201 cells a side.
    return std::max(1L, kMaxCellStoreysPerFile / std::max(1L, cells));
}

std::string outputFormatOf(const std::string& path) {
    const std::filesystem::path extension = std::filesystem::path(path).extension();
    if (extension == ".gltf") return "gltf";
    if (extension == ".obj") return "obj";
    return "glb";
}

bool makeOutputFolder(const std::string& path) {
    if (path == kStandardOutput) return true;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error) return true;
    fail("cannot make the folder " + folder.string() + ": " + errorText(error.value()));
    return false;
}

bool writeScene(const ExportScene& scene, const std::string& format, const std::string& path, const GltfOptions& gltf,
                ExportTally* tally) {
    if (!makeOutputFolder(path)) return false;
    ExportTally wrote;
    wrote.triangles = scene.triangleCount();
    if (format == "obj") {
        // Both files whole or neither: an .obj without its .mtl (or beside an old one) is worse
        // than the old pair.
        const std::filesystem::path mtlPath = std::filesystem::path(path).replace_extension(".mtl");
        // The .obj refers to its .mtl by bare file name, so the pair can be moved to another
        // folder together.
        const ObjFiles files = writeObj(scene, mtlPath.filename().string());
        if (!writeOutputs({{mtlPath.string(), files.mtl}, {path, files.obj}})) return false;
        wrote.files = 2;
        wrote.bytes = files.obj.size() + files.mtl.size();
    } else {
        GltfOptions options = gltf;
        // The format decides over whatever the caller set in binary.
        options.binary = format == "glb";
        const std::string bytes = writeGltf(scene, options);
        if (bytes.empty()) {
            fail("could not encode " + path);
            return false;
        }
        if (!writeOutput(path, bytes)) return false;
        wrote.files = 1;
        wrote.bytes = bytes.size();
    }
    if (tally != nullptr) {
        tally->files += wrote.files;
        tally->triangles += wrote.triangles;
        tally->bytes += wrote.bytes;
    }
    return true;
}

namespace {

std::string grouped(std::size_t value) {
    std::string digits = std::to_string(value);
    // Commas go in from the right so that earlier insertions do not shift later positions: 1234567
    // takes one at 4, then one at 1, giving 1,234,567. The index is signed because it runs to zero
    // or below.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

}  // namespace

std::string exportSummary(const ExportTally& tally, int firstStorey, int lastStorey, const std::string& target) {
    const std::string storeys = firstStorey == lastStorey
                                    ? "storey " + std::to_string(firstStorey)
                                    : "storeys " + std::to_string(firstStorey) + "-" + std::to_string(lastStorey);
    return "Exported " + grouped(tally.triangles) + " triangles, " + storeys + ", " +
           grouped(static_cast<std::size_t>(tally.files)) + (tally.files == 1 ? " file, " : " files, ") +
           grouped(tally.bytes) + " bytes, to " + target;
}

}  // namespace towerloom
