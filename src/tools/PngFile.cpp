/*
 * Builds a PNG byte by byte from 8-bit rows, and reads one back through stb_image. A picture runs
 * through begin, one writeRow per row and then finish. Each row is filtered into line_ and
 * deflated into out_, which chunk wraps as IDAT, and put sends the bytes to the file or the sink.
 * Failures meet in failWith, which keeps the first message and resets the writer, so later rows
 * are refused and finish reports that message. encodePng drives the same writer into a string.
 */
#include "tools/PngFile.h"

#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace towerloom {
namespace {

constexpr int kCompressionLevel = 3;        // see PngFile.h: measured against levels 1 and 2
constexpr std::size_t kChunkBytes = 65536;  // compressed bytes in one IDAT chunk (the last one fewer)
constexpr unsigned char kFilterNone = 0;
constexpr unsigned char kFilterSub = 1;
constexpr unsigned char kFilterUp = 2;
// A row is filtered only when the filter makes its guessed cost this many times smaller
// (measured: 2 and 3 make maps larger and slower, 4 keeps them unfiltered).
constexpr unsigned long kFilterGain = 4;
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores its integers most significant byte first, whatever the machine's order: a width of
// 300 becomes 0, 0, 1, 44.
void putBigEndian(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

// The colour type of a pixel of `channels` bytes: grey, grey and alpha, RGB, RGBA.
unsigned char colourType(int channels) {
    constexpr unsigned char kTypes[] = {0, 4, 2, 6};
    // Indexed without a check: both begin overloads have already refused anything outside 1 to 4.
    // Three channels give type 2.
    return kTypes[channels - 1];
}

// Appends to a string it does not own, which must outlive it.
class StringSink : public ByteSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    bool write(const void* data, std::size_t size) override {
        out_.append(static_cast<const char*>(data), size);
        return true;
    }

private:
    std::string& out_;
};

std::string causeText(int error) {
    std::string cause = std::strerror(error);
    // The cause follows a colon in the message, hence the small first letter. The cast matters
    // because tolower is undefined for negative char values.
    if (!cause.empty()) cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
    return cause;
}

}  // namespace

// Kept on the heap behind a pointer because zlib's state points back at its z_stream, which
// therefore must not move. `ready` is set only once deflateInit2 succeeds, so the destructor ends
// only a stream that was started.
struct PngRowWriter::Deflate {
    z_stream stream{};
    bool ready = false;
    ~Deflate() {
        if (ready) deflateEnd(&stream);
    }
};

PngRowWriter::PngRowWriter() = default;

PngRowWriter::~PngRowWriter() { reset(); }

// Drops everything of the current picture but leaves error_, systemError_ and path_, so a failure
// can still be reported afterwards. Both begin overloads call it first, which lets one writer make
// several pictures in turn.
void PngRowWriter::reset() {
    deflate_.reset();
    file_.abandon();
    toFile_ = false;
    sink_ = nullptr;
    started_ = false;
    rowsWritten_ = 0;
    previous_.clear();
    line_.clear();
    out_.clear();
}

// Only the first error is kept, since later ones merely follow from it. The reset frees the
// compressor and its buffers, so a caller must return at once without touching them. It always
// returns false, so callers can return its result directly.
bool PngRowWriter::failWith(const std::string& error, int systemError) {
    if (error_.empty()) {
        error_ = error;
        systemError_ = systemError;
    }
    reset();
    return false;
}

bool PngRowWriter::begin(const std::string& path, int width, int height, int channels) {
    reset();
    error_.clear();
    systemError_ = 0;
    path_ = path;
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4)
        return failWith("cannot write " + path + ": a picture needs a positive size and 1 to 4 channels");
    // The size is checked before this, so a bad request never opens the file.
    if (const int error = file_.open(path)) return failWith("cannot write " + path + ": " + causeText(error), error);
    toFile_ = true;
    return start(width, height, channels);
}

bool PngRowWriter::begin(ByteSink& sink, int width, int height, int channels) {
    reset();
    error_.clear();
    systemError_ = 0;
    path_.clear();
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4)
        return failWith("a picture needs a positive size and 1 to 4 channels");
    sink_ = &sink;
    return start(width, height, channels);
}

bool PngRowWriter::start(int width, int height, int channels) {
    width_ = width;
    height_ = height;
    channels_ = channels;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // zlib counts input in a uInt, and a row goes in as one piece with its filter byte. With a
    // 32-bit uInt, 2^31 - 1 RGBA pixels need 8589934589 bytes and are refused.
    if (rowBytes + 1 > std::numeric_limits<uInt>::max()) return failWith("a picture row longer than zlib takes");
    // PNG takes the row above the first one as zeros, so the first row can be filtered like the
    // others.
    previous_.assign(rowBytes, 0);
    line_.assign(rowBytes + 1, 0);
    out_.assign(kChunkBytes, 0);
    deflate_ = std::make_unique<Deflate>();
    if (deflateInit2(&deflate_->stream, kCompressionLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return failWith("the compressor could not start");
    deflate_->ready = true;
    deflate_->stream.next_out = out_.data();
    deflate_->stream.avail_out = static_cast<uInt>(out_.size());
    // Set before the header goes out: if that write fails, failWith clears it again and writeRow
    // refuses rows.
    started_ = true;

    unsigned char header[13];
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits per channel
    header[9] = colourType(channels);
    header[10] = 0;  // deflate
    header[11] = 0;  // the five filters, chosen per row
    header[12] = 0;  // not interlaced
    return put(kSignature, sizeof kSignature) && chunk("IHDR", header, sizeof header);
}

bool PngRowWriter::put(const void* data, std::size_t size) {
    if (toFile_) {
        if (const int error = file_.append(data, size))
            return failWith("cannot write " + path_ + ": " + causeText(error), error);
        return true;
    }
    return sink_->write(data, size) || failWith("the picture's bytes could not be written");
}

bool PngRowWriter::chunk(const char type[4], const unsigned char* data, std::size_t size) {
    unsigned char head[8];
    putBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    // The checksum covers the type and the data but not the length. The size test below is needed
    // because crc32 restarts from its initial value when given a null buffer, as IEND would do.
    uLong crc = crc32(0L, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    unsigned char tail[4];
    putBigEndian(tail, static_cast<std::uint32_t>(crc));
    return put(head, sizeof head) && (size == 0 || put(data, size)) && put(tail, sizeof tail);
}

// Feeds `size` bytes to the compressor (and finishes its stream when `last`), writing an IDAT
// chunk whenever kChunkBytes of output are ready.
bool PngRowWriter::compress(const unsigned char* data, std::size_t size, bool last) {
    z_stream& z = deflate_->stream;
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = static_cast<uInt>(size);
    for (;;) {
        const int result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) return failWith("the compressor failed");
        // A full buffer is emptied before anything else is decided, because deflate may still hold
        // output even when all input is taken. Output that does not fill the buffer stays there
        // for the next row.
        if (z.avail_out == 0) {
            if (!chunk("IDAT", out_.data(), out_.size())) return false;
            z.next_out = out_.data();
            z.avail_out = static_cast<uInt>(out_.size());
            continue;
        }
        if (!last && z.avail_in == 0) return true;
        // Finishing takes repeated Z_FINISH calls until the stream end is reported. If the end
        // falls exactly on a full buffer, the next call reports it again and nothing is pending,
        // so no empty IDAT is written.
        if (last && result == Z_STREAM_END) break;
    }
    const std::size_t pending = out_.size() - z.avail_out;
    return pending == 0 || chunk("IDAT", out_.data(), pending);
}

namespace {

// A filtered byte's distance from zero, read as a signed byte (the usual guess of how well a
// filtered row compresses): min(b, 256 - b), in a form the compiler vectorises.
inline unsigned magnitude(unsigned char b) { return std::min<unsigned char>(b, static_cast<unsigned char>(-b)); }

struct FilterCosts {
    unsigned long none = 0, sub = 0, up = 0;
};

// Sums in blocks short enough for 32-bit sums, so that the loop vectorises.
FilterCosts filterCosts(const unsigned char* row, const unsigned char* above, std::size_t bytes, std::size_t pixel) {
    constexpr std::size_t kBlock = 1 << 20;  // 128 * 2^20 fits 32 bits
    FilterCosts costs;
    // The first pixel has no left neighbour, so "Sub" leaves its bytes as they are and costs the
    // same as no filter.
    for (std::size_t i = 0; i < std::min(pixel, bytes); ++i) {
        costs.none += magnitude(row[i]);
        costs.sub += magnitude(row[i]);
        costs.up += magnitude(static_cast<unsigned char>(row[i] - above[i]));
    }
    for (std::size_t start = pixel; start < bytes; start += kBlock) {
        const std::size_t end = std::min(bytes, start + kBlock);
        std::uint32_t none = 0, sub = 0, up = 0;
        for (std::size_t i = start; i < end; ++i) {
            none += magnitude(row[i]);
            sub += magnitude(static_cast<unsigned char>(row[i] - row[i - pixel]));
            up += magnitude(static_cast<unsigned char>(row[i] - above[i]));
        }
        costs.none += none;
        costs.sub += sub;
        costs.up += up;
    }
    return costs;
}

}  // namespace

bool PngRowWriter::writeRow(const std::uint8_t* row) {
    // A row too many is refused without recording an error, so the picture can still be finished.
    if (!started_ || rowsWritten_ >= height_) return false;
    const std::size_t rowBytes = previous_.size(), pixel = static_cast<std::size_t>(channels_);
    unsigned char* out = line_.data() + 1;
    // previous_ holds the raw row, not the filtered one, and already equals this row here, so this
    // branch need not copy it.
    if (rowsWritten_ > 0 && std::memcmp(row, previous_.data(), rowBytes) == 0) {
        // A row that repeats the one above filters "Up" to zeros.
        line_[0] = kFilterUp;
        std::fill(out, out + rowBytes, 0);
    } else {
        // "Sub" or "Up" only when it makes the row much smaller than it is: the rows of a map
        // picture (flat runs a few pixels long) compress better and faster unfiltered, while a
        // preview's smooth gradients or a render's surfaces shrink by a third filtered.
        const FilterCosts costs = filterCosts(row, previous_.data(), rowBytes, pixel);
        const unsigned long filtered = std::min(costs.sub, costs.up);
        // With an unfiltered cost of 4000, a filtered cost of 900 passes (3600 < 4000) but 1000
        // does not. An all-zero row also stays unfiltered, as 0 < 0 is false.
        if (filtered * kFilterGain < costs.none) {
            if (costs.sub <= costs.up) {
                line_[0] = kFilterSub;
                for (std::size_t i = 0; i < rowBytes; ++i)
                    out[i] = static_cast<unsigned char>(row[i] - (i >= pixel ? row[i - pixel] : 0));
            } else {
                line_[0] = kFilterUp;
                for (std::size_t i = 0; i < rowBytes; ++i) out[i] = static_cast<unsigned char>(row[i] - previous_[i]);
            }
        } else {
            line_[0] = kFilterNone;
            std::memcpy(out, row, rowBytes);
        }
        // Must come after the filtering, which still needs the old row for "Up".
        std::memcpy(previous_.data(), row, rowBytes);
    }
    if (!compress(line_.data(), line_.size(), false)) return false;
    ++rowsWritten_;
    return true;
}

bool PngRowWriter::finish(std::string& error) {
    // failWith clears started_, so a short picture skips the closing chunk and the commit below.
    if (started_ && rowsWritten_ < height_)
        failWith("the picture has " + std::to_string(rowsWritten_) + " of its " + std::to_string(height_) + " rows");
    const bool done = started_ && compress(nullptr, 0, true) && chunk("IEND", nullptr, 0);
    if (done && toFile_) {
        if (const int failed = file_.commit()) failWith("cannot write " + path_ + ": " + causeText(failed), failed);
    }
    // A failed commit leaves `done` true, so the error text is checked as well.
    const bool ok = done && error_.empty();
    // Reached when finish is called before begin, or again after a picture that succeeded.
    if (!ok && error_.empty()) error_ = "no picture was begun";
    error = error_;
    toFile_ = false;  // committed or failed: nothing left to abandon
    reset();
    return ok;
}

std::string encodePng(int width, int height, int channels, const std::vector<unsigned char>& pixels) {
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4) return std::string();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // Dividing avoids a product that could overflow. A 3 x 2 RGB picture has 9 bytes a row: 17
    // bytes hold one whole row, fewer than 2, and are refused.
    if (pixels.size() / rowBytes < static_cast<std::size_t>(height)) return std::string();
    std::string out;
    StringSink sink(out);
    PngRowWriter png;
    if (!png.begin(sink, width, height, channels)) return std::string();
    for (int y = 0; y < height; ++y)
        if (!png.writeRow(pixels.data() + static_cast<std::size_t>(y) * rowBytes)) return std::string();
    std::string error;
    return png.finish(error) ? out : std::string();
}

bool decodePng(const std::string& bytes, int& width, int& height, int& channels, std::vector<unsigned char>& pixels) {
    // The final 0 asks stb_image for the file's own channel count, which comes back in `channels`.
    // On failure `pixels` is left as it was.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &width, &height, &channels, 0);
    if (data == nullptr) return false;
    // Widening the width first makes the whole product a size_t, not an int that could overflow.
    pixels.assign(data, data + static_cast<size_t>(width) * height * channels);
    stbi_image_free(data);
    return true;
}

}  // namespace towerloom
