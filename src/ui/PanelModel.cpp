/*
 * Carries out the panel's widget actions on the host's layer tree and works out what the widgets
 * show and which of them are enabled. The tree and its current layer come from the host; the
 * lists, value text and enabled flags kept here are derived from it and go stale when it changes.
 * Actions on layers therefore change the tree first, refresh this state next and ask the host for
 * a view refresh last. A refresh runs inwards, from the base-layer list to the layer's controls,
 * the selected variable's controls and the value text. Files, export, help and undo are handed
 * straight to the host.
 */
#include "ui/PanelModel.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "layers/GeneratorBase.h"
#include "layers/LayerManager.h"
#include "layers/LayerTypes.h"
#include "layers/StoreyWindow.h"
#include "layers/SubGenerator.h"
#include "persistence/ViewModes.h"
#include "ui/HelpText.h"
#include "ui/PanelHost.h"

namespace towerloom {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whole-text number: blanks around it are allowed, anything else makes the text not scan.
// A number written whole (surrounding blanks allowed, nothing else). One too large for any
// float ("1e999") is a number beyond every range, kept as an infinity of its sign; "inf" and
// "nan" are no numbers anyone types for a value.
bool scanWholeNumber(const std::string& text, double& out) {
    const char* begin = text.c_str();
    while (isBlank(*begin)) ++begin;
    if (*begin == '\0') return false;
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would let a typed
    // "inf" pass the test further down. "1e999" overflows and sets ERANGE itself, which is how the
    // two infinities are told apart.
    errno = 0;
    const double scanned = std::strtod(begin, &end);
    if (end == begin) return false;
    while (isBlank(*end)) ++end;
    // Anything left after the number and its blanks rejects the text: "2 " scans as 2, "2 m" does
    // not scan.
    if (*end != '\0') return false;
    if (std::isnan(scanned)) return false;
    if (std::isinf(scanned) && errno != ERANGE) return false;  // written as "inf"
    out = scanned;
    return true;
}

}  // namespace

void PanelList::clear() {
    items.clear();
    value = 0;
}

void PanelList::add(int id, std::string text) {
    // The first entry added to an empty list becomes the selected one. A caller that wants another
    // must set `value` after filling the list, as refreshBaseLayerList does.
    if (items.empty()) value = id;
    items.push_back({id, std::move(text)});
}

// Gives null when `value` names no entry, as in an empty list. The pointer leads into `items`, so
// a later add or clear can invalidate it.
const PanelList::Item* PanelList::selected() const {
    for (const Item& item : items) {
        if (item.id == value) return &item;
    }
    return nullptr;
}

// Every widget counts as enabled until the first refresh works out the real state.
PanelModel::PanelModel(PanelHost& host) : host_(host) { enabled_.fill(true); }

// Asked of the host on each call and not stored, because adding, removing or selecting a layer can
// change which one is current.
GeneratorBase* PanelModel::current() const { return host_.layers().current; }

void PanelModel::buildControlPanel() {
    baseLayerTypes_.clear();
    inputLayerTypes_.clear();
    for (int type = 0; type < kLayerTypeCount; ++type) {
        // The type number is the entry's id in either list, so the selected `value` can be passed
        // on directly when a layer is created.
        PanelList& list = kLayerTypes[type].is2d == 0 ? baseLayerTypes_ : inputLayerTypes_;
        list.add(type, kLayerTypes[type].name);
    }
    LayerManager& layers = host_.layers();
    layers.selectBaseLayer(baseLayers_.value);
    layers.rebuildParts();
    refreshLayerControls();
    host_.requestViewRefresh();
}

void PanelModel::refreshBaseLayerList() {
    LayerManager& layers = host_.layers();
    std::array<BaseLayerLabel, kMaxBaseLayers> labels{};
    const int count = layers.listBaseLayers(labels);
    baseLayers_.clear();
    for (int k = 0; k < count; ++k) baseLayers_.add(labels[k].id, labels[k].label.data());
    if (count > 0) {
        // Filling the list left its first entry selected; this moves the selection to the last.
        // With ids 3, 5 and 9, `value` goes from 3 to 9, and the tree is then told to follow.
        baseLayers_.value = labels[count - 1].id;
        layers.selectBaseLayer(baseLayers_.value);
    } else {
        // With no base layer left, a null current layer makes refreshLayerControls empty the
        // variable list and value field.
        layers.current = nullptr;
    }
    layers.rebuildParts();
    refreshLayerControls();
    host_.requestViewRefresh();
}

void PanelModel::rebuildVariableList(const GeneratorBase& layer) {
    variables_.clear();
    // Ids are variable indices, so `variables_.value` can index the layer's variables. For a layer
    // with none it stays 0, which is why the users of that index compare it with variableCount
    // first.
    for (int k = 0; k < layer.variableCount; ++k) variables_.add(k, variableListText(layer.variables[k]));
}

bool PanelModel::inverse() const {
    // A dynamic_cast of a null pointer yields null, so having no current layer needs no test of
    // its own.
    const auto* input = dynamic_cast<const SubGenerator*>(current());
    return input != nullptr && input->typeInfo().is2d != 0 && input->inverse;
}

void PanelModel::refreshLayerControls() {
    setEnabled(PanelWidget::AddLayer, host_.layers().baseCount < kPanelBaseLayers);
    setEnabled(PanelWidget::RemoveLayer, false);
    setEnabled(PanelWidget::GoToParent, false);
    if (const GeneratorBase* layer = current()) {
        setEnabled(PanelWidget::RemoveLayer, true);
        // Must come before the variable controls are refreshed: rebuilding puts the selection back
        // on the first variable, and the enabled flags depend on which one is selected.
        rebuildVariableList(*layer);
        refreshVariableControls();
    } else {
        // No layer: nothing of a removed one may stay on show.
        variables_.clear();
        refreshValueField();
        for (PanelWidget w : {PanelWidget::Inverse, PanelWidget::AssignInput, PanelWidget::RemoveInput,
                              PanelWidget::EditInput, PanelWidget::ValueField}) {
            setEnabled(w, false);
        }
    }
}

std::string PanelModel::disabledReason(PanelWidget widget) const {
    if (enabled(widget)) return std::string();
    // Answered before the current layer is looked at, since the limit on base layers holds
    // whichever layer is current.
    if (widget == PanelWidget::AddLayer) return kBaseLayerLimit;
    const GeneratorBase* layer = current();
    if (layer == nullptr) return kNoLayerSelected;
    const bool isInput = layer->typeInfo().is2d != 0;
    const int index = variables_.value;
    const bool hasVariable = index >= 0 && index < layer->variableCount;
    switch (widget) {
        case PanelWidget::AssignInput:
            // The flag is set only for an existing variable that is not fed. Once it and the
            // missing variable are ruled out, being fed already is the one cause left.
            if (inputTooDeep_) return nestingLimitReason(kMaxInputDepth);
            if (!hasVariable) return kNoVariables;
            return kAlreadyFed;
        case PanelWidget::RemoveInput:
        case PanelWidget::EditInput: return hasVariable ? kNoInputAssigned : kNoVariables;
        case PanelWidget::GoToParent: return kNoParent;
        case PanelWidget::Inverse: return isInput ? std::string() : kInverseBaseOnly;
        case PanelWidget::WindowSize: return isInput ? kWindowSizeBaseOnly : std::string();
        case PanelWidget::ValueField: return hasVariable ? kValueFed : kNoVariableToSet;
        case PanelWidget::AddLayer:
        case PanelWidget::RemoveLayer:
        case PanelWidget::Count: break;
    }
    return std::string();
}

namespace {

// The widgets the panel switches, by the label they are drawn with.
struct LabelledWidget {
    const char* label;
    PanelWidget widget;
};
// Ties drawn labels to enabled flags. The strings must equal those in the tooltip table exactly,
// or a disabled widget's tooltip loses its "Off: " line.
constexpr LabelledWidget kSwitchedWidgets[] = {
    {"Add new layer", PanelWidget::AddLayer},
    {"Remove layer", PanelWidget::RemoveLayer},
    {"Inverse", PanelWidget::Inverse},
    {"Assign input layer", PanelWidget::AssignInput},
    {"Remove input layer", PanelWidget::RemoveInput},
    {"Edit input layer", PanelWidget::EditInput},
    {"Go to parent", PanelWidget::GoToParent},
    {"3D Window Size", PanelWidget::WindowSize},
    {"Value: ", PanelWidget::ValueField},
};

}  // namespace

std::string PanelModel::tooltip(const std::string& label) const {
    const char* what = controlTooltip(label);
    std::string tip = what != nullptr ? what : "";
    if (label == "Select variable: " || label == "Value: ") {
        const GeneratorBase* layer = current();
        const std::string variable = layer != nullptr ? variableTooltip(*layer, variables_.value) : "";
        // An empty variable text has two causes, told apart by the layer: one without variables,
        // or no layer at all.
        tip += "\n" + (variable.empty() ? std::string(layer != nullptr ? kNoVariables : kNoLayerSelected) : variable);
    }
    std::string why;
    for (const LabelledWidget& w : kSwitchedWidgets)
        if (label == w.label) why = disabledReason(w.widget);
    // Undo and Redo have no PanelWidget flag; whether they are available is asked of the host each
    // time.
    if (label == "Undo" && !canUndo()) why = kNothingToUndo;
    if (label == "Redo" && !canRedo()) why = kNothingToRedo;
    if (!why.empty()) tip += "\nOff: " + why;
    return tip;
}

void PanelModel::refreshVariableControls() {
    // Everything that depends on the variable is switched off first, so a missing layer or an
    // index out of range needs no branch of its own; the code below only switches back on what
    // applies.
    inputTooDeep_ = false;
    setEnabled(PanelWidget::EditInput, false);
    setEnabled(PanelWidget::RemoveInput, false);
    setEnabled(PanelWidget::AssignInput, false);
    setEnabled(PanelWidget::GoToParent, false);
    setEnabled(PanelWidget::ValueField, false);
    if (const GeneratorBase* layer = current()) {
        refreshValueField();
        const int index = variables_.value;
        if (index >= 0 && index < layer->variableCount) {
            const bool fed = layer->variables[index].input != nullptr;
            setEnabled(PanelWidget::EditInput, fed);
            setEnabled(PanelWidget::RemoveInput, fed);
            // A chain deeper than the limit could be saved but never loaded again.
            inputTooDeep_ = !fed && !host_.layers().canNestInput();
            setEnabled(PanelWidget::AssignInput, !fed && !inputTooDeep_);
            setEnabled(PanelWidget::ValueField, !fed);
        }
        // A layer without variables (JunctionTester) has nothing to feed: "Assign" stays off.
        if (layer->parent != nullptr) setEnabled(PanelWidget::GoToParent, true);
        if (layer->typeInfo().is2d == 0) {
            setEnabled(PanelWidget::Inverse, false);
            setEnabled(PanelWidget::WindowSize, true);
            windowSize_ = normaliseWindowSize(host_.windowSize());
            renderMode_ = host_.renderMode();
        } else {
            setEnabled(PanelWidget::Inverse, true);
            setEnabled(PanelWidget::WindowSize, false);
        }
    }
}

void PanelModel::refreshValueField() {
    const GeneratorBase* layer = current();
    const int index = variables_.value;
    valueText_.clear();
    if (layer != nullptr && index >= 0 && index < layer->variableCount) {
        const LayerVariable& variable = layer->variables[index];
        if (variable.input) {
            valueText_ = fedByText(*variable.input);
        } else {
            char text[64];
            std::snprintf(text, sizeof text, "%g", static_cast<double>(variable.value));
            valueText_ = text;
        }
    }
    // Counts up even when the text comes out the same, so a refresh can be noticed where comparing
    // texts would show nothing, as after a rejected entry.
    ++valueRevision_;
}

void PanelModel::onBaseLayerSelected(int layerId) {
    baseLayers_.value = layerId;
    host_.layers().selectBaseLayer(layerId);
    refreshLayerControls();
    host_.requestViewRefresh();
}

void PanelModel::onBaseLayerTypeSelected(int type) { baseLayerTypes_.value = type; }

void PanelModel::onAddLayer() {
    host_.layers().addBaseLayer(baseLayerTypes_.value);
    // Refreshing the whole list also selects its last base layer and updates the controls, so
    // nothing more is needed here.
    refreshBaseLayerList();
}

void PanelModel::onRemoveLayer() {
    host_.layers().removeBaseLayer(baseLayers_.value);
    // The removed layer's id must not stay selected; the refresh selects the last remaining base
    // layer, or none.
    refreshBaseLayerList();
}

void PanelModel::onInverseChanged(bool checked) {
    GeneratorBase* layer = current();
    if (layer != nullptr && layer->typeInfo().is2d != 0) {
        if (auto* input = dynamic_cast<SubGenerator*>(layer)) input->inverse = checked;
    }
    // Runs for a base layer too, where nothing was changed, so the controls again match the
    // layer's real state.
    refreshLayerControls();
    host_.requestViewRefresh();
}

void PanelModel::onVariableSelected(int index) {
    variables_.value = index;
    // Only the variable's controls are refreshed. refreshLayerControls would rebuild the list and
    // put the selection back on the first variable, losing the choice just made.
    refreshVariableControls();
    host_.requestViewRefresh();
}

void PanelModel::onInputLayerTypeSelected(int type) { inputLayerTypes_.value = type; }

void PanelModel::onAssignInput() {
    host_.layers().assignInput(variables_.value, inputLayerTypes_.value);
    // The full refresh is needed because the edit can change the current layer, and with it the
    // variable list, not just the flags of one variable.
    refreshLayerControls();
    host_.requestViewRefresh();
}

void PanelModel::onRemoveInput() {
    if (current() != nullptr) host_.layers().removeInput(variables_.value);
    refreshLayerControls();
    host_.requestViewRefresh();
}

void PanelModel::onEditInput() {
    if (current() != nullptr) host_.layers().editInput(variables_.value);
    refreshLayerControls();
    host_.requestViewRefresh();
}

void PanelModel::onGoToParent() {
    host_.layers().goToParent();
    refreshLayerControls();
    host_.requestViewRefresh();
}

void PanelModel::onWindowSizeChanged(int value) {
    // The field shows the size the storeys are generated with, never a typed size the cache
    // would quietly replace.
    windowSize_ = normaliseWindowSize(value);
    // Compared with the host's own value, not the size shown before, so a host still holding a
    // size that normalising would change is corrected too.
    if (windowSize_ != host_.windowSize()) host_.setWindowSize(windowSize_);
    refreshLayerControls();
    host_.requestViewRefresh();
}

void PanelModel::onToggleViewMode() {
    // The mode is read from the host at each toggle and not kept here, so a switch made outside
    // the panel cannot put it out of step.
    host_.setViewMode(toggledViewMode(host_.viewMode()));
    host_.requestViewRefresh();
}

void PanelModel::onRenderModeChanged(int mode) {
    renderMode_ = mode;
    host_.setRenderMode(mode);
    host_.requestViewRefresh();
}

bool PanelModel::anchoredWorld() const { return host_.anchoredWorld(); }

void PanelModel::onAnchoredWorldChanged(bool on) {
    host_.setAnchoredWorld(on);
    host_.requestViewRefresh();
}

// No refresh follows here: a load that changes the layers calls refreshBaseLayerList itself, and a
// second one would be repeated work.
void PanelModel::onLoad() { host_.loadScene(); }

void PanelModel::onSave() { host_.saveScene(); }

void PanelModel::onExport() { host_.exportScene(); }

void PanelModel::onReset() { host_.resetToDefaults(); }

void PanelModel::onToggleHelp() { host_.toggleHelp(); }

void PanelModel::onUndo() { host_.undo(); }

void PanelModel::onRedo() { host_.redo(); }

bool PanelModel::canUndo() const { return host_.canUndo(); }

bool PanelModel::canRedo() const { return host_.canRedo(); }

std::string PanelModel::sceneTitle() const { return host_.sceneTitle(); }

std::string PanelModel::currentLayerName() const {
    const GeneratorBase* layer = host_.layers().current;
    return layer != nullptr ? layerName(*layer) : std::string();
}

// Returns true only when a value was stored, clamped or not. A missing layer or variable, a fed
// variable and text that is no number all return false and leave the value alone.
bool PanelModel::onValueEntered(const std::string& text) {
    GeneratorBase* layer = current();
    if (layer == nullptr) return false;
    const int index = variables_.value;
    if (index < 0 || index >= layer->variableCount) return false;
    if (layer->variables[index].input) {
        refreshValueField();  // fed: the pattern replaces any value typed
        return false;
    }
    LayerVariable& variable = layer->variables[index];
    double typed = 0.0;
    if (!scanWholeNumber(text, typed)) {
        refreshValueField();  // show the variable's value again instead of the rejected text
        host_.showMessage(valueNotANumberMessage(variable, text));
        return false;
    }
    // The range is tested in double, before any narrowing to float, so an infinity from "1e999" is
    // replaced by the maximum and never cast. For a range of 0.2 to 2, typing 5 stores 2 and
    // typing -1 stores 0.2.
    const bool beyond = typed < static_cast<double>(variable.min) || typed > static_cast<double>(variable.max);
    layer->setVariable(index, beyond ? (typed < static_cast<double>(variable.min) ? variable.min : variable.max)
                                     : static_cast<float>(typed));
    // `variable` refers to the layer's own entry, so after setVariable the message reads the kept
    // value and not the typed one.
    if (beyond) host_.showMessage(valueClampedMessage(variable));
    refreshValueField();
    host_.requestViewRefresh();
    return true;
}

}  // namespace towerloom
