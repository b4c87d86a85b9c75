// PNG pictures: every kind of row (repeated, flat runs, gradients, noise) comes back pixel for
// pixel through an independent decoder, row by row gives encodePng's bytes, and a picture to a
// file replaces it whole or leaves it as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "persistence/SceneFileWrite.h"
#include "tools/PngFile.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

enum class Rows { Repeated, FlatRuns, Gradient, Noise, Mixed };

// A picture whose rows are of one kind, so that each of the row filters is taken.
std::vector<unsigned char> pictureOf(Rows kind, int width, int height, int channels) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * channels);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                unsigned char& p = pixels[(static_cast<size_t>(y) * width + x) * channels + c];
                switch (kind) {
                    case Rows::Repeated: p = static_cast<unsigned char>(x * 37 + c * 11); break;
                    case Rows::FlatRuns: p = static_cast<unsigned char>((x / 5 + y / 3) * 61 + c * 90); break;
                    case Rows::Gradient: p = static_cast<unsigned char>(x + 2 * y + c); break;
                    case Rows::Noise: p = static_cast<unsigned char>(random()); break;
                    case Rows::Mixed:
                        p = static_cast<unsigned char>(y % 4 == 0 ? random() : y % 4 == 1 ? x + c : (x / 7) * 50);
                        break;
                }
            }
    return pixels;
}

class CollectingSink : public ByteSink {
public:
    bool write(const void* data, size_t size) override {
        bytes.append(static_cast<const char*>(data), size);
        ++writes;
        return writes <= failAfter;
    }
    std::string bytes;
    int writes = 0;
    int failAfter = 1 << 30;
};

std::string streamed(CollectingSink& sink, int width, int height, int channels, const std::vector<unsigned char>& px) {
    PngRowWriter png;
    EXPECT_TRUE(png.begin(sink, width, height, channels));
    for (int y = 0; y < height; ++y)
        if (!png.writeRow(&px[static_cast<size_t>(y) * width * channels])) break;
    std::string error;
    EXPECT_TRUE(png.finish(error)) << error;
    return sink.bytes;
}

TEST(PngFile, EveryKindOfRowComesBackPixelForPixelWholeOrRowByRow) {
    const struct { int width, height; } sizes[] = {{1, 1}, {2, 3}, {257, 9}, {40000, 2}, {3, 700}};
    for (const Rows kind : {Rows::Repeated, Rows::FlatRuns, Rows::Gradient, Rows::Noise, Rows::Mixed})
        for (const auto size : sizes)
            for (int channels = 1; channels <= 4; ++channels) {
                const auto pixels = pictureOf(kind, size.width, size.height, channels);
                const std::string png = encodePng(size.width, size.height, channels, pixels);
                int w = 0, h = 0, c = 0;
                std::vector<unsigned char> back;
                ASSERT_TRUE(decodePng(png, w, h, c, back));
                const std::string what = "kind " + std::to_string(static_cast<int>(kind)) + ", " +
                                         std::to_string(size.width) + " x " + std::to_string(size.height) + " x " +
                                         std::to_string(channels);
                EXPECT_EQ(w, size.width) << what;
                EXPECT_EQ(h, size.height) << what;
                EXPECT_EQ(c, channels) << what;
                EXPECT_TRUE(back == pixels) << what;
                CollectingSink sink;
                EXPECT_EQ(streamed(sink, size.width, size.height, channels, pixels), png) << what;
            }
}

// Maps are the largest pictures: blocks of a colour a few pixels a side compress far below
// their raw size, and the same rows give the same bytes every time.
TEST(PngFile, MapLikePicturesCompressAndAreDeterministic) {
    const auto pixels = pictureOf(Rows::FlatRuns, 600, 400, 3);
    const std::string png = encodePng(600, 400, 3, pixels);
    EXPECT_LT(png.size(), pixels.size() / 20);
    EXPECT_EQ(encodePng(600, 400, 3, pixels), png);
}

TEST(PngFile, RefusesWhatIsNotAPicture) {
    const std::vector<unsigned char> six(6, 1);
    EXPECT_TRUE(encodePng(0, 1, 3, six).empty());
    EXPECT_TRUE(encodePng(1, -1, 3, six).empty());
    EXPECT_TRUE(encodePng(1, 1, 5, six).empty());
    EXPECT_TRUE(encodePng(1, 1, 0, six).empty());
    EXPECT_TRUE(encodePng(2, 2, 2, six).empty());  // needs 8 bytes
    EXPECT_FALSE(encodePng(2, 1, 3, six).empty());

    CollectingSink sink;
    PngRowWriter png;
    EXPECT_FALSE(png.begin(sink, 0, 4, 3));
    EXPECT_FALSE(png.error().empty());
    // Rows beyond the last are refused; a picture short of rows does not finish.
    ASSERT_TRUE(png.begin(sink, 2, 2, 3));
    EXPECT_TRUE(png.writeRow(six.data()));
    std::string error;
    EXPECT_FALSE(png.finish(error));
    EXPECT_NE(error.find("1 of its 2 rows"), std::string::npos) << error;
    ASSERT_TRUE(png.begin(sink, 2, 1, 3));
    EXPECT_TRUE(png.writeRow(six.data()));
    EXPECT_FALSE(png.writeRow(six.data()));
    EXPECT_TRUE(png.finish(error)) << error;
    // A sink that stops taking bytes fails the picture.
    CollectingSink full;
    full.failAfter = 4;  // the signature and the header go through; the rows do not
    ASSERT_TRUE(png.begin(full, 2, 1, 3));
    png.writeRow(six.data());
    EXPECT_FALSE(png.finish(error));
}

class PngRowWriterFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("towerloom-png-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "map.png").string();
    }
    void TearDown() override {
        injectWriteFault(std::nullopt);
        fs::remove_all(folder_);
    }
    std::string contents() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void put(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
    size_t filesInFolder() const { return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {})); }
    // Writes `rows` of the picture's rows; true when finish succeeded.
    bool write(int rows, std::string& error) const {
        PngRowWriter png;
        if (!png.begin(path_, width_, height_, 3)) {
            error = png.error();
            return false;
        }
        for (int y = 0; y < rows; ++y) png.writeRow(&pixels_[static_cast<size_t>(y) * width_ * 3]);
        if (rows < height_) return false;  // dropped unfinished
        return png.finish(error);
    }

    fs::path folder_;
    std::string path_;
    int width_ = 300, height_ = 500;
    std::vector<unsigned char> pixels_ = pictureOf(Rows::Noise, 300, 500, 3);  // about 450 KB: many chunks
};

TEST_F(PngRowWriterFile, FinishReplacesTheFileWholeKeepingItsPermissions) {
    put("old");
    chmod(path_.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(write(height_, error)) << error;
    EXPECT_EQ(contents(), encodePng(width_, height_, 3, pixels_));
    struct stat info;
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(PngRowWriterFile, AnUnfinishedOrFailedPictureLeavesWhatWasThere) {
    put("old");
    std::string error;
    EXPECT_FALSE(write(height_ / 2, error));  // dropped half way
    EXPECT_EQ(contents(), "old");
    EXPECT_EQ(filesInFolder(), 1u);
    for (const WriteStep step : {WriteStep::Write, WriteStep::Sync, WriteStep::Rename, WriteStep::SyncFolder}) {
        injectWriteFault(WriteFault{step, ENOSPC, step == WriteStep::Write ? 3 : 0});
        EXPECT_FALSE(write(height_, error)) << static_cast<int>(step);
        EXPECT_NE(error.find("no space left on device"), std::string::npos) << error;
        EXPECT_EQ(contents(), "old") << static_cast<int>(step);
        EXPECT_EQ(filesInFolder(), 1u) << static_cast<int>(step);
    }
    // A new file that fails at the last step is not left behind either.
    fs::remove(path_);
    injectWriteFault(WriteFault{WriteStep::SyncFolder, EIO, 0});
    EXPECT_FALSE(write(height_, error));
    EXPECT_EQ(filesInFolder(), 0u);
}

TEST_F(PngRowWriterFile, ATargetThatCannotBeWrittenIsRefusedAtBegin) {
    PngRowWriter png;
    EXPECT_FALSE(png.begin((folder_ / "missing" / "m.png").string(), 2, 2, 3));
    EXPECT_EQ(png.systemError(), ENOENT);
    EXPECT_NE(png.error().find("cannot write"), std::string::npos) << png.error();
    EXPECT_FALSE(png.begin(folder_.string(), 2, 2, 3));
    EXPECT_EQ(png.systemError(), EISDIR);
    std::string error;
    EXPECT_FALSE(png.finish(error));
    EXPECT_EQ(filesInFolder(), 0u);
}

// A named pipe gets the bytes written into it, never a file in its place.
TEST_F(PngRowWriterFile, APipeIsWrittenInto) {
    const std::string pipe = (folder_ / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::ifstream in(pipe, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), {});
    });
    PngRowWriter png;
    ASSERT_TRUE(png.begin(pipe, width_, height_, 3));
    for (int y = 0; y < height_; ++y) png.writeRow(&pixels_[static_cast<size_t>(y) * width_ * 3]);
    std::string error;
    EXPECT_TRUE(png.finish(error)) << error;
    reader.join();
    EXPECT_EQ(received, encodePng(width_, height_, 3, pixels_));
    struct stat info;
    ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
}  // namespace towerloom
