// The window's dialogs: zenity run as a child process that the window never waits for. A dialog
// is started, and its pipe and exit are looked at without blocking once per idle tick, so the
// views keep drawing (and the cars moving) while it is open; the answer then goes to the
// workflow that asked, exactly as a waiting dialog would have given it.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/DialogsZenity.h"

namespace towerloom {

// One program running as a child, with its standard output collected without waiting.
class DialogProcess {
public:
    DialogProcess() = default;
    ~DialogProcess();  // a child still running is ended (SIGTERM) and reaped
    DialogProcess(const DialogProcess&) = delete;
    DialogProcess& operator=(const DialogProcess&) = delete;

    // Starts `program` (searched on PATH) with `arguments`, stdin and stderr on /dev/null. False
    // when it could not start (result().started is then false). One child at a time.
    bool start(const std::string& program, const std::vector<std::string>& arguments);
    // Reads what the child wrote so far and looks whether it has ended; never blocks. True once
    // it has ended and its whole output is in result() (also for a child that never started).
    bool poll();
    bool running() const { return pid_ > 0; }
    const ProgramRun& result() const { return run_; }

private:
    void finish(int exitStatus);

    int pid_ = -1;
    int output_ = -1;
    ProgramRun run_;
};

class AsyncZenityDialogs : public Dialogs {
public:
    // `fallback` receives the notice when zenity cannot run (may be empty); `program` is looked up on PATH.
    explicit AsyncZenityDialogs(MessageSink fallback, std::string program = "zenity");

    void setStartFolders(std::string openFolder, std::string saveFolder);

    // Starts the chooser now (or after the dialog already open) and returns; the answer runs
    // `then` from a later poll(). A chooser that cannot be shown answers "" and tells the fallback.
    void ask(DialogKind kind, std::function<void()> then) override;
    bool open() const override { return process_.running() || !queue_.empty() || current_.has_value(); }
    bool poll() override;

    // Inside `then`: the answer of the chooser asked for. Otherwise (a workflow that asks without
    // ask()) the chooser is shown and waited for, as ZenityDialogs does.
    std::string chooseOpenFile() override;
    std::string chooseSaveFile() override;
    std::string chooseExportFile() override;
    // Shown once no other dialog is open; never waits.
    void showMessage(const std::string& text, const std::string& caption) override;
    // Shown once no other dialog is open; `then` runs with the answer from a later poll() (Cancel
    // when zenity cannot run, the fallback told).
    void askBeforeClosing(const std::string& question, std::function<void(CloseChoice)> then) override;

private:
    struct Request {
        bool message = false;  // a message box, else a chooser of `kind`
        DialogKind kind = DialogKind::Open;
        std::vector<std::string> arguments;
        std::string notice;                         // for the fallback when zenity cannot run
        std::function<void()> then;                 // a chooser's continuation
        std::function<void(CloseChoice)> answered;  // set for the close question: its continuation
    };
    struct Answer {
        DialogKind kind;
        std::string path;
    };

    std::vector<std::string> chooserArguments(DialogKind kind) const;
    std::string answerFor(DialogKind kind);
    void startNext();
    void finishCurrent();

    MessageSink fallback_;
    std::string program_;
    std::string openFolder_;
    std::string saveFolder_;
    ZenityDialogs waiting_;           // for a chooser asked outside ask()
    std::deque<Request> queue_;       // waiting to be shown, first first
    std::optional<Request> current_;  // on screen (or could not start: finished at the next poll)
    DialogProcess process_;
    std::optional<Answer> answer_;  // while a `then` runs
};

}  // namespace towerloom
