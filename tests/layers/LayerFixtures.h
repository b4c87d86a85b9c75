// Small layers for the layer tests: an input layer with a fixed output, and one that counts
// its own destruction.
#pragma once

#include <memory>

#include "layers/SubGenerator.h"

namespace towerloom::testing {

// An input layer whose pattern is one constant value everywhere.
class ConstantInput : public SubGenerator {
public:
    explicit ConstantInput(float v) : SubGenerator(kTypeNoise), level(v) {}
    VariableTable variableTable() const override { return {}; }
    float sample(float, float, float) const override { return level; }
    float level;
};

// An input layer that reports its pattern as a function of x only, for scan-order tests.
template <typename F>
class FunctionInput : public SubGenerator {
public:
    explicit FunctionInput(F f) : SubGenerator(kTypeNoise), f_(f) {}
    VariableTable variableTable() const override { return {}; }
    float sample(float x, float y, float z) const override { return f_(x, y, z); }

private:
    F f_;
};

template <typename F>
std::unique_ptr<SubGenerator> functionInput(F f) {
    auto layer = std::make_unique<FunctionInput<F>>(f);
    layer->prepare();
    return layer;
}

inline std::unique_ptr<SubGenerator> constantInput(float v) {
    auto layer = std::make_unique<ConstantInput>(v);
    layer->prepare();
    return layer;
}

// Counts how many of its instances have been destroyed.
class CountedInput : public ConstantInput {
public:
    explicit CountedInput(int& destroyed) : ConstantInput(0.0f), destroyed_(destroyed) {}
    ~CountedInput() override { ++destroyed_; }
    // Room for a further input below this one.
    VariableTable variableTable() const override { return kNext; }

    static constexpr VariableSpec kNext[] = {{"Next", 0.0f, 1.0f, 0.0f, 0.0f, "Feeds nothing."}};

private:
    int& destroyed_;
};

}  // namespace towerloom::testing
