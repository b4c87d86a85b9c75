// Dialogs: the modal file choosers and message box the scene workflows talk to the user with.
// Every call blocks until the user has answered; the frame loop waits meanwhile.
#pragma once

#include <string>

namespace towerloom {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual std::string chooseOpenFile() = 0;  // full path of the chosen file; empty when cancelled (the file need not exist)
    virtual std::string chooseSaveFile() = 0;  // full path to save to, overwrite already confirmed; empty when cancelled
    // As chooseSaveFile, for a glTF export (its own file filter); by default the scene's save dialog.
    virtual std::string chooseExportFile() { return chooseSaveFile(); }
    virtual void showMessage(const std::string& text, const std::string& caption) = 0;  // information box with an OK button
};

}  // namespace towerloom
