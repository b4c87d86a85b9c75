// ControlPanel: the program's control panel put together: the panel model working on a PanelHost
// and its ImGui view. It knows nothing of the application: the application adapts itself to
// PanelHost (app/PanelBinding.h) and plugs draw, selectedVariable and refreshValueField into
// its own hooks.
#pragma once

#include <functional>
#include <utility>

#include "ui/PanelHost.h"
#include "ui/PanelModel.h"
#include "ui/PanelView.h"

namespace towerloom {

class ControlPanel {
public:
    // Nothing is built yet. `host` must outlive the panel. A tooltip waiting for its delay asks
    // GLUT for a redraw of the window the panel is drawn in when it is due.
    explicit ControlPanel(PanelHost& host);
    ControlPanel(const ControlPanel&) = delete;
    ControlPanel& operator=(const ControlPanel&) = delete;

    // Builds the panel's contents (the base-layer list and the current layer's fields). Call
    // once, before the scene is reset at start-up.
    void build() { model_.buildControlPanel(); }
    // Draws every widget into the current ImGui window, once per panel frame.
    void draw() { view_.draw(); }
    // Index of the variable selected in the panel: what a Shift+drag adjusts.
    int selectedVariable() const { return model_.selectedVariable(); }
    // Shows the selected variable's value again after something else changed it.
    void refreshValueField() { model_.refreshValueField(); }

    // What a new scene (load, reset) must call: rebuilds the base-layer list, makes the last
    // base layer current and refreshes the active view.
    void sceneChanged() { model_.refreshBaseLayerList(); }

    // Runs after every widget action, once the action has returned (the undo history looks then).
    void setAfterAction(std::function<void()> afterAction) { view_.setAfterAction(std::move(afterAction)); }

    PanelModel& model() { return model_; }

private:
    PanelModel model_;
    PanelView view_;
};

}  // namespace towerloom
