/*
 * Tests how the program's data and scene folders are picked and how folders are made on disk. The
 * choice is checked with a table of made-up paths and flags handed in as a struct, so it does not
 * depend on the machine's real environment. Folder making is checked on the real file system,
 * inside a temporary folder that the fixture creates for each test and removes afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/DataDirectory.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

TEST(ChooseDataFolders, PortableProgramsKeepEverythingBesideThemInstalledOnesUseTheUsersDataFolder) {
    struct Case {
        const char* what;
        DataDirectoryInputs in;
        DataFolders expected;
    };
    // Inputs are the program's folder, whether it is writable, whether it is installed,
    // XDG_DATA_HOME and HOME; results are data, scenes and perUser. For an installed program,
    // /usr/bin/ gives up its last part, so scenes come from /usr/share/towerloom/scenes/, while
    // data goes under /home/u/.local/share/. An empty data path means the working directory.
    const Case cases[] = {
        {"build folder",
         {"/src/tl/build/", true, false, "/x/data", "/home/u"},
         {"/src/tl/build/", "/src/tl/build/scenes/", false}},
        {"installed under /usr, run by a user",
         {"/usr/bin/", false, true, "", "/home/u"},
         {"/home/u/.local/share/towerloom/", "/usr/share/towerloom/scenes/", true}},
        {"installed under /usr, run by root: writable, still installed",
         {"/usr/bin/", true, true, "", "/root"},
         {"/root/.local/share/towerloom/", "/usr/share/towerloom/scenes/", true}},
        {"installed into the user's own prefix",
         {"/home/u/.local/bin/", true, true, "", "/home/u"},
         {"/home/u/.local/share/towerloom/", "/home/u/.local/share/towerloom/scenes/", true}},
        {"XDG_DATA_HOME wins over HOME; a missing slash is added",
         {"/usr/bin/", false, true, "/data/u", "/home/u"},
         {"/data/u/towerloom/", "/usr/share/towerloom/scenes/", true}},
        {"a relative XDG_DATA_HOME is ignored",
         {"/usr/local/bin/", false, true, "data", "/home/u/"},
         {"/home/u/.local/share/towerloom/", "/usr/local/share/towerloom/scenes/", true}},
        {"read-only portable copy: scenes beside it, files in the user's folder",
         {"/media/cd/towerloom/", false, false, "", "/home/u"},
         {"/home/u/.local/share/towerloom/", "/media/cd/towerloom/scenes/", true}},
        {"installed but no home at all: the working directory",
         {"/usr/bin/", false, true, "", ""},
         {"", "/usr/share/towerloom/scenes/", false}},
        {"program at the file-system root",
         {"/", false, true, "", "/home/u"},
         {"/home/u/.local/share/towerloom/", "/share/towerloom/scenes/", true}},
        {"unknown program folder: the working directory, as before",
         {"", false, false, "/x/data", "/home/u"},
         {"", "scenes/", false}},
    };
    for (const Case& c : cases) {
        const DataFolders got = chooseDataFolders(c.in);
        EXPECT_EQ(got.data, c.expected.data) << c.what;
        EXPECT_EQ(got.scenes, c.expected.scenes) << c.what;
        EXPECT_EQ(got.perUser, c.expected.perUser) << c.what;
    }
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/towerloom-data-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // Only the top folder gets its permissions back. A read-only folder inside it can still be
        // removed while it is empty, since deleting an entry needs write permission on its parent.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(TempFolder, MakeFoldersMakesMissingParentsAndAcceptsWhatExists) {
    const std::string deep = (dir / "a/b/towerloom/").string();
    EXPECT_TRUE(makeFolders(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(makeFolders(deep)) << "an existing folder is success";
    EXPECT_TRUE(makeFolders((dir / "a/c").string())) << "no trailing slash";
    EXPECT_TRUE(fs::is_directory(dir / "a/c"));
}

// Programs started together make the same per-user folder at the same moment: a folder that
// another one makes between the check and the mkdir counts as made, for every one of them.
TEST_F(TempFolder, MakeFoldersRacingForTheSameFoldersAllSucceed) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 40; ++round) {
        // A new number each round means all three levels are missing again, so the threads can
        // collide at each of them.
        const std::string deep = (dir / std::to_string(round) / "share/towerloom/").string();
        std::atomic<int> ready{0};
        std::atomic<int> made{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                ++ready;
                // Spins until all eight threads have arrived, so that the calls overlap instead of
                // running one after another as the threads start.
                while (ready < kThreads) {}
                if (makeFolders(deep)) ++made;
            });
        // The threads use this round's locals by reference, so they must finish before `made` is
        // read and the locals go away.
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(made, kThreads) << deep;
    }
}

TEST_F(TempFolder, MakeFoldersFailsOnAFileInTheWayAndOnAFolderItMayNotWrite) {
    std::ofstream(dir / "file") << "x";
    // Here a regular file stands where a parent folder is needed; in the next check it is the
    // final name itself, which must not pass as an existing folder.
    EXPECT_FALSE(makeFolders((dir / "file/sub/").string()));
    EXPECT_FALSE(makeFolders((dir / "file").string()));
    EXPECT_FALSE(makeFolders(""));

    // Root bypasses permission bits, so the last check would fail there. The skip comes after the
    // file checks so that those still run for root.
    if (geteuid() == 0) GTEST_SKIP() << "root may write any folder";
    fs::create_directory(dir / "locked");
    // Read and execute without write lets the owner enter the folder but not create anything in
    // it.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(makeFolders((dir / "locked/towerloom/").string()));
}

}  // namespace
}  // namespace towerloom
