/*
 * Builds a scene with nested input layers, saves it through one SceneWorkflows, loads the file
 * into a second FakeHost and checks that both hosts hold the same thing. The check has three
 * layers: a recursive walk of the generator trees, a field comparison of the world settings, and a
 * cell comparison of storeys generated from each manager. The loaded scene is also saved again,
 * which catches a difference in the written text that the field checks do not look at. The
 * original host has to stay alive throughout, since it is the reference for every comparison.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "layers/GridMapping.h"
#include "layers/LayerFactory.h"
#include "layers/LevelGrid.h"
#include "persistence/SceneDocument.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/scene_test_support.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

// Attaches a new input layer of `type` to variable `index` of `layer`, with a changed transform.
SubGenerator& feed(GeneratorBase& layer, int index, int type, float scale, float shift, bool inverse) {
    // The variable holds the input, so the returned reference is good only while that input stays
    // attached. Callers use it to set values or to feed a further layer below.
    layer.variables[index].attachInput(createInputLayer(type));
    SubGenerator& input = *layer.variables[index].input;
    input.transform.scale_x = scale;
    // The y values differ from the x values, so a swap of axes in the file shows up: scale 3.5 and
    // shift 0.25 give scales 3.5 and 7.0, translations 0.25 and -0.25.
    input.transform.scale_y = scale * 2.0f;
    input.transform.translate_x = shift;
    input.transform.translate_y = -shift;
    input.inverse = inverse;
    return input;
}

// Every base type and every input type, inputs nested three deep, transforms and inverse flags
// changed, values chosen to survive six decimals exactly.
void buildRichScene(FakeHost& host) {
    LayerManager& m = host.manager;
    m.addBaseLayer(kTypeElevatorShaft);
    m.baseLayers[0]->variables[0].value = 0.625f;
    feed(*m.baseLayers[0], 0, kTypeNoise, 3.5f, 0.25f, false);

    m.addBaseLayer(kTypeJunctionBoxes);
    GeneratorBase& junctions = *m.baseLayers[1];
    junctions.variables[2].value = 1.25f;
    junctions.variables[3].value = 0.5f;
    feed(junctions, 0, kTypeSquares, 0.75f, 1.5f, true).variables[0].value = 0.375f;
    // Each call feeds the layer returned by the one before, which makes the chain Noise, Circles,
    // Squares below variable 1. The inverse flag alternates along it, so a flag restored on the
    // wrong level is noticed.
    SubGenerator& level1 = feed(junctions, 1, kTypeNoise, 2.5f, -3.125f, false);
    SubGenerator& level2 = feed(level1, 0, kTypeCircles, 1.5f, 0.5f, true);
    SubGenerator& level3 = feed(level2, 0, kTypeSquares, 0.5f, 0.125f, false);
    level3.variables[0].value = 0.875f;

    m.addBaseLayer(kTypeBoxes);
    // Variable 0 stays without an input here, so an input restored at the wrong index fails the
    // null comparison.
    feed(*m.baseLayers[2], 1, kTypeCircles, 4.0f, 2.0f, false);
    m.addBaseLayer(kTypeJunctionTester);

    WorldSettings& w = host.fakeWorld;
    w.viewMode = 1;
    w.renderMode = 1;
    w.windowSizeX = 20;
    w.windowSizeY = 20;
    w.topDownCamera.Position = {4.5f, -2.25f, 12.0f};
    w.topDownCamera.Lookat = {4.5f, 3.0f, 0.0f};
    w.character.Position = {1.5f, 2.5f, 4.1f};
    w.character.TurnAngle = 0.75f;
    w.character.UpAngle = 1.25f;
    w.character.look(0.0f, 0.0f);  // aim along the angles, as a loaded character is
}

// Compares two layers and everything feeding them, depth first. The label grows with the
// recursion: the deepest layer of the rich scene is reported as base1/var1/var0/var0.
void expectSameTree(const GeneratorBase& a, const GeneratorBase& b, const std::string& where) {
    // A failed ASSERT leaves only this call; the caller goes on with its next variable. The count
    // must match before the loop, which indexes both layers by the same k.
    ASSERT_EQ(a.type, b.type) << where;
    ASSERT_EQ(a.variableCount, b.variableCount) << where;
    for (int k = 0; k < a.variableCount; ++k) {
        const std::string here = where + "/var" + std::to_string(k);
        EXPECT_NEAR(a.variables[k].value, b.variables[k].value, 1e-6) << here;
        // Both inputs must be present or both absent, otherwise the dereferences below would hit a
        // null pointer.
        ASSERT_EQ(a.variables[k].input == nullptr, b.variables[k].input == nullptr) << here;
        if (!a.variables[k].input) continue;
        const SubGenerator& ia = *a.variables[k].input;
        const SubGenerator& ib = *b.variables[k].input;
        EXPECT_EQ(ia.inverse, ib.inverse) << here;
        EXPECT_NEAR(ia.transform.scale_x, ib.transform.scale_x, 1e-6) << here;
        EXPECT_NEAR(ia.transform.scale_y, ib.transform.scale_y, 1e-6) << here;
        EXPECT_NEAR(ia.transform.translate_x, ib.transform.translate_x, 1e-6) << here;
        EXPECT_NEAR(ia.transform.translate_y, ib.transform.translate_y, 1e-6) << here;
        // The parent link has to point into the loaded tree, at the very layer whose variable
        // holds this input.
        EXPECT_EQ(ib.parent, &b) << here;
        expectSameTree(ia, ib, here);
    }
}

int baseIndexOf(const LayerManager& m, int layerId) {
    for (int k = 0; k < m.baseCount; ++k)
        if (m.baseLayers[k]->id == layerId) return k;
    // An id that belongs to no base layer gives -1, so two cells without a base layer compare
    // equal.
    return -1;
}

// Generates one storey from each manager and compares the grids cell for cell; layer ids
// differ between the two scenes, so cells name their base layer by list position.
void expectSameStorey(const LayerManager& a, const LayerManager& b, float storey, int& occupied) {
    auto gridA = std::make_unique<LevelGrid>();
    auto gridB = std::make_unique<LevelGrid>();
    GridMapping mapping;
    // The window starts away from the origin on both axes, and its maximum follows from the span
    // so that the mapping stays consistent.
    mapping.minX = -12.0f;
    mapping.minY = 30.0f;
    mapping.maxX = mapping.minX + mapping.spanX;
    mapping.maxY = mapping.minY + mapping.spanY;
    a.generateAll(*gridA, mapping, storey);
    b.generateAll(*gridB, mapping, storey);
    // Both grids are connected before the loop, because the links are part of what is compared.
    gridA->connectNeighbours();
    gridB->connectNeighbours();
    for (int i = 0; i < kGridSide; ++i) {
        for (int j = 0; j < kGridSide; ++j) {
            const GridCell& ca = gridA->cell(i, j);
            const GridCell& cb = gridB->cell(i, j);
            SCOPED_TRACE("storey " + std::to_string(storey) + " cell " + std::to_string(i) + "," + std::to_string(j));
            EXPECT_EQ(ca.kind, cb.kind);
            EXPECT_EQ(ca.links, cb.links);
            EXPECT_EQ(baseIndexOf(a, ca.layerId), baseIndexOf(b, cb.layerId));
            EXPECT_EQ(ca.sizeX, cb.sizeX);
            EXPECT_EQ(ca.sizeY, cb.sizeY);
            EXPECT_EQ(ca.sizeZ, cb.sizeZ);
            EXPECT_EQ(ca.params, cb.params);
            // Counts cells of the first grid only, adding to the caller's total across storeys.
            if (ca.kind != kEmpty) ++occupied;
        }
    }
}

TEST(SceneRoundTrip, ASavedSceneLoadsBackAsTheSameTreeSettingsAndStoreys) {
    ScratchDir dir;
    FakeHost original;
    buildRichScene(original);
    ScriptedDialogs dialogs;
    // The name has no extension; saving appends it, which is why the load below asks for rich.xml.
    dialogs.saveAnswers.push_back(dir.file("rich"));
    SceneWorkflows saver(original, dialogs, std::string());
    ASSERT_EQ(saver.saveScene(), SaveResult::Saved);

    FakeHost loaded;
    SceneWorkflows loader(loaded, dialogs, std::string());
    ASSERT_EQ(loader.loadScene(dir.file("rich.xml")), kLoadOk);
    EXPECT_TRUE(dialogs.messages.empty());

    const LayerManager& a = original.manager;
    const LayerManager& b = loaded.manager;
    // Stops the test on a mismatch, since the loop below indexes both lists up to the original's
    // count.
    ASSERT_EQ(b.baseCount, a.baseCount);
    for (int k = 0; k < a.baseCount; ++k) {
        EXPECT_NE(b.baseLayers[k].get(), a.baseLayers[k].get());  // a load makes new layers
        expectSameTree(*a.baseLayers[k], *b.baseLayers[k], "base" + std::to_string(k));
    }
    // Three input layers deep below JunctionBoxes' second variable.
    const SubGenerator* deepest = b.baseLayers[1]->variables[1].input.get();
    // The walk starts at the first input layer, so two steps (depth 1 and 2) reach the third. A
    // missing input ends it early with null, which the next assertion reports.
    for (int depth = 1; depth < 3 && deepest; ++depth) deepest = deepest->variables[0].input.get();
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->type, kTypeSquares);
    EXPECT_EQ(deepest->variables[0].value, 0.875f);
    EXPECT_EQ(b.partCount, a.partCount);

    const WorldSettings& wa = original.fakeWorld;
    const WorldSettings& wb = loaded.fakeWorld;
    EXPECT_EQ(wb.viewMode, 1);
    EXPECT_EQ(wb.renderMode, 1);
    EXPECT_EQ(wb.windowSizeX, 20);
    EXPECT_EQ(wb.windowSizeY, 20);
    EXPECT_TRUE(wb.topDownCamera.Position == wa.topDownCamera.Position);
    EXPECT_TRUE(wb.topDownCamera.Lookat == wa.topDownCamera.Lookat);
    EXPECT_TRUE(wb.character.Position == wa.character.Position);
    EXPECT_EQ(wb.character.TurnAngle, wa.character.TurnAngle);
    EXPECT_EQ(wb.character.UpAngle, wa.character.UpAngle);

    // Saving the loaded scene again gives the same file, byte for byte.
    dialogs.saveAnswers.push_back(dir.file("again.xml"));
    SceneWorkflows resaver(loaded, dialogs, std::string());
    ASSERT_EQ(resaver.saveScene(), SaveResult::Saved);
    EXPECT_EQ(readFile(dir.file("again.xml")), readFile(dir.file("rich.xml")));

    int occupied = 0;
    // Covers the ground storey, its neighbour, a negative one and a distant one, with one running
    // count for all four.
    for (float storey : {0.0f, 1.0f, -3.0f, 250.0f}) expectSameStorey(a, b, storey, occupied);
    EXPECT_GT(occupied, 0) << "the scene generated nothing, so the comparison proves little";
}

}  // namespace
}  // namespace towerloom
