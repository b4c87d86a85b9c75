// The panel's ImGui view driven frame by frame without a display (ImGui's core draws into
// memory only): clicks on enabled and disabled widgets, and text typed into "Value: ".
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>
#include <vector>

#include "layers/GeneratorBase.h"
#include "layers/LayerManager.h"
#include "layers/LayerTypes.h"
#include "layers/SubGenerator.h"
#include "ui/PanelHost.h"
#include "ui/PanelModel.h"
#include "ui/PanelView.h"

namespace towerloom {
namespace {

// A JunctionBoxes layer whose first variable is fed by a Noise layer; World settings as numbers.
class LayerHost final : public PanelHost {
public:
    LayerHost() {
        manager.addBaseLayer(kTypeJunctionBoxes);
        manager.assignInput(0, kTypeNoise);
        manager.goToParent();
    }
    LayerManager& layers() override { return manager; }
    int windowSize() const override { return size; }
    void setWindowSize(int s) override { size = s; }
    int viewMode() const override { return 0; }
    void setViewMode(int) override {}
    int renderMode() const override { return 0; }
    void setRenderMode(int) override {}
    void requestViewRefresh() override {}
    void loadScene() override {}
    void saveScene() override {}
    void resetToDefaults() override {}

    LayerManager manager;
    int size = 14;
};

constexpr int kEnterKey = 13;  // index of Enter in io.KeysDown, as the GLUT backend maps it

// One ImGui context the size of the panel subwindow; each frame draws the view in the panel's
// full-size window, as the program does.
class PanelViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(250.0f, 600.0f);
        io.KeyMap[ImGuiKey_Enter] = kEnterKey;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        model.buildControlPanel();
        model.refreshBaseLayerList();
        frame();
    }
    void TearDown() override { ImGui::DestroyContext(context); }

    void frame() {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("##panel", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings);
        view.draw();
        ImGui::End();
        ImGui::Render();
    }

    // Where the widget with this label is: the pointer walks down the middle of the panel until
    // ImGui reports the widget under it (disabled widgets included). Fails when there is none.
    ImVec2 find(const char* label) {
        const ImGuiID id = ImGui::FindWindowByName("##panel")->GetID(label);
        for (float y = 1.0f; y < 600.0f; y += 2.0f) {
            ImGui::GetIO().MousePos = ImVec2(125.0f, y);
            frame();
            if (ImGui::GetCurrentContext()->HoveredId == id) return ImGui::GetIO().MousePos;
        }
        ADD_FAILURE() << "no widget \"" << label << "\" in the panel";
        return ImVec2(-1.0f, -1.0f);
    }

    void click(const char* label) {
        ImGui::GetIO().MousePos = find(label);
        ImGui::GetIO().MouseDown[0] = true;
        frame();
        ImGui::GetIO().MouseDown[0] = false;
        frame();
        frame();  // the release frame ran the action; this one draws the panel as it left it
    }

    void pressEnter() {
        ImGui::GetIO().KeysDown[kEnterKey] = true;
        frame();
        ImGui::GetIO().KeysDown[kEnterKey] = false;
        frame();
    }

    // Where the widget with this id is, searching the whole panel (for widgets whose id is not
    // their label, such as a spinner's step buttons).
    ImVec2 findId(ImGuiID id) {
        for (float y = 1.0f; y < 600.0f; y += 2.0f) {
            for (float x = 2.0f; x < 250.0f; x += 6.0f) {
                ImGui::GetIO().MousePos = ImVec2(x, y);
                frame();
                if (ImGui::GetCurrentContext()->HoveredId == id) return ImGui::GetIO().MousePos;
            }
        }
        ADD_FAILURE() << "no widget with that id in the panel";
        return ImVec2(-1.0f, -1.0f);
    }

    // Clicks the "+" or "-" button of the spinner labelled `spinner`.
    void clickStep(const char* spinner, const char* button) {
        const ImGuiID scope = ImGui::FindWindowByName("##panel")->GetID(spinner);
        ImGui::GetIO().MousePos = findId(ImHashStr(button, 0, scope));
        ImGui::GetIO().MouseDown[0] = true;
        frame();
        ImGui::GetIO().MouseDown[0] = false;
        frame();
        frame();
    }

    // Clicks the value field (which selects its text) and types over it.
    void type(const std::string& text) {
        click("##value");
        for (char c : text) ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
        frame();
    }

    GeneratorBase* current() const { return host.manager.current; }
    float nodeHeight() const { return host.manager.baseLayers[0]->variables[2].value; }

    ImGuiContext* context = nullptr;
    LayerHost host;
    PanelModel model{host};
    PanelView view{model};
};

TEST_F(PanelViewTest, DisabledButtonsDoNothingAndEnabledOnesAct) {
    GeneratorBase* junctions = current();
    ASSERT_NE(junctions, nullptr);
    ASSERT_FALSE(model.enabled(PanelWidget::GoToParent));
    ASSERT_FALSE(model.enabled(PanelWidget::AssignInput));

    click("Go to parent");
    click("Assign input layer");
    EXPECT_EQ(current(), junctions);
    EXPECT_EQ(junctions->variables[0].input->type, kTypeNoise);

    click("Edit input layer");
    EXPECT_EQ(current(), static_cast<GeneratorBase*>(junctions->variables[0].input.get()));
    click("Go to parent");
    EXPECT_EQ(current(), junctions);
}

TEST_F(PanelViewTest, EnterInTheValueFieldAppliesWhatWasTyped) {
    model.onVariableSelected(2);  // "Node height", 0.3 .. 2
    frame();

    struct Case {
        const char* typed;
        float stored;
        const char* shown;
    };
    const Case cases[] = {
        {"1.5", 1.5f, "1.5"},
        {"9", 2.0f, "2"},    // clamped to the range
        {"abc", 2.0f, "2"},  // does not scan: nothing changes, the value is shown again
    };
    for (const Case& c : cases) {
        type(c.typed);
        pressEnter();
        frame();
        EXPECT_FLOAT_EQ(nodeHeight(), c.stored) << c.typed;
        EXPECT_EQ(model.valueText(), c.shown) << c.typed;
    }

    // Typed text without Enter changes nothing, also once the field loses the focus.
    type("0.7");
    click("Add new layer");
    EXPECT_FLOAT_EQ(nodeHeight(), 2.0f);
}

TEST_F(PanelViewTest, TheWindowSizeStepButtonsMoveBetweenSizesTheCacheKeeps) {
    host.size = 12;
    model.refreshLayerControls();
    frame();

    clickStep("3D Window Size", "+");
    EXPECT_EQ(host.size, 16);  // a step of 1 would be rounded straight back to 12
    clickStep("3D Window Size", "+");
    EXPECT_EQ(host.size, 20);
    clickStep("3D Window Size", "-");
    EXPECT_EQ(host.size, 16);
}

// The panel is drawn only when something happens, and its frames may come seconds apart while
// the view is slow to draw: a tooltip is timed on the clock, never on frames, and the view asks
// for the one frame that shows it.
TEST_F(PanelViewTest, ATooltipShowsAfterHalfASecondAtRestAndAsksForTheFrameThatShowsIt) {
    double now = 100.0;
    std::vector<double> wakeUps;
    view.setClock([&now] { return now; });
    view.setWakeUp([&wakeUps](double seconds) { wakeUps.push_back(seconds); });
    const ImVec2 removeLayer = find("Remove layer");
    const ImVec2 addLayer = find("Add new layer");
    const auto tooltipShown = [] {
        const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
        return tooltip != nullptr && tooltip->Active && !tooltip->Hidden;
    };
    // ImGui's own time advances 1/60 s a frame here, whatever the clock says: it is not used.
    const auto frameAt = [&](double t, ImVec2 pointer) {
        now = t;
        ImGui::GetIO().MousePos = pointer;
        frame();
    };
    frameAt(150.0, ImVec2(-FLT_MAX, -FLT_MAX));
    wakeUps.clear();

    struct Step {
        const char* name;
        double at;
        ImVec2 pointer;
        bool shown;
        std::vector<double> wakeUps;  // asked for by this frame
    };
    const Step steps[] = {
        {"the pointer arrives", 200.0, removeLayer, false, {0.5}},
        {"another event, still early: nothing more asked", 200.3, removeLayer, false, {}},
        // ImGui measures a tooltip in the frame it appears in: the view asks for the next at once.
        {"the frame asked for", 200.5, removeLayer, false, {0.0}},
        {"the frame asked for next", 200.5, removeLayer, true, {}},
        {"long after, one slow frame later", 203.0, removeLayer, true, {}},
        {"another widget: a new rest", 203.2, addLayer, false, {0.5}},
        {"a slow frame arriving late", 205.0, addLayer, false, {0.0}},
        {"and the next", 205.0, addLayer, true, {}},
        {"the pointer leaves", 205.1, ImVec2(-FLT_MAX, -FLT_MAX), false, {}},
        {"and comes back: a new rest", 205.2, addLayer, false, {0.5}},
        {"a frame just short of the delay", 205.69, addLayer, false, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        frameAt(step.at, step.pointer);
        EXPECT_EQ(tooltipShown(), step.shown);
        ASSERT_EQ(wakeUps.size(), step.wakeUps.size());
        for (std::size_t k = 0; k < wakeUps.size(); ++k) EXPECT_NEAR(wakeUps[k], step.wakeUps[k], 1e-9);
        wakeUps.clear();
    }
}

}  // namespace
}  // namespace towerloom
