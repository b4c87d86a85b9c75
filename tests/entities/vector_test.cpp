/*
 * Pins the vector helpers and the reading and writing of a vector as XML attributes. The
 * arithmetic tests call free functions on inputs whose results can be worked out by hand,
 * comparing exactly where a float holds the result and within a tolerance where a root rounds. The
 * XML tests share a fixture that owns one document, and the vector passed to the reader doubles as
 * its set of defaults.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>

#include "entities/Vector3d.h"
#include "entities/VectorXml.h"
#include "entities/entity_fixtures.h"

namespace towerloom {
namespace {

using testing::expectNear;
using testing::kCarSize;
using testing::kIdentity;

TEST(Vector3d, ArithmeticIsComponentWise) {
    const Vector3d a{1, 2, 3}, b{4, -5, 6};
    EXPECT_EQ(add(a, b), (Vector3d{5, -3, 9}));
    EXPECT_EQ(subtract(a, b), (Vector3d{-3, 7, -3}));
    EXPECT_EQ(negate(a), (Vector3d{-1, -2, -3}));
    EXPECT_EQ(scale(a, 2), (Vector3d{2, 4, 6}));
    EXPECT_EQ(divide(b, 2), (Vector3d{2, -2.5f, 3}));
    EXPECT_FLOAT_EQ(dot(a, b), 4 - 10 + 18);
}

TEST(Vector3d, CrossFollowsTheRightHandRule) {
    EXPECT_EQ(cross({1, 0, 0}, {0, 1, 0}), (Vector3d{0, 0, 1}));
    EXPECT_EQ(cross({0, 1, 0}, {1, 0, 0}), (Vector3d{0, 0, -1}));
    EXPECT_EQ(cross({0, 0, 1}, {1, 0, 0}), (Vector3d{0, 1, 0}));
}

TEST(Vector3d, LengthAndNormalise) {
    EXPECT_FLOAT_EQ(length({3, 0, 4}), 5.0f);
    const Vector3d n = normalise({3, 0, 4});
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    // No threshold: a tiny but non-zero vector still becomes a unit vector.
    EXPECT_NEAR(length(normalise({1e-6f, 0, 0})), 1.0f, 1e-6f);
}

TEST(Vector3d, ZeroVectorStaysZero) {
    EXPECT_EQ(normalise({}), Vector3d{});
    EXPECT_EQ(setLength({}, 7.0f), Vector3d{});
    const Vector3d n = normalise({});
    // Dividing by a length of 0 would give 0 / 0, which is NaN in every component.
    EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
}

TEST(Vector3d, SetLengthKeepsTheDirection) {
    const Vector3d v = setLength({0, -2, 0}, 5.0f);
    EXPECT_EQ(v, (Vector3d{0, -5, 0}));
}

TEST(Vector3d, TransformPointIsColumnMajorWithoutPerspectiveDivide) {
    const Vector3d p{1.5f, -2, 3};
    EXPECT_EQ(transformPoint(kIdentity, p), p);

    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    // Elements 12 to 14 hold the translation: 1.5 + 10, -2 + 20 and 3 + 30.
    EXPECT_EQ(transformPoint(translate, p), (Vector3d{11.5f, 18, 33}));

    // Column-major: m[1] is row 1 of column 0, so x feeds the result's y.
    const float shear[16] = {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(transformPoint(shear, {1, 0, 0}), (Vector3d{1, 2, 0}));

    // A bottom row that would make w = 4 is ignored.
    const float withW[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1};
    // Dividing by that w would give 0.25 in each component instead of 1.
    EXPECT_EQ(transformPoint(withW, {1, 1, 1}), (Vector3d{1, 1, 1}));
}

class VectorXmlTest : public ::testing::Test {
protected:
    // The element belongs to doc and lives only until the next call, since Parse clears the
    // document first.
    tinyxml2::XMLElement* parse(const char* text) {
        EXPECT_EQ(doc.Parse(text), tinyxml2::XML_SUCCESS);
        return doc.RootElement();
    }
    tinyxml2::XMLDocument doc;
};

TEST_F(VectorXmlTest, WritesSixDecimalsAndReadsBack) {
    tinyxml2::XMLElement* e = doc.NewElement("Position");
    doc.InsertEndChild(e);
    writeVectorXml(*e, {1.25f, -2, 0.1f});
    EXPECT_STREQ(e->Attribute("x"), "1.250000");
    EXPECT_STREQ(e->Attribute("y"), "-2.000000");
    EXPECT_STREQ(e->Attribute("z"), "0.100000");
    Vector3d v;
    readVectorXml(*e, v);
    // 0.1f has no exact binary form, yet the six decimals written for it parse to the same float,
    // so exact equality holds.
    EXPECT_EQ(v, (Vector3d{1.25f, -2, 0.1f}));
}

TEST_F(VectorXmlTest, MissingOrNonNumericComponentsKeepTheirValue) {
    struct Case {
        const char* xml;
        Vector3d expected;
    };
    const Case cases[] = {
        {R"(<P x="4" z="6"/>)", {4, 2, 6}},
        {R"(<P x="abc" y="5" z=""/>)", {1, 5, 3}},
        {R"(<P x="nan" y="inf" z="7"/>)", {1, 2, 7}},
        {R"(<P/>)", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // Starting from 1, 2, 3 makes an untouched component recognisable by its value; "nan" and
        // "inf" must leave theirs alone although C number parsing accepts both words.
        Vector3d v{1, 2, 3};
        readVectorXml(*parse(c.xml), v);
        EXPECT_EQ(v, c.expected) << c.xml;
    }
}

}  // namespace
}  // namespace towerloom
