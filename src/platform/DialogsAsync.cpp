#include "platform/DialogsAsync.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <utility>

namespace towerloom {

namespace {

// The dialog child of the moment, so that it never outlives the program: a dialog left on the
// desktop by a program that has gone could only mislead. Ended at exit and on the termination
// signals (kill is safe in a signal handler).
volatile sig_atomic_t gDialogChild = 0;

void endDialogChild() {
    const pid_t child = static_cast<pid_t>(gDialogChild);
    if (child > 0) kill(child, SIGTERM);
}

void onTermination(int signal) {
    endDialogChild();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void endDialogsWithTheProgram() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(endDialogChild);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(signal, onTermination);
    }
}

}  // namespace

DialogProcess::~DialogProcess() {
    if (output_ >= 0) close(output_);
    if (pid_ > 0) {
        if (gDialogChild == pid_) gDialogChild = 0;
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
}

bool DialogProcess::start(const std::string& program, const std::vector<std::string>& arguments) {
    run_ = ProgramRun{};
    if (running()) return false;
    int child = -1;
    int output = -1;
    if (!spawnProgram(program, arguments, child, output)) return false;
    fcntl(output, F_SETFL, fcntl(output, F_GETFL) | O_NONBLOCK);
    pid_ = child;
    output_ = output;
    run_.started = true;
    endDialogsWithTheProgram();
    gDialogChild = child;
    return true;
}

bool DialogProcess::poll() {
    if (!running()) return true;
    char chunk[4096];
    bool ended = false;  // the pipe reached its end: the child closed it (it exits)
    for (;;) {
        const ssize_t got = read(output_, chunk, sizeof chunk);
        if (got > 0) {
            run_.output.append(chunk, static_cast<size_t>(got));
        } else if (got == 0) {
            ended = true;
            break;
        } else if (errno != EINTR) {
            break;  // EAGAIN: nothing more for now
        }
    }
    int status = 0;
    const pid_t reaped = waitpid(pid_, &status, WNOHANG);
    if (reaped == 0) return false;  // still running (or only its output is closed: look again later)
    if (reaped < 0) {
        if (errno == EINTR) return false;
        finish(-1);  // reaped elsewhere (SIGCHLD ignored): it ran, its answer is unknown
        return true;
    }
    if (!ended) {
        // It has exited: what it wrote is all in the pipe now.
        for (ssize_t got; (got = read(output_, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR);) {
            if (got > 0) run_.output.append(chunk, static_cast<size_t>(got));
        }
    }
    finish(exitStatusOf(status));
    return true;
}

void DialogProcess::finish(int exitStatus) {
    if (gDialogChild == pid_) gDialogChild = 0;
    close(output_);
    output_ = -1;
    pid_ = -1;
    run_.exitStatus = exitStatus;
    // A program posix_spawnp could not execute exits with 127, as a shell reports it.
    if (exitStatus == 127) run_.started = false;
}

AsyncZenityDialogs::AsyncZenityDialogs(MessageSink fallback, std::string program)
    : fallback_(std::move(fallback)), program_(std::move(program)), waiting_(fallback_, program_) {}

void AsyncZenityDialogs::setStartFolders(std::string openFolder, std::string saveFolder) {
    openFolder_ = std::move(openFolder);
    saveFolder_ = std::move(saveFolder);
    waiting_.setStartFolders(openFolder_, saveFolder_);
}

std::vector<std::string> AsyncZenityDialogs::chooserArguments(DialogKind kind) const {
    switch (kind) {
        case DialogKind::Save: return ZenityDialogs::saveArguments(saveFolder_);
        case DialogKind::Export: return ZenityDialogs::exportArguments(saveFolder_);
        case DialogKind::Open: break;
    }
    return ZenityDialogs::openArguments(openFolder_);
}

void AsyncZenityDialogs::ask(DialogKind kind, std::function<void()> then) {
    queue_.push_back(Request{false, kind, chooserArguments(kind), ZenityDialogs::notFoundNotice(), std::move(then)});
    startNext();
}

void AsyncZenityDialogs::showMessage(const std::string& text, const std::string& caption) {
    queue_.push_back(Request{true, DialogKind::Open, ZenityDialogs::messageArguments(text, caption),
                             ZenityDialogs::messageNotice(text, caption), nullptr});
    startNext();
}

void AsyncZenityDialogs::askBeforeClosing(const std::string& question, std::function<void(CloseChoice)> then) {
    Request request{true, DialogKind::Open, ZenityDialogs::closeQuestionArguments(question),
                    ZenityDialogs::closeQuestionNotice(), nullptr};
    // Never empty, so that the answer is told even when nobody waits for it.
    request.answered = then ? std::move(then) : [](CloseChoice) {};
    queue_.push_back(std::move(request));
    startNext();
}

void AsyncZenityDialogs::startNext() {
    if (current_.has_value() || queue_.empty()) return;
    current_ = std::move(queue_.front());
    queue_.pop_front();
    process_.start(program_, current_->arguments);  // one that cannot start is finished by the next poll
}

bool AsyncZenityDialogs::poll() {
    bool finished = false;
    // A chooser's `then` may show messages; each round finishes one dialog and starts the next,
    // and a dialog that could not start finishes in the same call.
    while (current_.has_value() && process_.poll()) {
        finishCurrent();
        finished = true;
        startNext();
    }
    return finished;
}

void AsyncZenityDialogs::finishCurrent() {
    Request request = std::move(*current_);
    current_.reset();
    const ProgramRun& run = process_.result();
    if (!run.started && fallback_) fallback_(request.notice);
    if (request.answered) {
        request.answered(ZenityDialogs::closeChoiceOf(run));
        return;
    }
    if (request.message) return;
    answer_ = Answer{request.kind, chosenPath(run)};
    if (request.then) request.then();
    answer_.reset();
}

std::string AsyncZenityDialogs::answerFor(DialogKind kind) {
    if (answer_.has_value() && answer_->kind == kind) {
        std::string path = std::move(answer_->path);
        answer_.reset();  // one answer per question
        return path;
    }
    switch (kind) {
        case DialogKind::Save: return waiting_.chooseSaveFile();
        case DialogKind::Export: return waiting_.chooseExportFile();
        case DialogKind::Open: break;
    }
    return waiting_.chooseOpenFile();
}

std::string AsyncZenityDialogs::chooseOpenFile() { return answerFor(DialogKind::Open); }
std::string AsyncZenityDialogs::chooseSaveFile() { return answerFor(DialogKind::Save); }
std::string AsyncZenityDialogs::chooseExportFile() { return answerFor(DialogKind::Export); }

}  // namespace towerloom
