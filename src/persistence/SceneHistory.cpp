#include "persistence/SceneHistory.h"

#include <algorithm>
#include <utility>

namespace towerloom {

SceneHistory::SceneHistory(int steps) : maxStates_(static_cast<std::size_t>(std::max(steps, 1)) + 1) {
    states_.emplace_back();
}

void SceneHistory::reset(std::string state) {
    states_.clear();
    states_.push_back(std::move(state));
    position_ = 0;
    saved_ = states_.front();
}

bool SceneHistory::record(std::string state) {
    if (state == current()) return false;
    states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(position_) + 1, states_.end());
    states_.push_back(std::move(state));
    if (states_.size() > maxStates_) states_.pop_front();
    position_ = states_.size() - 1;
    return true;
}

const std::string* SceneHistory::undo() {
    if (!canUndo()) return nullptr;
    --position_;
    return &states_[position_];
}

const std::string* SceneHistory::redo() {
    if (!canRedo()) return nullptr;
    ++position_;
    return &states_[position_];
}

void SceneHistory::settleCurrent(std::string state) {
    // The saved mark follows: a file saved at this step holds the settled scene as well.
    if (saved_ == states_[position_]) saved_ = state;
    states_[position_] = std::move(state);
}

void SceneHistory::markSaved() { saved_ = current(); }

std::size_t SceneHistory::storedBytes() const {
    std::size_t bytes = saved_.capacity();
    for (const std::string& state : states_) bytes += state.capacity();
    return bytes;
}

}  // namespace towerloom
