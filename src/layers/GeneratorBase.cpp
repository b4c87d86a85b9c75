/*
 * Gives a layer its id, fills its variables from the table its type supplies, and changes, loads
 * and saves them. Construction only sets id and type; prepare() must follow before the setters or
 * readXml have an effect, because all of them stop at variableCount, which starts at 0.
 */
#include "layers/GeneratorBase.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "layers/SubGenerator.h"

namespace towerloom {

namespace {
// Process-wide; ids are never reused so panel lists and part tables stay unambiguous. Atomic: a
// program may load scenes on several threads without a ThreadLayerIds of its own.
std::atomic<int> lastLayerId{0};
// Innermost ThreadLayerIds scope on this thread; null sends new layers to the process-wide
// counter.
thread_local ThreadLayerIds* threadIds = nullptr;
}  // namespace

ThreadLayerIds::ThreadLayerIds() : outer_(threadIds) { threadIds = this; }

// Restores the enclosing scope, so nested scopes must end in reverse order of their creation.
ThreadLayerIds::~ThreadLayerIds() { threadIds = outer_; }

// fetch_add returns the count before the increment, hence the + 1: the first layer gets 0 + 1 = 1.
GeneratorBase::GeneratorBase(int type)
    : id(threadIds != nullptr ? threadIds->take() : lastLayerId.fetch_add(1) + 1), type(type) {}

GeneratorBase::~GeneratorBase() = default;

// Cannot move into the constructor: variableTable() is pure virtual there, the derived type not
// being built yet.
void GeneratorBase::prepare() { declareVariables(); }

void GeneratorBase::declareVariables() {
    const VariableTable table = variableTable();
    variableCount = static_cast<int>(std::min(table.size(), variables.size()));
    for (int k = 0; k < variableCount; ++k) {
        const VariableSpec& spec = table[static_cast<std::size_t>(k)];
        LayerVariable& v = variables[static_cast<std::size_t>(k)];
        v.name = spec.name;
        v.min = spec.min;
        v.max = spec.max;
        v.value = spec.defaultValue;
        v.owner = this;
    }
}

void GeneratorBase::setVariable(int index, float value) {
    // NaN is refused here because it fails both comparisons of the clamp below and would be stored
    // as it is.
    if (index < 0 || index >= variableCount || std::isnan(value)) return;
    LayerVariable& v = variables[index];
    v.value = value < v.min ? v.min : (value > v.max ? v.max : value);
}

void GeneratorBase::changeVariable(int index, float delta) {
    if (index < 0 || index >= variableCount) return;
    // The sum is clamped too: 0.85 + 0.1 in a 0.1 to 0.9 range stores 0.9.
    setVariable(index, variables[index].value + delta);
}

void GeneratorBase::readXml(const XmlElement& element) {
    const XmlElement* list = findChild(element, "Variables");
    if (list == nullptr) return;
    int k = 0;
    // Elements match by position, whatever their name, so reordering a type's table rows would
    // load saved values into the wrong variables.
    for (const XmlElement* child = list->FirstChildElement(); child != nullptr && k < variableCount;
         child = child->NextSiblingElement(), ++k) {
        variables[k].readXml(*child);
    }
}

void GeneratorBase::writeXml(XmlElement& element) const {
    writeInt(element, "TypeID", type);
    writeVariables(element);
}

void GeneratorBase::writeVariables(XmlElement& element) const {
    // The document creates the node, so `element` must already belong to one.
    XmlElement* list = element.GetDocument()->NewElement("Variables");
    element.InsertEndChild(list);
    for (int k = 0; k < variableCount; ++k) writeChildElement(*list, "Variable", variables[k]);
}

std::string layerName(const GeneratorBase& layer) {
    return std::string(layer.typeInfo().name) + " " + std::to_string(layer.id);
}

}  // namespace towerloom
