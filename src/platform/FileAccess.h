// FileAccess: the questions the program asks the file system before it touches a file.
#pragma once

#include <string>

namespace towerloom {

// True when the file at `path` can be opened for reading (it is closed again at once). Never
// waits: a named pipe with no writer counts as openable.
bool canOpenForReading(const std::string& path);

// What `path` names, after symbolic links.
enum class PathKind {
    Missing,  // nothing there (or nothing that can be looked at)
    RegularFile,
    Folder,
    Special,  // a named pipe, a device or a socket: reading it may wait forever or never end
};
PathKind pathKind(const std::string& path);

}  // namespace towerloom
