// The help table: every control explained, variables described with their range and feed, and
// the README listing the same keys as the overlay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "layers/LayerFactory.h"
#include "layers/LayerTypes.h"
#include "layers/SubGenerator.h"
#include "ui/HelpText.h"

namespace towerloom {
namespace {

TEST(HelpText, EveryPanelControlHasATooltip) {
    // The labels are the lookup keys exactly as the panel uses them, so the colon and trailing
    // space belong to the key.
    const char* labels[] = {"Base layer types: ",
                            "Add new layer",
                            "Base Layers: ",
                            "Remove layer",
                            "Inverse",
                            "Select variable: ",
                            "Value: ",
                            "Layer Types: ",
                            "Assign input layer",
                            "Remove input layer",
                            "Edit input layer",
                            "Go to parent",
                            "3D Window Size",
                            "Top-down/character view",
                            "Solid Rendering",
                            "Wireframe",
                            "Undo",
                            "Redo",
                            "Load from XML",
                            "Save to XML",
                            "Export to glTF",
                            "Reload defaults",
                            "?"};
    for (const char* label : labels) {
        const char* tip = controlTooltip(label);
        // This has to be an ASSERT, because the next line builds a std::string from the pointer
        // and must not be reached with null.
        ASSERT_NE(tip, nullptr) << label;
        EXPECT_GT(std::string(tip).size(), 10u) << label;
    }
    EXPECT_EQ(controlTooltip("No such control"), nullptr);
    for (int type = 0; type < kLayerTypeCount; ++type) EXPECT_STRNE(layerTypeSentence(type), "") << type;
}

TEST(HelpText, VariableTooltipGivesMeaningRangeValueAndFeed) {
    std::unique_ptr<Generator> junctions = createBaseLayer(kTypeJunctionBoxes);
    // 1.25 lies within the variable's range of 0.3 to 2, so it is stored as given and the tooltip
    // can be checked for that very number.
    junctions->setVariable(2, 1.25f);
    const std::string unfed = variableTooltip(*junctions, 2);
    EXPECT_NE(unfed.find("Node height: How tall"), std::string::npos) << unfed;
    EXPECT_NE(unfed.find("Range 0.3 to 2; value 1.25."), std::string::npos) << unfed;
    EXPECT_NE(unfed.find("Not fed by an input layer."), std::string::npos) << unfed;

    std::unique_ptr<SubGenerator> circles = createInputLayer(kTypeCircles);
    // The id is read before the layer is moved into the variable, since circles is null
    // afterwards.
    const int circlesId = circles->id;
    junctions->variables[1].attachInput(std::move(circles));
    const std::string fed = variableTooltip(*junctions, 1);
    EXPECT_NE(fed.find("Fed by Circles " + std::to_string(circlesId)), std::string::npos) << fed;
    // An index past the layer's variables gives an empty text and not an error.
    EXPECT_EQ(variableTooltip(*junctions, 7), "");
}

TEST(HelpText, OverlayListsTheViewsKeysThenTheGlobalOnes) {
    for (HelpView view : {HelpView::Overview, HelpView::FirstPerson, HelpView::InputLayer}) {
        const std::vector<HelpLine> lines = helpOverlayLines(view);
        const std::size_t own = viewHelp(view).size();
        // The three extra lines are the title, the heading above the global keys and the closing
        // line. With own keys at 1 to own, the second heading sits at own + 1 and the first global
        // key at own + 2.
        ASSERT_EQ(lines.size(), own + globalHelp().size() + 3);
        EXPECT_EQ(lines.front().keys, std::string("Keys and drags: ") + helpViewName(view));
        EXPECT_TRUE(lines.front().heading);
        EXPECT_EQ(lines[1].keys, viewHelp(view)[0].keys);
        EXPECT_EQ(lines[1].does, viewHelp(view)[0].does);
        EXPECT_TRUE(lines[own + 1].heading);
        EXPECT_EQ(lines[own + 2].keys, "F1");
        EXPECT_EQ(lines.back().keys, "F1 or Escape hides this help.");
    }
}

TEST(HelpText, StatusLineFromPlainValues) {
    StatusInfo overview;
    overview.storey = -2;
    overview.focusX = 4;
    overview.focusY = -3;
    // Times are given in milliseconds; the clock is shown in seconds with one decimal, so 12345
    // reads 12.3 s, while the frame time stays in whole milliseconds.
    overview.timeMs = 12345;
    overview.frameMs = 16;
    overview.layer = "7";
    overview.layerType = "JunctionBoxes";
    EXPECT_EQ(statusLine(overview), "Overview | storey -2 | cell 4, -3 | running 12.3 s | 16 ms | JunctionBoxes 7");

    // Copied so that the expected text differs just by the fields set below. The character adds
    // the "at" part, with one decimal even for the whole number 10.0.
    StatusInfo walking = overview;
    walking.view = HelpView::FirstPerson;
    walking.hasCharacter = true;
    walking.characterX = 1.5f;
    walking.characterY = -0.3f;
    walking.characterZ = 10.0f;
    walking.paused = true;
    // The empty name alone decides on "no layer": layerType still holds JunctionBoxes from the
    // copy and must not show.
    walking.layer.clear();
    EXPECT_EQ(statusLine(walking),
              "First person | storey -2 | cell 4, -3 | at 1.5, -0.3, 10.0 | paused 12.3 s | 16 ms | no layer");

    // F4's figures come before the clock, which is cut first when the view is narrow.
    walking.reach = "reach 12 cells, 1 sealed";
    EXPECT_EQ(statusLine(walking),
              "First person | storey -2 | cell 4, -3 | at 1.5, -0.3, 10.0 | reach 12 cells, 1 sealed"
              " | paused 12.3 s | 16 ms | no layer");
}

TEST(HelpText, ReachStatusSaysWhatTheOverlayShows) {
    struct Case {
        bool haveResult, startFound;
        int cells, sealed;
        bool building;
        const char* text;
    };
    // Without a result there are no counts to show. With one, a running build adds " ..." to the
    // old figures. A start that was not found hides the counts, so the 5 sealed cells of the last
    // row go unmentioned.
    const Case cases[] = {
        {false, false, 0, 0, true, "reach: building"},
        {true, true, 212, 3, false, "reach 212 cells, 3 sealed"},
        {true, true, 212, 0, true, "reach 212 cells, 0 sealed ..."},
        {true, false, 0, 5, false, "reach: no floor here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reachStatus(c.haveResult, c.startFound, c.cells, c.sealed, c.building), c.text) << c.text;
}

TEST(HelpText, TheReadmeListsTheSameKeysAsTheOverlay) {
    // Three steps up from this source file: tests/ui, tests, then the root. The path comes from
    // __FILE__, so the test needs the source tree in place when it runs.
    const auto readme = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "README.md";
    std::ifstream in(readme);
    std::stringstream text;
    text << in.rdbuf();
    // If the README cannot be read the text is empty, and the rows are reported as lacking instead
    // of the test passing unnoticed.
    for (const KeyHelp& key : globalHelp()) {
        // The row must match to the letter and space, so rewording a key's help means changing the
        // README table as well.
        const std::string row = std::string("| ") + key.keys + " | " + key.does + " |";
        EXPECT_NE(text.str().find(row), std::string::npos) << "README lacks the row " << row;
    }
}

}  // namespace
}  // namespace towerloom
