// SceneFileWrite: replacing a file's contents so that a failed or interrupted write never
// destroys what was there before.
#pragma once

#include <string>

namespace towerloom {

// Writes `contents` to a new temporary file in the target's folder, flushes it to disk and
// renames it over `path` (through a symbolic link, the file it points to is replaced). An
// existing target keeps its permission bits; a new one gets 0666 less the umask. On any failure
// the temporary file is removed, the target is untouched and false is returned.
bool replaceFileContents(const std::string& path, const std::string& contents);

}  // namespace towerloom
