// PanelView: draws the control panel's model with Dear ImGui and turns clicks into the model's
// actions. Holds only what ImGui needs between frames (the text being typed into "Value: ").
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>

namespace towerloom {

class PanelModel;
struct PanelList;

inline constexpr double kTooltipDelay = 0.5;  // seconds the pointer rests on a widget before its tooltip

class PanelView {
public:
    explicit PanelView(PanelModel& model);  // model must outlive the view

    // Draws every widget into the current ImGui window (between Begin and End), top to bottom
    // in the panel's order. A widget's action runs after the whole panel is drawn, so one frame
    // never shows half of an old state and half of a new one.
    void draw();
    // Runs after every widget action, once the action is done (the undo history commits there).
    void setAfterAction(std::function<void()> afterAction) { afterAction_ = std::move(afterAction); }

    // Tooltips show once the pointer has rested on a widget for kTooltipDelay seconds of this
    // clock (seconds, monotonic; the machine's steady clock unless set; null puts that back).
    void setClock(std::function<double()> now);
    // Called at the end of a frame in which a tooltip is waiting for its delay, once per rest,
    // with the seconds until it is due, and with 0 after the frame that first draws it (ImGui
    // shows a tooltip from its second frame on): the panel is drawn only when something happens,
    // so the program must draw it again then for the tooltip to appear on time, however slow
    // its frames.
    void setWakeUp(std::function<void(double seconds)> wakeUp) { wakeUp_ = std::move(wakeUp); }

private:
    // One function per panel section, top to bottom; each chooses at most one action.
    void drawLayerControls();              // "Layer controls", with "Layer Variables" nested inside
    void drawLayerVariables(float width);  // width: the enclosing frame's widget width, pixels
    void drawValueField(float width);      // the "Value: " row; keeps the typed text between frames
    void drawVisual();                     // "Visual": view toggle, solid / wireframe
    void drawTools();                      // "Tools" (with the scene's name): undo, redo, load, save, reload defaults
    void choose(std::function<void()> action);  // the action to run once the whole panel is drawn
    // After a widget: once the pointer has rested on it (even disabled) for a moment, shows `text`
    // as its tooltip. `key` names the widget across frames.
    void tip(const std::string& key, const std::string& text);
    void tip(const char* label);  // the model's tooltip of the control drawn with `label`
    // A list box whose items show their layer type's sentence as tooltips.
    bool typeList(const char* label, const char* id, const PanelList& list, float width, int& chosen);

    PanelModel& model_;
    std::array<char, 64> valueText_{};   // "Value: " field's buffer while it is drawn
    unsigned valueRevision_ = 0;         // model's value revision the buffer last showed
    std::function<void()> pending_;      // action chosen this frame
    std::function<void()> afterAction_;  // runs after each action (may be empty)
    // ImGui 1.86 has no hover delay: the widget under the pointer and since when (now_, s).
    std::function<double()> now_;
    std::function<void(double)> wakeUp_;
    std::string hoveredKey_;
    double hoveredSince_ = 0.0;
    unsigned rest_ = 0;      // counts the rests: grows whenever the pointer comes to another widget
    unsigned wokenFor_ = 0;  // the rest a wake-up was last asked for
    bool hoveredThisFrame_ = false;
    bool tooltipDue_ = false;       // this frame, a hovered widget's tooltip waits for its delay
    bool tooltipMeasured_ = false;  // this frame, a tooltip was drawn hidden (its first frame)
};

}  // namespace towerloom
