/*
 * Evaluates, loads and saves one variable, which is either a constant or a pattern sampled from
 * the input layer it owns. Reading and writing recurse through that input, so a whole chain of
 * nested layers passes through here.
 */
#include "layers/LayerVariable.h"

#include <algorithm>

#include "layers/LayerFactory.h"
#include "layers/SubGenerator.h"

namespace towerloom {

// Defined here, where SubGenerator is a complete type, as the unique_ptr needs to delete it.
LayerVariable::LayerVariable() = default;
LayerVariable::~LayerVariable() = default;

namespace {

// The variable's value for an input sample s.
float fromInput(float s, float threshold, float min, float max) {
    // Below the threshold the variable is off (exactly 0, not min): callers test for > 0.
    if (s < threshold) return 0.0f;
    const float above = s - threshold;
    // Needs a threshold below 1, or this is zero. For min 0.01, max 0.99, threshold 0 and s = 0.5
    // the result is 0.01 + 0.5 * 0.98 = 0.5.
    const float room = 1.0f - threshold;
    const float fraction = above / room;
    const float range = max - min;
    return min + fraction * range;
}

}  // namespace

float LayerVariable::valueAt(float x, float y, float z, float threshold) const {
    if (!input) return value;
    return fromInput(input->sampleInput(x, y, z), threshold, min, max);
}

void LayerVariable::valuesAt(const float* x, float y, float z, float threshold, float* out, int count) const {
    if (!input) {
        std::fill(out, out + count, value);
        return;
    }
    // `out` first holds the raw samples, then is converted in place.
    input->sampleInputRow(x, y, z, out, count);
    for (int k = 0; k < count; ++k) out[k] = fromInput(out[k], threshold, min, max);
}

void LayerVariable::attachInput(std::unique_ptr<SubGenerator> layer) {
    input = std::move(layer);
    // `owner` must already be set, or goToParent and inputDepth lose the way up.
    if (input) input->parent = owner;
}

void LayerVariable::readXml(const XmlElement& element) {
    readReal(element, "OverrideValue", value);
    const XmlElement* sub = findChild(element, kSubLayerElementName);
    if (sub == nullptr) return;
    int type = -1;
    if (!readInt(*sub, "TypeID", type)) return;
    std::unique_ptr<SubGenerator> layer = createInputLayer(type);
    if (!layer) return;  // not an input type: the variable keeps the input it had
    layer->readXml(*sub);
    attachInput(std::move(layer));
}

void LayerVariable::writeXml(XmlElement& element) const {
    writeText(element, "name", name.c_str());
    // Written even when an input overrides it, so the constant is still there once the input is
    // removed.
    writeReal(element, "OverrideValue", value);
    if (input) writeChildElement(element, kSubLayerElementName, *input);
}

}  // namespace towerloom
