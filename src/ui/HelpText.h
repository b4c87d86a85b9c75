// HelpText: every text that explains the program to its user, in one table: the keys and drags
// of each view (shown by the F1 overlay and listed in the README), the panel's tooltips, one
// sentence per layer type and per variable. Toolkit-free, so tests check it with no display.
#pragma once

#include <string>
#include <vector>

namespace towerloom {

class GeneratorBase;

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

// The tooltip of variable `index` of `layer`: its meaning, its range, its current value, and
// whether an input layer feeds it (and which).
std::string variableTooltip(const GeneratorBase& layer, int index);

// Why a disabled control is disabled, by the cause the panel found.
inline constexpr const char* kNoInputAssigned = "No input layer is assigned to this variable.";
inline constexpr const char* kNoVariables = "An input layer can't be added to a layer with no variables.";
inline constexpr const char* kNoLayerSelected = "No layer is selected.";

}  // namespace towerloom
