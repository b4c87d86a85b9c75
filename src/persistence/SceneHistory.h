// SceneHistory: the undo and redo steps of a scene, kept as the scene's text at every step.
// Each entry is what the scene file would hold at that step (see SceneSnapshot), so going back
// to a step is loading that text: the restored scene cannot differ from what was saved there.
//
// Every step also knows the file its scene belongs to ("" for a scene of no file yet), so that
// undo and redo take the scene's file along: undoing a load gives back the file the scene had
// before it. Steps come in documents: a load or a reset starts one; edits continue the current
// one. A "Save to XML" names the file of the whole document it saves, so the steps before the
// save belong to the new file too. What each file holds is remembered as far as this program
// wrote or read it, and a step is unchanged exactly when its file holds its scene.
// Knows nothing of the application; SceneEditor drives it.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "persistence/SceneSnapshot.h"

namespace towerloom {

inline constexpr int kSceneHistorySteps = 200;  // undo steps kept; the oldest is dropped first

class SceneHistory {
public:
    // `steps`: undo steps kept (at least 1); the history then holds up to steps + 1 states.
    explicit SceneHistory(int steps = kSceneHistorySteps);

    // Forgets every step: `state`, belonging to `file` ("" none), is the only one and counts as
    // unchanged.
    void reset(SceneSnapshot state, std::string file);
    // The scene after an edit, in the current step's document and file. A state whose text equals
    // the current one is no step (false; only the layer ids are taken over); otherwise the redo
    // steps are dropped, `state` becomes current and, beyond the bound, the oldest state goes.
    bool record(SceneSnapshot state);
    // The scene after a load from `file` or a reset to a scene of no file (""): a new document
    // whose file holds `state`. No step when both text and file equal the current step's.
    bool open(SceneSnapshot state, std::string file);
    // One step back or forward: the state to restore, now current; null (nothing changes)
    // when there is no such step.
    const SceneSnapshot* undo();
    const SceneSnapshot* redo();
    // The scene as it settled after a restore (a load may normalise what it reads): replaces
    // the current state without making a step, so the next record compares with what is shown.
    void settleCurrent(SceneSnapshot state);
    // The current state was written to `file`: `file` holds it now, and it becomes the file of
    // every step of the current document.
    void markSaved(const std::string& file);

    const SceneSnapshot& current() const { return steps_[position_].state; }
    // The file the current step belongs to ("" none).
    const std::string& currentFile() const { return steps_[position_].file; }
    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ + 1 < steps_.size(); }
    int undoSteps() const { return static_cast<int>(position_); }
    int redoSteps() const { return static_cast<int>(steps_.size() - position_ - 1); }
    // True unless the current step's file is known to hold the current state (for a step of no
    // file: unless it equals the scene at the last reset or open of a scene of no file).
    bool dirty() const;
    // Characters held by all states, their files and the files' known contents: the history's
    // memory apart from fixed overhead.
    std::size_t storedBytes() const;

private:
    struct Step {
        SceneSnapshot state;
        std::string file;
        int document = 0;
    };
    // Appends `step` after the current one (dropping the redo steps), bounded.
    void push(Step step);
    // Drops what is known of files no step belongs to any more.
    void forgetUnusedFiles();

    std::size_t maxStates_;
    std::deque<Step> steps_;    // oldest first; never empty
    std::size_t position_ = 0;  // index of the current step in steps_
    int lastDocument_ = 0;
    // The text each file of the steps holds, as last written or read by this program; under ""
    // the scene of no file that counts as unchanged.
    std::map<std::string, std::string> fileTexts_;
};

}  // namespace towerloom
