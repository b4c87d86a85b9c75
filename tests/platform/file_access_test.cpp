// What the program asks the file system before it touches a file: never waiting on a named
// pipe, and telling a file from a folder, a pipe or a device.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileAccess.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

TEST(FileAccess, KindsOfPathAndOpeningWithoutWaiting) {
    char pattern[] = "/tmp/towerloom-access-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "scene.xml") << "<x/>";
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", dir / "link-to-pipe");
    fs::create_symlink("scene.xml", dir / "link-to-file");
    fs::create_symlink("nowhere", dir / "dangling");

    const struct {
        fs::path path;
        PathKind kind;
        bool openable;
    } cases[] = {
        {dir / "scene.xml", PathKind::RegularFile, true},
        {dir / "link-to-file", PathKind::RegularFile, true},
        {dir, PathKind::Folder, true},
        // A pipe with no writer: a plain open would wait for one forever.
        {dir / "pipe", PathKind::Special, true},
        {dir / "link-to-pipe", PathKind::Special, true},
        {"/dev/null", PathKind::Special, true},
        {dir / "missing", PathKind::Missing, false},
        {dir / "dangling", PathKind::Missing, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathKind(c.path), c.kind) << c.path;
        EXPECT_EQ(canOpenForReading(c.path), c.openable) << c.path;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace towerloom
