// The panel's ImGui view driven frame by frame without a display (ImGui's core draws into
// memory only): clicks on enabled and disabled widgets, and text typed into "Value: ".
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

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
    // Keeps multiples of 4 as the level cache does when it next refreshes.
    void setWindowSize(int s) override { size = s - s % 4; }
    int viewMode() const override { return 0; }
    void setViewMode(int) override {}
    int renderMode() const override { return 0; }
    void setRenderMode(int) override {}
    void refreshActiveView() override {}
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
        ImGui::Begin("##panel", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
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
    float nodeHeight() const { return host.manager.base_layers[0]->variables[2].value; }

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

    struct Case { const char* typed; float stored; const char* shown; };
    const Case cases[] = {
        {"1.5", 1.5f, "1.5"},
        {"9", 2.0f, "2"},       // clamped to the range
        {"abc", 2.0f, "2"},     // does not scan: nothing changes, the value is shown again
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

}  // namespace
}  // namespace towerloom
