// ZenityDialogs: the desktop's own file choosers and message boxes, by running the zenity program
// with an argument vector (never through a shell) and waiting for it to exit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace towerloom {

// Receives a one-line notice the application shows in its window (used when zenity is missing).
using MessageSink = std::function<void(const std::string& text)>;

struct ProgramRun;

class ZenityDialogs : public Dialogs {
public:
    // `fallback` may be empty (notices are then dropped); `program` is looked up on PATH.
    explicit ZenityDialogs(MessageSink fallback, std::string program = "zenity");

    std::string chooseOpenFile() override;    // "" on cancel or when zenity cannot run (fallback told)
    std::string chooseSaveFile() override;    // "" on cancel or when zenity cannot run (fallback told)
    std::string chooseExportFile() override;  // as chooseSaveFile, filtered for ".glb" files
    void showMessage(const std::string& text,
                     const std::string& caption) override;  // fallback gets "caption: text" without zenity
    // zenity's question; Cancel when zenity cannot run (fallback told: closing then needs the
    // scene saved, or its changes undone).
    CloseChoice chooseBeforeClosing(const std::string& question) override;

    // Folders (ending with '/') the open and the save dialog start in; empty: zenity's own choice.
    void setStartFolders(std::string openFolder, std::string saveFolder);

    // The argument vectors (without the program name) of the three dialogs.
    static std::vector<std::string> openArguments(const std::string& startFolder = "");
    static std::vector<std::string> saveArguments(const std::string& startFolder = "");
    static std::vector<std::string> exportArguments(const std::string& startFolder = "");
    static std::vector<std::string> messageArguments(const std::string& text, const std::string& caption);
    static std::vector<std::string> closeQuestionArguments(const std::string& question);
    // The button a run of the close question answered: Save exits 0, Discard prints its label.
    static CloseChoice closeChoiceOf(const ProgramRun& run);

    static constexpr const char* kNotFound = "zenity not found";  // start of every fallback notice
    static std::string notFoundNotice();                          // a chooser could not be shown
    static std::string messageNotice(const std::string& text, const std::string& caption);  // nor a message box
    static std::string closeQuestionNotice();                                               // nor the close question

private:
    std::string chooseFile(const std::vector<std::string>& arguments);
    void tellFallback(const std::string& text) const;

    MessageSink fallback_;
    std::string program_;
    std::string openFolder_;
    std::string saveFolder_;
};

// Result of running a program to completion.
struct ProgramRun {
    bool started = false;  // false when the program could not be found or executed
    int exitStatus = -1;   // exit code; -1 when it ended by a signal
    std::string output;    // everything it wrote to standard output
};

// Runs `program` (searched on PATH) with `arguments`, stdin and stderr on /dev/null, collects
// its standard output and waits for it to end. No shell is involved.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments);

// Starts `program` as runProgram does, without waiting: `pid` is the child, `outputFd` the read
// end of its standard output (close-on-exec; the caller closes it). False when it could not start.
bool spawnProgram(const std::string& program, const std::vector<std::string>& arguments, int& pid, int& outputFd);
// The exit code in a waitpid status, -1 when the program ended by a signal.
int exitStatusOf(int waitStatus);
// The path a file chooser's run answered: its output without the final newline after exit code 0;
// "" for a cancel, any other code or a program that did not start.
std::string chosenPath(ProgramRun run);

}  // namespace towerloom
