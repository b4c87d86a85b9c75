/*
 * Tests the dialogs that work by running an outside program, with a shell script in place of
 * zenity so that no window opens. In the fixture's tests, files in a scratch folder carry the
 * exchange: a test writes the output and exit status the script should give, calls a dialog, then
 * checks its result or the arguments the script recorded. Other tests name a program that doesn't
 * exist, to see that the message sink is told instead. The scripted dialogs and the executable's
 * folder are checked without the fixture.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DialogsScripted.h"
#include "platform/DialogsZenity.h"
#include "platform/ExecutableDirectory.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

// A stand-in for zenity: records its arguments one per line, prints a prepared answer and
// exits with a prepared status.
class FakeZenity : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so this must be a writable array; afterwards it
        // holds the real folder name.
        char pattern[] = "/tmp/towerloom-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        program = (dir / "fake-zenity").string();
        std::ofstream script(program);
        // The script finds its files next to itself through $0, so it must be started by its full
        // path. It empties args before recording, so the file describes the latest run only, and
        // it records before it answers, so a cancelled dialog leaves its arguments too. printf
        // rather than echo keeps arguments that start with a dash or hold backslashes unchanged.
        script << "#!/bin/sh\n"
                  "here=$(dirname \"$0\")\n"
                  ": > \"$here/args\"\n"
                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$here/args\"; done\n"
                  "cat \"$here/answer\"\n"
                  "exit $(cat \"$here/status\")\n";
        // Closing flushes the text and must come before the first run, since Linux refuses to
        // execute a file that is still open for writing.
        script.close();
        chmod(program.c_str(), 0755);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Call this before a dialog runs. Both files stay until overwritten, so one answer serves
    // several dialogs in a row; each stream is a temporary, closed and on disk by the end of its
    // statement.
    void answer(const std::string& text, int status) {
        std::ofstream(dir / "answer") << text;
        std::ofstream(dir / "status") << status;
    }
    // Empty arguments come back as empty strings, but one holding a newline would come back as two
    // entries, so the tests keep their texts to one line.
    std::vector<std::string> recordedArguments() const {
        std::ifstream in(dir / "args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir;
    std::string program;
    std::vector<std::string> notices;
    // Reaches notices through the fixture. gtest builds a new fixture for each test, so the list
    // starts empty every time.
    MessageSink sink = [this](const std::string& text) { notices.push_back(text); };
};

TEST_F(FakeZenity, ChosenPathIsTheOutputWithoutItsNewlineAndAnythingButSuccessIsCancel) {
    struct Case {
        const char* output;
        int status;
        const char* path;
    };
    const Case cases[] = {
        {"/home/u/my scenes/tower.xml\n", 0, "/home/u/my scenes/tower.xml"},
        {"/home/u/no-newline.xml", 0, "/home/u/no-newline.xml"},
        {"", 1, ""},                    // Cancel or window closed
        {"/home/u/late.xml\n", 5, ""},  // timed out or failed: no answer
    };
    ZenityDialogs dialogs(sink, program);
    for (const Case& c : cases) {
        answer(c.output, c.status);
        EXPECT_EQ(dialogs.chooseOpenFile(), c.path) << c.output << " / " << c.status;
        EXPECT_EQ(dialogs.chooseSaveFile(), c.path) << c.output << " / " << c.status;
    }
    // Cancelling and even status 5 are ordinary outcomes here, so none of them may produce a
    // notice.
    EXPECT_TRUE(notices.empty());
}

TEST_F(FakeZenity, ArgumentsReachTheProgramUnsplitAndUninterpreted) {
    ZenityDialogs dialogs(sink, program);
    answer("", 1);

    dialogs.chooseOpenFile();
    // Comparing the whole list also pins the order and shows that no --filename is passed while no
    // start folders are set.
    EXPECT_EQ(recordedArguments(), (std::vector<std::string>{
                                       "--file-selection",
                                       "--title=RUVAVA",
                                       "--file-filter=XML Files (*.xml) | *.xml",
                                       "--file-filter=All Files | *",
                                   }));

    dialogs.chooseSaveFile();
    EXPECT_EQ(recordedArguments(), (std::vector<std::string>{
                                       "--file-selection",
                                       "--save",
                                       "--confirm-overwrite",
                                       "--title=RUVAVA",
                                       "--file-filter=XML Files (*.xml) | *.xml",
                                       "--file-filter=All Files | *",
                                   }));

    // Quotes, a dollar sign and a semicolon would all mean something to a shell.
    dialogs.showMessage("It's $HOME; `ls` <b>", "XML Failure");
    // Without --no-markup zenity would read the text as markup, and the <b> would not appear as
    // typed.
    EXPECT_EQ(recordedArguments(), (std::vector<std::string>{
                                       "--info",
                                       "--no-markup",
                                       "--title=XML Failure",
                                       "--text=It's $HOME; `ls` <b>",
                                   }));
    EXPECT_TRUE(notices.empty());
}

// The close question's three buttons: Save is zenity's OK (exit 0), Discard an extra button
// (its label printed, exit 1), Cancel, Escape or the dialog's own close button exit 1 silently.
TEST_F(FakeZenity, CloseQuestionTellsSaveDiscardAndCancelApart) {
    struct Case {
        const char* output;
        int status;
        CloseChoice choice;
    };
    // The last two rows pin both halves of the Discard rule: the right label with status 5 and a
    // longer label with status 1 both end as Cancel, so a prefix match is not enough.
    const Case cases[] = {
        {"", 0, CloseChoice::Save},
        {"Discard\n", 1, CloseChoice::Discard},
        {"", 1, CloseChoice::Cancel},
        {"", 5, CloseChoice::Cancel},           // timed out
        {"Discard\n", 5, CloseChoice::Cancel},  // an answer only counts from the button
        {"Discarded\n", 1, CloseChoice::Cancel},
    };
    ZenityDialogs dialogs(sink, program);
    for (const Case& c : cases) {
        answer(c.output, c.status);
        EXPECT_EQ(dialogs.chooseBeforeClosing("Save?"), c.choice) << c.output << " / " << c.status;
    }
    // These are the arguments of the loop's last run alone.
    EXPECT_EQ(recordedArguments(),
              (std::vector<std::string>{"--question", "--no-markup", "--title=Unsaved changes", "--text=Save?",
                                        "--ok-label=Save", "--cancel-label=Cancel", "--extra-button=Discard"}));
    EXPECT_TRUE(notices.empty());

    ZenityDialogs missing(sink, "towerloom-test-no-such-program");
    EXPECT_EQ(missing.chooseBeforeClosing("Save?"), CloseChoice::Cancel) << "nothing asked is nothing lost";
    ASSERT_EQ(notices.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(notices[0].rfind("zenity not found", 0), 0u);
}

TEST_F(FakeZenity, OpenStartsInTheScenesFolderAndSaveInTheDataFolder) {
    ZenityDialogs dialogs(sink, program);
    dialogs.setStartFolders("/usr/share/towerloom/scenes/", "/home/u/.local/share/towerloom/");
    answer("", 1);

    dialogs.chooseOpenFile();
    std::vector<std::string> args = recordedArguments();
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.front(), "--file-selection");
    // The trailing slash makes zenity open inside the folder instead of preselecting an entry of
    // that name.
    EXPECT_EQ(args.back(), "--filename=/usr/share/towerloom/scenes/");

    dialogs.chooseSaveFile();
    args = recordedArguments();
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args[1], "--save");
    EXPECT_EQ(args.back(), "--filename=/home/u/.local/share/towerloom/");
}

TEST(ZenityMissing, EveryDialogTellsTheFallbackInsteadOfFailingSilently) {
    std::vector<std::string> notices;
    ZenityDialogs dialogs([&](const std::string& text) { notices.push_back(text); }, "towerloom-test-no-such-program");
    EXPECT_EQ(dialogs.chooseOpenFile(), "");
    EXPECT_EQ(dialogs.chooseSaveFile(), "");
    dialogs.showMessage("XML reading failed: File is malformed.", "XML Failure");

    // One notice per call, in call order, so notices[2] is the one from showMessage; it has to
    // carry caption and text because no window showed them.
    ASSERT_EQ(notices.size(), 3u);
    for (const std::string& notice : notices) EXPECT_EQ(notice.rfind("zenity not found", 0), 0u) << notice;
    EXPECT_NE(notices[2].find("XML Failure: XML reading failed: File is malformed."), std::string::npos);

    ZenityDialogs silent(nullptr, "towerloom-test-no-such-program");  // no sink: must not crash
    EXPECT_EQ(silent.chooseOpenFile(), "");
}

TEST(ScriptedDialogsTest, AnswersInOrderThenCancelsAndRecordsMessages) {
    ScriptedDialogs dialogs;
    dialogs.openAnswers = {"/a.xml", "/b.xml"};
    EXPECT_EQ(dialogs.chooseOpenFile(), "/a.xml");
    EXPECT_EQ(dialogs.chooseOpenFile(), "/b.xml");
    EXPECT_EQ(dialogs.chooseOpenFile(), "");
    EXPECT_EQ(dialogs.chooseSaveFile(), "");
    // Calls past the end of the answers count as well: two answers, three calls.
    EXPECT_EQ(dialogs.openCalls, 3);
    EXPECT_EQ(dialogs.saveCalls, 1);
    dialogs.showMessage("text", "caption");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Message holds the caption first, the reverse of showMessage's parameters.
    EXPECT_EQ(dialogs.messages[0], (ScriptedDialogs::Message{"caption", "text"}));
}

TEST(ExecutableDirectoryTest, IsTheFolderOfThisTestProgram) {
    const std::string dir = executableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // Relies on the test binary being named test_platform, and on the trailing slash to join the
    // two.
    EXPECT_TRUE(fs::exists(dir + "test_platform")) << dir;
}

TEST(ExecutableDirectoryTest, DirectoryOfCutsAfterTheLastSlash) {
    // The slash itself is kept, so "a/b/" comes back whole, while a bare "towerloom" gives an
    // empty string rather than "/".
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/towerloom", "/usr/bin/"}, {"/towerloom", "/"}, {"towerloom", ""}, {"a/b/", "a/b/"}, {"", ""},
    };
    for (const auto& [path, dir] : cases) EXPECT_EQ(directoryOf(path), dir) << path;
}

}  // namespace
}  // namespace towerloom
