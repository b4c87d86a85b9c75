// SceneEditor: undo, redo and the scene's own file. Every change to the scene becomes a step of
// a SceneHistory: whoever may have changed the scene calls commit() once the change is whole (a
// panel action, the release that ends a drag), and the scene's snapshot text decides whether it
// was a step. Undo and redo load the snapshot of that step through the load path, then put the
// panel's selection back where it was when it still exists.
//
// Every step belongs to a file: the one its scene was loaded from or saved to, or none. Undo and
// redo take the scene's file along (a load undone gives back the file the scene had before it,
// or none), so Save writes the state shown to the file that state belongs to. The history knows
// what each file holds, so the dirty mark follows saves, loads and undos.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "persistence/SceneHistory.h"
#include "persistence/SceneHost.h"
#include "persistence/SceneWorkflows.h"

namespace towerloom {

class GeneratorBase;
class LayerManager;

// The way to a layer: the base layer's index, then at each level down the index of the variable
// whose input it is. Empty: no layer.
using LayerPath = std::vector<int>;

LayerPath layerPathOf(const LayerManager& layers, const GeneratorBase* layer);
GeneratorBase* layerAtPath(const LayerManager& layers, const LayerPath& path);  // null when it does not exist

// What the editor needs from the panel to keep its selection across an undo or redo.
struct SelectionKeeper {
    std::function<int()> selectedVariable;  // index of the variable selected in the panel
    // Makes the layer at `path` current as the panel reaches it, then selects `variable`. Both
    // exist in the scene when called.
    std::function<void(const LayerPath& path, int variable)> select;
};

inline constexpr const char* kUnsavedSceneName = "unsaved scene";
inline constexpr const char* kDirtyMark = " *";  // after the name while changes are not saved

class SceneEditor {
public:
    // Host and workflows must outlive the editor. The history starts empty: call start().
    SceneEditor(SceneHost& host, SceneWorkflows& workflows, int steps = kSceneHistorySteps);

    void setSelectionKeeper(SelectionKeeper keeper) { keeper_ = std::move(keeper); }

    // The scene as it is now (after the start-up reset) is the first state, unchanged; no steps.
    void start();
    // After anything that may have changed the scene: a step when its snapshot differs from the
    // current state (which drops the redo steps). Returns whether a step was made.
    bool commit();
    // One step back or forward, restored as loaded, the scene's file becoming that step's; false
    // (nothing changes) without a step.
    bool undo();
    bool redo();

    // Ctrl+S: to sceneFile(), or as saveAs() when there is none.
    SaveResult save();
    // "Save to XML": asks for a file; on success that file becomes the scene's file, also for the
    // steps since the scene was last loaded or reset.
    SaveResult saveAs();
    // "Load from XML" and "l": a loaded file is one step and becomes the scene's file (undoing
    // the step gives back the file before it); a failed load is no step. Returns the LoadResult (failures were reported
    // to the user).
    int load();
    // "Reload defaults": one step; afterwards the scene has no file and counts as unchanged
    // (undoing the step gives back the file before it).
    void resetToDefaults();

    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    bool dirty() const { return history_.dirty(); }
    const std::string& sceneFile() const { return workflows_.sceneFile(); }
    // The file's name without its folder, or "unsaved scene"; then " *" while dirty.
    std::string title() const;
    const SceneHistory& history() const { return history_; }

private:
    bool restore(bool back);

    SceneHost& host_;
    SceneWorkflows& workflows_;
    SceneHistory history_;
    SelectionKeeper keeper_;
    bool restoring_ = false;  // a restore runs: the panel refreshes it causes are no edits
};

}  // namespace towerloom
