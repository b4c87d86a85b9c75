// SceneHistory: the undo and redo steps of a scene, kept as the scene's text at every step.
// Each entry is what the scene file would hold at that step (see SceneSnapshot), so going back
// to a step is loading that text: the restored scene cannot differ from what was saved there.
// Knows nothing of files or the application; SceneEditor drives it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace towerloom {

inline constexpr int kSceneHistorySteps = 200;  // undo steps kept; the oldest is dropped first

class SceneHistory {
public:
    // `steps`: undo steps kept (at least 1); the history then holds up to steps + 1 states.
    explicit SceneHistory(int steps = kSceneHistorySteps);

    // Forgets every step: `state` is the only one and counts as saved.
    void reset(std::string state);
    // The scene after an edit. A state equal to the current one is no step (false, nothing
    // changes); otherwise the redo steps are dropped, `state` becomes current and, beyond the
    // bound, the oldest state goes.
    bool record(std::string state);
    // One step back or forward: the state to restore, now current; null (nothing changes)
    // when there is no such step.
    const std::string* undo();
    const std::string* redo();
    // The scene as it settled after a restore (a load may normalise what it reads): replaces
    // the current state without making a step, so the next record compares with what is shown.
    void settleCurrent(std::string state);
    // The current state is what the scene's file now holds.
    void markSaved();

    const std::string& current() const { return states_[position_]; }
    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ + 1 < states_.size(); }
    int undoSteps() const { return static_cast<int>(position_); }
    int redoSteps() const { return static_cast<int>(states_.size() - position_ - 1); }
    // True while the current state differs from the last one marked saved (or reset).
    bool dirty() const { return current() != saved_; }
    // Characters held by all states and the saved copy: the history's memory apart from fixed overhead.
    std::size_t storedBytes() const;

private:
    std::size_t maxStates_;
    std::deque<std::string> states_;  // oldest first; never empty
    std::size_t position_ = 0;        // index of the current state in states_
    std::string saved_;               // the state the file holds (or the scene at reset)
};

}  // namespace towerloom
