/*
 * Drives the top-down camera through its moves and compares its two points, the eye and the
 * look-at point, with values worked out by hand. Panning and following must shift both points
 * together so the view keeps its angle, while zooming moves the eye alone. The starting offset (2,
 * 5, 6) from the origin underlies most expected numbers. The last tests send the two points
 * through XML and back, including files that lack a point or a coordinate.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>

#include "entities/TopDownCamera.h"
#include "entities/entity_fixtures.h"

namespace towerloom {
namespace {

using testing::expectNear;
using testing::kCarSize;
using testing::kIdentity;

TEST(TopDownCamera, StartsAndResetsAtTheOverview) {
    TopDownCamera camera;
    EXPECT_EQ(camera.Position, (Vector3d{2, 5, 6}));
    EXPECT_EQ(camera.Lookat, Vector3d{});
    camera.pan(0.3f, 0.2f);
    camera.zoom(1);
    camera.reset();
    EXPECT_EQ(camera.Position, (Vector3d{2, 5, 6}));
    EXPECT_EQ(camera.Lookat, Vector3d{});
}

// The offset gets a tolerance because adding 2.1 to the eye's height and subtracting it again may
// round.
TEST(TopDownCamera, FollowsTheCharacterKeepingItsOffset) {
    TopDownCamera camera;
    camera.characterMoved({3, -4, 2.1f});
    EXPECT_EQ(camera.Lookat, (Vector3d{3, -4, 2.1f}));
    expectNear(subtract(camera.Position, camera.Lookat), {2, 5, 6}, "offset");
}

TEST(TopDownCamera, PanMovesBothPointsByTheSameHorizontalStep) {
    struct Case {
        const char* what;
        float dx, dy;
    };
    const Case cases[] = {{"sideways", 0.1f, 0}, {"forwards", 0, 0.1f}, {"both", -0.05f, 0.3f}};
    const Vector3d d = normalise({-2, -5, -6});  // view direction from (2, 5, 6) to the origin
    for (const Case& c : cases) {
        TopDownCamera camera;
        camera.pan(c.dx, c.dy);
        const Vector3d step = subtract(camera.Lookat, Vector3d{});
        expectNear(subtract(camera.Position, Vector3d{2, 5, 6}), step, c.what);
        // Height is compared exactly, unlike x and y: a pan must not touch z at all, or repeated
        // pans would let the camera drift up or down.
        EXPECT_EQ(camera.Lookat.z, 0.0f) << c.what;
        EXPECT_EQ(camera.Position.z, 6.0f) << c.what;
        // Sideways: 10 dx across the view direction; forwards: -10 dy along its (unrenormalised) xy part.
        const Vector3d expected{10 * c.dx * d.y - 10 * c.dy * d.x, -10 * c.dx * d.x - 10 * c.dy * d.y, 0};
        // With d about (-0.248, -0.620, -0.744), the sideways case steps (-0.62, 0.25, 0) and the
        // forwards case (0.25, 0.62, 0). Both are 0.67 long rather than 1, because the steep part
        // of the view direction is lost.
        expectNear(step, expected, c.what);
    }
}

TEST(TopDownCamera, PanThatCannotMoveChangesNothing) {
    TopDownCamera still;
    still.pan(0, 0);
    EXPECT_EQ(still.Position, (Vector3d{2, 5, 6}));

    TopDownCamera vertical;  // looking straight down: no horizontal direction to move along
    vertical.Position = {1, 1, 9};
    vertical.Lookat = {1, 1, 0};
    vertical.pan(0.4f, 0.4f);
    EXPECT_EQ(vertical.Position, (Vector3d{1, 1, 9}));
    EXPECT_EQ(vertical.Lookat, (Vector3d{1, 1, 0}));

    // With no distance between the points there is no direction to normalise, so a pan or zoom
    // that divided by the length would turn the coordinates into NaN.
    TopDownCamera collapsed;  // eye on the look-at point, as a loaded file may have it
    collapsed.Position = collapsed.Lookat = {3, 3, 3};
    collapsed.pan(0.4f, 0.4f);
    collapsed.zoom(0.5f);
    EXPECT_EQ(collapsed.Position, (Vector3d{3, 3, 3}));
    EXPECT_EQ(collapsed.Lookat, (Vector3d{3, 3, 3}));
}

TEST(TopDownCamera, ZoomMovesAlongTheLineAndNeverCloserThanOneUnit) {
    const float start = std::sqrt(65.0f);
    struct Case {
        float dy, distance;
    };
    // One unit of dy is ten units of distance, positive moving away: from about 8.06, 0.5 gives
    // 13.06 and -0.3 gives 5.06. The last two cases overshoot the limit by far and land right on
    // it.
    const Case cases[] = {{0.5f, start + 5}, {-0.3f, start - 3}, {-100, 1}, {-(start - 1) / 10, 1}};
    for (const Case& c : cases) {
        TopDownCamera camera;
        camera.zoom(c.dy);
        EXPECT_NEAR(length(camera.Position), c.distance, 1e-4f) << c.dy;
        // Guards against an eye that passes through the look-at point: at distance 1 on the far
        // side the length check above would still hold.
        expectNear(normalise(camera.Position), normalise({2, 5, 6}), "same line");
        EXPECT_EQ(camera.Lookat, Vector3d{});
    }
}

class CameraXml : public ::testing::Test {
protected:
    // The element belongs to doc and lives only until the next parse, which clears the document
    // first.
    const tinyxml2::XMLElement* parse(const char* text) {
        EXPECT_EQ(doc.Parse(text), tinyxml2::XML_SUCCESS);
        return doc.RootElement();
    }
    tinyxml2::XMLDocument doc;
};

TEST_F(CameraXml, WritesPositionThenLookatAndReadsThemBack) {
    TopDownCamera camera;
    camera.Position = {1.5f, -2, 7};
    camera.Lookat = {0.25f, 0, -1};
    tinyxml2::XMLElement* e = doc.NewElement("Camera");
    doc.InsertEndChild(e);
    camera.writeXml(*e);
    ASSERT_NE(e->FirstChildElement(), nullptr);
    EXPECT_STREQ(e->FirstChildElement()->Name(), "Position");
    EXPECT_STREQ(e->FirstChildElement()->NextSiblingElement()->Name(), "Lookat");
    EXPECT_STREQ(e->FirstChildElement("Lookat")->Attribute("x"), "0.250000");

    TopDownCamera copy;
    copy.readXml(*e);
    EXPECT_EQ(copy.Position, camera.Position);
    EXPECT_EQ(copy.Lookat, camera.Lookat);
}

TEST_F(CameraXml, ReadsOnlyWhenBothPointsArePresent) {
    struct Case {
        const char* xml;
        Vector3d position, lookat;
    };
    // The third case swaps the order and leaves out coordinates: both points count as present, and
    // each missing attribute keeps the camera's current value, so y="8" turns (2, 5, 6) into (2,
    // 8, 6).
    const Case cases[] = {
        {R"(<Camera><Position x="9" y="9" z="9"/></Camera>)", {2, 5, 6}, {0, 0, 0}},
        {R"(<Camera><Lookat x="9" y="9" z="9"/></Camera>)", {2, 5, 6}, {0, 0, 0}},
        {R"(<Camera><Lookat x="1"/><Position y="8"/></Camera>)", {2, 8, 6}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        TopDownCamera camera;
        camera.readXml(*parse(c.xml));
        EXPECT_EQ(camera.Position, c.position) << c.xml;
        EXPECT_EQ(camera.Lookat, c.lookat) << c.xml;
    }
}

}  // namespace
}  // namespace towerloom
