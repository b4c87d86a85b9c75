/*
 * Saves a view as a numbered BMP. saveScreenshot() runs the whole path: it ensures the folder,
 * trims the width, checks the size, picks a name, has the caller's reader fill the pixels, then
 * writes headers and rows. The checks come before the file is opened, so a refusal there creates
 * no image file, and a failed write removes the one it started. Failures come back as an empty
 * path.
 */
#include "tools/ScreenshotFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <limits>

#include "platform/FileAccess.h"

namespace towerloom {

namespace {

// BMP numbers are little-endian whatever the machine's own order: 0x1234 is stored as 34 12.
void putU16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFFu);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
}

void putU32(std::uint8_t* at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>((value >> (8 * k)) & 0xFFu);
}

std::string twoDigits(int value) {
    char text[8];
    // The double modulo keeps the result in 0..99 even for negative input: 125 gives "25" and -1
    // gives "99".
    std::snprintf(text, sizeof text, "%02d", ((value % 100) + 100) % 100);
    return text;
}

}  // namespace

std::string ensureFolder(const std::string& directory, const std::string& name) {
    const std::string path = directory + name;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return path;  // anything of that name counts
    // The process umask narrows these permissions.
    if (::mkdir(path.c_str(), 0777) == 0) return path;
    // Someone else may have made it between the two calls.
    if (errno == EEXIST) return path;
    return {};
}

int screenshotImageWidth(int viewWidth) {
    if (viewWidth < kScreenshotRowAlignment) return 0;
    // 1023 becomes 1020. BMP rows must fill a multiple of 4 bytes; with a width divisible by 4, 3
    // bytes per pixel meet that without padding.
    return viewWidth - viewWidth % kScreenshotRowAlignment;
}

std::array<std::uint8_t, kBmpHeaderBytes> bmpHeaders(int width, int height) {
    // A 4 x 2 image has 24 pixel bytes, so the file size field below holds 78.
    const auto imageBytes = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) *
                            static_cast<std::uint32_t>(kBmpBytesPerPixel);
    // Zero-filled, so the fields not set below are already right.
    std::array<std::uint8_t, kBmpHeaderBytes> h{};
    h[0] = 'B';
    h[1] = 'M';
    putU32(&h[2], kBmpHeaderBytes + imageBytes);  // file size
    // 6..9: two reserved words, zero
    putU32(&h[10], kBmpHeaderBytes);  // offset of the pixel rows
    putU32(&h[14], 40);               // information header size
    putU32(&h[18], static_cast<std::uint32_t>(width));
    putU32(&h[22], static_cast<std::uint32_t>(height));  // positive: rows stored bottom-up
    putU16(&h[26], 1);                                   // planes
    putU16(&h[28], 8 * kBmpBytesPerPixel);               // bits per pixel
    // 30: compression 0 (none)
    putU32(&h[34], imageBytes);
    // 38..53: resolutions and colour counts, all zero
    return h;
}

std::string screenshotBaseName(const std::string& folder, const std::tm& date) {
    // tm_year counts from 1900 and tm_mon from 0: year 125, month 0, day 9 gives
    // "screenshot-25-01-09".
    return folder + "/screenshot-" + twoDigits(date.tm_year) + "-" + twoDigits(date.tm_mon + 1) + "-" +
           twoDigits(date.tm_mday);
}

std::string firstFreeScreenshotName(const std::string& base) {
    // The search starts at 1 on each call, so a number freed by deleting a file is used again.
    for (int n = 1; n <= kMaxScreenshotNumber; ++n) {
        std::string name = base + "_" + std::to_string(n) + ".bmp";
        if (!canOpenForReading(name)) return name;
    }
    return {};
}

std::string saveScreenshot(const std::string& directory, const std::tm& date, int viewWidth, int viewHeight,
                           const PixelReader& readPixels) {
    const std::string folder = ensureFolder(directory, kScreenshotFolder);
    // Without the folder the name would start at the file-system root: write nothing instead.
    if (folder.empty()) return {};

    const int width = screenshotImageWidth(viewWidth);
    const int height = viewHeight > 0 ? viewHeight : 0;
    // Multiplied in 64 bits, so a huge view is caught by the next test instead of overflowing. The
    // limit is that of a signed 32-bit number, tighter than the unsigned header fields need.
    const std::int64_t imageBytes = std::int64_t{width} * height * kBmpBytesPerPixel;
    if (imageBytes > std::numeric_limits<std::int32_t>::max() - kBmpHeaderBytes) return {};

    const std::string name = firstFreeScreenshotName(screenshotBaseName(folder, date));
    if (name.empty()) return {};

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(imageBytes));
    // Skipped for an empty image, since the reader is promised positive sizes; a view 3 pixels
    // wide yields a file of the 54 header bytes alone. Without a reader the pixels stay zero,
    // which is black.
    if (imageBytes > 0 && readPixels) readPixels(width, height, pixels.data());

    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) return {};
    const auto headers = bmpHeaders(width, height);
    bool ok = std::fwrite(headers.data(), 1, headers.size(), file) == headers.size();
    if (ok && !pixels.empty()) ok = std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    // fclose stands first so that the file is closed even after a failed write. It also flushes
    // buffered data, so a full disk may show up only here.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) {
        // A truncated image would take a number and look like a screenshot; leave no trace.
        std::remove(name.c_str());
        return {};
    }
    return name;
}

std::tm localDateToday() {
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    // Fills the caller's struct, unlike localtime, which returns a shared one.
    localtime_r(&now, &date);
    return date;
}

}  // namespace towerloom
