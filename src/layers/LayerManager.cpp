#include "layers/LayerManager.h"

#include <cstdio>

#include "layers/LayerFactory.h"
#include "layers/LevelGrid.h"

namespace towerloom {

LayerManager::~LayerManager() {
    for (int k = base_count - 1; k >= 0; --k) base_layers[k].reset();
    base_count = 0;
    current = nullptr;
}

void LayerManager::readXml(const XmlElement& element) {
    for (const XmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (base_count >= kMaxBaseLayers) break;
        int type = -1;
        if (!readInt(*child, "TypeID", type)) continue;
        std::unique_ptr<Generator> layer = createBaseLayer(type);
        if (!layer) continue;  // an input or unknown type cannot stand in the base list
        layer->readXml(*child);
        appendBaseLayer(std::move(layer));
    }
}

void LayerManager::writeXml(XmlElement& element) const {
    for (int k = 0; k < base_count; ++k) writeChildElement(element, "Generator", *base_layers[k]);
}

void LayerManager::addBaseLayer(int type) {
    std::unique_ptr<Generator> layer = createBaseLayer(type);
    if (layer && base_count < kPanelBaseLayers) {
        current = layer.get();
        base_layers[base_count++] = std::move(layer);
    }
    rebuildParts();
}

bool LayerManager::appendBaseLayer(std::unique_ptr<Generator> layer) {
    if (!layer || base_count >= kMaxBaseLayers) return false;
    base_layers[base_count++] = std::move(layer);
    return true;
}

void LayerManager::removeBaseLayer(int id) {
    for (int k = 0; k < base_count; ++k) {
        if (base_layers[k]->id != id) continue;
        // Whatever was being edited may have gone with the subtree.
        current = nullptr;
        base_layers[k].reset();
        for (int m = k; m + 1 < base_count; ++m) base_layers[m] = std::move(base_layers[m + 1]);
        --base_count;
        current = base_count > 0 ? base_layers[base_count - 1].get() : nullptr;
        break;
    }
    rebuildParts();
}

void LayerManager::removeAllBaseLayers() {
    for (int k = base_count - 1; k >= 0; --k) removeBaseLayer(base_layers[k]->id);
}

void LayerManager::selectBaseLayer(int id) {
    if (base_count == 0) {
        current = nullptr;
    } else {
        for (int k = 0; k < base_count; ++k) {
            if (base_layers[k]->id == id) {
                current = base_layers[k].get();
                break;
            }
        }
    }
    rebuildParts();
}

LayerVariable* LayerManager::currentVariable(int variableIndex) const {
    if (current == nullptr || variableIndex < 0 || variableIndex >= current->variable_count) return nullptr;
    return &current->variables[variableIndex];
}

int inputDepth(const GeneratorBase& layer) {
    int depth = 0;
    for (const GeneratorBase* above = layer.parent; above != nullptr; above = above->parent) ++depth;
    return depth;
}

bool LayerManager::canNestInput() const { return current != nullptr && inputDepth(*current) < kMaxInputDepth; }

bool LayerManager::assignInput(int variableIndex, int type) {
    if (!isInputLayerType(type)) return false;
    if (!canNestInput()) return false;
    LayerVariable* variable = currentVariable(variableIndex);
    // A layer that declares no such variable gets nothing: an input must always have an owner.
    if (variable == nullptr) return false;
    std::unique_ptr<SubGenerator> layer = createInputLayer(type);
    SubGenerator* created = layer.get();
    variable->attachInput(std::move(layer));
    current = created;
    return true;
}

void LayerManager::removeInput(int variableIndex) {
    if (LayerVariable* variable = currentVariable(variableIndex)) variable->attachInput(nullptr);
}

void LayerManager::editInput(int variableIndex) {
    LayerVariable* variable = currentVariable(variableIndex);
    if (variable != nullptr && variable->input) current = variable->input.get();
}

void LayerManager::goToParent() {
    if (current != nullptr && current->parent != nullptr) current = current->parent;
}

int LayerManager::listBaseLayers(std::array<BaseLayerLabel, kMaxBaseLayers>& out) const {
    for (int k = 0; k < base_count; ++k) {
        const Generator& layer = *base_layers[k];
        std::snprintf(out[k].label.data(), out[k].label.size(), "%s %d", layer.typeInfo().name, layer.id);
        out[k].id = layer.id;
    }
    return base_count;
}

void LayerManager::rebuildParts() {
    part_count = 0;
    for (int k = 0; k < base_count; ++k) {
        const int parts = base_layers[k]->partCount();
        for (int p = 0; p < parts && part_count < kMaxParts; ++p)
            partTable[part_count++] = {base_layers[k]->id, p};
    }
}

void LayerManager::generateAll(FeatureGrid& grid, const GridMapping& mapping, float storey) const {
    for (int k = 0; k < base_count; ++k) base_layers[k]->generate(grid, mapping, storey);
}

}  // namespace towerloom
