// How the command line reports: one line on stderr for a failure, files written whole or not
// at all, and a progress line only for a person watching a terminal.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "persistence/SceneFileWrite.h"

namespace towerloom {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // bad scene, bad arguments, or an output that could not be written

// Prints "towerloom-cli: <message>" on stderr as one line; returns kExitFailure. Warnings held
// back by `warn` are dropped: a run that fails says only why it failed.
int fail(const std::string& message);
// Appends `note` ("; 3 of 9 pieces written") to every failure line printed until it is set
// again ("" for none): work that fails part way says how far it got.
void noteOnFailure(const std::string& note);
// Holds back "towerloom-cli: warning: <message>" until `printWarnings`, so that a run that fails
// later prints one line, not a warning and then its failure.
void warn(const std::string& message);
// Prints the warnings held back (main does, once the command succeeded).
void printWarnings();

// `text` with control characters escaped so that it prints on one line: a newline as \n,
// every other control byte as \xNN.
std::string escapeControl(const std::string& text);

// The output path "-": standard output.
inline constexpr const char* kStandardOutput = "-";

// Replaces `path` with `bytes` (see replaceFilesContents: never a partial file; a pipe or a
// device is written into); "-" writes to standard output. False, with the failure and its
// cause reported, when it cannot.
bool writeOutput(const std::string& path, const std::string& bytes);
// Flushes standard output and says whether everything written to it (printf, iostreams and
// writeOutput's bytes) arrived: 0, or the errno value of the failure (a full disk, a pipe whose
// reader has gone, when SIGPIPE is ignored).
int flushStandardOutput();
// `code`, or kExitFailure after one line saying why when standard output could not take what a
// successful command wrote to it. Every command's exit code passes through this.
int finishStandardOutput(int code);
// Writes every file whole or none of them (an .obj with its .mtl; a command's picture with its
// mesh): all are staged before any replaces what was there. "-" is standard output, written
// once every other file is staged (bytes that went out cannot be taken back).
bool writeOutputs(std::vector<FileContents> files);
// True when `a` and `b` name the same output: both standard output ("-", /dev/stdout,
// /dev/fd/1), or the same file.
bool sameOutput(const std::string& a, const std::string& b);
// True when `path` is standard output ("-", /dev/stdout, /dev/fd/1, or a path to what it is).
bool isStandardOutput(const std::string& path);
// The system's text for an errno value, lower case as it reads inside a message ("no space
// left on device").
std::string errorText(int error);
// "cannot write <path>: <cause>" for a failed write.
std::string writeFailureText(const std::string& path, int error);

// The progress line: "<label>: <done>/<total> <unit>, <rate> <rateUnit>/s, <time> left";
// the rate and the time left only once something is done.
std::string progressLine(const std::string& label, long done, long total, const std::string& unit,
                         const std::string& rateUnit, double elapsedSeconds);

// One progress line on stderr, redrawn in place, drawn only when stderr is a terminal and the
// work has run longer than a second; erased when the work ends or fails.
class Progress {
public:
    Progress(std::string label, long total, std::string unit = "pieces", std::string rateUnit = "files",
             std::FILE* stream = stderr);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void step(long done);
    void stepAt(long done, long nowMs);  // `step` at a given time of the steady clock
    void erase();                        // takes the line off the terminal (before a message)

    static long nowMs();

private:
    std::string label_;
    long total_;
    std::string unit_;
    std::string rateUnit_;
    std::FILE* stream_;
    long startMs_;
    long lastDrawMs_ = 0;
    bool terminal_;
    size_t drawnWidth_ = 0;  // characters of the line on the terminal; 0: nothing drawn
};

}  // namespace towerloom
