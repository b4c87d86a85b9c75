// How the command line reports: one line on stderr for a failure, files written whole or not
// at all, and a progress bar only for a person watching a terminal.
#pragma once

#include <string>

namespace towerloom {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // bad scene, bad arguments, or an output that could not be written

// Prints "towerloom-cli: <message>" on stderr; returns kExitFailure.
int fail(const std::string& message);
void warn(const std::string& message);  // "towerloom-cli: warning: <message>" on stderr

// Replaces `path` with `bytes` through a temporary file and a rename (never a partial file).
// False, with a failure reported, when it cannot.
bool writeOutput(const std::string& path, const std::string& bytes);

// A bar on stderr, drawn only when stderr is a terminal and the work has taken more than a moment.
class Progress {
public:
    Progress(std::string label, long total);
    ~Progress();  // ends the line if a bar was drawn
    void step(long done);

private:
    std::string label_;
    long total_;
    long startMs_;
    bool terminal_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

}  // namespace towerloom
