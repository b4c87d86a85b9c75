/*
 * Carries a command's text out: messages as single lines on standard error, results to standard
 * output or files, and a progress line that gives way to messages. Failures and warnings both go
 * through printLine, which first takes the active progress line off the terminal. Standard output
 * is reached through stdio's buffer and also by direct descriptor writes, so flushStandardOutput
 * runs before the direct ones to keep the bytes in order. Held warnings, the failure note, the
 * active progress line and the remembered write error are shared by these functions without locks.
 */
#include "cli/CliOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>

namespace towerloom {
namespace {

constexpr long kProgressDelayMs = 1000;  // shorter work shows no progress line
constexpr long kRedrawMs = 200;          // a terminal need not be redrawn more often than this

// Filled by warn() and kept back until printWarnings() prints them or fail() drops them.
std::vector<std::string> heldWarnings;
std::string failureNote;             // appended to failure lines
Progress* activeProgress = nullptr;  // the line on the terminal a message must first take away

void printLine(const std::string& prefix, const std::string& message) {
    if (activeProgress != nullptr) activeProgress->erase();
    std::fprintf(stderr, "towerloom-cli: %s%s\n", prefix.c_str(), escapeControl(message).c_str());
}

std::string formatted(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "17 s", "3 min 5 s", "2 h 5 min".
std::string duration(double seconds) {
    const long whole = std::max(1L, std::lround(seconds));  // never "0 s left" while work remains
    // The unit is chosen after rounding, so 59.6 becomes 60 and reads "1 min 0 s", not "60 s".
    // From an hour on the seconds are dropped: 3725 gives "1 h 2 min".
    if (whole < 60) return std::to_string(whole) + " s";
    if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

int standardOutputError = 0;  // the first failure of a write to standard output

// Returns 0 or the errno of the failure. Text still in stdio's buffer goes out first, or it would
// land after these bytes.
int writeStandardOutput(const std::string& bytes) {
    if (const int error = flushStandardOutput()) return error;
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from what was accepted, and a
        // call interrupted by a signal is repeated.
        const ssize_t wrote = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            // A direct write leaves no error flag on stdout, so the error is kept here for later
            // calls of flushStandardOutput to report.
            standardOutputError = errno;
            return errno;
        }
        done += static_cast<size_t>(wrote);
    }
    return 0;
}

}  // namespace

std::string escapeControl(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
        // bytes below. As unsigned values they are copied unchanged, which keeps UTF-8 text
        // readable.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// Drops the held warnings so that the failure stands alone, and returns the exit code so that a
// command can return the call directly.
int fail(const std::string& message) {
    heldWarnings.clear();
    printLine("", message + failureNote);
    return kExitFailure;
}

void noteOnFailure(const std::string& note) { failureNote = note; }

void warn(const std::string& message) { heldWarnings.push_back(message); }

void printWarnings() {
    for (const std::string& message : heldWarnings) printLine("warning: ", message);
    heldWarnings.clear();
}

std::string errorText(int error) { return systemErrorText(error); }

std::string writeFailureText(const std::string& path, int error) {
    std::string cause = errorText(error);
    if (error == ENOENT || error == EACCES || error == EPERM) cause += " (is the folder there and writable?)";
    return "cannot write " + (path == kStandardOutput ? std::string("standard output") : path) + ": " + cause;
}

// Returns false after the failure has already been printed, so a caller need not report it again.
bool writeOutput(const std::string& path, const std::string& bytes) {
    if (path == kStandardOutput) {
        const int error = writeStandardOutput(bytes);
        if (error != 0) fail(writeFailureText(path, error));
        return error == 0;
    }
    return writeOutputs({{path, bytes}});
}

int flushStandardOutput() {
    // iostreams write through stdio's buffer (synced with it), so flushing stdio flushes both.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    // Saved at once, since flushing cout may change errno. A failed flush that left errno at 0 is
    // reported as EIO, because 0 would read as success.
    const int error = errno;
    std::cout.flush();
    if (!flushed) return error != 0 ? error : EIO;
    // An earlier buffered write that failed leaves only the error flag (and its errno is gone).
    if (std::ferror(stdout) || std::cout.bad()) return standardOutputError != 0 ? standardOutputError : EIO;
    return standardOutputError;
}

// Only a successful code is replaced by a flush failure; a command that already failed keeps its
// own code and prints no second message.
int finishStandardOutput(int code) {
    const int error = flushStandardOutput();
    if (error == 0 || code != kExitOk) return code;
    return fail(writeFailureText(kStandardOutput, error));
}

// The list is taken by value because entries for standard output get their descriptor filled in
// here. A failed flush returns before replaceFilesContents is called, so no file has been replaced
// by then.
bool writeOutputs(std::vector<FileContents> files) {
    for (FileContents& file : files) {
        if (file.path != kStandardOutput) continue;
        if (const int error = flushStandardOutput()) {
            fail(writeFailureText(kStandardOutput, error));
            return false;
        }
        file.descriptor = STDOUT_FILENO;
    }
    const FileWriteResult result = replaceFilesContents(files);
    if (!result) fail(writeFailureText(result.path, result.error));
    return static_cast<bool>(result);
}

bool isStandardOutput(const std::string& path) {
    if (path == kStandardOutput || path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1")
        return true;
    struct stat out, named;
    // Device and inode together identify a file, so a path is also recognised when standard output
    // was redirected to it. A path that cannot be examined counts as different.
    return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &named) == 0 && out.st_dev == named.st_dev &&
           out.st_ino == named.st_ino;
}

bool sameOutput(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (isStandardOutput(a) && isStandardOutput(b)) return true;
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string progressLine(const std::string& label, long done, long total, const std::string& unit,
                         const std::string& rateUnit, double elapsedSeconds) {
    std::string line = label + ": " + std::to_string(done) + "/" + std::to_string(total) + " " + unit;
    if (done <= 0 || elapsedSeconds <= 0) return line;
    // For 30 of 90 after 60 seconds the rate is 0.5 per second, and the remaining 60 give "2 min 0
    // s left". The early return above keeps the rate above zero for this division.
    const double rate = done / elapsedSeconds;
    line += ", " + formatted(rate < 0.1 ? "%.2f" : rate < 100 ? "%.1f" : "%.0f", rate) + " " + rateUnit + "/s";
    if (done < total) line += ", " + duration((total - done) / rate) + " left";
    return line;
}

Progress::Progress(std::string label, long total, std::string unit, std::string rateUnit, std::FILE* stream)
    : label_(std::move(label)),
      total_(total),
      unit_(std::move(unit)),
      rateUnit_(std::move(rateUnit)),
      stream_(stream),
      startMs_(nowMs()),
      terminal_(isatty(fileno(stream)) == 1) {
    activeProgress = this;
}

Progress::~Progress() {
    erase();
    // A Progress created later may have taken the place, and its registration must survive this
    // one's end.
    if (activeProgress == this) activeProgress = nullptr;
}

long Progress::nowMs() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Progress::step(long done) { stepAt(done, nowMs()); }

void Progress::stepAt(long done, long now) {
    if (!terminal_ || total_ <= 0) return;
    if (now - startMs_ < kProgressDelayMs) return;
    // The last step is drawn however soon it comes. After an erase drawnWidth_ is 0, so the line
    // returns at the next step without waiting out the interval.
    if (drawnWidth_ > 0 && now - lastDrawMs_ < kRedrawMs && done < total_) return;
    lastDrawMs_ = now;
    const std::string line = progressLine(label_, done, total_, unit_, rateUnit_, (now - startMs_) / 1000.0);
    // Blanks over what is left of a longer line drawn before.
    const size_t blanks = drawnWidth_ > line.size() ? drawnWidth_ - line.size() : 0;
    std::fprintf(stream_, "\r%s%*s", line.c_str(), static_cast<int>(blanks), "");
    // The blanks leave the cursor beyond the text, so the line is written again to put it at the
    // end. Going from 40 characters to 37 needs 3 blanks.
    if (blanks > 0) std::fprintf(stream_, "\r%s", line.c_str());
    std::fflush(stream_);
    drawnWidth_ = line.size();
}

void Progress::erase() {
    // Zero width means nothing is on the terminal, so a stream that is not a terminal gets no
    // control characters from here either.
    if (drawnWidth_ == 0) return;
    std::fprintf(stream_, "\r%*s\r", static_cast<int>(drawnWidth_), "");
    std::fflush(stream_);
    drawnWidth_ = 0;
}

}  // namespace towerloom
