/*
 * Checks what a reset to the defaults leaves in the host: a default.xml in the workflows' folder
 * is loaded if it can be, and otherwise a built-in scene is made. The fixture first fills the host
 * with a different scene, so anything the reset fails to replace shows up. Each test then picks
 * the path by writing default.xml to its scratch folder or leaving it out, calls resetToDefaults
 * and compares layers, world settings and messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "layers/InputLayers.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/scene_test_support.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

class SceneDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        // A scene unlike the default one: the reset must replace all of it.
        setUpRecognisableScene(host);
        host.manager.addBaseLayer(kTypeBoxes);
        host.fakeWorld.character.Position = {5.0f, 5.0f, 5.0f};
    }
    // Checks the built-in scene: one current JunctionBoxes fed by a fine and a coarse noise.
    void expectBuiltInScene() {
        const LayerManager& m = host.manager;
        ASSERT_EQ(m.baseCount, 1);
        const GeneratorBase& junctions = *m.baseLayers[0];
        EXPECT_EQ(junctions.type, kTypeJunctionBoxes);
        EXPECT_EQ(m.current, &junctions);
        // The JunctionBoxes layer and its two noise inputs: 1 + 2 = 3.
        EXPECT_EQ(m.partCount, 3);
        const float scales[] = {0.99f, 6.0f};
        for (int k = 0; k < 2; ++k) {
            ASSERT_NE(junctions.variables[k].input, nullptr) << k;
            const SubGenerator& noise = *junctions.variables[k].input;
            EXPECT_EQ(noise.type, kTypeNoise);
            EXPECT_EQ(noise.transform.scale_x, scales[k]);
            EXPECT_EQ(noise.transform.scale_y, scales[k]);
            EXPECT_EQ(noise.parent, &junctions);
            // The inputs are made after the layer they feed, so their ids are higher.
            EXPECT_GT(noise.id, junctions.id);
        }
        EXPECT_EQ(junctions.variables[2].input, nullptr);
        const WorldSettings& w = host.fakeWorld;
        EXPECT_EQ(w.windowSizeX, 14);
        EXPECT_EQ(w.windowSizeY, 14);
        EXPECT_EQ(w.viewMode, 0);
        EXPECT_EQ(w.renderMode, 1);  // the render mode is not part of the defaults
        EXPECT_TRUE(w.topDownCamera.Position == (Vector3d{2.0f, 5.0f, 6.0f}));
        EXPECT_TRUE(w.character.Position == (Vector3d{0.0f, 0.0f, 0.1f}));
        // Exactly one notification, also after a default.xml that failed to load. Whoever calls
        // this a second time on one host has to set the counter back first.
        EXPECT_EQ(host.sceneChangedCalls, 1);
    }

    ScratchDir dir;
    FakeHost host;
    ScriptedDialogs dialogs;
    // Members are built in the order they are declared, so dir, host and dialogs must stay above
    // this one. The slash matters, as the folder is passed as a prefix for file names.
    SceneWorkflows workflows{host, dialogs, dir.path.string() + "/"};
};

TEST_F(SceneDefaults, WithoutDefaultXmlTheBuiltInSceneIsMadeSilently) {
    EXPECT_EQ(workflows.defaultScenePath(), dir.file("default.xml"));
    workflows.resetToDefaults();
    expectBuiltInScene();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.openCalls, 0);
}

TEST_F(SceneDefaults, ADefaultXmlThatDoesNotLoadGivesTheBuiltInSceneWithoutXmlFailure) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<ScriptedDialogs::Message> messages;
    };
    const Case cases[] = {
        {"malformed", "<VezezArevor", {}},
        {"no LayerManager", sceneText(kCurrentVersion, kWorldElement), {}},
        {"too old",
         sceneText("MajorVersion=\"-1\" MinorVersion=\"88\"", std::string(kWorldElement) + kOneBoxesLayer),
         {{"Old XML", "This XML file was saved by a very old version of Towerloom. Aborting operation."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the counter, the messages and the window size are put
        // back by hand.
        host.sceneChangedCalls = 0;
        dialogs.messages.clear();
        // 23 differs from the 14 of the built-in scene, so a reset that did nothing in a later
        // case would be noticed.
        host.fakeWorld.windowSizeX = host.fakeWorld.windowSizeY = 23;
        dir.write("default.xml", c.text);
        workflows.resetToDefaults();
        expectBuiltInScene();
        // Just the version message gets through; text that cannot be parsed or lacks the layers is
        // passed over silently.
        EXPECT_EQ(dialogs.messages, c.messages);
    }
}

TEST_F(SceneDefaults, AGoodDefaultXmlIsLoadedInsteadOfTheBuiltInScene) {
    dir.write("default.xml",
              sceneText("MajorVersion=\"1\" MinorVersion=\"80\"", std::string(kWorldElement) + kOneBoxesLayer));
    workflows.resetToDefaults();
    ASSERT_EQ(host.manager.baseCount, 1);
    EXPECT_EQ(host.manager.baseLayers[0]->type, kTypeBoxes);
    EXPECT_EQ(host.fakeWorld.windowSizeX, 9);
    // The default world settings must not be applied when the file loads, or they would compete
    // with the window size of 9 it brings.
    EXPECT_EQ(host.defaultSettingsCalls, 0);
    // Version warnings still appear during the reset.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Older version");
}

}  // namespace
}  // namespace towerloom
