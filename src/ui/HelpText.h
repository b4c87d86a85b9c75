// HelpText: every text that explains the program to its user, in one table: the keys and drags
// of each view (shown by the F1 overlay and listed in the README), the panel's tooltips and one
// sentence per layer type. A variable's sentence stands in its layer type's table of variables
// (layers/), which the tooltip reads. Toolkit-free, so tests check it with no display.
#pragma once

#include <string>
#include <vector>

namespace towerloom {

class GeneratorBase;
class LayerVariable;

// The views whose keys and drags the help overlay lists.
enum class HelpView { Overview, FirstPerson, InputLayer };

struct KeyHelp {
    const char* keys;  // as the user presses them: "w / s", "Shift + left drag"
    const char* does;  // what happens, in a few words
};

// Keys and drags that work in `view`, in the order the overlay shows them.
const std::vector<KeyHelp>& viewHelp(HelpView view);
const char* helpViewName(HelpView view);  // "Overview", "First person", "2D input layer"
// Keys that work in every view (F1, F3, F9, undo, ...).
const std::vector<KeyHelp>& globalHelp();

// The tooltip of the panel control with this label (as drawn, e.g. "Add new layer",
// "Select variable: "), or null for a label the table does not know.
const char* controlTooltip(const std::string& label);
// Every label controlTooltip knows, in panel order.
const std::vector<std::string>& tooltipLabels();

// One sentence on what a layer type does (types 0..6), or "" for an unknown type.
const char* layerTypeSentence(int type);

// The tooltip of variable `index` of `layer`: its meaning (from the type's variable table), its
// range, its current value, and whether an input layer feeds it (and which).
std::string variableTooltip(const GeneratorBase& layer, int index);
// What "Value: " shows for a variable fed by `input`: "fed by Noise 2".
std::string fedByText(const GeneratorBase& input);
// A variable's entry in "Select variable: ": its name, followed by " <- Noise 2" while that
// input layer feeds it.
std::string variableListText(const LayerVariable& variable);

// What a value typed into "Value: " came to, for the message line: one beyond the variable's
// range is clamped ("Box width takes 0.2 to 2: kept 2"), text that is no number keeps the value
// ("\"abc\" is not a number: Box width takes 0.2 to 2, kept 2"). `variable` holds what was kept.
std::string valueClampedMessage(const LayerVariable& variable);
std::string valueNotANumberMessage(const LayerVariable& variable, const std::string& typed);

// Why a disabled control is disabled, by the cause the panel found.
inline constexpr const char* kNoInputAssigned = "No input layer is assigned to this variable.";
inline constexpr const char* kNoVariables = "An input layer can't be added to a layer with no variables.";
inline constexpr const char* kNoLayerSelected = "No layer is selected.";
inline constexpr const char* kAlreadyFed = "An input layer already feeds this variable: edit or remove it instead.";
inline constexpr const char* kNoParent = "A base layer has no parent layer.";
inline constexpr const char* kInverseBaseOnly = "Only an input layer's pattern can be inverted.";
inline constexpr const char* kWindowSizeBaseOnly =
    "The 3D window size belongs to the base layers: go to the parent to change it.";
inline constexpr const char* kBaseLayerLimit = "At most four base layers can be added: remove one first.";
inline constexpr const char* kValueFed =
    "An input layer feeds this variable: its pattern replaces the value. Remove the input to set one.";
inline constexpr const char* kNoVariableToSet = "This layer has no variables.";
inline constexpr const char* kNothingToUndo = "There is no change to take back.";
inline constexpr const char* kNothingToRedo = "No change has been taken back.";
// Why "Assign input layer" is off at the deepest chain of input layers that still loads.
std::string nestingLimitReason(int maxDepth);

// One row of the help overlay: a heading (keys holds its text, does is empty) or a key and what
// it does.
struct HelpLine {
    std::string keys;
    std::string does;
    bool heading = false;
};
// The rows of the help overlay for `view`: a heading naming the view, its keys and drags, then a
// heading and the keys that work everywhere, and how to hide the help.
std::vector<HelpLine> helpOverlayLines(HelpView view);

// What the status line shows, as plain values (the application gathers them each frame).
struct StatusInfo {
    HelpView view = HelpView::Overview;
    int storey = 0;  // storey the view is on
    int focusX = 0;  // focus cell
    int focusY = 0;
    bool hasCharacter = false;  // first person: the character's position follows
    float characterX = 0.0f;
    float characterY = 0.0f;
    float characterZ = 0.0f;
    bool riding = false;      // the character rides a car
    bool carStopped = false;  // and that car stands at its floor
    std::string reach;        // what the F4 overlay shows ("" while it is hidden), see reachStatus
    bool paused = false;
    long long timeMs = 0;   // running time since start-up
    int frameMs = 0;        // duration of the last frame
    std::string layer;      // current layer's label ("" when none)
    std::string layerType;  // and its type name
};
// One line, short enough for the view beside the panel:
// "Overview | storey 2 | cell 4, -3 | running 12.3 s | 16 ms | JunctionBoxes 7"; in first person
// the character's position follows the cell, while it rides "riding, car stopped" or
// "riding, car moving", and while F4 shows the reach its figures (reachStatus).
std::string statusLine(const StatusInfo& info);

// The F4 overlay's part of the status line: "reach: building" until a first result is in,
// "reach: no floor here" when the start stands on no floor, "reach 212 cells, 3 sealed" (pieces
// of floor not reached), followed by " ..." while a newer result is being built.
std::string reachStatus(bool haveResult, bool startFound, int cells, int sealed, bool building);

}  // namespace towerloom
