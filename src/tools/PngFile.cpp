/*
 * Converts between tightly packed pixels and PNG bytes held in memory, using the stb libraries.
 * Encoding reports failure as an empty string, decoding as false.
 */
#include "tools/PngFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace towerloom {

std::string encodePng(int width, int height, int channels, const std::vector<unsigned char>& pixels) {
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4) return std::string();
    const size_t needed = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
    // A 10 x 10 RGB picture needs 300 bytes; a longer buffer is accepted and its tail ignored.
    if (pixels.size() < needed) return std::string();
    std::string out;
    // Captures nothing, so that it converts to the plain function pointer stb takes; the output
    // string travels through `context`.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (stbi_write_png_to_func(append, &out, width, height, channels, pixels.data(), width * channels) == 0)
        return std::string();
    return out;
}

bool decodePng(const std::string& bytes, int& width, int& height, int& channels, std::vector<unsigned char>& pixels) {
    // The final 0 keeps the channel count stored in the file instead of converting.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &width, &height, &channels, 0);
    if (data == nullptr) return false;
    // Copied out because stb's buffer is released on the next line.
    pixels.assign(data, data + static_cast<size_t>(width) * height * channels);
    stbi_image_free(data);
    return true;
}

}  // namespace towerloom
