// The scene's World element: what it writes and in which order, what it reads, and the window
// sizes it saves before and after the 3D view has used them.
#include <gtest/gtest.h>

#include <string>

#include "persistence/WorldSettings.h"

namespace towerloom {
namespace {

std::string attribute(const XmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value != nullptr ? value : "(none)";
}

TEST(WorldSettings, WritesCamerasThenModesAndWindowSizes) {
    WorldSettings world;
    world.viewMode = 1;
    world.renderMode = 1;
    world.windowSizeX = 20;
    world.windowSizeY = 13;  // saved as it is: only the 3D view's refresh normalises it
    world.topDownCamera.Position = {1.0f, 2.0f, 3.0f};
    world.character.TurnAngle = 0.5f;

    tinyxml2::XMLDocument doc;
    XmlElement* root = doc.NewElement("World");
    doc.InsertEndChild(root);
    world.writeXml(*root);
    ASSERT_NE(root->FirstChildElement(), nullptr);
    EXPECT_STREQ(root->FirstChildElement()->Name(), "Camera");
    ASSERT_NE(root->FirstChildElement()->NextSiblingElement(), nullptr);
    EXPECT_STREQ(root->FirstChildElement()->NextSiblingElement()->Name(), "Character");
    EXPECT_EQ(root->FirstChildElement()->NextSiblingElement()->NextSiblingElement(), nullptr);
    const char* names[] = {"VisualMode", "RenderMode", "WindowSizeX", "WindowSizeY"};
    const char* values[] = {"1", "1", "20", "13"};
    const tinyxml2::XMLAttribute* a = root->FirstAttribute();
    for (int k = 0; k < 4; ++k, a = a ? a->Next() : nullptr) {
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(a->Name(), names[k]);
        EXPECT_STREQ(a->Value(), values[k]);
    }
    EXPECT_EQ(a, nullptr);

    WorldSettings back;
    back.readXml(*root);
    EXPECT_EQ(back.viewMode, 1);
    EXPECT_EQ(back.renderMode, 1);
    EXPECT_EQ(back.windowSizeX, 20);
    EXPECT_EQ(back.windowSizeY, 13);
    EXPECT_EQ(back.topDownCamera.Position, world.topDownCamera.Position);
    EXPECT_FLOAT_EQ(back.character.TurnAngle, 0.5f);
}

TEST(WorldSettings, ReadsOnlyWhatIsPresentAndScans) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse("<World RenderMode=\"1\" WindowSizeX=\"oops\"/>"), tinyxml2::XML_SUCCESS);
    WorldSettings world;
    world.viewMode = 1;
    world.windowSizeX = 16;
    world.topDownCamera.Position = {9.0f, 9.0f, 9.0f};
    world.readXml(*doc.RootElement());
    EXPECT_EQ(world.renderMode, 1);
    EXPECT_EQ(world.viewMode, 1);
    EXPECT_EQ(world.windowSizeX, 16);
    EXPECT_EQ(world.windowSizeY, kStartWindowSize);
    EXPECT_EQ(world.topDownCamera.Position, (Vector3d{9.0f, 9.0f, 9.0f}));
}

// A World no scene has touched generates 8 x 8 cells; the default scene asks for 14, which the
// 3D view generates as 12 and then saves as 12.
TEST(WorldSettings, StartAndDefaultSceneWindowSizes) {
    WorldSettings world;
    EXPECT_EQ(world.windowSizeX, 8);
    EXPECT_EQ(world.windowSizeY, 8);
    world.applyDefaultScene();
    EXPECT_EQ(world.windowSizeX, 14);
    EXPECT_EQ(world.usedWindowSizeX(), 12);
    world.normaliseWindowSizes();
    EXPECT_EQ(world.windowSizeX, 12);
    EXPECT_EQ(world.windowSizeY, 12);
}

// What a save writes after the 3D view has refreshed is what it generated.
TEST(WorldSettings, NormalisingSavesTheUsedWindowSizes) {
    struct Case {
        int x, y;
        int usedX, usedY;
    };
    const Case cases[] = {{13, 40, 12, 28}, {2, 29, 4, 28}, {0, -5, 4, 4}, {28, 4, 28, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " x " << c.y);
        WorldSettings world;
        world.windowSizeX = c.x;
        world.windowSizeY = c.y;
        EXPECT_EQ(world.usedWindowSizeX(), c.usedX);
        EXPECT_EQ(world.usedWindowSizeY(), c.usedY);
        world.normaliseWindowSizes();
        tinyxml2::XMLDocument doc;
        XmlElement* root = doc.NewElement("World");
        doc.InsertEndChild(root);
        world.writeXml(*root);
        EXPECT_EQ(attribute(*root, "WindowSizeX"), std::to_string(c.usedX));
        EXPECT_EQ(attribute(*root, "WindowSizeY"), std::to_string(c.usedY));
    }
}

}  // namespace
}  // namespace towerloom
