#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "layers/BaseGenerators.h"
#include "layers/InputLayers.h"
#include "layers/LayerFactory.h"
#include "layers/LayerFixtures.h"

namespace towerloom {
namespace {

using testing::constantInput;
using testing::CountedInput;

TEST(LayerFactory, CreatesEachTypeOnlyFromItsOwnFactory) {
    for (int type = -1; type <= kLayerTypeCount; ++type) {
        auto input = createInputLayer(type);
        auto base = createBaseLayer(type);
        SCOPED_TRACE(type);
        EXPECT_EQ(input != nullptr, type >= 0 && type <= 2);
        EXPECT_EQ(base != nullptr, type >= 3 && type <= 6);
        if (input) {
            EXPECT_EQ(input->type, type);
            EXPECT_EQ(input->typeInfo().category, 0);
            EXPECT_EQ(input->typeInfo().is2d, 1);
            EXPECT_EQ(input->parent, nullptr);
            EXPECT_FALSE(input->inverse);
            EXPECT_EQ(input->transform.scale_x, 1.0f);
            EXPECT_EQ(input->transform.translate_y, 0.0f);
        }
        if (base) {
            EXPECT_EQ(base->type, type);
            EXPECT_NE(base->typeInfo().category, 0);
            EXPECT_EQ(base->typeInfo().is2d, 0);
        }
    }
}

TEST(LayerFactory, IdsCountUpAcrossAllTypesAndRefusalsUseNone) {
    auto first = createBaseLayer(kTypeJunctionBoxes);
    auto second = createInputLayer(kTypeCircles);
    EXPECT_EQ(createInputLayer(kTypeBoxes), nullptr);
    EXPECT_EQ(createBaseLayer(kTypeSquares), nullptr);
    EXPECT_EQ(createBaseLayer(99), nullptr);
    auto third = createBaseLayer(kTypeElevatorShaft);
    EXPECT_GE(first->id, 1);
    EXPECT_EQ(second->id, first->id + 1);
    EXPECT_EQ(third->id, first->id + 2);
    // Destroyed layers do not give their ids back.
    first.reset();
    auto fourth = createInputLayer(kTypeNoise);
    EXPECT_EQ(fourth->id, third->id + 1);
}

// Layers made on a worker (a copy of the scene built off the frame) number themselves from the
// worker's own scope and leave the process-wide numbering the panel shows without a gap.
TEST(LayerFactory, LayersMadeUnderAThreadsOwnIdsLeaveTheProcessCounterAlone) {
    auto before = createBaseLayer(kTypeBoxes);
    std::vector<int> workerIds;
    std::thread worker([&workerIds] {
        ThreadLayerIds ids;
        for (int k = 0; k < 3; ++k) workerIds.push_back(createBaseLayer(kTypeJunctionBoxes)->id);
        {
            ThreadLayerIds inner;  // nested scopes number afresh, then hand back to the outer one
            workerIds.push_back(createInputLayer(kTypeNoise)->id);
        }
        workerIds.push_back(createInputLayer(kTypeNoise)->id);
    });
    worker.join();
    EXPECT_EQ(workerIds, (std::vector<int>{1, 2, 3, 1, 4}));
    EXPECT_EQ(createBaseLayer(kTypeBoxes)->id, before->id + 1);
}

// The described variables of every type, written out here rather than read from the tables,
// so that a wrong row in a type's table is caught.
struct Declaration {
    int type;
    int index;
    const char* name;
    float min, max, value;
    float threshold;
};

const Declaration kDeclarations[] = {
    {kTypeNoise, 0, "Cutoff", -1.0f, 1.0f, 0.5f, 0.0f},
    {kTypeSquares, 0, "Width", 0.01f, 0.99f, 0.2f, 0.0f},
    {kTypeCircles, 0, "Radius", 0.01f, 0.49f, 0.2f, 0.0f},
    {kTypeBoxes, 0, "Box width", 0.1f, 0.9f, 0.2f, 0.3f},
    {kTypeBoxes, 1, "Box height", 0.2f, 2.0f, 0.2f, 0.0f},
    {kTypeJunctionBoxes, 0, "Connectivity", 0.0f, 1.1f, 0.0f, 0.5f},
    {kTypeJunctionBoxes, 1, "Node exists", 0.0f, 1.0f, 0.5f, 0.3f},
    {kTypeJunctionBoxes, 2, "Node height", 0.3f, 2.0f, 0.3f, 0.0f},
    {kTypeJunctionBoxes, 3, "Bevel info", 0.0f, 1.1f, 0.0f, 0.1f},
    {kTypeElevatorShaft, 0, "Distribution", 0.0f, 1.0f, 0.5f, 0.3f},
};

std::unique_ptr<GeneratorBase> createAny(int type) {
    if (isInputLayerType(type)) return createInputLayer(type);
    return createBaseLayer(type);
}

TEST(LayerVariables, DeclarationsOfEveryType) {
    const int counts[kLayerTypeCount] = {1, 1, 1, 2, 4, 0, 1};
    for (int type = 0; type < kLayerTypeCount; ++type) {
        auto layer = createAny(type);
        EXPECT_EQ(layer->variableCount, counts[type]);
        EXPECT_EQ(layer->variableTable().size(), static_cast<std::size_t>(counts[type]));
    }
    for (const Declaration& d : kDeclarations) {
        auto layer = createAny(d.type);
        const LayerVariable& v = layer->variables[d.index];
        SCOPED_TRACE(d.name);
        EXPECT_EQ(v.name, d.name);
        EXPECT_EQ(v.min, d.min);
        EXPECT_EQ(v.max, d.max);
        EXPECT_EQ(v.value, d.value);
        EXPECT_EQ(v.owner, layer.get());
        EXPECT_EQ(v.input, nullptr);
        // The generators and the tooltip read the rest of the row.
        const VariableSpec& spec = layer->variableTable()[static_cast<std::size_t>(d.index)];
        EXPECT_EQ(spec.threshold, d.threshold);
        EXPECT_GT(std::string(spec.meaning).size(), 10u);
    }
}

TEST(LayerVariables, SetAndChangeClampToTheRangeAndIgnoreUndeclaredIndices) {
    auto layer = createBaseLayer(kTypeBoxes);  // "Box width" 0.1..0.9
    layer->setVariable(0, -5.0f);
    EXPECT_EQ(layer->variables[0].value, 0.1f);
    layer->setVariable(0, 7.0f);
    EXPECT_EQ(layer->variables[0].value, 0.9f);
    layer->setVariable(0, 0.5f);
    EXPECT_EQ(layer->variables[0].value, 0.5f);
    layer->changeVariable(0, 0.25f);
    EXPECT_EQ(layer->variables[0].value, 0.75f);
    layer->changeVariable(0, -1000.0f);
    EXPECT_EQ(layer->variables[0].value, 0.1f);

    layer->variables[2].value = 3.0f;  // an undeclared slot is never touched
    for (int index : {-1, 2, 9, 10}) {
        layer->setVariable(index, 0.5f);
        layer->changeVariable(index, 0.5f);
    }
    EXPECT_EQ(layer->variables[2].value, 3.0f);
    EXPECT_EQ(layer->variables[1].value, 0.2f);
}

TEST(LayerVariables, ConstantValueIsReturnedUnclampedWhateverTheThreshold) {
    LayerVariable v;
    v.min = 0.0f;
    v.max = 1.0f;
    v.value = 5.0f;  // as loaded from a file: out of range, kept
    EXPECT_EQ(v.valueAt(1.0f, 2.0f, 3.0f, 0.0f), 5.0f);
    EXPECT_EQ(v.valueAt(1.0f, 2.0f, 3.0f, 0.9f), 5.0f);
    v.value = -0.5f;
    EXPECT_EQ(v.valueAt(0.0f, 0.0f, 0.0f, 0.3f), -0.5f);
}

struct FedCase {
    float sample, threshold, min, max, expected;
};

// A fed variable is off (exactly 0, never min) below its threshold and rises linearly from
// min at the threshold to max where the input is 1.
const FedCase kFedCases[] = {
    {0.3f, 0.3f, 0.1f, 0.9f, 0.1f},          // at the threshold: min
    {1.0f, 0.3f, 0.1f, 0.9f, 0.9f},          // input 1: max
    {0.29999998f, 0.3f, 0.1f, 0.9f, 0.0f},   // just below: off
    {0.29999998f, 0.3f, -1.0f, 1.0f, 0.0f},  // off is 0 even with a negative min
    {0.5f, 0.5f, -1.0f, 1.0f, -1.0f},        // at the threshold with a negative min: min
    {0.65f, 0.3f, 0.0f, 2.0f, 1.0f},         // half way
    {0.0f, 0.0f, 0.3f, 2.0f, 0.3f},          // threshold 0: an input of 0 already gives min
    {0.55f, 0.1f, 0.0f, 1.1f, 0.55f},        // (0.45 / 0.9) * 1.1
};

TEST(LayerVariables, FedValueFollowsTheThresholdRule) {
    for (const FedCase& c : kFedCases) {
        LayerVariable v;
        v.min = c.min;
        v.max = c.max;
        v.value = 123.0f;  // ignored while an input feeds the variable
        v.attachInput(constantInput(c.sample));
        SCOPED_TRACE(::testing::Message() << "sample " << c.sample << " threshold " << c.threshold);
        EXPECT_NEAR(v.valueAt(0.0f, 0.0f, 0.0f, c.threshold), c.expected, 1e-6f);
        if (c.expected == 0.0f) {
            EXPECT_EQ(v.valueAt(0.0f, 0.0f, 0.0f, c.threshold), 0.0f);
        }
    }
}

TEST(LayerVariables, FedValueSamplesThroughTheInputsTransformAndInverse) {
    LayerVariable v;
    v.min = 0.0f;
    v.max = 1.0f;
    // Square of width 0.2 centred on (0.5, 0.5) of every unit cell of the input's plane.
    v.attachInput(createInputLayer(kTypeSquares));
    EXPECT_EQ(v.valueAt(0.5f, 0.5f, 0.0f, 0.0f), 1.0f);
    v.input->transform.translate_x = 0.5f;  // squares now sit on whole caller x
    EXPECT_EQ(v.valueAt(0.5f, 0.5f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(v.valueAt(3.0f, 0.5f, 0.0f, 0.0f), 1.0f);
    v.input->inverse = true;
    EXPECT_EQ(v.valueAt(3.0f, 0.5f, 0.0f, 0.0f), 0.0f);
}

TEST(LayerVariables, AttachingSetsParentAndReplacesTheOldSubtree) {
    auto layer = createBaseLayer(kTypeJunctionBoxes);
    int destroyed = 0;
    auto outer = std::make_unique<CountedInput>(destroyed);
    outer->prepare();
    auto inner = std::make_unique<CountedInput>(destroyed);
    inner->prepare();
    outer->variables[0].attachInput(std::move(inner));
    EXPECT_EQ(outer->variables[0].input->parent, outer.get());

    layer->variables[1].attachInput(std::move(outer));
    EXPECT_EQ(layer->variables[1].input->parent, layer.get());

    layer->variables[1].attachInput(createInputLayer(kTypeNoise));
    EXPECT_EQ(destroyed, 2);  // the old input and the input below it
    EXPECT_EQ(layer->variables[1].input->type, kTypeNoise);
    EXPECT_EQ(layer->variables[1].input->parent, layer.get());
}

TEST(LayerVariables, DestroyingABaseLayerDestroysItsWholeTree) {
    int destroyed = 0;
    {
        auto layer = createBaseLayer(kTypeBoxes);
        auto first = std::make_unique<CountedInput>(destroyed);
        first->prepare();
        auto second = std::make_unique<CountedInput>(destroyed);
        second->prepare();
        first->variables[0].attachInput(std::move(second));
        layer->variables[0].attachInput(std::move(first));
        auto third = std::make_unique<CountedInput>(destroyed);
        third->prepare();
        layer->variables[1].attachInput(std::move(third));
    }
    EXPECT_EQ(destroyed, 3);
}

}  // namespace
}  // namespace towerloom
