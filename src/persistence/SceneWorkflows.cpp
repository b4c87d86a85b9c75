/*
 * Saves and loads whole scenes as XML files, makes the starting scene, and words the errors for
 * the user. A save turns the host's World and layers into a document and replaces the target file.
 * A load checks the path, parses the file and hands the document to the apply step, which refuses
 * it before touching the scene or replaces the scene and tells the host. The last failure and the
 * scene's file are kept between calls: the report reads the first, and only a successful save or
 * load names a new file.
 */
#include "persistence/SceneWorkflows.h"

#include "persistence/SceneSnapshot.h"

#include <memory>
#include <string>
#include <utility>

#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "persistence/SceneDocument.h"
#include "persistence/SceneFileWrite.h"
#include "platform/FileAccess.h"

namespace towerloom {
namespace {

constexpr const char* kReadFailurePrefix = "XML reading failed: ";

constexpr const char* kTooOldCaption = "Old XML";
constexpr const char* kTooOldText = "This XML file was saved by a very old version of Towerloom. Aborting operation.";
constexpr const char* kNewerCaption = "More recent version available";
constexpr const char* kNewerText = "This XML file was saved by a newer version of Towerloom. Please upgrade.";
constexpr const char* kOlderCaption = "Older version";
constexpr const char* kOlderText =
    "This XML file was saved by an older version of Towerloom. Compatibility not guaranteed.";

constexpr const char* kXmlExtension = ".xml";

// The built-in scene's two noise inputs: a fine one and a coarse one.
constexpr float kFineNoiseScale = 0.99f;
constexpr float kCoarseNoiseScale = 6.0f;

}  // namespace

// Works from the code alone. A code with no case, such as kLoadCannotOpen, keeps the general
// "Could not read XML file." text.
std::string loadFailureText(int code) {
    if (code == kLoadTooDeep) {
        return std::string(kReadFailurePrefix) + "Input layers are nested more than " + std::to_string(kMaxInputDepth) +
               " deep.";
    }
    const char* reason = "Could not read XML file.";
    switch (code) {
        case kLoadMissingElement: reason = "One or more XML elements are missing."; break;
        case kLoadNoFile: reason = "Could not find specified XML file."; break;
        case kLoadMalformed: reason = "File is malformed."; break;
        case kLoadTooOld: reason = "The XML file was created by too old a version of Towerloom."; break;
        case kLoadNotAFile: reason = "Not a regular file (a folder, a named pipe or a device)."; break;
        default: break;
    }
    return std::string(kReadFailurePrefix) + reason;
}

// Adds what only the failure record knows: the path, the system error or that the file was empty.
// Other codes fall through to the overload that takes just a code.
std::string loadFailureText(const LoadFailure& failure) {
    switch (failure.code) {
        case kLoadCannotOpen:
            return std::string(kReadFailurePrefix) + "Cannot open " + failure.path + ": " +
                   systemErrorText(failure.error) + ".";
        case kLoadNotAFile:
            return std::string(kReadFailurePrefix) +
                   "Not a regular file (a folder, a named pipe or a device): " + failure.path;
        case kLoadMalformed:
            if (failure.empty) return loadFailureText(kLoadMalformed) + " The file is empty.";
            break;
        default: break;
    }
    return loadFailureText(failure.code);
}

bool loadFailureNamesPath(int code) { return code == kLoadCannotOpen || code == kLoadNotAFile; }

std::string saveFailureText(const std::string& path, int error) {
    return "XML writing failed: cannot write " + path + ": " + systemErrorText(error) + ".";
}

// The length test comes first because the subtraction would wrap around for a path shorter than
// the extension. With ".xml", "a.xml" is compared from index 1 and stays, while "scene" becomes
// "scene.xml". The comparison is case-sensitive, so "a.XML" becomes "a.XML.xml".
std::string withExtension(const std::string& path, const std::string& extension) {
    const bool hasExtension = path.size() >= extension.size() &&
                              path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
    return hasExtension ? path : path + extension;
}

std::string withXmlExtension(const std::string& path) { return withExtension(path, kXmlExtension); }

// The directory and the default scene's name are joined with no separator between them, so the
// directory has to bring its own trailing one.
SceneWorkflows::SceneWorkflows(SceneHost& host, Dialogs& dialogs, std::string defaultDirectory)
    : host_(host), dialogs_(dialogs), defaultScenePath_(std::move(defaultDirectory) + kDefaultSceneName) {}

SaveResult SceneWorkflows::saveScene() {
    const std::string chosen = dialogs_.chooseSaveFile();
    if (chosen.empty()) return SaveResult::Cancelled;
    return saveSceneTo(chosen);
}

SaveResult SceneWorkflows::saveSceneTo(const std::string& path) {
    // Must run before the document is built, because a pending view refresh may still change
    // stored values.
    host_.settleViews();
    tinyxml2::XMLDocument doc;
    buildSceneDocument(doc, host_.world(), host_.layers());
    const std::string target = withXmlExtension(path);
    const FileWriteResult written = replaceFilesContents({{target, printSceneDocument(doc)}});
    if (!written) {
        dialogs_.showMessage(saveFailureText(target, written.error), kXmlFailureCaption);
        return SaveResult::Failed;
    }
    // Set only after the write succeeded, and to the name with its extension, so a failed save
    // leaves the scene with its earlier file.
    sceneFile_ = target;
    return SaveResult::Saved;
}

// An empty path asks the user. Every outcome, success included, goes through the lambda, so
// lastFailure_ matches the returned code.
int SceneWorkflows::loadScene(const std::string& path) {
    const std::string chosen = path.empty() ? dialogs_.chooseOpenFile() : path;
    // Starts a fresh record, so an error or empty flag from an earlier load cannot leak into this
    // one's message.
    lastFailure_ = LoadFailure{kLoadOk, chosen};
    const auto failed = [this](int code) {
        lastFailure_.code = code;
        return code;
    };
    if (chosen.empty()) return failed(kLoadNoFile);
    // Opening a named pipe waits for a writer and a device may never end: only a file is read.
    const PathKind kind = pathKind(chosen);
    if (kind == PathKind::Folder || kind == PathKind::Special) return failed(kLoadNotAFile);

    tinyxml2::XMLDocument doc;
    switch (parseSceneFile(chosen, doc, &lastFailure_.error)) {
        case ParseOutcome::Parsed: break;
        case ParseOutcome::CannotOpen: return failed(kLoadCannotOpen);
        // Shares the malformed code; the flag is what lets the failure text add that the file is
        // empty.
        case ParseOutcome::Empty: lastFailure_.empty = true; return failed(kLoadMalformed);
        case ParseOutcome::TooDeep: return failed(kLoadTooDeep);
        case ParseOutcome::Unreadable: return failed(kLoadMalformed);
    }
    const int code = loadSceneDocument(doc);
    if (code == kLoadOk) sceneFile_ = chosen;
    return failed(code);
}

// Every refusal is returned before the first layer is removed, so a failed call leaves the scene
// as it was. beforeShown runs once the layers are read and numbered but before parts are rebuilt
// and the host is told, so ids it changes are in place before the scene is shown.
int SceneWorkflows::loadSceneDocument(const tinyxml2::XMLDocument& doc,
                                      const std::function<void(LayerManager&)>& beforeShown) {
    const SceneParts parts = findSceneParts(doc);
    if (parts.root == nullptr) return kLoadMissingElement;

    // Only a version that is too old stops the load; newer and older ones warn and go on. The
    // message comes before the check for missing parts, so a load may warn and still fail.
    switch (judgeVersion(readSceneVersion(*parts.root))) {
        case VersionVerdict::TooOld: dialogs_.showMessage(kTooOldText, kTooOldCaption); return kLoadTooOld;
        case VersionVerdict::Newer: dialogs_.showMessage(kNewerText, kNewerCaption); break;
        case VersionVerdict::Older: dialogs_.showMessage(kOlderText, kOlderCaption); break;
        case VersionVerdict::Current: break;
    }

    // Both parts are looked for before either is applied, so a file without a LayerManager
    // leaves the World as it was too.
    if (parts.world == nullptr || parts.layers == nullptr) return kLoadMissingElement;
    // Checked on the XML itself, while the current scene is still intact.
    if (deepestSubLayerChain(*parts.layers) > kMaxInputDepth) return kLoadTooDeep;

    LayerManager& layers = host_.layers();
    layers.removeAllBaseLayers();
    host_.world().readXml(*parts.world);
    layers.readXml(*parts.layers);
    // The layers of a loaded scene are numbered from 1 in layer order, as a fresh program numbers
    // them: the window names them as towerloom-cli info does. (An undo gives back its own ids.)
    std::vector<int> ids(layerIdsOf(layers).size());
    // Three layers get 1, 2 and 3. The list has one distinct id per layer, which assignLayerIds
    // requires.
    for (std::size_t k = 0; k < ids.size(); ++k) ids[k] = static_cast<int>(k) + 1;
    assignLayerIds(layers, ids);
    if (beforeShown) beforeShown(layers);
    layers.rebuildParts();
    host_.sceneChanged();
    return kLoadOk;
}

// The empty path makes loadScene ask for a file. A cancelled choice comes back as kLoadNoFile and
// is therefore reported like other failures.
int SceneWorkflows::loadSceneWithReport() {
    const int code = loadScene(std::string());
    if (code != kLoadOk) dialogs_.showMessage(loadFailureText(lastFailure_), kXmlFailureCaption);
    return code;
}

// Tries the default scene file first and builds the scene in code if that file cannot be opened or
// loaded.
void SceneWorkflows::resetToDefaults() {
    host_.layers().removeAllBaseLayers();
    // The defaults are a new scene of no file of its own: a save must not overwrite default.xml.
    if (!(canOpenForReading(defaultScenePath_) && loadScene(defaultScenePath_) == kLoadOk)) buildDefaultScene();
    // Has to come last, since a successful loadScene has just stored the default file's path here.
    sceneFile_.clear();
}

void SceneWorkflows::buildDefaultScene() {
    LayerManager& layers = host_.layers();
    layers.removeAllBaseLayers();

    std::unique_ptr<Generator> junctions = createBaseLayer(kTypeJunctionBoxes);
    std::unique_ptr<SubGenerator> fine = createInputLayer(kTypeNoise);
    std::unique_ptr<SubGenerator> coarse = createInputLayer(kTypeNoise);
    // The factors multiply the scale createInputLayer gave the layer, so they are relative to that
    // starting value.
    fine->transform.scale_x *= kFineNoiseScale;
    fine->transform.scale_y *= kFineNoiseScale;
    coarse->transform.scale_x *= kCoarseNoiseScale;
    coarse->transform.scale_y *= kCoarseNoiseScale;
    // A noise layer that finds no variable to feed is dropped with its unique_ptr.
    if (junctions->variableCount >= 1) junctions->variables[0].attachInput(std::move(fine));
    if (junctions->variableCount >= 2) junctions->variables[1].attachInput(std::move(coarse));

    host_.setDefaultWorldSettings();

    if (layers.baseCount < kPanelBaseLayers) {
        // The plain pointer is taken before the move, which leaves junctions null. It becomes
        // current only if the manager accepted the layer.
        GeneratorBase* added = junctions.get();
        if (layers.appendBaseLayer(std::move(junctions))) layers.current = added;
    }
    // Same closing order as a load: parts are rebuilt before the host refreshes the panel and
    // view.
    layers.rebuildParts();
    host_.sceneChanged();
}

}  // namespace towerloom
