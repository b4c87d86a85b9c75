// The command line's messages and progress line: one line per failure, control characters
// escaped, the cause of a failed write named, and a progress line only on a terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "cli/CliOutput.h"

namespace towerloom {
namespace {

TEST(CliMessages, ControlCharactersAreEscapedSoAMessageStaysOneLine) {
    // A newline becomes \n, and other control bytes become \x with two lower-case hex digits.
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 letters whole. The row with a zero byte
    // gives its length, 3 + 1 + 4 = 8, because a string built from the bare literal would end at
    // the zero.
    const std::pair<std::string, std::string> cases[] = {
        {"plain text, UTF-8 \xc3\xa9 kept", "plain text, UTF-8 \xc3\xa9 kept"},
        {"a\nb", "a\\nb"},
        {"tab\there", "tab\\x09here"},
        {"cr\rbell\a", "cr\\x0dbell\\x07"},
        {"escape \x1b[2J and del \x7f", "escape \\x1b[2J and del \\x7f"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(escapeControl(text), escaped);
}

TEST(CliMessages, AFailurePrintsOneLineAndDropsTheWarningsHeldBack) {
    testing::internal::CaptureStderr();
    // warn only stores its text; nothing is printed until printWarnings, and fail discards what is
    // stored.
    warn("s.xml: saved by an older version");
    EXPECT_EQ(fail("cannot write\nt.glb"), kExitFailure);
    printWarnings();  // nothing left to print
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "towerloom-cli: cannot write\\nt.glb\n");

    // The stored warnings are shared between calls, so this second half also shows that the one
    // dropped by fail doesn't come back: a single warning is printed.
    testing::internal::CaptureStderr();
    warn("s.xml: saved by an older version");
    printWarnings();
    printWarnings();  // each warning once
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "towerloom-cli: warning: s.xml: saved by an older version\n");
}

TEST(CliMessages, AFailedWriteNamesItsCause) {
    // The error number is passed in, so no write has to fail here. The path - stands for standard
    // output, and only a denied permission adds a hint.
    const struct {
        const char* path;
        int error;
        const char* text;
    } cases[] = {
        {"t.glb", ENOSPC, "cannot write t.glb: no space left on device"},
        {"t.glb", EIO, "cannot write t.glb: input/output error"},
        {"x.obj", EISDIR, "cannot write x.obj: is a directory"},
        {"ro/t.glb", EROFS, "cannot write ro/t.glb: read-only file system"},
        {"ro/t.glb", EACCES, "cannot write ro/t.glb: permission denied (is the folder there and writable?)"},
        {"-", EPIPE, "cannot write standard output: broken pipe"},
    };
    for (const auto& c : cases) EXPECT_EQ(writeFailureText(c.path, c.error), c.text);
}

TEST(ProgressLine, CountsRateAndTimeLeft) {
    // The time left is the remaining count times seconds / done. For 12 of 64 in 3.9 s the rate is
    // 12 / 3.9 = 3.1, and 52 * 3.9 / 12 = 16.9 shows as 17 s. For 1 of 1000 in 20 s it is 999 * 20
    // = 19980 s, or 5 h 33 min.
    const struct {
        long done, total;
        double seconds;
        const char* line;
    } cases[] = {
        {0, 64, 1.5, "baking tile 1/9: 0/64 pieces"},  // no rate before the first piece
        {12, 64, 3.9, "baking tile 1/9: 12/64 pieces, 3.1 files/s, 17 s left"},
        {1, 1000, 20, "baking tile 1/9: 1/1000 pieces, 0.05 files/s, 5 h 33 min left"},
        {300, 900, 2, "baking tile 1/9: 300/900 pieces, 150 files/s, 4 s left"},
        {100, 700, 50, "baking tile 1/9: 100/700 pieces, 2.0 files/s, 5 min 0 s left"},
        {127, 128, 1.5, "baking tile 1/9: 127/128 pieces, 84.7 files/s, 1 s left"},  // never "0 s" while work remains
        {64, 64, 10, "baking tile 1/9: 64/64 pieces, 6.4 files/s"},                  // done: nothing left to wait for
    };
    for (const auto& c : cases)
        EXPECT_EQ(progressLine("baking tile 1/9", c.done, c.total, "pieces", "files", c.seconds), c.line);
}

TEST(ProgressLine, PrintsNothingWhenTheStreamIsNotATerminal) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The inner scope ends the bar before the position is read, so anything its destructor
        // wrote would count too.
        Progress bar("baking", 10, "pieces", "files", file);
        const long start = Progress::nowMs();
        // The steps lie two seconds apart, past both the first wait and the redraw interval, so
        // only the kind of stream can keep the bar silent.
        for (long done = 1; done <= 10; ++done) bar.stepAt(done, start + 2000 * done);
        bar.erase();
    }
    EXPECT_EQ(std::ftell(file), 0L);
    std::fclose(file);
}

// Everything the terminal received so far.
std::string drain(int master) {
    std::string got;
    char buffer[512];
    pollfd ready{master, POLLIN, 0};
    // Reading goes on until the terminal has been quiet for 50 ms, so an empty result means that
    // nothing arrived in that time.
    while (poll(&ready, 1, 50) > 0) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

TEST(ProgressLine, OnATerminalWaitsASecondThenRedrawsOneLineInPlaceAndErasesIt) {
    int master = -1, terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    // The stream takes over the terminal's descriptor, so fclose closes it and only master needs a
    // close of its own.
    std::FILE* stream = fdopen(terminal, "w");
    ASSERT_NE(stream, nullptr);
    {
        Progress bar("baking", 100, "pieces", "files", stream);
        // The clock is read after the bar is built, so the bar's own elapsed time can be slightly
        // longer than the offsets below; 900 leaves 100 ms of room before the first second is up.
        const long start = Progress::nowMs();
        bar.stepAt(5, start + 900);
        EXPECT_EQ(drain(master), "") << "nothing before a second";
        bar.stepAt(1, start + 2000);
        const std::string first = "baking: 1/100 pieces, 0.5 files/s, 3 min 18 s left";
        EXPECT_EQ(drain(master), "\r" + first);
        bar.stepAt(2, start + 2050);
        EXPECT_EQ(drain(master), "") << "redrawn at most five times a second";
        bar.stepAt(90, start + 9000);
        const std::string shorter = "baking: 90/100 pieces, 10.0 files/s, 1 s left";
        // The new line has 45 characters and the old one 50, so five spaces cover the rest; the
        // text is then written again to leave the cursor at its end.
        EXPECT_EQ(drain(master), "\r" + shorter + std::string(first.size() - shorter.size(), ' ') + "\r" + shorter);
        // A failure message first takes the line away, so it stands alone on its line.
        testing::internal::CaptureStderr();
        // fail isn't given the bar, so it has to find the line on display through state the two
        // share.
        fail("cannot write t.glb: no space left on device");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(drain(master), "\r" + std::string(shorter.size(), ' ') + "\r");
    }
    // The bar has been destroyed by now, and since its line was already erased, the destructor
    // must not erase it again.
    EXPECT_EQ(drain(master), "") << "nothing left to erase";
    std::fclose(stream);
    close(master);
}

}  // namespace
}  // namespace towerloom
