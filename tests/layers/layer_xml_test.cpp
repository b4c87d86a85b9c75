/*
 * Checks how a tree of layers turns into XML text and back. Trees are built through the layer
 * factory or from literal XML, and mostly pass through the save and load helpers, which wrap the
 * manager's writeXml and readXml; two tests call readXml directly on a generator or a Transform.
 * The write test pins the exact text, the round trip compares text and fields, and the others feed
 * incomplete or odd input and check which defaults, values and inputs remain. TypeID numbers in
 * the literals stand for the kType constants used in the expectations.
 */
#include <gtest/gtest.h>

#include <string>

#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"

namespace towerloom {
namespace {

// The printer owns the buffer that CStr points to, so the text is copied into a string before the
// printer goes out of scope.
std::string print(const tinyxml2::XMLDocument& doc) {
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return printer.CStr();
}

// Writes the manager under a LayerManager root and returns the printed text.
std::string save(const LayerManager& m) {
    tinyxml2::XMLDocument doc;
    // The element belongs to doc, which frees it. It has to be inserted before printing, because
    // Print walks only the nodes linked into the document.
    XmlElement* root = doc.NewElement("LayerManager");
    doc.InsertEndChild(root);
    m.writeXml(*root);
    return print(doc);
}

// Parses `text` and lets the manager read its root element.
void load(LayerManager& m, const std::string& text) {
    // The document dies when load returns, so whatever a test inspects afterwards has to live in
    // the manager itself.
    tinyxml2::XMLDocument doc;
    // A fatal assertion needs a function returning void, and it leaves only load: the calling test
    // goes on with the manager unchanged.
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    m.readXml(*doc.RootElement());
}

TEST(LayerXml, WritesTheDocumentLayout) {
    LayerManager m;
    auto boxes = createBaseLayer(kTypeBoxes);
    auto squares = createInputLayer(kTypeSquares);
    squares->inverse = true;
    squares->transform.scale_x = 2.0f;
    squares->transform.translate_x = 0.5f;
    // Ownership moves to the variable here, so squares is configured first and not touched
    // afterwards.
    boxes->variables[0].attachInput(std::move(squares));
    boxes->variables[1].value = 1.25f;
    m.appendBaseLayer(std::move(boxes));
    m.appendBaseLayer(createBaseLayer(kTypeJunctionTester));

    // Compared as one string, so attribute order, indentation and the six decimals all count. The
    // first variable keeps its own OverrideValue of 0.2 beside the attached SubLayer; inverse and
    // Transform appear on the SubLayer but not on a Generator; a layer without variables still
    // writes an empty Variables element.
    EXPECT_EQ(save(m),
              "<LayerManager>\n"
              "    <Generator TypeID=\"3\">\n"
              "        <Variables>\n"
              "            <Variable name=\"Box width\" OverrideValue=\"0.200000\">\n"
              "                <SubLayer inverse=\"1\" TypeID=\"1\">\n"
              "                    <Transform scale_x=\"2.000000\" scale_y=\"1.000000\" translate_x=\"0.500000\" "
              "translate_y=\"0.000000\"/>\n"
              "                    <Variables>\n"
              "                        <Variable name=\"Width\" OverrideValue=\"0.200000\"/>\n"
              "                    </Variables>\n"
              "                </SubLayer>\n"
              "            </Variable>\n"
              "            <Variable name=\"Box height\" OverrideValue=\"1.250000\"/>\n"
              "        </Variables>\n"
              "    </Generator>\n"
              "    <Generator TypeID=\"5\">\n"
              "        <Variables/>\n"
              "    </Generator>\n"
              "</LayerManager>\n");
}

TEST(LayerXml, NestedTreeSurvivesARoundTrip) {
    LayerManager original;
    {
        auto junctions = createBaseLayer(kTypeJunctionBoxes);
        junctions->variables[0].value = 0.7f;
        // Six decimals are what the writer prints, so this value comes back exactly. One with more
        // digits, such as 0.1234567, would be rounded in the text and fail an exact comparison.
        junctions->variables[3].value = 0.123456f;
        auto noise = createInputLayer(kTypeNoise);
        noise->transform.scale_x = 0.99f;
        noise->transform.scale_y = 6.0f;
        noise->transform.translate_y = -3.5f;
        auto circles = createInputLayer(kTypeCircles);
        circles->inverse = true;
        circles->variables[0].value = 0.33f;
        auto squares = createInputLayer(kTypeSquares);  // third level down
        squares->transform.translate_x = 12.0f;
        // Attached from the innermost layer outwards, since each move empties the local pointer:
        // squares into circles, circles into noise, noise into junctions.
        circles->variables[0].attachInput(std::move(squares));
        noise->variables[0].attachInput(std::move(circles));
        junctions->variables[1].attachInput(std::move(noise));
        original.appendBaseLayer(std::move(junctions));
        original.appendBaseLayer(createBaseLayer(kTypeElevatorShaft));
        original.appendBaseLayer(createBaseLayer(kTypeBoxes));
    }
    const std::string text = save(original);

    LayerManager copy;
    load(copy, text);
    // Fatal, because the lines below index three layers.
    ASSERT_EQ(copy.baseCount, 3);
    EXPECT_EQ(copy.baseLayers[0]->type, kTypeJunctionBoxes);
    EXPECT_EQ(copy.baseLayers[1]->type, kTypeElevatorShaft);
    EXPECT_EQ(copy.baseLayers[2]->type, kTypeBoxes);
    EXPECT_EQ(save(copy), text);  // everything that is stored came back

    // Equal text can't reveal a field that the writer leaves out, so the values are also checked
    // one by one down the tree.
    const GeneratorBase& junctions = *copy.baseLayers[0];
    EXPECT_EQ(junctions.variables[0].value, 0.7f);
    EXPECT_EQ(junctions.variables[3].value, 0.123456f);
    const SubGenerator& noise = *junctions.variables[1].input;
    EXPECT_EQ(noise.type, kTypeNoise);
    // The parent link is not in the text; the reader has to set it to the new owner at each level.
    EXPECT_EQ(noise.parent, &junctions);
    EXPECT_EQ(noise.transform.scale_x, 0.99f);
    EXPECT_EQ(noise.transform.translate_y, -3.5f);
    const SubGenerator& circles = *noise.variables[0].input;
    EXPECT_EQ(circles.parent, &noise);
    EXPECT_TRUE(circles.inverse);
    EXPECT_EQ(circles.variables[0].value, 0.33f);
    const SubGenerator& squares = *circles.variables[0].input;
    EXPECT_EQ(squares.type, kTypeSquares);
    EXPECT_EQ(squares.parent, &circles);
    EXPECT_EQ(squares.transform.translate_x, 12.0f);
    // A loaded scene gets new ids and the shaft configuration again from its type.
    EXPECT_NE(copy.baseLayers[0]->id, original.baseLayers[0]->id);
    EXPECT_EQ(copy.baseLayers[1]->partCount(), 3);
    // The reader neither picks a current layer nor fills the part table.
    EXPECT_EQ(copy.current, nullptr);
    EXPECT_EQ(copy.partCount, 0);
}

TEST(LayerXml, GeneratorsThatAreNotBaseLayersAreSkipped) {
    LayerManager m;
    // The first four are rejected for a missing TypeID, an input layer's type (0 is noise), an
    // unknown number and text that is no number. Only the last one, type 4, yields a layer.
    load(m,
         "<LayerManager>"
         "<Generator><Variables/></Generator>"
         "<Generator TypeID=\"0\"/>"
         "<Generator TypeID=\"9\"/>"
         "<Generator TypeID=\"many\"/>"
         "<Something TypeID=\"4\"/>"
         "</LayerManager>");
    ASSERT_EQ(m.baseCount, 1);  // element names are not compared
    EXPECT_EQ(m.baseLayers[0]->type, kTypeJunctionBoxes);
}

TEST(LayerXml, ReadingAppendsUpToFiveLayers) {
    LayerManager m;
    m.appendBaseLayer(createBaseLayer(kTypeBoxes));
    load(m, "<LayerManager><Generator TypeID=\"4\"/><Generator TypeID=\"5\"/></LayerManager>");
    EXPECT_EQ(m.baseCount, 3);
    EXPECT_EQ(m.baseLayers[0]->type, kTypeBoxes);

    LayerManager six;
    // The sixth element, type 3, is dropped. Index 4 must hold the fifth, type 4; had the last one
    // overwritten it, boxes would show up there.
    load(six,
         "<LayerManager><Generator TypeID=\"3\"/><Generator TypeID=\"4\"/><Generator TypeID=\"5\"/>"
         "<Generator TypeID=\"6\"/><Generator TypeID=\"4\"/><Generator TypeID=\"3\"/></LayerManager>");
    ASSERT_EQ(six.baseCount, 5);
    EXPECT_EQ(six.baseLayers[4]->type, kTypeJunctionBoxes);
}

TEST(LayerXml, VariablesAreMatchedByPositionNotName) {
    LayerManager m;
    // The first element is labelled Bevel info yet fills variable 0, Connectivity. Reordering a
    // layer's declared variables therefore changes what already saved text means.
    load(m,
         "<LayerManager><Generator TypeID=\"4\"><Variables>"
         "<Setting name=\"Bevel info\" OverrideValue=\"0.9\"/>"
         "<Other OverrideValue=\"5.0\"/>"
         "</Variables></Generator></LayerManager>");
    const GeneratorBase& junctions = *m.baseLayers[0];
    EXPECT_EQ(junctions.variables[0].name, "Connectivity");
    EXPECT_EQ(junctions.variables[0].value, 0.9f);
    EXPECT_EQ(junctions.variables[1].value, 5.0f);  // outside [0, 1], stored as read
    EXPECT_EQ(junctions.variables[2].value, 0.3f);  // no element: default
    EXPECT_EQ(junctions.variables[3].value, 0.0f);
}

TEST(LayerXml, SurplusAndUnreadableVariablesChangeNothing) {
    LayerManager m;
    // Boxes declare two variables. "abc" does not parse and leaves the default 0.2, "0.7 0.8"
    // gives its leading number 0.7, and the third element has no variable to go to.
    load(m,
         "<LayerManager><Generator TypeID=\"3\"><Variables>"
         "<Variable OverrideValue=\"abc\"/>"
         "<Variable OverrideValue=\"0.7 0.8\"/>"
         "<Variable OverrideValue=\"0.5\"><SubLayer TypeID=\"0\"><Transform/></SubLayer></Variable>"
         "</Variables></Generator></LayerManager>");
    const GeneratorBase& boxes = *m.baseLayers[0];
    EXPECT_EQ(boxes.variables[0].value, 0.2f);
    EXPECT_EQ(boxes.variables[1].value, 0.7f);
    EXPECT_EQ(boxes.variables[2].input, nullptr);  // not a declared variable: never read
}

TEST(LayerXml, SubLayerWithoutTransformKeepsItsDefaultsButReadsInverse) {
    LayerManager m;
    // The SubLayer is still created and attached, but without a Transform its Variables are
    // skipped: the 0.4 is ignored and the circles keep 0.2.
    load(m,
         "<LayerManager><Generator TypeID=\"3\"><Variables>"
         "<Variable OverrideValue=\"0.2\"><SubLayer inverse=\"1\" TypeID=\"2\">"
         "<Variables><Variable OverrideValue=\"0.4\"/></Variables>"
         "</SubLayer></Variable>"
         "</Variables></Generator></LayerManager>");
    const SubGenerator& circles = *m.baseLayers[0]->variables[0].input;
    EXPECT_EQ(circles.type, kTypeCircles);
    EXPECT_TRUE(circles.inverse);
    EXPECT_EQ(circles.transform.scale_x, 1.0f);
    EXPECT_EQ(circles.variables[0].value, 0.2f);  // the variables were not read either
}

TEST(LayerXml, InverseFlagUsesTheLowByte) {
    const struct {
        const char* text;
        bool inverse;
    } cases[] = {{"1", true}, {"256", false}, {"257", true}, {"0", false}, {"yes", false}};
    for (const auto& c : cases) {
        LayerManager m;
        // The first literal is wrapped in a string because two character pointers cannot be added.
        load(m, std::string("<LayerManager><Generator TypeID=\"3\"><Variables><Variable>"
                            "<SubLayer TypeID=\"0\" inverse=\"") +
                    c.text + "\"><Transform/></SubLayer></Variable></Variables></Generator></LayerManager>");
        EXPECT_EQ(m.baseLayers[0]->variables[0].input->inverse, c.inverse) << c.text;
    }
}

TEST(LayerXml, UnusableSubLayerLeavesTheInputAsItWas) {
    auto boxes = createBaseLayer(kTypeBoxes);
    boxes->variables[0].attachInput(createInputLayer(kTypeCircles));
    boxes->variables[1].attachInput(createInputLayer(kTypeSquares));
    // Raw pointers kept for identity checks: a new input of the same type would not pass for the
    // old one.
    const SubGenerator* circles = boxes->variables[0].input.get();
    const SubGenerator* squares = boxes->variables[1].input.get();

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse("<Generator TypeID=\"3\"><Variables>"
                        "<Variable OverrideValue=\"0.5\"><SubLayer TypeID=\"4\"><Transform/></SubLayer></Variable>"
                        "<Variable OverrideValue=\"0.6\"><SubLayer><Transform/></SubLayer></Variable>"
                        "</Variables></Generator>"),
              tinyxml2::XML_SUCCESS);
    // Type 4 is a base layer and cannot serve as an input, and the second SubLayer has no TypeID.
    // Both inputs stay, while the OverrideValue next to each is still applied.
    boxes->readXml(*doc.RootElement());
    EXPECT_EQ(boxes->variables[0].input.get(), circles);
    EXPECT_EQ(boxes->variables[1].input.get(), squares);
    EXPECT_EQ(boxes->variables[0].value, 0.5f);
    EXPECT_EQ(boxes->variables[1].value, 0.6f);

    // A usable SubLayer replaces the old input.
    ASSERT_EQ(doc.Parse("<Generator><Variables><Variable><SubLayer TypeID=\"0\"><Transform scale_x=\"3\"/>"
                        "</SubLayer></Variable></Variables></Generator>"),
              tinyxml2::XML_SUCCESS);
    boxes->readXml(*doc.RootElement());
    EXPECT_EQ(boxes->variables[0].input->type, kTypeNoise);
    EXPECT_EQ(boxes->variables[0].input->transform.scale_x, 3.0f);
    EXPECT_EQ(boxes->variables[0].input->parent, boxes.get());
}

TEST(LayerXml, TransformReadsEachNumericAttribute) {
    Transform t;
    tinyxml2::XMLDocument doc;
    // Attributes are handled independently: the rejected scale_y does not stop translate_y from
    // being read, and the absent translate_x keeps its default 0.
    ASSERT_EQ(doc.Parse("<Transform scale_x=\"2.5\" scale_y=\"nan\" translate_y=\"-7\"/>"), tinyxml2::XML_SUCCESS);
    t.readXml(*doc.RootElement());
    EXPECT_EQ(t.scale_x, 2.5f);
    EXPECT_EQ(t.scale_y, 1.0f);  // not a finite number: kept
    EXPECT_EQ(t.translate_x, 0.0f);
    EXPECT_EQ(t.translate_y, -7.0f);
}

}  // namespace
}  // namespace towerloom
