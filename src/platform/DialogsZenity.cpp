/*
 * Runs zenity as a child process and turns its exit code and standard output into a path or a
 * close choice. The dialog methods build an argument vector, pass it to runProgram and read the
 * ProgramRun that comes back. Underneath, spawnProgram hands over a process id and the read end of
 * a pipe, which runProgram drains before it reaps the child. When the program did not start, the
 * fallback gets a notice and the caller gets the same answer as for a cancel. The argument
 * builders, notices and result readers use no object state, so code that does not wait can share
 * them.
 */
#include "platform/DialogsZenity.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <utility>

extern char** environ;

namespace towerloom {
namespace {

constexpr const char* kTitle = "RUVAVA";
// zenity's filter syntax is "NAME | PATTERN ..."; the first filter is the one selected.
constexpr const char* kXmlFilter = "--file-filter=XML Files (*.xml) | *.xml";
constexpr const char* kAllFilter = "--file-filter=All Files | *";
constexpr const char* kSaveLabel = "Save";
constexpr const char* kDiscardLabel = "Discard";
// A shell that cannot execute a program exits with 127; posix_spawnp may report it the same way.
constexpr int kExecFailedStatus = 127;

}  // namespace

// On success the caller owns two things: the read end, to close, and the child, to reap. On
// failure both pipe ends are closed and `pid` and `outputFd` keep their old values.
bool spawnProgram(const std::string& program, const std::vector<std::string>& arguments, int& pid, int& outputFd) {
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile; a stray copy of the
    // write end would hold back end of file on the read end. The copy that dup2 makes for the
    // child's standard output does not carry the flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;

    std::vector<std::string> argvStore;
    argvStore.reserve(arguments.size() + 1);
    argvStore.push_back(program);
    argvStore.insert(argvStore.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of argvStore, so they are taken only after its last
    // insertion: a reallocation afterwards could leave them dangling. The closing nullptr marks
    // the end of the vector.
    std::vector<char*> argv;
    for (std::string& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // zenity chatters toolkit warnings on stderr; they are not the program's business.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t child = -1;
    const int spawned = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before anyone reads: while it is open, read()
    // would keep waiting after the child has exited.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }
    pid = child;
    outputFd = pipeEnds[0];
    return true;
}

int exitStatusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

// Drains the pipe first and waits second. A child that writes more than the pipe can hold blocks
// until someone reads, so waiting for its exit first could deadlock.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    ProgramRun run;
    int child = -1;
    int output = -1;
    if (!spawnProgram(program, arguments, child, output)) return run;

    char chunk[4096];
    for (;;) {
        // A read interrupted by a signal (EINTR) is tried again; end of file or any other error
        // ends the loop and keeps what was collected so far.
        const ssize_t got = read(output, chunk, sizeof chunk);
        if (got > 0) {
            run.output.append(chunk, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(output);

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            // Reaped elsewhere (SIGCHLD ignored): it ran, its answer is unknown.
            run.started = true;
            // exitStatus is still -1 here, so chosenPath answers "" and closeChoiceOf answers
            // Cancel, without a notice to the fallback.
            return run;
        }
    }
    run.exitStatus = exitStatusOf(status);
    // Exit code 127 counts as not started, which is what makes the callers tell the fallback. A
    // child ended by a signal has -1 and still counts as started.
    run.started = run.exitStatus != kExecFailedStatus;
    return run;
}

std::string chosenPath(ProgramRun run) {
    // 0 is a choice; 1 is Cancel or a closed window; anything else is no answer either.
    if (!run.started || run.exitStatus != 0) return std::string();
    // Removes one newline only, since a file name may itself end in one: "/a/b\n" becomes "/a/b",
    // and "/a/b\n\n" becomes "/a/b\n".
    if (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
    return run.output;
}

ZenityDialogs::ZenityDialogs(MessageSink fallback, std::string program)
    : fallback_(std::move(fallback)), program_(std::move(program)) {}

void ZenityDialogs::setStartFolders(std::string openFolder, std::string saveFolder) {
    openFolder_ = std::move(openFolder);
    saveFolder_ = std::move(saveFolder);
}

std::vector<std::string> ZenityDialogs::openArguments(const std::string& startFolder) {
    std::vector<std::string> arguments{"--file-selection", std::string("--title=") + kTitle, kXmlFilter, kAllFilter};
    // A name ending in '/' makes zenity open that folder with nothing selected.
    if (!startFolder.empty()) arguments.push_back("--filename=" + startFolder);
    return arguments;
}

std::vector<std::string> ZenityDialogs::saveArguments(const std::string& startFolder) {
    std::vector<std::string> arguments{
        "--file-selection", "--save", "--confirm-overwrite", std::string("--title=") + kTitle, kXmlFilter, kAllFilter};
    if (!startFolder.empty()) arguments.push_back("--filename=" + startFolder);
    return arguments;
}

std::vector<std::string> ZenityDialogs::exportArguments(const std::string& startFolder) {
    std::vector<std::string> arguments{"--file-selection",
                                       "--save",
                                       "--confirm-overwrite",
                                       std::string("--title=") + kTitle,
                                       "--file-filter=glTF binary (*.glb) | *.glb",
                                       kAllFilter};
    if (!startFolder.empty()) arguments.push_back("--filename=" + startFolder);
    return arguments;
}

std::vector<std::string> ZenityDialogs::messageArguments(const std::string& text, const std::string& caption) {
    // Without --no-markup, characters such as & and < in the text would be read as markup.
    return {"--info", "--no-markup", "--title=" + caption, "--text=" + text};
}

std::vector<std::string> ZenityDialogs::closeQuestionArguments(const std::string& question) {
    return {"--question",
            "--no-markup",
            std::string("--title=") + kCloseQuestionTitle,
            "--text=" + question,
            "--ok-label=" + std::string(kSaveLabel),
            "--cancel-label=Cancel",
            "--extra-button=" + std::string(kDiscardLabel)};
}

// Exit code 1 is shared by two buttons, so the output decides: 1 with "Discard\n" is Discard, 1
// with nothing printed is Cancel. Every other outcome except exit code 0 falls to Cancel, so a
// failed run is not taken for permission to drop changes.
CloseChoice ZenityDialogs::closeChoiceOf(const ProgramRun& run) {
    if (!run.started) return CloseChoice::Cancel;
    if (run.exitStatus == 0) return CloseChoice::Save;
    // An extra button prints its label and exits 1, as Cancel does without printing.
    std::string output = run.output;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return run.exitStatus == 1 && output == kDiscardLabel ? CloseChoice::Discard : CloseChoice::Cancel;
}

CloseChoice ZenityDialogs::chooseBeforeClosing(const std::string& question) {
    const ProgramRun run = runProgram(program_, closeQuestionArguments(question));
    if (!run.started) tellFallback(closeQuestionNotice());
    return closeChoiceOf(run);
}

std::string ZenityDialogs::closeQuestionNotice() {
    return std::string(kNotFound) + ": the window cannot ask whether to save; save the scene, then close it.";
}

std::string ZenityDialogs::chooseOpenFile() { return chooseFile(openArguments(openFolder_)); }

std::string ZenityDialogs::chooseSaveFile() { return chooseFile(saveArguments(saveFolder_)); }

// Exports have no folder of their own and start in the save folder.
std::string ZenityDialogs::chooseExportFile() { return chooseFile(exportArguments(saveFolder_)); }

std::string ZenityDialogs::chooseFile(const std::vector<std::string>& arguments) {
    ProgramRun run = runProgram(program_, arguments);
    // Only a failed start is reported; a cancel also ends in "" but stays silent.
    if (!run.started) {
        tellFallback(notFoundNotice());
        return std::string();
    }
    return chosenPath(std::move(run));
}

std::string ZenityDialogs::notFoundNotice() {
    return std::string(kNotFound) + ": no file dialog can be shown; install zenity.";
}

std::string ZenityDialogs::messageNotice(const std::string& text, const std::string& caption) {
    return std::string(kNotFound) + ". " + caption + ": " + text;
}

void ZenityDialogs::showMessage(const std::string& text, const std::string& caption) {
    const ProgramRun run = runProgram(program_, messageArguments(text, caption));
    if (!run.started) tellFallback(messageNotice(text, caption));
}

void ZenityDialogs::tellFallback(const std::string& text) const {
    if (fallback_) fallback_(text);
}

}  // namespace towerloom
