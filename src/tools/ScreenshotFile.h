// Screenshot files: the folder beside the executable, the dated and numbered file names, and
// the 24-bit uncompressed BMP encoding. GL-free: the pixels come from a reader the caller
// supplies (the GL read-back of the view area in the program, a fake in tests).
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace towerloom {

constexpr int kBmpHeaderBytes = 54;         // 14-byte file header + 40-byte information header
constexpr int kBmpBytesPerPixel = 3;        // blue, green, red
constexpr int kScreenshotRowAlignment = 4;  // image width is rounded down to a multiple of this
constexpr const char* kScreenshotFolder = "screenshots";

// Directory `directory` + `name` (no separator added). Creates the folder when nothing of that
// name exists. Returns that path when it existed or was created, "" when creating failed.
std::string ensureFolder(const std::string& directory, const std::string& name);

// Image width for a view `viewWidth` pixels wide: the largest multiple of 4 not above it; 0 for
// widths below 4 (also negative ones).
int screenshotImageWidth(int viewWidth);

// The 54 header bytes of a bottom-up 24-bit BMP of width x height (both >= 0; the caller has
// made sure 54 + width * height * 3 fits in 32 bits).
std::array<std::uint8_t, kBmpHeaderBytes> bmpHeaders(int width, int height);

// "<folder>/screenshot-YY-MM-DD" for the local calendar date `date` (tm_year, tm_mon, tm_mday).
std::string screenshotBaseName(const std::string& folder, const std::tm& date);

// First "<base>_n.bmp", n = 1, 2, ..., that cannot be opened for reading; "" if every n up to
// kMaxScreenshotNumber is taken.
constexpr int kMaxScreenshotNumber = 1000000;
std::string firstFreeScreenshotName(const std::string& base);

// Fills `out` (width * height * 3 bytes) with the view's pixels: bottom row first, each pixel
// blue, green, red, rows tight. width is a multiple of 4 and > 0, height > 0.
using PixelReader = std::function<void(int width, int height, std::uint8_t* out)>;

// Writes one screenshot of a view of viewWidth x viewHeight into the `screenshots` folder below
// `directory` (which ends with '/'; the program's data folder), named by `date`. Returns the path written, or ""
// when nothing was written (folder not creatable, file not openable, size beyond the format).
std::string saveScreenshot(const std::string& directory, const std::tm& date, int viewWidth, int viewHeight,
                           const PixelReader& readPixels);

// Today's local calendar date.
std::tm localDateToday();

}  // namespace towerloom
