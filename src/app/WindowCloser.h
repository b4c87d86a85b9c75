// WindowCloser: what closing the window does. An unchanged scene closes at once; a scene with
// changes not yet saved (the Tools line's "*") asks first: Save writes it (to its own file, or
// to one the save dialog names) and closes once it is written, Discard closes and drops the
// changes, Cancel keeps the window open. A save that is cancelled or fails keeps it open too.
#pragma once

#include <functional>
#include <string>

#include "platform/Dialogs.h"

namespace towerloom {

class SceneEditor;

// The question asked: names the scene's file (its name without the folder), or the unsaved scene.
std::string closeQuestion(const std::string& sceneFile);

class WindowCloser {
public:
    // `quit` ends the program; `saved` gets the path of a scene saved on the way (may be empty).
    // Editor and dialogs must outlive the closer.
    WindowCloser(SceneEditor& editor, Dialogs& dialogs, std::function<void()> quit,
                 std::function<void(const std::string& path)> saved = nullptr);

    // The window was asked to close. While its question (or the save dialog it led to) is open,
    // a further request asks nothing more.
    void requested();
    bool asking() const { return asking_; }

private:
    void answered(CloseChoice choice);
    void saveThenQuit();

    SceneEditor& editor_;
    Dialogs& dialogs_;
    std::function<void()> quit_;
    std::function<void(const std::string&)> saved_;
    bool asking_ = false;
};

}  // namespace towerloom
