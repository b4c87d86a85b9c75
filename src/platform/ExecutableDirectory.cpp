#include "platform/ExecutableDirectory.h"

#include <unistd.h>
#include <climits>

#include <filesystem>
#include <vector>

namespace towerloom {

std::string directoryOf(const std::string& path) { return std::filesystem::path(path).remove_filename().string(); }

std::string executableDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // A result that fills the whole buffer may have been cut short: treat it as unknown.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return std::string();
    return directoryOf(std::string(buffer.data(), static_cast<size_t>(length)));
}

}  // namespace towerloom
