#include "platform/DataDirectory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ExecutableDirectory.h"

namespace towerloom {

namespace {

constexpr const char* kProgramFolder = "towerloom/";
constexpr const char* kInstalledScenes = "share/towerloom/scenes/";  // below the install prefix
constexpr const char* kPortableScenes = "scenes/";                   // beside the program

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// "/usr/bin/" -> "/usr/": the install prefix of a program in `<prefix>/bin/`.
std::string parentOf(const std::string& directory) {
    std::string trimmed = directory;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::string parent = directoryOf(trimmed);
    return parent.empty() ? std::string("/") : parent;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

DataFolders chooseDataFolders(const DataDirectoryInputs& in) {
    DataFolders folders;
    const std::string& exe = in.executableDirectory;
    // An unknown location: everything relative to the working directory.
    if (exe.empty()) {
        folders.scenes = kPortableScenes;
        return folders;
    }
    if (in.executableDirectoryWritable && !in.installedScenesBeside) {
        folders.data = exe;
        folders.scenes = exe + kPortableScenes;
        return folders;
    }

    folders.scenes = in.installedScenesBeside ? parentOf(exe) + kInstalledScenes : exe + kPortableScenes;
    folders.perUser = true;
    if (!in.xdgDataHome.empty() && in.xdgDataHome.front() == '/') {
        folders.data = withSlash(in.xdgDataHome) + kProgramFolder;
    } else if (!in.home.empty()) {
        folders.data = withSlash(in.home) + ".local/share/" + kProgramFolder;
    } else {
        // No home to write into: the working directory, as a program started from a shell expects.
        folders.perUser = false;
    }
    return folders;
}

DataDirectoryInputs probeDataDirectoryInputs() {
    DataDirectoryInputs in;
    in.executableDirectory = executableDirectory();
    if (!in.executableDirectory.empty()) {
        in.executableDirectoryWritable = ::access(in.executableDirectory.c_str(), W_OK) == 0;
        in.installedScenesBeside = isFolder(parentOf(in.executableDirectory) + kInstalledScenes);
    }
    in.xdgDataHome = environment("XDG_DATA_HOME");
    in.home = environment("HOME");
    if (in.home.empty()) {
        const passwd* user = ::getpwuid(::getuid());
        if (user != nullptr && user->pw_dir != nullptr) in.home = user->pw_dir;
    }
    return in;
}

const DataFolders& programDataFolders() {
    static const DataFolders folders = [] {
        DataFolders chosen = chooseDataFolders(probeDataDirectoryInputs());
        // A folder that cannot be made shows up later as a failed save, which the user is told of.
        if (chosen.perUser) makeFolders(chosen.data);
        return chosen;
    }();
    return folders;
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    for (std::string::size_type slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        // Someone else may make a folder between the checks: EEXIST is success too.
        if (!isFolder(prefix) && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos || slash + 1 >= path.size()) break;
    }
    return isFolder(path);
}

}  // namespace towerloom
