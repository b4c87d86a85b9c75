// PanelModel: the control panel without a widget toolkit: the contents of its lists, which
// widgets are usable, the values shown, and the actions behind every widget. The ImGui view
// (PanelView) only draws this state and calls the on... actions.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "layers/StoreyWindow.h"

namespace towerloom {

class GeneratorBase;
class PanelHost;

// A list box: items with ids and texts, and the id of the selected item as its value.
struct PanelList {
    struct Item {
        int id = 0;
        std::string text;
    };
    std::vector<Item> items;
    int value = 0;  // id of the selected item; 0 after clear()

    void clear();
    void add(int id, std::string text);  // the first item added to an empty list becomes selected
    const Item* selected() const;        // item whose id is `value`, or null
};

// Widgets whose usable state the panel switches (the others are always usable).
enum class PanelWidget {
    AddLayer,
    RemoveLayer,
    Inverse,
    AssignInput,
    RemoveInput,
    EditInput,
    GoToParent,
    WindowSize,
    ValueField,  // off without a variable, and while an input layer feeds the selected variable
    Count,
};

class PanelModel {
public:
    explicit PanelModel(PanelHost& host);  // host must outlive the model; nothing is built yet

    // Fills the type lists, selects the base layer named by "Base Layers: " (none at start-up),
    // rebuilds the part list, refreshes the layer controls and asks for a refresh of the active view.
    void buildControlPanel();
    // Rebuilds "Base Layers: " from the manager, selects its last item and makes that layer
    // current (none when empty), rebuilds the parts, then refreshLayerControls() and asks for a
    // refresh of the active view.
    void refreshBaseLayerList();
    // Layer buttons and the variable list of the current layer, read from the layers and the host.
    void refreshLayerControls();
    // Input-layer buttons, "Inverse", the spinner and the render mode, read from the layers and the host.
    void refreshVariableControls();
    // "Value: " shows the selected variable's value as "%g", or "fed by Noise 2" while an input
    // layer feeds it ("" when no variable is selected).
    void refreshValueField();

    // ---- widget actions (each ends by asking the host once for a refresh of the active view
    // unless said otherwise; the requests of one event become one refresh) ----
    void onBaseLayerSelected(int layerId);    // that base layer becomes current; layer controls refreshed
    void onBaseLayerTypeSelected(int type);   // remembers the type "Add new layer" creates; nothing else
    void onAddLayer();                        // adds one of that type (refused at four, when it is off); list rebuilt
    void onRemoveLayer();                     // removes the selected base layer; list rebuilt
    void onInverseChanged(bool checked);      // sets the current input layer's inverse flag (base layers: nothing)
    void onVariableSelected(int index);       // variable controls refreshed for that variable
    void onInputLayerTypeSelected(int type);  // remembers the type "Assign input layer" creates; nothing else
    void onAssignInput();                     // new input of that type for the selected variable, made current
    void onRemoveInput();                     // the selected variable's input is destroyed
    void onEditInput();                       // the selected variable's input becomes current
    void onGoToParent();                      // the current input layer's parent becomes current
    // The size the 3D view makes of `value` (4, 8, ..., 28: normaliseWindowSize) is shown and,
    // when it differs from the World's, set as both World sizes.
    void onWindowSizeChanged(int value);
    void onToggleViewMode();             // World view mode: top-down <-> character
    void onRenderModeChanged(int mode);  // World render mode: 0 solid, 1 wireframe
    void onLoad();                       // the load workflow (it rebuilds the list itself on success)
    void onSave();                       // the save workflow; no refresh
    void onExport();                     // "Export to glTF" of the storeys shown; no refresh
    void onReset();                      // default.xml or the built-in scene (rebuilds the list itself)
    void onToggleHelp();                 // "?": shows or hides the view's help overlay (as F1 does)
    // Enter in "Value: ": a number (surrounding blanks allowed, nothing else) is stored through
    // setVariable of the current layer, clamped to the variable's range; then the field and the
    // active view are refreshed. Returns false, changing nothing, for text that does not scan,
    // when there is no current layer and while an input layer feeds the variable (its pattern
    // replaces the value: the field is off).
    bool onValueEntered(const std::string& text);
    void onUndo();  // "Undo": one step back (the restore refreshes the panel itself)
    void onRedo();  // "Redo": one step forward

    // ---- undo state and the scene's name, asked of the host each time they are drawn ----
    bool canUndo() const;
    bool canRedo() const;
    std::string sceneTitle() const;
    // The layer being edited, as both programs name it ("Noise 2"); "" when there is none.
    std::string currentLayerName() const;

    // ---- state the view draws ----
    int selectedVariable() const { return variables_.value; }  // index used by Shift+drag adjust
    bool enabled(PanelWidget widget) const { return enabled_[static_cast<int>(widget)]; }
    // Why a disabled widget is disabled, one of the reasons in HelpText.h ("" while it is usable).
    std::string disabledReason(PanelWidget widget) const;
    // True while "Assign input layer" is off only because of the nesting limit (the panel then
    // also says so under the button).
    bool inputNestingLimited() const { return inputTooDeep_ && !enabled(PanelWidget::AssignInput); }
    // The tooltip of the control drawn with `label`: what it does; for "Select variable: " and
    // "Value: " also the selected variable's meaning, range, value and feed; for a disabled
    // control also why it is off. "" for a label the help table does not know.
    std::string tooltip(const std::string& label) const;
    const PanelList& baseLayerTypes() const { return baseLayerTypes_; }
    const PanelList& baseLayers() const { return baseLayers_; }
    // The current layer's variables by index; a fed one reads "Connectivity <- Noise 2".
    const PanelList& variables() const { return variables_; }
    const PanelList& inputLayerTypes() const { return inputLayerTypes_; }
    const std::string& valueText() const { return valueText_; }
    // "Inverse" as the current layer has it: an input layer's flag; off for a base layer or none.
    bool inverse() const;
    int windowSize() const { return windowSize_; }  // the World's size as the 3D view uses it
    int renderMode() const { return renderMode_; }
    bool anchoredWorld() const;
    void onAnchoredWorldChanged(bool on);
    // Grows whenever valueText() is set (also to the same text), so a view can drop an edit in progress.
    unsigned valueRevision() const { return valueRevision_; }

private:
    GeneratorBase* current() const;
    void setEnabled(PanelWidget widget, bool on) { enabled_[static_cast<int>(widget)] = on; }
    void rebuildVariableList(const GeneratorBase& layer);

    PanelHost& host_;
    PanelList baseLayerTypes_;
    PanelList baseLayers_;
    PanelList variables_;
    PanelList inputLayerTypes_;
    std::array<bool, static_cast<int>(PanelWidget::Count)> enabled_{};
    std::string valueText_;
    unsigned valueRevision_ = 0;
    bool inputTooDeep_ = false;  // "Assign input layer" is off only because of the nesting limit
    int windowSize_ = kMinWindowSize;
    int renderMode_ = 0;
};

}  // namespace towerloom
