#include "platform/FileAccess.h"

#include <cstdio>

namespace towerloom {

bool canOpenForReading(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace towerloom
