// The window's dialogs: a chooser runs as a child the caller never waits for; its answer reaches
// the workflow through `then`; messages wait their turn; a missing zenity still tells the user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/DialogsAsync.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A stand-in for zenity that stays open until the test writes "go" beside it, then appends its
// first argument to "shown", prints the prepared answer and exits with the prepared status.
class AsyncDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing X's in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/towerloom-async-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        program = (dir / "fake-zenity").string();
        std::ofstream script(program);
        // The script looks for "go" every 10 ms and deletes it before answering, so one "go"
        // releases one dialog and the next one started waits again. The answer and status are read
        // only after that, so a test may change them while the dialog is still open.
        script << "#!/bin/sh\n"
                  "here=$(dirname \"$0\")\n"
                  "while [ ! -e \"$here/go\" ]; do sleep 0.01; done\n"
                  "rm -f \"$here/go\"\n"
                  "printf '%s\\n' \"$1\" >> \"$here/shown\"\n"
                  "cat \"$here/answer\"\n"
                  "exit $(cat \"$here/status\")\n";
        // Closing flushes the script and drops the write handle; Linux refuses to execute a file
        // that is still open for writing.
        script.close();
        chmod(program.c_str(), 0755);
        answer("", 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Each temporary stream closes at the end of its statement, so both files are complete on
    // return. Call this before closeDialog, which lets the script go on to read them.
    void answer(const std::string& text, int status) {
        std::ofstream(dir / "answer") << text;
        std::ofstream(dir / "status") << status;
    }
    void closeDialog() { std::ofstream(dir / "go") << "go"; }
    // Polls as the idle tick does until something finishes (false after 10 s).
    bool pollUntilFinished(Dialogs& dialogs) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            if (dialogs.poll()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::vector<std::string> shown() const {
        std::ifstream in(dir / "shown");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir;
    std::string program;
    std::vector<std::string> notices;
    MessageSink sink = [this](const std::string& text) { notices.push_back(text); };
};

TEST_F(AsyncDialogsTest, AChooserNeverBlocksAndItsAnswerReachesTheWorkflowOnce) {
    struct Case {
        DialogKind kind;
        std::string output;
        int status;
        std::string path;
    };
    const Case cases[] = {
        {DialogKind::Open, "/home/u/my scenes/tower.xml\n", 0, "/home/u/my scenes/tower.xml"},
        {DialogKind::Save, "/home/u/new.xml\n", 0, "/home/u/new.xml"},
        {DialogKind::Export, "/home/u/x.glb\n", 0, "/home/u/x.glb"},
        {DialogKind::Open, "", 1, ""},                    // cancelled
        {DialogKind::Save, "/home/u/late.xml\n", 5, ""},  // no answer
    };
    AsyncZenityDialogs dialogs(sink, program);
    for (const Case& c : cases) {
        answer(c.output, c.status);
        std::vector<std::string> got;
        const auto start = Clock::now();
        // The workflow runs later, from inside poll, and holds references to got and c, so this
        // pass of the loop has to see it finish before they go out of scope.
        dialogs.ask(c.kind, [&] {
            const auto choose = [&] {
                switch (c.kind) {
                    case DialogKind::Save: return dialogs.chooseSaveFile();
                    case DialogKind::Export: return dialogs.chooseExportFile();
                    case DialogKind::Open: break;
                }
                return dialogs.chooseOpenFile();
            };
            got.push_back(choose());
            EXPECT_TRUE(got.back().empty() || c.status == 0);
        });
        // The script cannot exit before closeDialog further down, so ask has to return while the
        // child still runs; half a second leaves room for starting a process.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << "ask waited for the dialog";
        EXPECT_TRUE(dialogs.open());
        for (int k = 0; k < 5; ++k) EXPECT_FALSE(dialogs.poll());  // still open: nothing answered
        EXPECT_TRUE(got.empty());

        closeDialog();
        ASSERT_TRUE(pollUntilFinished(dialogs));
        // Comparing the whole vector checks the path and also that the workflow ran exactly once;
        // a cancel still calls it, with an empty path.
        EXPECT_EQ(got, std::vector<std::string>{c.path}) << c.output;
        EXPECT_FALSE(dialogs.open());
    }
    EXPECT_EQ(shown(), (std::vector<std::string>(5, "--file-selection")));
    EXPECT_TRUE(notices.empty());
}

TEST_F(AsyncDialogsTest, AMessageShownWhileAChooserIsOpenWaitsItsTurnAndNothingWaitsForIt) {
    AsyncZenityDialogs dialogs(sink, program);
    answer("/home/u/broken.xml\n", 0);
    bool failedLoadReported = false;
    dialogs.ask(DialogKind::Open, [&] {
        EXPECT_EQ(dialogs.chooseOpenFile(), "/home/u/broken.xml");
        dialogs.showMessage("XML reading failed: File is malformed.", "XML Failure");  // returns at once
        failedLoadReported = true;
    });
    dialogs.showMessage("queued behind the chooser", "Note");
    closeDialog();
    // The finish reported here is the chooser's. Its workflow runs within that poll and adds a
    // second message behind the one already queued.
    ASSERT_TRUE(pollUntilFinished(dialogs));
    EXPECT_TRUE(failedLoadReported);
    EXPECT_TRUE(dialogs.open());  // the two messages are still to be answered

    // One message is open at a time, so each pass prepares an answer, releases one script and
    // waits for its end before the next "go" is written. Two scripts at once would compete for the
    // same file.
    for (int k = 0; k < 2; ++k) {
        answer("", 0);
        closeDialog();
        ASSERT_TRUE(pollUntilFinished(dialogs));
    }
    EXPECT_FALSE(dialogs.open());
    EXPECT_EQ(shown(), (std::vector<std::string>{"--file-selection", "--info", "--info"}));
}

TEST(AsyncDialogsMissing, WithoutZenityTheWorkflowGetsACancelAndTheFallbackIsTold) {
    std::vector<std::string> notices;
    AsyncZenityDialogs dialogs([&](const std::string& text) { notices.push_back(text); },
                               "towerloom-test-no-such-program");
    int answered = 0;
    dialogs.ask(DialogKind::Open, [&] {
        EXPECT_EQ(dialogs.chooseOpenFile(), "");
        ++answered;
    });
    EXPECT_EQ(answered, 0);  // never from inside ask
    // There is no child to wait for, so a single poll must deliver the cancel.
    EXPECT_TRUE(dialogs.poll());
    EXPECT_EQ(answered, 1);
    dialogs.showMessage("text", "Caption");
    EXPECT_TRUE(dialogs.poll());
    EXPECT_FALSE(dialogs.open());
    // One notice comes from the chooser and one from the message, whose caption and text must be
    // in it or the user would never see them.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], ZenityDialogs::notFoundNotice());
    EXPECT_NE(notices[1].find("Caption: text"), std::string::npos);
}

TEST(DialogsSeam, DialogsThatAnswerAtOnceRunTheWorkflowInsideAsk) {
    // Overrides the blocking calls and inherits ask, open and poll, so the test exercises the
    // defaults of Dialogs: ask runs the workflow before it returns and leaves nothing open for
    // poll to finish.
    struct AtOnce : Dialogs {
        std::string chooseOpenFile() override { return "/a.xml"; }
        std::string chooseSaveFile() override { return ""; }
        void showMessage(const std::string&, const std::string&) override {}
    } dialogs;
    std::string got;
    dialogs.ask(DialogKind::Open, [&] { got = dialogs.chooseOpenFile(); });
    EXPECT_EQ(got, "/a.xml");
    EXPECT_FALSE(dialogs.open());
    EXPECT_FALSE(dialogs.poll());
}

}  // namespace
}  // namespace towerloom
