// ExecutableDirectory: where the running program lives; DataDirectory decides from it where
// default.xml, the example scenes and the screenshots folder are.
#pragma once

#include <string>

namespace towerloom {

// The running executable's directory with a trailing '/', read from /proc/self/exe; empty when
// the path cannot be obtained (callers then use the empty prefix, i.e. the working directory).
std::string executableDirectory();

// `path` cut after its last '/' (kept); empty when `path` holds no '/'.
std::string directoryOf(const std::string& path);

}  // namespace towerloom
