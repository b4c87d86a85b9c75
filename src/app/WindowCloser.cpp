/*
 * Decides whether a close request ends the program at once or waits for an answer. requested()
 * quits for an unchanged scene and otherwise opens the question, whose answer comes back to
 * answered(); Save goes on to saveThenQuit(). The asking_ flag spans this chain and holds back
 * repeated requests.
 */
#include "app/WindowCloser.h"

#include <utility>

#include "persistence/SceneEditor.h"

namespace towerloom {

std::string closeQuestion(const std::string& sceneFile) {
    const std::string::size_type slash = sceneFile.find_last_of('/');
    // The empty path is tested first, as it has no slash either. For "scenes/a.txt" the slash is
    // at 6, so substr(7) gives "a.txt".
    const std::string name = sceneFile.empty()            ? std::string("the unsaved scene")
                             : slash == std::string::npos ? sceneFile
                                                          : sceneFile.substr(slash + 1);
    return "Save the changes to " + name + " before closing? Without saving they are lost.";
}

WindowCloser::WindowCloser(SceneEditor& editor, Dialogs& dialogs, std::function<void()> quit,
                           std::function<void(const std::string&)> saved)
    : editor_(editor), dialogs_(dialogs), quit_(std::move(quit)), saved_(std::move(saved)) {}

void WindowCloser::requested() {
    if (asking_) return;
    if (!editor_.dirty()) {
        if (quit_) quit_();
        return;
    }
    // Set before the dialog call, so an answer given during that call can still clear it.
    asking_ = true;
    dialogs_.askBeforeClosing(closeQuestion(editor_.sceneFile()), [this](CloseChoice choice) { answered(choice); });
}

void WindowCloser::answered(CloseChoice choice) {
    switch (choice) {
        case CloseChoice::Discard:
            asking_ = false;
            if (quit_) quit_();
            return;
        case CloseChoice::Save:
            // A scene with its own file is saved at once; one without asks for a file first.
            if (editor_.sceneFile().empty()) {
                // asking_ stays true while the file is being chosen; saveThenQuit() clears it.
                dialogs_.ask(DialogKind::Save, [this] { saveThenQuit(); });
            } else {
                saveThenQuit();
            }
            return;
        case CloseChoice::Cancel: break;
    }
    asking_ = false;
}

void WindowCloser::saveThenQuit() {
    asking_ = false;
    if (editor_.save() != SaveResult::Saved) return;  // cancelled, or failed and told: stay open
    if (saved_) saved_(editor_.sceneFile());
    if (quit_) quit_();
}

}  // namespace towerloom
