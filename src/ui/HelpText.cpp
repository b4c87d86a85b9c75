/*
 * Holds the wording of the help overlay, the tooltips and the status and message lines, and joins
 * it with live values into finished text. The key tables are chosen by view and become overlay
 * rows, while the control table is searched by the label a widget is drawn with. Texts about a
 * variable are put together on each call from its present name, range, value and input, so a
 * caller asks again after a change. Nothing here alters a layer, and the only thing built at run
 * time and kept is the list of tooltip labels.
 */
#include "ui/HelpText.h"

#include <cstdio>
#include <cstring>

#include "layers/GeneratorBase.h"
#include "layers/LayerTypes.h"
#include "layers/LayerVariable.h"
#include "layers/SubGenerator.h"

namespace towerloom {
namespace {

const std::vector<KeyHelp> kOverview = {
    {"Boxes layer", "floor tiles of one cell, no walls: Box width / height only place them"},
    {"g", "walk in first person"},
    {"left drag", "move the camera"},
    {"right drag, Ctrl + left drag", "move the camera closer / further"},
    {"Shift + left drag (up / down)", "change the selected variable by 0.01 a pixel"},
    {"-", "pause / resume time"},
    {"l", "load a scene"},
};

const std::vector<KeyHelp> kFirstPerson = {
    {"g", "back to the top-down camera"},
    {"w / s", "walk forward / back"},
    {"a / d", "step left / right"},
    {"space / c", "fly up / down"},
    {"p (held)", "stay on the floor"},
    {"board a car", "walk into the car's column while it stands at the floor"},
    {"leave a car", "walk out of its open side when it stops (F3: \"car stopped\"), within a second"},
    {"left drag", "look around"},
    {"Shift + left drag (up / down)", "change the selected variable by 0.01 a pixel"},
    {"-", "pause / resume time (the cars stop)"},
    {"l", "load a scene"},
};

const std::vector<KeyHelp> kInputLayer = {
    {"left drag", "pan the pattern"},
    {"right drag, Ctrl + left drag", "zoom the pattern"},
    {"Shift + left drag (up / down)", "change the selected variable by 0.01 a pixel"},
    {"l", "load a scene"},
};

const std::vector<KeyHelp> kGlobal = {
    {"F1", "show / hide this help"},
    {"F3", "show / hide the status line"},
    {"F4", "show / hide the floor you can reach (green) and the floor sealed off from you (pink)"},
    {"F9", "save a screenshot (BMP) of the view"},
    {"Ctrl + Z", "undo"},
    {"Ctrl + Shift + Z, Ctrl + Y", "redo"},
    {"Ctrl + S", "save the scene to its file"},
};

struct ControlTip {
    const char* label;
    const char* tip;
};

// Labels are matched as whole strings, so the colon and trailing space in "Value: " count. A label
// renamed in the panel must be renamed here as well, or its lookup yields null. The order of the
// entries is the order tooltipLabels returns.
const ControlTip kControlTips[] = {
    {"Base layer types: ", "The kind of base layer \"Add new layer\" creates."},
    {"Add new layer", "Adds a base layer of the chosen type and edits it (at most four)."},
    {"Base Layers: ", "The base layers, in the order they place features; pick one to edit it."},
    {"Remove layer", "Deletes the selected base layer with all its input layers."},
    {"Inverse", "Flips the input layer's pattern: black becomes white."},
    {"Select variable: ", "The variable of the current layer that the value field and Shift + drag change."},
    {"Value: ",
     "The selected variable's value: type a number and press Enter. One beyond the range is clamped, "
     "text that is no number keeps the value, and the message line says what was kept."},
    {"Layer Types: ", "The kind of input layer \"Assign input layer\" creates."},
    {"Assign input layer",
     "Feeds the selected variable from a new input layer of the chosen type, and edits that layer."},
    {"Remove input layer", "Makes the selected variable a constant again, deleting its input layer."},
    {"Edit input layer", "Edits the input layer that feeds the selected variable."},
    {"Go to parent", "Goes back from an input layer to the layer it feeds."},
    {"3D Window Size", "How many cells around the focus are generated (a multiple of 4, at most 28)."},
    {"Top-down/character view", "Switches between the top-down camera and walking in first person (key g)."},
    {"Solid Rendering", "Draws the structure with lit, solid surfaces."},
    {"Wireframe", "Draws only the edges of the structure."},
    {"Anchored world (as baked)",
     "Shows the endless world's own cells around the focus, exactly as a region bake, a map or a game "
     "gets them, instead of the window's layout: links are made in blocks of 8 x 8 cells, so they can "
     "differ near the window's edges. F4 and \"Export to glTF\" follow it. Not saved with the scene."},
    {"Undo", "Takes back the last change to the scene (Ctrl + Z)."},
    {"Redo", "Makes again the change last taken back (Ctrl + Shift + Z or Ctrl + Y)."},
    {"Load from XML", "Loads a scene from a file, replacing this one once the file proves good (key l)."},
    {"Save to XML", "Saves the whole scene to a file you name (\".xml\" is added when missing)."},
    {"Export to glTF", "Writes the storeys shown now as a glTF file (\".glb\" is added when missing)."},
    {"Reload defaults", "Goes back to default.xml, or to the built-in scene when there is none."},
    {"?", "Shows the keys and drags of the view (F1)."},
};

// The position of a sentence is its layer type number: 0 is Noise, 3 is Boxes, 6 is ElevatorShaft.
// Neighbouring literals without a comma join into one entry, so the Boxes lines count once; a
// stray comma there would shift the types after it.
const char* kTypeSentences[] = {
    "Noise: smooth random blobs of grey.",
    "Squares: a regular grid of white squares.",
    "Circles: a regular grid of white discs.",
    "Boxes: one-cell floor tiles with no walls wherever Box width and Box height are positive (the values only "
    "place them). Like every base layer it is coloured by its place in the part table: its parts take the "
    "colours of the entries they fill, so a layer after two others is drawn dark. A tile is a floor facing up: "
    "from above only the low light falls on it, at a slant, so it looks dark brown from every side.",
    "JunctionBoxes: rooms joined by corridors to their neighbours.",
    "JunctionTester: two linked test rooms at the origin.",
    "ElevatorShaft: 3 x 3 shafts whose cars ride one storey every ten seconds.",
};

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

}  // namespace

const std::vector<KeyHelp>& viewHelp(HelpView view) {
    switch (view) {
        case HelpView::FirstPerson: return kFirstPerson;
        case HelpView::InputLayer: return kInputLayer;
        // Overview leaves the switch instead of returning, so the return below also serves a value
        // outside the enumeration. With no default label, a compiler that checks switches can
        // report a newly added view.
        case HelpView::Overview: break;
    }
    return kOverview;
}

const char* helpViewName(HelpView view) {
    switch (view) {
        case HelpView::FirstPerson: return "First person";
        case HelpView::InputLayer: return "2D input layer";
        case HelpView::Overview: break;
    }
    return "Overview";
}

const std::vector<KeyHelp>& globalHelp() { return kGlobal; }

const char* controlTooltip(const std::string& label) {
    // The first match wins. The pointer handed out refers to a string literal, so it stays valid
    // for the whole run and must not be freed.
    for (const ControlTip& t : kControlTips)
        if (label == t.label) return t.tip;
    return nullptr;
}

const std::vector<std::string>& tooltipLabels() {
    // Built by the lambda on the first call and kept, so the returned reference stays valid and
    // later calls cost nothing.
    static const std::vector<std::string> kLabels = [] {
        std::vector<std::string> out;
        for (const ControlTip& t : kControlTips) out.emplace_back(t.label);
        return out;
    }();
    return kLabels;
}

const char* layerTypeSentence(int type) {
    // The size is cast to int so that both comparisons are signed. With seven sentences, type 6 is
    // the last one found and 7 gives an empty text, never null, which a caller can print without a
    // check.
    if (type < 0 || type >= static_cast<int>(std::size(kTypeSentences))) return "";
    return kTypeSentences[type];
}

std::string nestingLimitReason(int maxDepth) {
    return "Input layers nest at most " + std::to_string(maxDepth) + " deep.";
}

std::vector<HelpLine> helpOverlayLines(HelpView view) {
    std::vector<HelpLine> lines;
    lines.push_back({std::string("Keys and drags: ") + helpViewName(view), "", true});
    // Leaving out the third value keeps `heading` at its default of false, which is what sets a
    // key row apart from the heading rows.
    for (const KeyHelp& k : viewHelp(view)) lines.push_back({k.keys, k.does});
    lines.push_back({"Everywhere", "", true});
    for (const KeyHelp& k : globalHelp()) lines.push_back({k.keys, k.does});
    lines.push_back({"F1 or Escape hides this help.", "", true});
    return lines;
}

std::string statusLine(const StatusInfo& info) {
    // One buffer serves each formatted part in turn, so its text must be appended to `line` before
    // the next snprintf overwrites it. Strings of open length, such as the reach text and layer
    // names, go straight into `line` and are not bound by the 256 bytes.
    char text[256];
    std::string line = helpViewName(info.view);
    std::snprintf(text, sizeof text, " | storey %d | cell %d, %d", info.storey, info.focusX, info.focusY);
    line += text;
    if (info.hasCharacter) {
        std::snprintf(text, sizeof text, " | at %.1f, %.1f, %.1f", static_cast<double>(info.characterX),
                      static_cast<double>(info.characterY), static_cast<double>(info.characterZ));
        line += text;
        // Riding is told only together with a character position; without a character both car
        // flags are ignored.
        if (info.riding) line += info.carStopped ? " | riding, car stopped" : " | riding, car moving";
    }
    if (!info.reach.empty()) line += " | " + info.reach;
    // Dividing by 1000.0 rather than 1000 keeps the fraction: 12345 ms is shown as "12.3 s".
    std::snprintf(text, sizeof text, " | %s %.1f s | %d ms", info.paused ? "paused" : "running",
                  static_cast<double>(info.timeMs) / 1000.0, info.frameMs);
    line += text;
    line += info.layer.empty() ? std::string(" | no layer") : " | " + info.layerType + " " + info.layer;
    return line;
}

std::string reachStatus(bool haveResult, bool startFound, int cells, int sealed, bool building) {
    // Without a result the other arguments mean nothing and are not read. With one, 212 cells, 3
    // sealed and a newer build under way give "reach 212 cells, 3 sealed ...".
    if (!haveResult) return "reach: building";
    std::string text = startFound ? "reach " + std::to_string(cells) + " cells, " + std::to_string(sealed) + " sealed"
                                  : std::string("reach: no floor here");
    if (building) text += " ...";
    return text;
}

namespace {

std::string rangeText(const LayerVariable& variable) {
    return variable.name + " takes " + number(variable.min) + " to " + number(variable.max);
}

// What was typed, as a short quote: a long paste would push the rest off the message line.
std::string quoted(const std::string& typed) {
    constexpr std::size_t kLongest = 16;
    // A text of 16 characters is quoted whole; one of 17 becomes its first 16 followed by "...",
    // inside the quotes.
    return "\"" + (typed.size() > kLongest ? typed.substr(0, kLongest) + "..." : typed) + "\"";
}

}  // namespace

// Reads the kept value out of the variable, so it must be called after the clamped value has been
// stored.
std::string valueClampedMessage(const LayerVariable& variable) {
    return rangeText(variable) + ": kept " + number(variable.value);
}

std::string valueNotANumberMessage(const LayerVariable& variable, const std::string& typed) {
    return quoted(typed) + " is not a number: " + rangeText(variable) + ", kept " + number(variable.value);
}

std::string fedByText(const GeneratorBase& input) { return "fed by " + layerName(input); }

std::string variableListText(const LayerVariable& variable) {
    return variable.input ? variable.name + " <- " + layerName(*variable.input) : variable.name;
}

std::string variableTooltip(const GeneratorBase& layer, int index) {
    // The empty result is a signal as well as a guard: PanelModel::tooltip puts a reason in its
    // place when there is no such variable.
    if (index < 0 || index >= layer.variableCount) return std::string();
    const LayerVariable& v = layer.variables[index];
    std::string tip = v.name + ": ";
    // The sentence stands in the layer type's table of variables, beside its class.
    const VariableTable table = layer.variableTable();
    const auto row = static_cast<std::size_t>(index);
    // A table with fewer rows than the layer has variables only costs the sentence; the range,
    // value and input are still told.
    if (row < table.size()) tip += std::string(table[row].meaning) + " ";
    tip += "Range " + number(v.min) + " to " + number(v.max) + "; value " + number(v.value) + ".";
    if (v.input) {
        tip += " Fed by " + layerName(*v.input) + ", whose pattern replaces the value.";
    } else {
        tip += " Not fed by an input layer.";
    }
    return tip;
}

}  // namespace towerloom
