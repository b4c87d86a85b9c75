#include "layers/LayerVariable.h"

#include "layers/LayerFactory.h"
#include "layers/SubGenerator.h"

namespace towerloom {

LayerVariable::LayerVariable() = default;
LayerVariable::~LayerVariable() = default;

float LayerVariable::valueAt(float x, float y, float z, float threshold) const {
    if (!input) return value;
    const float s = input->sampleInput(x, y, z);
    // Below the threshold the variable is off (exactly 0, not min): callers test for > 0.
    if (s < threshold) return 0.0f;
    const float above = s - threshold;
    const float room = 1.0f - threshold;
    const float fraction = above / room;
    const float range = max - min;
    return min + fraction * range;
}

void LayerVariable::attachInput(std::unique_ptr<SubGenerator> layer) {
    input = std::move(layer);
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
    writeReal(element, "OverrideValue", value);
    if (input) writeChildElement(element, kSubLayerElementName, *input);
}

}  // namespace towerloom
