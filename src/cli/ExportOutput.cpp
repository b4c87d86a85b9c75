/*
 * Picks an export's format, bounds the storeys one file may hold and puts a finished scene on
 * disk. writeScene makes the folder first, encodes the scene in memory and only then writes, so a
 * failed glTF encoding writes no file.
 */
#include "cli/ExportOutput.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/CliOutput.h"
#include "export/SceneWriters.h"

namespace towerloom {

long maxStoreysPerFile(int windowSize) {
    // Size 4 gives 16 cells and 2500 storeys. The inner max avoids dividing by zero at size 0; the
    // outer one still allows one storey when a window exceeds the bound.
    const long cells = static_cast<long>(windowSize) * windowSize;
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
    // The return value is no use here, as it is also false for a folder that already exists; only
    // the error code tells failure.
    std::filesystem::create_directories(folder, error);
    if (!error) return true;
    fail("cannot make the folder " + folder.string() + ": " + errorText(error.value()));
    return false;
}

bool writeScene(const ExportScene& scene, const std::string& format, const std::string& path) {
    if (!makeOutputFolder(path)) return false;
    if (format == "obj") {
        // Both files whole or neither: an .obj without its .mtl (or beside an old one) is worse
        // than the old pair.
        const std::filesystem::path mtlPath = std::filesystem::path(path).replace_extension(".mtl");
        // The .obj refers to its .mtl by bare file name, so the pair can be moved together.
        const ObjFiles files = writeObj(scene, mtlPath.filename().string());
        return writeOutputs({{mtlPath.string(), files.mtl}, {path, files.obj}});
    }
    const std::string bytes = writeGltf(scene, format == "glb");
    if (bytes.empty()) {
        fail("could not encode " + path);
        return false;
    }
    return writeOutput(path, bytes);
}

}  // namespace towerloom
