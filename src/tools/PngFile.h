// PNG encoding for previews, maps and offscreen renders (stb_image_write). Pure: pixels in,
// file bytes out; the same pixels always give the same bytes.
#pragma once

#include <string>
#include <vector>

namespace towerloom {

// Encodes `pixels` (rows top first, `channels` bytes per pixel: 1 grey, 3 RGB, 4 RGBA, no row
// padding). Empty when the size is not positive or the buffer is too small.
std::string encodePng(int width, int height, int channels, const std::vector<unsigned char>& pixels);

// Decodes a PNG written by encodePng back to its pixels (tests and comparisons); false on failure.
bool decodePng(const std::string& bytes, int& width, int& height, int& channels, std::vector<unsigned char>& pixels);

}  // namespace towerloom
