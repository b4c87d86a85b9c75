// LayerVariable: one named numeric variable of a layer. Either the constant `value` or fed by
// an input layer it owns; evaluated at a point with a caller-chosen threshold.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "serial/Serializable.h"

namespace towerloom {

// The element a fed variable writes its input layer into.
inline constexpr const char* kSubLayerElementName = "SubLayer";

class GeneratorBase;
class SubGenerator;

// Everything a layer type says about one of its variables. Each type keeps one row per variable
// in a table beside its class; a new layer is declared from it, the generators take their
// thresholds from it and the panel's tooltip its sentence.
struct VariableSpec {
    const char* name;  // shown in the panel and saved as the Variable's name
    float min;         // the range setVariable clamps to
    float max;
    float defaultValue;   // the value a new layer starts with
    float threshold;      // where an input layer's pattern switches the variable on (valueAt)
    const char* meaning;  // what the variable does, the sentence its tooltip opens with
};

// A layer type's variables in index order (at most kMaxVariables).
using VariableTable = std::span<const VariableSpec>;

class LayerVariable : public Serializable {
public:
    LayerVariable();
    ~LayerVariable() override;  // destroys the input layer and its subtree
    LayerVariable(const LayerVariable&) = delete;
    LayerVariable& operator=(const LayerVariable&) = delete;

    // Reads OverrideValue if numeric, then a SubLayer child as a new input layer (an element
    // whose TypeID names no input type is skipped and the input stays as it was). name is not read.
    void readXml(const XmlElement& element) override;
    // Writes name, OverrideValue and, with an input, its SubLayer child.
    void writeXml(XmlElement& element) const override;

    // Value at a point: `value` unchanged without input; with input s = sampleInput(x, y, z):
    // 0 when s < threshold, else min + ((s - threshold) / (1 - threshold)) * (max - min).
    float valueAt(float x, float y, float z, float threshold) const;
    // Row form: out[k] = valueAt(x[k], y, z, threshold) bit for bit, for any count.
    void valuesAt(const float* x, float y, float z, float threshold, float* out, int count) const;

    // Destroys the old input (with its subtree), takes `layer` (may be null) and sets its parent to `owner`.
    void attachInput(std::unique_ptr<SubGenerator> layer);

    float min = -1.0f;                    // lower end of the range (setVariable clamps to it)
    float max = 1.0f;                     // upper end
    std::string name;                     // display name, up to 99 characters
    std::unique_ptr<SubGenerator> input;  // owned input layer; null: the variable is the constant `value`
    GeneratorBase* owner = nullptr;       // layer that declared the variable (not owned)
    float value = 0.0f;                   // the constant ("override") value; loaded values are not clamped
};

}  // namespace towerloom
