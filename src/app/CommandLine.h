// CommandLine: what the window program answers in the terminal, before any window opens.
// "--help" and "--version" print and exit 0; any other argument is refused with one line on
// stderr (exit 2); no argument opens the window.
#pragma once

#include <cstdio>
#include <optional>

namespace towerloom {

// The exit status when the arguments were answered in the terminal; nothing when the window
// should open. `out` receives help and version, `err` the refusal.
std::optional<int> answerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace towerloom
