/*
 * Drives a LayerManager the way an editing panel would and checks that its list of base layers,
 * its current-layer pointer and its part table stay in step. Base layers are added, selected and
 * removed by id, while input layers are assigned, entered and removed relative to whichever layer
 * is current, so the order of calls decides which variable is touched. Ids come from a counter
 * shared by the whole process, so expectations are built from ids read back at run time, not from
 * literals.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "layers/LayerFactory.h"
#include "layers/LayerFixtures.h"
#include "layers/LayerManager.h"

namespace towerloom {
namespace {

using testing::CountedInput;

// Ids of the base layers in list order.
std::vector<int> ids(const LayerManager& m) {
    std::vector<int> out;
    for (int k = 0; k < m.baseCount; ++k) out.push_back(m.baseLayers[k]->id);
    return out;
}

// Flattens the used part of the table into (layer id, part) pairs so that contents and order can
// be compared in one expectation; entries from partCount on are not read.
std::vector<std::pair<int, int>> parts(const LayerManager& m) {
    std::vector<std::pair<int, int>> out;
    for (int k = 0; k < m.partCount; ++k) out.emplace_back(m.partTable[k].layerId, m.partTable[k].part);
    return out;
}

TEST(LayerManagerTest, AddingMakesTheLayerCurrentAndListsItsParts) {
    LayerManager m;
    m.addBaseLayer(kTypeBoxes);
    ASSERT_EQ(m.baseCount, 1);
    const int id = m.baseLayers[0]->id;
    EXPECT_EQ(m.current, m.baseLayers[0].get());
    EXPECT_EQ(parts(m), (std::vector<std::pair<int, int>>{{id, 0}, {id, 1}, {id, 2}}));

    m.addBaseLayer(kTypeElevatorShaft);
    const int second = m.baseLayers[1]->id;
    EXPECT_EQ(m.current, m.baseLayers[1].get());
    // Two layers of three parts each: the second layer's block starts at index 3, and index 5 is
    // its last part.
    EXPECT_EQ(m.partCount, 6);
    EXPECT_EQ(m.partTable[3].layerId, second);
    EXPECT_EQ(m.partTable[5].part, 2);

    m.addBaseLayer(kTypeNoise);  // not a base type: nothing
    EXPECT_EQ(m.baseCount, 2);
    EXPECT_EQ(m.current, m.baseLayers[1].get());
}

// The panel path stops at four layers, while appendBaseLayer accepts a fifth and refuses a sixth.
TEST(LayerManagerTest, AFifthLayerFromThePanelIsRefusedButUsesItsId) {
    LayerManager m;
    for (int type : {3, 4, 5, 6}) m.addBaseLayer(type);
    const std::vector<int> before = ids(m);
    GeneratorBase* current = m.current;
    m.addBaseLayer(kTypeBoxes);
    EXPECT_EQ(ids(m), before);
    EXPECT_EQ(m.current, current);
    EXPECT_EQ(m.partCount, 12);
    // If the four layers have ids 10 to 13, the refused one used 14, so this throwaway layer gets
    // 15, which is 13 + 2.
    EXPECT_EQ(createBaseLayer(kTypeBoxes)->id, before.back() + 2);
    // A loaded scene may still bring a fifth layer.
    EXPECT_TRUE(m.appendBaseLayer(createBaseLayer(kTypeBoxes)));
    EXPECT_FALSE(m.appendBaseLayer(createBaseLayer(kTypeBoxes)));
    EXPECT_EQ(m.baseCount, 5);
}

// Before the removal the current layer is a noise input under the first base layer. Although that
// base layer survives, current moves to the last one in the list, and the part table closes the
// gap: the block at index 3 now belongs to the layer that was third.
TEST(LayerManagerTest, RemovingKeepsOrderAndMakesTheLastLayerCurrent) {
    LayerManager m;
    for (int type : {3, 4, 6}) m.addBaseLayer(type);
    const std::vector<int> before = ids(m);
    m.selectBaseLayer(before[0]);
    ASSERT_TRUE(m.assignInput(0, kTypeNoise));  // editing an input of the first layer
    m.removeBaseLayer(before[1]);
    EXPECT_EQ(ids(m), (std::vector<int>{before[0], before[2]}));
    EXPECT_EQ(m.current, m.baseLayers[1].get());
    EXPECT_EQ(m.partCount, 6);
    EXPECT_EQ(m.partTable[3].layerId, before[2]);

    m.removeBaseLayer(12345);  // unknown: nothing but the part table
    EXPECT_EQ(ids(m), (std::vector<int>{before[0], before[2]}));
    EXPECT_EQ(m.current, m.baseLayers[1].get());

    m.removeAllBaseLayers();
    EXPECT_EQ(m.baseCount, 0);
    EXPECT_EQ(m.current, nullptr);
    EXPECT_EQ(m.partCount, 0);
}

TEST(LayerManagerTest, RemovingTheOnlyLayerLeavesNothingCurrent) {
    LayerManager m;
    m.addBaseLayer(kTypeJunctionTester);
    m.removeBaseLayer(m.baseLayers[0]->id);
    EXPECT_EQ(m.baseCount, 0);
    EXPECT_EQ(m.current, nullptr);
    EXPECT_EQ(m.partCount, 0);
}

TEST(LayerManagerTest, SelectingByIdKeepsCurrentForUnknownIds) {
    LayerManager m;
    // With an empty list no id can match, even if a layer elsewhere in the process was given id 1.
    m.selectBaseLayer(1);
    EXPECT_EQ(m.current, nullptr);
    for (int type : {3, 4}) m.addBaseLayer(type);
    m.selectBaseLayer(m.baseLayers[0]->id);
    EXPECT_EQ(m.current, m.baseLayers[0].get());
    m.selectBaseLayer(-7);
    EXPECT_EQ(m.current, m.baseLayers[0].get());
}

// assignInput moves current onto the new input, so a second call with the same index 0 feeds the
// noise's own variable, giving junctions, then noise, then circles. Getting back to the base layer
// therefore takes two goToParent calls.
TEST(LayerManagerTest, EditingWalksDownAndUpTheTree) {
    LayerManager m;
    m.addBaseLayer(kTypeJunctionBoxes);
    GeneratorBase* junctions = m.current;
    ASSERT_TRUE(m.assignInput(0, kTypeNoise));
    ASSERT_NE(m.current, junctions);
    EXPECT_EQ(m.current->type, kTypeNoise);
    EXPECT_EQ(m.current->parent, junctions);
    EXPECT_EQ(junctions->variables[0].input.get(), m.current);

    GeneratorBase* noise = m.current;
    ASSERT_TRUE(m.assignInput(0, kTypeCircles));  // the noise's own cutoff
    EXPECT_EQ(m.current->parent, noise);
    m.goToParent();
    EXPECT_EQ(m.current, noise);
    m.goToParent();
    EXPECT_EQ(m.current, junctions);
    m.goToParent();  // a base layer has no parent
    EXPECT_EQ(m.current, junctions);

    m.editInput(1);  // no input there
    EXPECT_EQ(m.current, junctions);
    m.editInput(0);
    EXPECT_EQ(m.current, noise);
    // removeInput acts on the current layer's variable, so the walk must return to the junctions
    // first; otherwise index 0 would mean the noise's cutoff. The removal takes the noise with it,
    // and the noise pointer must not be used afterwards.
    m.goToParent();
    m.removeInput(0);
    EXPECT_EQ(junctions->variables[0].input, nullptr);
    EXPECT_EQ(m.current, junctions);
}

TEST(LayerManagerTest, ReassigningAnInputDestroysTheOldSubtree) {
    LayerManager m;
    m.addBaseLayer(kTypeBoxes);
    int destroyed = 0;
    auto old = std::make_unique<CountedInput>(destroyed);
    old->prepare();
    auto below = std::make_unique<CountedInput>(destroyed);
    below->prepare();
    old->variables[0].attachInput(std::move(below));
    // The counted pair is attached directly to the variable, which leaves the base layer current,
    // so the following assignInput replaces this very input.
    m.current->variables[1].attachInput(std::move(old));
    ASSERT_TRUE(m.assignInput(1, kTypeSquares));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(m.baseLayers[0]->variables[1].input->type, kTypeSquares);
}

TEST(LayerManagerTest, AssignInputRefusesWithoutCreatingAnything) {
    LayerManager m;
    EXPECT_FALSE(m.assignInput(0, kTypeNoise));  // no current layer
    m.addBaseLayer(kTypeJunctionTester);         // declares no variables
    // Read before the refusal on the layer without variables; the Boxes layer added next must get
    // exactly one more, which shows that the refusal in between used no id.
    const int lastId = m.current->id;
    EXPECT_FALSE(m.assignInput(0, kTypeNoise));
    m.addBaseLayer(kTypeBoxes);
    EXPECT_FALSE(m.assignInput(2, kTypeNoise));  // Boxes declares two
    EXPECT_FALSE(m.assignInput(-1, kTypeNoise));
    EXPECT_FALSE(m.assignInput(0, kTypeBoxes));  // not an input type
    EXPECT_FALSE(m.assignInput(0, 17));
    EXPECT_EQ(m.current, m.baseLayers[1].get());
    EXPECT_EQ(m.current->id, lastId + 1);  // no id was spent on the refusals
    // Walks the whole variable array, including slots past the two that Boxes declares, so an
    // input attached at the refused index 2 would be noticed.
    for (const LayerVariable& v : m.current->variables) EXPECT_EQ(v.input, nullptr);
}

TEST(LayerManagerTest, ListsLabelsWithTypeNameAndId) {
    LayerManager m;
    for (int type : {4, 6}) m.addBaseLayer(type);
    // The array has room for the maximum number of layers, but only as many entries as the
    // returned count are read. A layer of type 4 with id 7 would be labelled "JunctionBoxes 7".
    std::array<BaseLayerLabel, kMaxBaseLayers> labels;
    ASSERT_EQ(m.listBaseLayers(labels), 2);
    EXPECT_EQ(std::string(labels[0].label.data()), "JunctionBoxes " + std::to_string(m.baseLayers[0]->id));
    EXPECT_EQ(std::string(labels[1].label.data()), "ElevatorShaft " + std::to_string(m.baseLayers[1]->id));
    EXPECT_EQ(labels[1].id, m.baseLayers[1]->id);
}

}  // namespace
}  // namespace towerloom
