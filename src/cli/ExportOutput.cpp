#include "cli/ExportOutput.h"

#include "cli/CliOutput.h"
#include "export/SceneWriters.h"

namespace towerloom {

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

bool writeScene(const ExportScene& scene, const std::string& format, const std::string& path) {
    if (format == "obj") {
        const std::string mtlPath = withoutExtension(path) + ".mtl";
        const ObjFiles files = writeObj(scene, fileNameOf(mtlPath));
        return writeOutput(mtlPath, files.mtl) && writeOutput(path, files.obj);
    }
    const std::string bytes = writeGltf(scene, format == "glb");
    if (bytes.empty()) {
        fail("could not encode " + path);
        return false;
    }
    return writeOutput(path, bytes);
}

}  // namespace towerloom
