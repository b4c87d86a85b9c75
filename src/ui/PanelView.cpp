#include "ui/PanelView.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "platform/Clock.h"
#include "ui/HelpText.h"
#include "ui/PanelModel.h"

namespace towerloom {

namespace {

constexpr float kFramePad = 6.0f;  // space between a panel's border and its widgets, pixels
// The level cache keeps window sizes that are multiples of 4 and rounds anything else down, so a
// step of 1 on the "+" button would be rounded straight back and the size could never grow.
constexpr int kWindowSizeStep = 4;
constexpr int kWindowSizeFastStep = 8;
constexpr float kTooltipMargin = 24.0f;  // a tooltip's text wraps this much short of the panel's width

// A titled, embossed box around a group of widgets (the panel's "Layer controls", "Visual"...),
// `width` pixels wide from the cursor. Widgets inside should be `inner` pixels wide; a box nested
// in another is as wide as the outer box's widgets, so its right edge stays inside the outer one.
struct Frame {
    ImVec2 start;
    float width;
    float inner;
};

Frame beginFrame(const char* title, float width) {
    Frame f;
    f.start = ImGui::GetCursorScreenPos();
    f.width = std::max(1.0f, width);
    f.inner = std::max(1.0f, f.width - 2.0f * kFramePad);
    ImGui::SetCursorScreenPos(ImVec2(f.start.x + kFramePad + 2.0f, f.start.y));
    ImGui::TextUnformatted(title);
    ImGui::Indent(kFramePad);
    return f;
}

void endFrame(const Frame& f, const char* title) {
    ImGui::Unindent(kFramePad);
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::Dummy(ImVec2(0.0f, kFramePad - style.ItemSpacing.y));
    const float bottom = ImGui::GetCursorScreenPos().y - style.ItemSpacing.y * 0.5f;
    const float top = f.start.y + ImGui::GetTextLineHeight() * 0.5f;
    const float left = f.start.x;
    const float right = f.start.x + f.width - 1.0f;
    const float titleLeft = left + kFramePad;
    const float titleRight = titleLeft + 4.0f + ImGui::CalcTextSize(title).x;

    // Two offset outlines, dark then light, give the engraved look; the top edge leaves room for the title.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImU32 colours[2] = {IM_COL32(130, 130, 130, 255), IM_COL32(255, 255, 255, 255)};
    for (int k = 0; k < 2; ++k) {
        const float o = static_cast<float>(k);
        const ImU32 c = colours[k];
        draw->AddLine(ImVec2(left + o, top + o), ImVec2(titleLeft, top + o), c);
        draw->AddLine(ImVec2(titleRight, top + o), ImVec2(right + o, top + o), c);
        draw->AddLine(ImVec2(left + o, top + o), ImVec2(left + o, bottom + o), c);
        draw->AddLine(ImVec2(right + o, top + o), ImVec2(right + o, bottom + o), c);
        draw->AddLine(ImVec2(left + o, bottom + o), ImVec2(right + o + 1.0f, bottom + o), c);
    }
    ImGui::Dummy(ImVec2(0.0f, 2.0f));
}

// A list box shown as a combo box with its label above it. Returns true and the chosen item id
// when the user picked an item.
// `itemTip`, when given, is called after each item of the open list.
bool listBox(const char* label, const char* id, const PanelList& list, float width, int& chosen,
             const std::function<void(const PanelList::Item&)>& itemTip = nullptr) {
    ImGui::TextUnformatted(label);
    const PanelList::Item* selected = list.selected();
    ImGui::SetNextItemWidth(width);
    bool picked = false;
    if (ImGui::BeginCombo(id, selected != nullptr ? selected->text.c_str() : "")) {
        for (const PanelList::Item& item : list.items) {
            ImGui::PushID(item.id);
            const bool isSelected = item.id == list.value;
            if (ImGui::Selectable(item.text.c_str(), isSelected)) {
                chosen = item.id;
                picked = true;
            }
            if (itemTip) itemTip(item);
            if (isSelected) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return picked;
}

bool button(const char* label, float width, bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    const bool pressed = ImGui::Button(label, ImVec2(width, 0.0f));
    ImGui::EndDisabled();
    return pressed;
}

// The Tools box's title: "Tools: " and the scene's file name (or "unsaved scene") with its
// unsaved-changes mark, cut at the front with "..." when wider than `width` pixels. In the title
// line it costs the panel no row, so the whole panel still fits a 600-pixel window.
std::string toolsTitle(const std::string& scene, float width) {
    const std::string head = "Tools: ";
    if (scene.empty()) return "Tools";
    std::string title = head + scene;
    std::size_t cut = 0;
    while (ImGui::CalcTextSize(title.c_str()).x > width && cut < scene.size()) {
        ++cut;
        title = head + "..." + scene.substr(cut);
    }
    return title;
}

// Width of each of `count` buttons sharing a row `width` pixels wide.
float shareOfRow(float width, int count) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x * static_cast<float>(count - 1);
    return std::max(1.0f, (width - spacing) / static_cast<float>(count));
}

}  // namespace

namespace {

double clockSeconds() {
    const ClockSource& clock = systemClock();
    return static_cast<double>(clock.counter()) / static_cast<double>(clock.counterFrequency());
}

}  // namespace

PanelView::PanelView(PanelModel& model) : model_(model), now_(clockSeconds) {}

void PanelView::setClock(std::function<double()> now) { now_ = now ? std::move(now) : clockSeconds; }

void PanelView::choose(std::function<void()> action) { pending_ = std::move(action); }

void PanelView::tip(const std::string& key, const std::string& text) {
    if (text.empty() || !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
    hoveredThisFrame_ = true;
    const double now = now_();
    if (key != hoveredKey_) {
        hoveredKey_ = key;
        hoveredSince_ = now;
        ++rest_;
    }
    if (now - hoveredSince_ < kTooltipDelay) {
        tooltipDue_ = true;
        return;
    }
    ImGui::BeginTooltip();
    // ImGui keeps a tooltip hidden in the frame it appears in while it measures it: the next
    // frame shows it, and must come at once.
    if (ImGui::GetCurrentWindow()->Hidden) tooltipMeasured_ = true;
    // Wrapped to the panel's width: a tooltip cannot leave the panel's window.
    ImGui::PushTextWrapPos(std::max(100.0f, ImGui::GetIO().DisplaySize.x - kTooltipMargin));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

void PanelView::tip(const char* label) { tip(label, model_.tooltip(label)); }

bool PanelView::typeList(const char* label, const char* id, const PanelList& list, float width, int& chosen) {
    const bool picked = listBox(label, id, list, width, chosen, [this, id](const PanelList::Item& item) {
        tip(std::string(id) + item.text, layerTypeSentence(item.id));
    });
    tip(label);
    return picked;
}

void PanelView::draw() {
    pending_ = nullptr;
    hoveredThisFrame_ = false;
    tooltipDue_ = false;
    tooltipMeasured_ = false;

    // Tighter rows than ImGui's default so the whole panel fits a 600-pixel window.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6.0f, 4.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f, 2.0f));
    drawLayerControls();
    drawVisual();
    drawTools();
    ImGui::PopStyleVar(2);
    if (!hoveredThisFrame_) hoveredKey_.clear();  // the pointer left: the next rest starts afresh
    // Frames come with input; a pointer at rest makes none. Ask for the frame that shows the
    // tooltip, once per rest.
    if (tooltipDue_ && wakeUp_ && wokenFor_ != rest_) {
        wokenFor_ = rest_;
        wakeUp_(std::max(0.0, hoveredSince_ + kTooltipDelay - now_()));
    }
    if (tooltipMeasured_ && wakeUp_) wakeUp_(0.0);

    if (pending_) {
        // Taken out first: the action may redraw, and must not find itself still pending.
        std::function<void()> action = std::move(pending_);
        pending_ = nullptr;
        action();
        if (afterAction_) afterAction_();
    }
}

void PanelView::drawLayerControls() {
    PanelModel& m = model_;
    int chosen = 0;
    const char* layerTitle = "Layer controls";
    const Frame layer = beginFrame(layerTitle, ImGui::GetContentRegionAvail().x);
    if (typeList("Base layer types: ", "##baseTypes", m.baseLayerTypes(), layer.inner, chosen)) {
        choose([&m, chosen] { m.onBaseLayerTypeSelected(chosen); });
    }
    if (listBox("Base Layers: ", "##baseLayers", m.baseLayers(), layer.inner, chosen)) {
        choose([&m, chosen] { m.onBaseLayerSelected(chosen); });
    }
    tip("Base Layers: ");
    if (button("Add new layer", layer.inner, m.enabled(PanelWidget::AddLayer))) choose([&m] { m.onAddLayer(); });
    tip("Add new layer");
    if (button("Remove layer", layer.inner, m.enabled(PanelWidget::RemoveLayer))) choose([&m] { m.onRemoveLayer(); });
    tip("Remove layer");
    {
        bool inverse = m.inverse();
        ImGui::BeginDisabled(!m.enabled(PanelWidget::Inverse));
        if (ImGui::Checkbox("Inverse", &inverse)) choose([&m, inverse] { m.onInverseChanged(inverse); });
        ImGui::EndDisabled();
        tip("Inverse");
    }

    drawLayerVariables(layer.inner);

    if (button("Go to parent", layer.inner, m.enabled(PanelWidget::GoToParent))) choose([&m] { m.onGoToParent(); });
    tip("Go to parent");
    {
        int size = m.windowSize();
        ImGui::BeginDisabled(!m.enabled(PanelWidget::WindowSize));
        ImGui::SetNextItemWidth(std::max(
            1.0f, layer.inner - ImGui::CalcTextSize("3D Window Size").x - ImGui::GetStyle().ItemInnerSpacing.x));
        if (ImGui::InputInt("3D Window Size", &size, kWindowSizeStep, kWindowSizeFastStep,
                            ImGuiInputTextFlags_EnterReturnsTrue)) {
            choose([&m, size] { m.onWindowSizeChanged(size); });
        }
        ImGui::EndDisabled();
        tip("3D Window Size");
    }
    endFrame(layer, layerTitle);
}

void PanelView::drawLayerVariables(float width) {
    PanelModel& m = model_;
    int chosen = 0;
    // The title names the layer being edited ("Variables of Noise 2"); it costs no row.
    const std::string name = m.currentLayerName();
    const std::string titleText = name.empty() ? std::string("Layer Variables") : "Variables of " + name;
    const char* variablesTitle = titleText.c_str();
    const Frame vars = beginFrame(variablesTitle, width);
    if (listBox("Select variable: ", "##variables", m.variables(), vars.inner, chosen)) {
        choose([&m, chosen] { m.onVariableSelected(chosen); });
    }
    tip("Select variable: ");
    drawValueField(vars.inner);
    if (typeList("Layer Types: ", "##inputTypes", m.inputLayerTypes(), vars.inner, chosen)) {
        choose([&m, chosen] { m.onInputLayerTypeSelected(chosen); });
    }
    if (button("Assign input layer", vars.inner, m.enabled(PanelWidget::AssignInput)))
        choose([&m] { m.onAssignInput(); });
    tip("Assign input layer");
    if (m.inputNestingLimited()) {  // rare and surprising, so said in the panel, not only on hover
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + vars.inner);
        ImGui::TextDisabled("%s", m.disabledReason(PanelWidget::AssignInput).c_str());
        ImGui::PopTextWrapPos();
    }
    if (button("Remove input layer", vars.inner, m.enabled(PanelWidget::RemoveInput)))
        choose([&m] { m.onRemoveInput(); });
    tip("Remove input layer");
    if (button("Edit input layer", vars.inner, m.enabled(PanelWidget::EditInput))) choose([&m] { m.onEditInput(); });
    tip("Edit input layer");
    endFrame(vars, variablesTitle);
}

void PanelView::drawValueField(float width) {
    PanelModel& m = model_;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Value: ");
    tip("Value: ");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(std::max(1.0f, width - ImGui::CalcTextSize("Value: ").x - ImGui::GetStyle().ItemSpacing.x));
    const ImGuiID fieldId = ImGui::GetID("##value");
    const bool editing = ImGui::GetActiveID() == fieldId;
    if (editing && valueRevision_ != m.valueRevision()) {
        ImGui::ClearActiveID();  // the value changed under the user's typing (a drag adjust): show it
    }
    if (!editing || valueRevision_ != m.valueRevision()) {
        const std::string& text = m.valueText();
        const std::size_t n = std::min(text.size(), valueText_.size() - 1);
        std::memcpy(valueText_.data(), text.data(), n);
        valueText_[n] = '\0';
        valueRevision_ = m.valueRevision();
    }
    // Off while an input layer feeds the variable: it shows "fed by ..." instead of a value.
    ImGui::BeginDisabled(!m.enabled(PanelWidget::ValueField));
    if (ImGui::InputText("##value", valueText_.data(), valueText_.size(),
                         ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll)) {
        choose([&m, text = std::string(valueText_.data())] { m.onValueEntered(text); });
    }
    ImGui::EndDisabled();
    tip("##value", m.tooltip("Value: "));
}

void PanelView::drawVisual() {
    PanelModel& m = model_;
    const char* visualTitle = "Visual";
    const Frame visual = beginFrame(visualTitle, ImGui::GetContentRegionAvail().x);
    if (button("Top-down/character view", visual.inner)) choose([&m] { m.onToggleViewMode(); });
    tip("Top-down/character view");
    if (ImGui::RadioButton("Solid Rendering", m.renderMode() == 0)) choose([&m] { m.onRenderModeChanged(0); });
    tip("Solid Rendering");
    ImGui::SameLine();
    if (ImGui::RadioButton("Wireframe", m.renderMode() == 1)) choose([&m] { m.onRenderModeChanged(1); });
    tip("Wireframe");
    bool anchored = m.anchoredWorld();
    if (ImGui::Checkbox("Anchored world (as baked)", &anchored))
        choose([&m, anchored] { m.onAnchoredWorldChanged(anchored); });
    tip("Anchored world (as baked)");
    endFrame(visual, visualTitle);
}

void PanelView::drawTools() {
    PanelModel& m = model_;
    const float toolsWidth = ImGui::GetContentRegionAvail().x;
    const std::string toolsText = toolsTitle(m.sceneTitle(), toolsWidth - 3.0f * kFramePad);
    const Frame tools = beginFrame(toolsText.c_str(), toolsWidth);
    // Undo, Redo and "?" share the first row, Save and Export the third, so the box keeps its height.
    const float helpWidth = ImGui::GetFrameHeight() * 1.5f;
    const float undoWidth = shareOfRow(tools.inner - helpWidth - ImGui::GetStyle().ItemSpacing.x, 2);
    if (button("Undo", undoWidth, m.canUndo())) choose([&m] { m.onUndo(); });
    tip("Undo");
    ImGui::SameLine();
    if (button("Redo", undoWidth, m.canRedo())) choose([&m] { m.onRedo(); });
    tip("Redo");
    ImGui::SameLine();
    if (button("?", helpWidth)) m.onToggleHelp();  // not a scene change: no after-action
    tip("?");
    if (button("Load from XML", tools.inner)) choose([&m] { m.onLoad(); });
    tip("Load from XML");
    const float half = shareOfRow(tools.inner, 2);
    if (button("Save to XML", half)) choose([&m] { m.onSave(); });
    tip("Save to XML");
    ImGui::SameLine();
    if (button("Export to glTF", half)) choose([&m] { m.onExport(); });
    tip("Export to glTF");
    if (button("Reload defaults", tools.inner)) choose([&m] { m.onReset(); });
    tip("Reload defaults");
    endFrame(tools, toolsText.c_str());
}

}  // namespace towerloom
