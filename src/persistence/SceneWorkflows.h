// SceneWorkflows: saving the scene to a file the user picks, loading one with the version rules
// and the user-facing messages, and resetting to default.xml or the built-in scene.
//
// A load checks everything it can before the scene changes: a cancelled dialog, an unreadable
// or malformed file, a missing root, World or LayerManager element and a too old version all
// leave the scene exactly as it was. Only a file known good replaces the base layers.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <tinyxml2.h>

#include "persistence/SceneHost.h"
#include "platform/Dialogs.h"

namespace towerloom {

class LayerManager;

// Result codes of loadScene.
enum LoadResult : int {
    kLoadOk = 0,
    kLoadMissingElement = 1,  // no root, World or LayerManager element
    kLoadNoFile = 2,          // the open dialog was cancelled
    kLoadMalformed = 3,       // unreadable, missing or not well-formed file
    kLoadTooOld = 4,          // major version below 1
    kLoadTooDeep = 5,         // input layers nested deeper than kMaxInputDepth (or XML deeper than the reader takes)
    kLoadNotAFile = 6,        // a folder, a named pipe or a device: refused before it is opened
    kLoadCannotOpen = 7,      // the file cannot be opened (missing, permission denied, ...)
};

// What went wrong with a load, for the words the user is shown.
struct LoadFailure {
    int code = kLoadOk;
    std::string path;    // the file the load was asked for ("" when the dialog was cancelled)
    int error = 0;       // kLoadCannotOpen: the errno value of the failed open
    bool empty = false;  // kLoadMalformed: the file holds nothing but white space
};

enum class SaveResult {
    Saved,
    Cancelled,  // the save dialog was cancelled: nothing written, nothing shown
    Failed,     // the file could not be written: the old file is intact and the user was told
};

inline constexpr const char* kDefaultSceneName = "default.xml";
inline constexpr const char* kXmlFailureCaption = "XML Failure";
inline constexpr const char* kWriteFailureText = "XML writing failed: could not write the file.";

// "XML reading failed: " followed by the text for `code` (any unknown code has its own text).
std::string loadFailureText(int code);
// The same, with the cause where the code alone cannot say it: the path and the system's reason
// for a file that cannot be opened ("Cannot open /s/a.xml: permission denied."), the path of
// something that is not a file, and an empty file. The window and the command line both show it.
std::string loadFailureText(const LoadFailure& failure);
// True when the text of `code` names the file itself (a caller need not put the path before it).
bool loadFailureNamesPath(int code);
// "XML writing failed: cannot write <path>: <cause>." for a save that failed with `error`.
std::string saveFailureText(const std::string& path, int error);

// `path` as saved: ".xml" appended unless it already ends in exactly ".xml" (case-sensitive).
std::string withXmlExtension(const std::string& path);
// `path` with `extension` (".glb") appended unless it already ends in exactly that.
std::string withExtension(const std::string& path, const std::string& extension);

class SceneWorkflows {
public:
    // `defaultDirectory` is where default.xml is looked for, ending with '/' (or empty: the
    // working directory); normally programDataFolders().data. Host and dialogs must outlive this.
    SceneWorkflows(SceneHost& host, Dialogs& dialogs, std::string defaultDirectory);

    // The "Save to XML" action: asks for a path, writes the whole scene there; a failure shows
    // the "XML Failure" box with saveFailureText.
    SaveResult saveScene();
    // Writes the whole scene to `path` (".xml" appended as above) with the same atomic write and
    // failure message as saveScene; no dialog.
    SaveResult saveSceneTo(const std::string& path);

    // Loads from `path`, or from a file the user picks when `path` is empty; returns a LoadResult.
    // Shows the version messages itself; failures are only returned.
    int loadScene(const std::string& path);

    // The checks and the apply step of loadScene for an already parsed document. `beforeShown`,
    // when given, runs on the new layers once they are read, before the panel and the views hear
    // of the new scene.
    int loadSceneDocument(const tinyxml2::XMLDocument& doc,
                          const std::function<void(LayerManager&)>& beforeShown = nullptr);

    // Why the last loadScene failed (code kLoadOk after a load that worked).
    const LoadFailure& lastLoadFailure() const { return lastFailure_; }

    // loadScene with a dialog, then the "XML Failure" message when it did not load.
    int loadSceneWithReport();

    // The "l" key and the "Load from XML" button. The base layers are not removed up front:
    // the load replaces them once the chosen file is known good.
    int loadFromUser() { return loadSceneWithReport(); }

    // Start-up and "Reload defaults": default.xml beside the program if it loads, else the
    // built-in scene (without any "XML Failure" message).
    void resetToDefaults();

    // The built-in scene: one JunctionBoxes layer, current, whose first two variables are fed
    // by Noise layers scaled by 0.99 and by 6; default World settings.
    void buildDefaultScene();

    const std::string& defaultScenePath() const { return defaultScenePath_; }
    // The file the scene was last loaded from or saved to, as written (".xml" included); empty
    // at start-up and after resetToDefaults. A failed or cancelled load or save keeps it.
    const std::string& sceneFile() const { return sceneFile_; }
    // The scene now belongs to `file` ("" none): an undo or redo moved to a step of that file.
    void setSceneFile(std::string file) { sceneFile_ = std::move(file); }

private:
    SceneHost& host_;
    Dialogs& dialogs_;
    std::string defaultScenePath_;
    std::string sceneFile_;
    LoadFailure lastFailure_;
};

}  // namespace towerloom
