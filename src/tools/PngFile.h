// PNG encoding for previews, maps and offscreen renders (zlib), whole or a row at a time, and a
// decoder for comparisons. Pure: the same pixels always give the same bytes.
//
// A row that repeats the row above is filtered "Up" (it then compresses to almost nothing); any
// other row is filtered "Sub" or "Up" when that makes it much smaller by the usual guess (the
// sum of the filtered bytes' magnitudes), and left unfiltered otherwise. The rows are compressed
// at zlib's level 3. Measured on the program's pictures: a 4096 x 4096 region map (8192 pixels a
// side) encodes in about 1.4 x the time of zlib's level 1 unfiltered and 0.6 x stb_image_write's
// size; previews, smaller maps and renders come out smaller than stb_image_write's files too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "persistence/SceneFileWrite.h"

namespace towerloom {

// Encodes `pixels` (rows top first, `channels` bytes per pixel: 1 grey, 2 grey and alpha, 3 RGB,
// 4 RGBA, no row padding). Empty when the size is not positive or the buffer is too small.
std::string encodePng(int width, int height, int channels, const std::vector<unsigned char>& pixels);

// Decodes a PNG written by encodePng back to its pixels (tests and comparisons); false on failure.
bool decodePng(const std::string& bytes, int& width, int& height, int& channels, std::vector<unsigned char>& pixels);

// Where a PngRowWriter puts its bytes as they are made.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(const void* data, std::size_t size) = 0;  // false: stop, the picture failed
};

// A PNG written as its rows come, top first, in memory bounded by a row and a chunk (about 64 KB)
// whatever the picture's size; the bytes are encodePng's for the same pixels. To a file, it
// replaces the file whole (a temporary file renamed over it by finish, as FileReplacement does):
// a picture that fails or is not finished leaves what was there.
//     PngRowWriter png;
//     if (!png.begin(path, width, height, 3)) return fail(png.error());
//     for (int y = 0; y < height; ++y) if (!png.writeRow(row(y))) break;
//     std::string error;
//     if (!png.finish(error)) return fail(error);
class PngRowWriter {
public:
    PngRowWriter();
    ~PngRowWriter();  // abandons an unfinished picture
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    // Starts a picture of width x height (both from 1 to 2^31 - 1) with `channels` bytes a pixel
    // (1 to 4), to `path` or to `sink` (not owned; it must outlive the picture). False with
    // error() set when the size is not one or the file cannot be made.
    bool begin(const std::string& path, int width, int height, int channels);
    bool begin(ByteSink& sink, int width, int height, int channels);
    // The next row: width * channels bytes. False once anything has failed (and after the last row).
    bool writeRow(const std::uint8_t* row);
    // Ends the picture once every row is in: the file is in place. False, with `error` set, when
    // a row is missing or anything failed; a file target then keeps what it held.
    bool finish(std::string& error);

    // "cannot write <path>: <cause>" or what else failed; empty while all is well.
    const std::string& error() const { return error_; }
    // The errno value of a failed file step (0 for any other failure), for the caller's own wording.
    int systemError() const { return systemError_; }
    int rowsWritten() const { return rowsWritten_; }

private:
    struct Deflate;
    bool start(int width, int height, int channels);
    bool put(const void* data, std::size_t size);
    bool chunk(const char type[4], const unsigned char* data, std::size_t size);
    bool compress(const unsigned char* data, std::size_t size, bool last);
    bool failWith(const std::string& error, int systemError = 0);
    void reset();

    std::unique_ptr<Deflate> deflate_;
    FileReplacement file_;
    bool toFile_ = false;
    std::string path_;
    ByteSink* sink_ = nullptr;
    int width_ = 0, height_ = 0, channels_ = 0;
    int rowsWritten_ = 0;
    bool started_ = false;
    std::vector<unsigned char> previous_;  // the last row written
    std::vector<unsigned char> line_;      // filter byte and row
    std::vector<unsigned char> out_;       // compressed bytes waiting for their IDAT chunk
    std::string error_;
    int systemError_ = 0;
};

}  // namespace towerloom
