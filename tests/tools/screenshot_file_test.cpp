// Screenshot files: names, numbering, folder handling and the BMP bytes on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/ScreenshotFile.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

// std::tm counts years from 1900 and months from 0, so 2009, 11, 23 is stored as 109, 10, 23.
std::tm dateOf(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    return date;
}

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into the bytes.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Least significant byte first, as BMP stores its numbers. The top byte is widened to unsigned
// before the shift: as a promoted int, a value of 0x80 or more would be shifted into the sign bit.
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

std::uint16_t u16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The file is one byte long, a size no screenshot can have, so a test can tell whether it was
// overwritten.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

// A fresh directory standing in for the executable's directory (path ends with '/').
class ScreenshotDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char templ[] = "/tmp/towerloom-shots-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        root = std::string(templ) + "/";
    }
    void TearDown() override { fs::remove_all(root); }

    // Without a reader argument the default-constructed one is passed; the tests that do so look
    // at the returned path, not at pixels.
    std::string save(int w, int h, const PixelReader& reader = {}) {
        return saveScreenshot(root, dateOf(2009, 11, 23), w, h, reader);
    }
    // The date in the name is the one save passes, so the two must be changed together.
    std::string shot(int n) const { return root + "screenshots/screenshot-09-11-23_" + std::to_string(n) + ".bmp"; }

    std::string root;
};

TEST(ScreenshotName, DateIsTwoDigitYearMonthDay) {
    struct Case {
        int y, m, d;
        const char* expected;
    };
    // The years 2000 and 1999 pin the two-digit form: the century is dropped and a single digit is
    // padded with a zero.
    const Case cases[] = {
        {2009, 11, 23, "shots/screenshot-09-11-23"},
        {2000, 1, 5, "shots/screenshot-00-01-05"},
        {2026, 12, 31, "shots/screenshot-26-12-31"},
        {1999, 7, 9, "shots/screenshot-99-07-09"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screenshotBaseName("shots", dateOf(c.y, c.m, c.d)), c.expected);
    }
}

TEST(ScreenshotName, ImageWidthRoundsDownToWholeWords) {
    // A BMP row must fill a multiple of four bytes. With a width that is a multiple of four
    // pixels, three bytes each, it does so without padding: 703 becomes 700, or 2100 bytes a row.
    // Widths below four, negative ones included, give 0.
    const std::pair<int, int> cases[] = {{701, 700}, {700, 700}, {703, 700}, {4, 4}, {3, 0}, {0, 0}, {-5, 0}};
    for (auto [view, image] : cases) EXPECT_EQ(screenshotImageWidth(view), image) << view;
}

TEST_F(ScreenshotDir, HeadersOfA701By3View) {
    const std::string path =
        save(701, 3, [](int w, int h, std::uint8_t* out) { std::fill(out, out + w * h * 3, 0x7F); });
    ASSERT_EQ(path, shot(1));
    const auto b = readFile(path);
    // 6300 bytes of pixels for the 700 columns kept out of 701; with the 54 header bytes the file
    // is 6354 long.
    const std::uint32_t image = 700 * 3 * 3;
    ASSERT_EQ(b.size(), 54 + image);

    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    struct Field {
        std::size_t offset;
        int size;
        std::uint32_t value;
        const char* name;
    };
    // Offsets 0 to 13 are the file header and 14 to 53 the info header, which is why the pixels
    // start at 54 and the info size is 40.
    const Field fields[] = {
        {2, 4, 54 + image, "file size"},
        {6, 2, 0, "reserved"},
        {8, 2, 0, "reserved"},
        {10, 4, 54, "pixel offset"},
        {14, 4, 40, "info size"},
        {18, 4, 700, "width"},
        {22, 4, 3, "height"},
        {26, 2, 1, "planes"},
        {28, 2, 24, "bits"},
        {30, 4, 0, "compression"},
        {34, 4, image, "image size"},
        {38, 4, 0, "x resolution"},
        {42, 4, 0, "y resolution"},
        {46, 4, 0, "colours"},
        {50, 4, 0, "important"},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(f.size == 4 ? u32At(b, f.offset) : u16At(b, f.offset), f.value) << f.name;
    }
}

TEST_F(ScreenshotDir, PixelRowsFollowTheHeadersAsRead) {
    // The reader hands rows bottom-up in blue-green-red order; the file keeps exactly that order.
    int askedW = 0, askedH = 0;
    const std::string path = save(9, 2, [&](int w, int h, std::uint8_t* out) {
        askedW = w;
        askedH = h;
        // The 8 x 2 image has 48 bytes, so each gets a distinct value and a flipped row or swapped
        // channel would show.
        for (int i = 0; i < w * h * 3; ++i) out[i] = static_cast<std::uint8_t>(i);
    });
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(askedW, 8);
    EXPECT_EQ(askedH, 2);
    const auto b = readFile(path);
    ASSERT_EQ(b.size(), 54u + 8 * 2 * 3);
    for (int i = 0; i < 8 * 2 * 3; ++i) ASSERT_EQ(b[54 + i], i);
}

TEST_F(ScreenshotDir, NarrowViewGivesHeadersOnly) {
    bool read = false;
    // A width of 3 rounds down to 0, which leaves no pixels to ask the reader for, yet the height
    // field still holds 50.
    const std::string path = save(3, 50, [&](int, int, std::uint8_t*) { read = true; });
    const auto b = readFile(path);
    ASSERT_EQ(b.size(), 54u);
    EXPECT_EQ(u32At(b, 18), 0u);
    EXPECT_EQ(u32At(b, 22), 50u);
    EXPECT_FALSE(read);
}

TEST_F(ScreenshotDir, FirstShotCreatesTheFolderAndNumbersFillGaps) {
    EXPECT_EQ(save(8, 1), shot(1));
    EXPECT_TRUE(fs::is_directory(root + "screenshots"));
    EXPECT_EQ(save(8, 1), shot(2));
    EXPECT_EQ(save(8, 1), shot(3));
    // The lowest free number is taken, not the one after the highest: with 1 and 3 present the
    // next shot is 2, and the one after that has to go on to 4.
    fs::remove(shot(2));
    EXPECT_EQ(save(8, 1), shot(2));
    EXPECT_EQ(save(8, 1), shot(4));
}

TEST_F(ScreenshotDir, AnyFileCountsAsTakenAndIsNeverOverwritten) {
    // The folder has to exist first, because touch creates a file but no directories.
    ASSERT_FALSE(ensureFolder(root, "screenshots").empty());
    touch(shot(1));
    EXPECT_EQ(save(8, 1), shot(2));
    EXPECT_EQ(readFile(shot(1)).size(), 1u);
}

TEST_F(ScreenshotDir, FolderThatCannotBeMadeWritesNothingAnywhere) {
    // A regular file where the executable's directory should be: mkdir below it fails.
    touch(root + "plain");
    const std::string badDir = root + "plain/";
    EXPECT_EQ(ensureFolder(badDir, "screenshots"), "");

    // This is where the shot would land if the empty folder name were joined to the file name
    // regardless. The file might already be there, so its existence is compared before and after
    // instead of expected to be false.
    const std::string atRoot = "/screenshot-09-11-23_1.bmp";
    const bool existedBefore = fs::exists(atRoot);
    bool read = false;
    EXPECT_EQ(saveScreenshot(badDir, dateOf(2009, 11, 23), 8, 8, [&](int, int, std::uint8_t*) { read = true; }), "");
    EXPECT_FALSE(read);
    EXPECT_EQ(fs::exists(atRoot), existedBefore);
}

TEST_F(ScreenshotDir, ExistingNameIsUsedAsTheFolder) {
    ASSERT_TRUE(fs::create_directory(root + "screenshots"));
    EXPECT_EQ(ensureFolder(root, "screenshots"), root + "screenshots");
    // A file of that name also counts as existing; the shot then cannot be opened and is dropped.
    touch(root + "other");
    EXPECT_EQ(ensureFolder(root, "other"), root + "other");
}

TEST_F(ScreenshotDir, SizeBeyondTheFormatWritesNothing) {
    bool read = false;
    // The pixels would take 30,000,000,000 bytes, more than the 32-bit size fields can hold. The
    // refusal has to come before the reader is called and before the file is created.
    EXPECT_EQ(save(100000, 100000, [&](int, int, std::uint8_t*) { read = true; }), "");
    EXPECT_FALSE(read);
    EXPECT_FALSE(fs::exists(shot(1)));
}

}  // namespace
}  // namespace towerloom
