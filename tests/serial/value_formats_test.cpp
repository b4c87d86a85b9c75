/*
 * Checks how numbers, flags and text pass through XML attributes and how whole objects become
 * child elements. The read tests build an element from a literal text and read it into a variable
 * with a known starting value, so a failed read shows as that value left untouched. The write
 * tests compare the exact attribute text and then read it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "serial/Serializable.h"

namespace towerloom {
namespace {

class ValueFormats : public ::testing::Test {
protected:
    // The document owns the element, so the reference holds for the whole test. A null text leaves
    // the attribute out, which differs from an empty one.
    XmlElement& element(const char* attribute, const char* text) {
        XmlElement* e = doc.NewElement("E");
        doc.InsertEndChild(e);
        if (text) e->SetAttribute(attribute, text);
        return *e;
    }
    tinyxml2::XMLDocument doc;
};

struct RealCase {
    const char* text;  // nullptr: attribute absent
    bool scans;
    float expected;  // value after the read (starting from 7.5)
};

TEST_F(ValueFormats, RealReadsExactlyOneFiniteNumber) {
    const RealCase cases[] = {
        {"0.100000", true, 0.1f}, {"-2.5", true, -2.5f}, {"  3", true, 3.0f},
        {"1.5 2.5", true, 1.5f},  // the scan converts the first number only
        {"abc", false, 7.5f},     {"", false, 7.5f},     {nullptr, false, 7.5f},
        {"nan", false, 7.5f},     {"inf", false, 7.5f},  {"-infinity", false, 7.5f},
        {"1e300", false, 7.5f},  // finite as a double, not as a float
    };
    for (const RealCase& c : cases) {
        float v = 7.5f;
        EXPECT_EQ(readReal(element("r", c.text), "r", v), c.scans) << (c.text ? c.text : "(absent)");
        EXPECT_EQ(v, c.expected) << (c.text ? c.text : "(absent)");
    }
}

TEST_F(ValueFormats, IntegerAndFlag) {
    struct Case {
        const char* text;
        bool scans;
        int value;
        bool flag;
    };
    // The same text is read both ways. For -3 the low byte is 253, so the flag is true; "x"
    // converts to nothing, so the integer keeps 99 and the flag keeps true.
    const Case cases[] = {
        {"1", true, 1, true},
        {"0", true, 0, false},
        {"256", true, 256, false},  // only the low 8 bits decide the flag
        {"257", true, 257, true},
        {"-3", true, -3, true},
        {"12abc", true, 12, true},
        {"x", false, 99, true},
        {"99999999999", true, 2147483647, true},  // saturates instead of overflowing
    };
    for (const Case& c : cases) {
        int i = 99;
        EXPECT_EQ(readInt(element("i", c.text), "i", i), c.scans) << c.text;
        EXPECT_EQ(i, c.value) << c.text;
        bool f = true;
        readFlag(element("f", c.text), "f", f);
        EXPECT_EQ(f, c.flag) << c.text;
    }
}

TEST_F(ValueFormats, WritesUseCFormats) {
    XmlElement& e = element("unused", nullptr);
    writeReal(e, "r", 0.1f);
    writeInt(e, "i", -42);
    writeFlag(e, "f", true);
    writeText(e, "t", "Node exists");
    // Reals are written with six decimals, which is enough for 0.1f to come back as the same float
    // below.
    EXPECT_STREQ(e.Attribute("r"), "0.100000");
    EXPECT_STREQ(e.Attribute("i"), "-42");
    EXPECT_STREQ(e.Attribute("f"), "1");
    EXPECT_STREQ(e.Attribute("t"), "Node exists");
    float back = 0.0f;
    ASSERT_TRUE(readReal(e, "r", back));
    EXPECT_EQ(back, static_cast<float>(0.100000));
}

class Pair : public Serializable {
public:
    void readXml(const XmlElement& e) override { readInt(e, "a", a); }
    void writeXml(XmlElement& e) const override { writeInt(e, "a", a); }
    int a = 0;
};

TEST_F(ValueFormats, WriteChildElementAppendsLastChild) {
    XmlElement& parent = element("unused", nullptr);
    Pair first, second;
    first.a = 1;
    second.a = 2;
    // Both children share one name: writing appends and never replaces, while findChild returns
    // the first match. The second write therefore leaves the value 1 as the one read back.
    writeChildElement(parent, "P", first);
    XmlElement& made = writeChildElement(parent, "P", second);
    EXPECT_EQ(parent.LastChildElement(), &made);
    EXPECT_STREQ(made.Attribute("a"), "2");
    Pair read;
    read.readXml(*findChild(parent, "P"));
    EXPECT_EQ(read.a, 1);  // the first child element with that name
    // A missing child gives a null pointer, so a caller that is not sure of the name has to test
    // before dereferencing.
    EXPECT_EQ(findChild(parent, "Missing"), nullptr);
}

}  // namespace
}  // namespace towerloom
