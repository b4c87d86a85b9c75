// PanelView: draws the control panel's model with Dear ImGui and turns clicks into the model's
// actions. Holds only what ImGui needs between frames (the text being typed into "Value: ").
#pragma once

#include <array>
#include <functional>
#include <utility>

namespace towerloom {

class PanelModel;

class PanelView {
public:
    explicit PanelView(PanelModel& model);  // model must outlive the view

    // Draws every widget into the current ImGui window (between Begin and End), top to bottom
    // in the panel's order. A widget's action runs after the whole panel is drawn, so one frame
    // never shows half of an old state and half of a new one.
    void draw();
    // Runs after every widget action, once the action is done (the undo history commits there).
    void setAfterAction(std::function<void()> afterAction) { afterAction_ = std::move(afterAction); }

private:
    PanelModel& model_;
    std::array<char, 64> valueText_{};  // "Value: " field's buffer while it is drawn
    unsigned valueRevision_ = 0;        // model's value revision the buffer last showed
    std::function<void()> pending_;     // action chosen this frame
    std::function<void()> afterAction_;
};

}  // namespace towerloom
