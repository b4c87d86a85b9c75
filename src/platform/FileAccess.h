// FileAccess: the one question the program asks the file system before it touches a file.
#pragma once

#include <string>

namespace towerloom {

// True when the file at `path` can be opened for reading (it is closed again at once).
bool canOpenForReading(const std::string& path);

}  // namespace towerloom
