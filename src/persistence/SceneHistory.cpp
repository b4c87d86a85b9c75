/*
 * Keeps a bounded line of scene states and a cursor, position_, that undo and redo move without
 * removing anything. States from record and open go through push, which cuts off the redo steps.
 * Beside them, fileTexts_ remembers the text a file holds; comparing it with the current state
 * tells whether the scene is dirty.
 */
#include "persistence/SceneHistory.h"

#include <algorithm>
#include <utility>

namespace towerloom {

// N undo steps need N + 1 states. One blank state goes in at once because other methods index
// steps_ without checking that it is filled.
SceneHistory::SceneHistory(int steps) : maxStates_(static_cast<std::size_t>(std::max(steps, 1)) + 1) {
    steps_.emplace_back();
    fileTexts_[std::string()] = std::string();
}

void SceneHistory::reset(SceneSnapshot state, std::string file) {
    steps_.clear();
    fileTexts_.clear();
    // Copied before the next line moves both values away.
    fileTexts_[file] = state.text;
    steps_.push_back({std::move(state), std::move(file), ++lastDocument_});
    position_ = 0;
}

void SceneHistory::push(Step step) {
    // With five states and position_ at 2, states 3 and 4 go and the new one lands at 3.
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(position_) + 1, steps_.end());
    steps_.push_back(std::move(step));
    if (steps_.size() > maxStates_) steps_.pop_front();
    position_ = steps_.size() - 1;
    forgetUnusedFiles();
}

bool SceneHistory::record(SceneSnapshot state) {
    Step& now = steps_[position_];
    if (state.text == now.state.text) {
        now.state.layerIds = std::move(state.layerIds);
        return false;
    }
    // The new step shares the document number, so a later markSaved on either step renames both.
    push({std::move(state), now.file, now.document});
    return true;
}

bool SceneHistory::open(SceneSnapshot state, std::string file) {
    fileTexts_[file] = state.text;
    Step& now = steps_[position_];
    if (state.text == now.state.text && file == now.file) {
        now.state.layerIds = std::move(state.layerIds);
        return false;
    }
    push({std::move(state), std::move(file), ++lastDocument_});
    return true;
}

const SceneSnapshot* SceneHistory::undo() {
    if (!canUndo()) return nullptr;
    --position_;
    return &steps_[position_].state;
}

const SceneSnapshot* SceneHistory::redo() {
    if (!canRedo()) return nullptr;
    ++position_;
    return &steps_[position_].state;
}

void SceneHistory::settleCurrent(SceneSnapshot state) {
    Step& now = steps_[position_];
    // What the file holds follows: a file saved at this step holds the settled scene as well.
    const auto known = fileTexts_.find(now.file);
    // Needs the old text, so it runs before the state is replaced.
    if (known != fileTexts_.end() && known->second == now.state.text) known->second = state.text;
    now.state = std::move(state);
}

void SceneHistory::markSaved(const std::string& file) {
    const int document = steps_[position_].document;
    // With documents 1, 1, 2, 2 and the cursor on the third step, the last two take the new name,
    // the redo step included.
    for (Step& step : steps_) {
        if (step.document == document) step.file = file;
    }
    fileTexts_[file] = current().text;
    forgetUnusedFiles();
}

bool SceneHistory::dirty() const {
    const auto known = fileTexts_.find(currentFile());
    return known == fileTexts_.end() || known->second != current().text;
}

void SceneHistory::forgetUnusedFiles() {
    for (auto it = fileTexts_.begin(); it != fileTexts_.end();) {
        const bool used =
            std::any_of(steps_.begin(), steps_.end(), [&it](const Step& step) { return step.file == it->first; });
        it = used ? std::next(it) : fileTexts_.erase(it);
    }
}

// Counts capacity rather than length, since that is what the strings and vectors hold on to;
// container overhead is left out.
std::size_t SceneHistory::storedBytes() const {
    std::size_t bytes = 0;
    for (const Step& step : steps_) {
        bytes += step.state.text.capacity() + step.state.layerIds.capacity() * sizeof(int) + step.file.capacity();
    }
    for (const auto& [file, text] : fileTexts_) bytes += file.capacity() + text.capacity();
    return bytes;
}

}  // namespace towerloom
