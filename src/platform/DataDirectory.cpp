#include "platform/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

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
    std::filesystem::path folder(directory);
    if (!folder.has_filename()) folder = folder.parent_path();  // "/usr/bin/" names the folder "/usr/bin"
    const std::filesystem::path parent = folder.parent_path();
    return parent.empty() ? std::string("/") : withSlash(parent.string());
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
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
    static const DataFolders kFolders = [] {
        DataFolders chosen = chooseDataFolders(probeDataDirectoryInputs());
        // A folder that cannot be made shows up later as a failed save, which the user is told of.
        if (chosen.perUser) makeFolders(chosen.data);
        return chosen;
    }();
    return kFolders;
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    // A folder someone else makes at the same moment counts as made (create_directories takes
    // EEXIST on a folder as success).
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error && isFolder(path);
}

}  // namespace towerloom
