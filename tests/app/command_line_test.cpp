// The window program's own arguments: --help and --version are answered in the terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace towerloom {
namespace {

// Status stays empty when the window should open; otherwise these tests expect 0 for an answer, 2
// for a refusal and 1 for failed output.
struct Answer {
    std::optional<int> status;
    std::string out;
    std::string err;
};

Answer answer(std::vector<const char*> args) {
    // The program name takes argv[0], so callers list only real arguments: {} becomes argc 1.
    args.insert(args.begin(), "towerloom");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Answer a;
    a.status = answerCommandLine(static_cast<int>(args.size()), args.data(), out, err);
    // Both streams were just written, so each must be rewound before it can be read back from its
    // first byte.
    for (auto [file, text] : {std::pair{out, &a.out}, std::pair{err, &a.err}}) {
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;) text->push_back(static_cast<char>(c));
        std::fclose(file);
    }
    return a;
}

TEST(CommandLine, HelpAndVersionAnswerInTheTerminalAndOthersAreRefused) {
    EXPECT_FALSE(answer({}).status.has_value()) << "no argument opens the window";

    for (const char* help : {"--help", "-h"}) {
        const Answer a = answer({help});
        EXPECT_EQ(a.status, 0);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(a.out.rfind("Usage: towerloom", 0), 0u) << a.out;
        EXPECT_TRUE(a.err.empty());
    }
    const Answer version = answer({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "towerloom 1.88\n");

    struct Case {
        std::vector<const char*> args;
        const char* says;
    };
    // Each option in the last case is valid alone; only the pair is refused.
    const Case refused[] = {
        {{"--helpme"}, "towerloom: unknown option --helpme (see towerloom --help)\n"},
        {{"scene.xml"}, "towerloom: unexpected argument scene.xml (see towerloom --help)\n"},
        {{"--help", "--version"}, "towerloom: one option at most (see towerloom --help)\n"},
    };
    for (const Case& c : refused) {
        const Answer a = answer(c.args);
        EXPECT_EQ(a.status, 2);
        EXPECT_EQ(a.err, c.says);
        EXPECT_TRUE(a.out.empty());
    }
}

TEST(CommandLine, AFullTerminalIsAFailure) {
    // Opening /dev/full succeeds but writes to it fail. The 15-byte version line fits in stdio's
    // buffer, so the error shows only once the stream is flushed.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    const char* args[] = {"towerloom", "--version"};
    EXPECT_EQ(answerCommandLine(2, args, full, stderr), 1);
    std::fclose(full);
}

}  // namespace
}  // namespace towerloom
