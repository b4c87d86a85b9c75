// The deepest chain of input layers the panel can build must save and load back whole, and a
// file nested deeper is refused with its own message, leaving the scene as it was.
#include <gtest/gtest.h>

#include <string>

#include <tinyxml2.h>

#include "layers/InputLayers.h"
#include "layers/LayerManager.h"
#include "layers/SubGenerator.h"
#include "persistence/SceneDocument.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/scene_test_support.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

std::string savedText(FakeHost& host) {
    tinyxml2::XMLDocument doc;
    buildSceneDocument(doc, host.world(), host.layers());
    return printSceneDocument(doc);
}

// Builds a JunctionBoxes layer whose first variable is fed by a chain of input layers, as
// repeated "Assign input layer" presses do, giving every layer values of its own. Returns how
// many assignments succeeded before the first refusal (or `attempts`).
int buildChain(LayerManager& manager, int attempts) {
    manager.addBaseLayer(kTypeJunctionBoxes);
    const int types[] = {kTypeNoise, kTypeSquares, kTypeCircles};
    for (int k = 0; k < attempts; ++k) {
        if (!manager.assignInput(0, types[k % 3])) return k;
        auto* layer = dynamic_cast<SubGenerator*>(manager.current);
        layer->inverse = (k % 2) == 1;
        layer->transform.scale_x = 1.5f + k;
        layer->transform.translate_y = -0.25f * k;
        for (int v = 0; v < layer->variableCount; ++v) layer->setVariable(v, 0.01f * (k + v));
    }
    return attempts;
}

// A scene whose LayerManager holds `depth` SubLayer elements nested directly in one another.
std::string sceneNestedSubLayers(int depth) {
    std::string open, close;
    for (int k = 0; k < depth; ++k) {
        open += "<SubLayer inverse=\"0\" TypeID=\"0\">";
        close = "</SubLayer>" + close;
    }
    const std::string layers = "<LayerManager><Generator TypeID=\"4\"><Variables><Variable OverrideValue=\"1\">" +
                               open + close + "</Variable></Variables></Generator></LayerManager>\n";
    return sceneText(kCurrentVersion, std::string(kWorldElement) + layers);
}

class SceneNesting : public ::testing::Test {
protected:
    ScratchDir dir;
    ScriptedDialogs dialogs;
};

TEST_F(SceneNesting, TheDeepestChainThePanelBuildsRoundTripsWhole) {
    FakeHost built;
    ASSERT_EQ(buildChain(built.manager, kMaxInputDepth + 5), kMaxInputDepth);
    EXPECT_FALSE(built.manager.canNestInput());
    EXPECT_EQ(inputDepth(*built.manager.current), kMaxInputDepth);

    SceneWorkflows saver{built, dialogs, dir.path.string() + "/"};
    dialogs.saveAnswers.push_back(dir.file("deep.xml"));
    ASSERT_EQ(saver.saveScene(), SaveResult::Saved);
    const std::string text = readFile(dir.file("deep.xml"));

    FakeHost loaded;
    SceneWorkflows loader{loaded, dialogs, dir.path.string() + "/"};
    ASSERT_EQ(loader.loadScene(dir.file("deep.xml")), kLoadOk);
    // Saving what was loaded gives the same text: every variable, transform and inverse flag came back.
    EXPECT_EQ(savedText(loaded), text);
    int depth = 0;
    for (const GeneratorBase* layer = loaded.manager.baseLayers[0].get(); layer->variables[0].input;
         layer = layer->variables[0].input.get())
        ++depth;
    EXPECT_EQ(depth, kMaxInputDepth);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SceneNesting, FilesNestedDeeperAreRefusedWithTheirOwnMessageAndChangeNothing) {
    // One level beyond the limit in the program's own layout (the XML reader refuses it), the
    // same depth with SubLayers nested directly (the reader takes it; the loader counts), and a
    // hostile file thousands of levels deep.
    FakeHost deeper;
    buildChain(deeper.manager, kMaxInputDepth);
    tinyxml2::XMLDocument doc;
    buildSceneDocument(doc, deeper.world(), deeper.layers());
    tinyxml2::XMLElement* variable = doc.RootElement()
                                         ->FirstChildElement("LayerManager")
                                         ->FirstChildElement()
                                         ->FirstChildElement()
                                         ->FirstChildElement();
    while (tinyxml2::XMLElement* sub = variable->FirstChildElement("SubLayer"))
        variable = sub->FirstChildElement("Variables")->FirstChildElement("Variable");
    tinyxml2::XMLElement* extra = variable->InsertNewChildElement("SubLayer");
    extra->SetAttribute("TypeID", "0");
    extra->InsertNewChildElement("Transform");
    extra->InsertNewChildElement("Variables")->InsertNewChildElement("Variable");
    const std::string oneDeeper = printSceneDocument(doc);
    // The limit sits exactly at the XML reader's edge: one more input layer is beyond it.
    tinyxml2::XMLDocument reparsed;
    EXPECT_EQ(reparsed.Parse(oneDeeper.c_str()), tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED);

    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"one level deeper", oneDeeper},
        {"bare SubLayers one too many", sceneNestedSubLayers(kMaxInputDepth + 1)},
        {"5000 levels", sceneNestedSubLayers(5000)},
    };
    const ScriptedDialogs::Message tooDeep{"XML Failure", "XML reading failed: Input layers are nested more than " +
                                                              std::to_string(kMaxInputDepth) + " deep."};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        setUpRecognisableScene(host);
        const int firstId = host.manager.baseLayers[0]->id;
        ScriptedDialogs answers;
        SceneWorkflows workflows{host, answers, dir.path.string() + "/"};
        answers.openAnswers.push_back(dir.write("deep.xml", c.text));
        EXPECT_EQ(workflows.loadFromUser(), kLoadTooDeep);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], tooDeep);
        EXPECT_TRUE(sceneUntouched(host, firstId));
    }
    // At the limit itself the bare form still loads.
    FakeHost host;
    SceneWorkflows workflows{host, dialogs, dir.path.string() + "/"};
    EXPECT_EQ(workflows.loadScene(dir.write("limit.xml", sceneNestedSubLayers(kMaxInputDepth))), kLoadOk);
}

}  // namespace
}  // namespace towerloom
