/*
 * Matches a lone argument against the known options and turns the outcome, including a failed
 * write, into an exit status.
 */
#include "app/CommandLine.h"

#include <string>

#include "serial/Version.h"

namespace towerloom {
namespace {

constexpr const char* kUsage =
    "Usage: towerloom [--help | --version]\n"
    "Opens the Towerloom window: design procedurally generated storeys of rooms, junctions,\n"
    "blocks and elevator shafts, walk through them and save the scene as XML.\n"
    "Press F1 in the window for its keys. The command line without a window is towerloom-cli.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n";

// A write to a full or closed terminal is a failure, not a success.
bool print(std::FILE* stream, const std::string& text) {
    // fputs may only fill the stream's buffer, so the flush is what brings a write error to light
    // here.
    return std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
}

}  // namespace

std::optional<int> answerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    // Also covers an argc of 0, so argv[1] is read only when it exists.
    if (argc <= 1) return std::nullopt;
    const std::string first = argv[1];
    if (argc == 2 && (first == "--help" || first == "-h")) return print(out, kUsage) ? 0 : 1;
    if (argc == 2 && first == "--version") return print(out, std::string("towerloom ") + kVersionText + "\n") ? 0 : 1;
    // The count is tested first, so "--help x" is refused too. rfind from position 0 is a prefix
    // test: "-x" is an unknown option, "x" an unexpected argument.
    const std::string what = argc > 2                   ? std::string("one option at most")
                             : first.rfind('-', 0) == 0 ? "unknown option " + first
                                                        : "unexpected argument " + first;
    print(err, "towerloom: " + what + " (see towerloom --help)\n");
    return 2;
}

}  // namespace towerloom
