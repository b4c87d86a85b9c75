#include "cli/ExportOutput.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/CliOutput.h"
#include "export/SceneWriters.h"

namespace towerloom {

long maxStoreysPerFile(int windowSize) {
    const long cells = static_cast<long>(windowSize) * windowSize;
    return std::max(1L, kMaxCellStoreysPerFile / std::max(1L, cells));
}

std::string extensionOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return path.substr(dot + 1);
}

std::string withoutExtension(const std::string& path) {
    const std::string ext = extensionOf(path);
    return ext.empty() ? path : path.substr(0, path.size() - ext.size() - 1);
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool makeOutputFolder(const std::string& path) {
    if (path == kStandardOutput) return true;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    const std::string folder = path.substr(0, slash);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error) return true;
    fail("cannot make the folder " + folder + ": " + errorText(error.value()));
    return false;
}

bool writeScene(const ExportScene& scene, const std::string& format, const std::string& path) {
    if (!makeOutputFolder(path)) return false;
    if (format == "obj") {
        // Both files whole or neither: an .obj without its .mtl (or beside an old one) is worse
        // than the old pair.
        const std::string mtlPath = withoutExtension(path) + ".mtl";
        const ObjFiles files = writeObj(scene, fileNameOf(mtlPath));
        return writeOutputs({{mtlPath, files.mtl}, {path, files.obj}});
    }
    const std::string bytes = writeGltf(scene, format == "glb");
    if (bytes.empty()) {
        fail("could not encode " + path);
        return false;
    }
    return writeOutput(path, bytes);
}

}  // namespace towerloom
