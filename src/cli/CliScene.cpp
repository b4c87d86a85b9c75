/*
 * Loads a scene with no window: the object hands itself to the workflow as both scene host and
 * dialogs, so what a dialog would have shown collects in `messages_` and becomes either the error
 * text or the warnings. After a successful load the file is parsed again just for its version. The
 * lookups walk the tree that the load left in `manager`.
 */
#include "cli/CliScene.h"

#include <functional>

#include "layers/SubGenerator.h"
#include "persistence/SceneDocument.h"
#include "persistence/SceneWorkflows.h"

namespace towerloom {

// A failed load leaves `warnings` and the version numbers as they were, so they mean something
// only after true is returned.
bool CliScene::load(const std::string& path, std::string& error) {
    messages_.clear();
    namesPath = false;
    SceneWorkflows workflows(*this, *this, std::string());
    const int code = workflows.loadScene(path);
    if (code != kLoadOk) {
        // A too old file has its own dialog text; everything else the window's "XML Failure" text.
        error =
            code == kLoadTooOld && !messages_.empty() ? messages_.back() : loadFailureText(workflows.lastLoadFailure());
        namesPath = loadFailureNamesPath(code);
        return false;
    }
    warnings = messages_;
    tinyxml2::XMLDocument doc;
    if (parseSceneFile(path, doc) == ParseOutcome::Parsed) {
        if (const XmlElement* root = findSceneParts(doc).root) {
            const SceneVersion version = readSceneVersion(*root);
            majorVersion = version.major;
            minorVersion = version.minor;
        }
    }
    return true;
}

void CliScene::setDefaultWorldSettings() { settings.applyDefaultScene(); }

void CliScene::sceneChanged() {
    manager.current = manager.baseCount > 0 ? manager.baseLayers[manager.baseCount - 1].get() : nullptr;
    manager.rebuildParts();
}

// Searches depth first, testing an input before its own inputs, so of duplicate ids the first met
// in base layer and variable order wins. Base layers are not matched themselves.
SubGenerator* CliScene::findInputLayer(int id) const {
    std::function<SubGenerator*(const GeneratorBase&)> search = [&](const GeneratorBase& layer) -> SubGenerator* {
        for (int v = 0; v < layer.variableCount; ++v) {
            SubGenerator* input = layer.variables[v].input.get();
            if (input == nullptr) continue;
            if (input->id == id) return input;
            if (SubGenerator* found = search(*input)) return found;
        }
        return nullptr;
    };
    for (int k = 0; k < manager.baseCount; ++k)
        if (SubGenerator* found = search(*manager.baseLayers[k])) return found;
    return nullptr;
}

bool CliScene::isBaseLayer(int id) const {
    for (int k = 0; k < manager.baseCount; ++k)
        if (manager.baseLayers[k]->id == id) return true;
    return false;
}

}  // namespace towerloom
