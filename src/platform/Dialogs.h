// Dialogs: the file choosers and message box the scene workflows talk to the user with.
//
// The workflows ask synchronously: a choose call returns the answer. The window never waits for a
// dialog: it calls ask() first, which shows the chooser and returns at once, and the workflow runs
// in `then` once the user has answered, its choose call returning that answer. Dialogs that answer
// at once (scripted answers in tests) run `then` straight away and let the workflow ask as it goes.
#pragma once

#include <functional>
#include <string>

namespace towerloom {

enum class DialogKind { Open, Save, Export };

// The answer to "save the changes before closing?".
enum class CloseChoice { Save, Discard, Cancel };
inline constexpr const char* kCloseQuestionTitle = "Unsaved changes";

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual std::string
    chooseOpenFile() = 0;  // full path of the chosen file; empty when cancelled (the file need not exist)
    virtual std::string
    chooseSaveFile() = 0;  // full path to save to, overwrite already confirmed; empty when cancelled
    // As chooseSaveFile, for a glTF export (its own file filter); by default the scene's save dialog.
    virtual std::string chooseExportFile() { return chooseSaveFile(); }
    virtual void showMessage(const std::string& text,
                             const std::string& caption) = 0;  // information box with an OK button
    // A question with the buttons Save, Discard and Cancel, titled kCloseQuestionTitle; closing it
    // any other way is Cancel. By default nothing can be asked, and Cancel loses nothing.
    virtual CloseChoice chooseBeforeClosing(const std::string& question) {
        (void)question;
        return CloseChoice::Cancel;
    }
    // Shows that question and runs `then` with the answer once it is given; by default at once.
    virtual void askBeforeClosing(const std::string& question, std::function<void(CloseChoice)> then) {
        const CloseChoice choice = chooseBeforeClosing(question);
        if (then) then(choice);
    }

    // Shows the chooser of `kind`; once it is answered runs `then`, in which the choose call of that
    // kind returns the answer. By default `then` runs now and the choose call asks.
    virtual void ask(DialogKind kind, std::function<void()> then) {
        (void)kind;
        if (then) then();
    }
    // True while a dialog is on screen or waits to be shown (the window then ignores input).
    virtual bool open() const { return false; }
    // Collects an answer without waiting and runs what waited for it; true when anything finished.
    virtual bool poll() { return false; }
};

}  // namespace towerloom
