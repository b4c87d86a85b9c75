#include "persistence/SceneEditor.h"

#include <utility>

#include "layers/GeneratorBase.h"
#include "layers/LayerManager.h"
#include "layers/SubGenerator.h"
#include "persistence/SceneSnapshot.h"

namespace towerloom {

LayerPath layerPathOf(const LayerManager& layers, const GeneratorBase* layer) {
    LayerPath reversed;
    while (layer != nullptr && layer->parent != nullptr) {
        const GeneratorBase& parent = *layer->parent;
        int fed = -1;
        for (int k = 0; k < parent.variableCount; ++k) {
            if (parent.variables[k].input.get() == layer) fed = k;
        }
        if (fed < 0) return {};
        reversed.push_back(fed);
        layer = &parent;
    }
    if (layer == nullptr) return {};
    for (int k = 0; k < layers.baseCount; ++k) {
        if (layers.baseLayers[k].get() != layer) continue;
        reversed.push_back(k);
        return LayerPath(reversed.rbegin(), reversed.rend());
    }
    return {};
}

GeneratorBase* layerAtPath(const LayerManager& layers, const LayerPath& path) {
    if (path.empty() || path[0] < 0 || path[0] >= layers.baseCount) return nullptr;
    GeneratorBase* layer = layers.baseLayers[path[0]].get();
    for (std::size_t step = 1; step < path.size() && layer != nullptr; ++step) {
        const int k = path[step];
        if (k < 0 || k >= layer->variableCount) return nullptr;
        layer = layer->variables[k].input.get();
    }
    return layer;
}

SceneEditor::SceneEditor(SceneHost& host, SceneWorkflows& workflows, int steps)
    : host_(host), workflows_(workflows), history_(steps) {}

void SceneEditor::start() { history_.reset(takeSceneSnapshot(host_), workflows_.sceneFile()); }

bool SceneEditor::commit() {
    if (restoring_) return false;
    return history_.record(takeSceneSnapshot(host_));
}

bool SceneEditor::undo() { return restore(true); }

bool SceneEditor::redo() { return restore(false); }

bool SceneEditor::restore(bool back) {
    if (restoring_) return false;
    // An edit not yet committed is a step of its own, so that undo takes back exactly it.
    commit();
    const SceneSnapshot* state = back ? history_.undo() : history_.redo();
    if (state == nullptr) return false;

    const LayerPath path = layerPathOf(host_.layers(), host_.layers().current);
    const int variable = keeper_.selectedVariable ? keeper_.selectedVariable() : 0;

    restoring_ = true;
    const SceneSnapshot snapshot = *state;  // the load calls back into the program: hold a copy
    const int code = restoreSceneSnapshot(workflows_, snapshot);
    if (code == kLoadOk && keeper_.select) {
        // As after a load (the last base layer current, the first variable) unless the layer
        // that was current still exists.
        if (const GeneratorBase* layer = layerAtPath(host_.layers(), path)) {
            keeper_.select(path, variable >= 0 && variable < layer->variableCount ? variable : 0);
        }
    }
    restoring_ = false;

    if (code != kLoadOk) {
        // Our own snapshots always load; should one not, the scene is unchanged and so is the history.
        if (back)
            history_.redo();
        else
            history_.undo();
        return false;
    }
    history_.settleCurrent(takeSceneSnapshot(host_));
    // The scene's file follows the step: Ctrl+S then writes where this state belongs.
    workflows_.setSceneFile(history_.currentFile());
    return true;
}

SaveResult SceneEditor::save() {
    if (workflows_.sceneFile().empty()) return saveAs();
    commit();
    const SaveResult result = workflows_.saveSceneTo(workflows_.sceneFile());
    if (result == SaveResult::Saved) history_.markSaved(workflows_.sceneFile());
    return result;
}

SaveResult SceneEditor::saveAs() {
    commit();
    const SaveResult result = workflows_.saveScene();
    if (result == SaveResult::Saved) history_.markSaved(workflows_.sceneFile());
    return result;
}

int SceneEditor::load() {
    commit();
    const int code = workflows_.loadFromUser();
    if (code == kLoadOk) history_.open(takeSceneSnapshot(host_), workflows_.sceneFile());
    return code;
}

void SceneEditor::resetToDefaults() {
    commit();
    workflows_.resetToDefaults();
    history_.open(takeSceneSnapshot(host_), workflows_.sceneFile());
}

std::string SceneEditor::title() const {
    const std::string& file = workflows_.sceneFile();
    std::string name = file.empty() ? kUnsavedSceneName : file.substr(file.find_last_of('/') + 1);
    if (dirty()) name += kDirtyMark;
    return name;
}

}  // namespace towerloom
