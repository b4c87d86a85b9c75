/*
 * Edits, loads, saves and runs the layer tree through two pieces of state: the packed list of base
 * layers and the raw pointer `current`, which the input methods act on. Since `current` owns
 * nothing, code that destroys layers must also move or clear it. The part table is derived from
 * the list, so it is stale after readXml or appendBaseLayer until rebuildParts runs.
 */
#include "layers/LayerManager.h"

#include <cstdio>

#include "layers/LayerFactory.h"
#include "layers/LevelGrid.h"

namespace towerloom {

LayerManager::~LayerManager() {
    for (int k = baseCount - 1; k >= 0; --k) baseLayers[k].reset();
    baseCount = 0;
    current = nullptr;
}

// Each layer is read completely before it joins the list. The full check comes before creation, so
// surplus elements take no layer id; elements already in the list stay in front of the loaded
// ones.
void LayerManager::readXml(const XmlElement& element) {
    for (const XmlElement* child = element.FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        if (baseCount >= kMaxBaseLayers) break;
        int type = -1;
        if (!readInt(*child, "TypeID", type)) continue;
        std::unique_ptr<Generator> layer = createBaseLayer(type);
        if (!layer) continue;  // an input or unknown type cannot stand in the base list
        layer->readXml(*child);
        appendBaseLayer(std::move(layer));
    }
}

void LayerManager::writeXml(XmlElement& element) const {
    for (int k = 0; k < baseCount; ++k) writeChildElement(element, "Generator", *baseLayers[k]);
}

void LayerManager::addBaseLayer(int type) {
    std::unique_ptr<Generator> layer = createBaseLayer(type);
    if (layer && baseCount < kPanelBaseLayers) {
        // Taken before the move, which leaves `layer` null.
        current = layer.get();
        baseLayers[baseCount++] = std::move(layer);
    }
    rebuildParts();
}

bool LayerManager::appendBaseLayer(std::unique_ptr<Generator> layer) {
    if (!layer || baseCount >= kMaxBaseLayers) return false;
    baseLayers[baseCount++] = std::move(layer);
    return true;
}

void LayerManager::removeBaseLayer(int id) {
    for (int k = 0; k < baseCount; ++k) {
        if (baseLayers[k]->id != id) continue;
        // Whatever was being edited may have gone with the subtree.
        current = nullptr;
        baseLayers[k].reset();
        // Closes the gap so that the first baseCount slots stay non-null. With four layers and k =
        // 1, slots 2 and 3 move to 1 and 2, slot 3 is left null and slot 2 becomes current.
        for (int m = k; m + 1 < baseCount; ++m) baseLayers[m] = std::move(baseLayers[m + 1]);
        --baseCount;
        current = baseCount > 0 ? baseLayers[baseCount - 1].get() : nullptr;
        break;
    }
    rebuildParts();
}

void LayerManager::removeAllBaseLayers() {
    // Going from the end, each removal hits the last slot, so nothing shifts under the loop.
    for (int k = baseCount - 1; k >= 0; --k) removeBaseLayer(baseLayers[k]->id);
}

void LayerManager::selectBaseLayer(int id) {
    if (baseCount == 0) {
        current = nullptr;
    } else {
        for (int k = 0; k < baseCount; ++k) {
            if (baseLayers[k]->id == id) {
                current = baseLayers[k].get();
                break;
            }
        }
    }
    rebuildParts();
}

LayerVariable* LayerManager::currentVariable(int variableIndex) const {
    if (current == nullptr || variableIndex < 0 || variableIndex >= current->variableCount) return nullptr;
    return &current->variables[variableIndex];
}

int inputDepth(const GeneratorBase& layer) {
    int depth = 0;
    for (const GeneratorBase* above = layer.parent; above != nullptr; above = above->parent) ++depth;
    return depth;
}

// At depth 30 the new input lands at 31 and is allowed; at 31 it is refused.
bool LayerManager::canNestInput() const { return current != nullptr && inputDepth(*current) < kMaxInputDepth; }

bool LayerManager::assignInput(int variableIndex, int type) {
    if (!isInputLayerType(type)) return false;
    if (!canNestInput()) return false;
    LayerVariable* variable = currentVariable(variableIndex);
    // A layer that declares no such variable gets nothing: an input must always have an owner.
    if (variable == nullptr) return false;
    // Never null here, since the factory handles every type that isInputLayerType accepts. All
    // refusals come earlier, so a refused call takes no id and keeps the old input.
    std::unique_ptr<SubGenerator> layer = createInputLayer(type);
    SubGenerator* created = layer.get();
    variable->attachInput(std::move(layer));
    current = created;
    return true;
}

void LayerManager::removeInput(int variableIndex) {
    // Only layers below `current` are destroyed, so `current` stays valid.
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
    for (int k = 0; k < baseCount; ++k) {
        const Generator& layer = *baseLayers[k];
        std::snprintf(out[k].label.data(), out[k].label.size(), "%s %d", layer.typeInfo().name, layer.id);
        out[k].id = layer.id;
    }
    return baseCount;
}

void LayerManager::rebuildParts() {
    partCount = 0;
    for (int k = 0; k < baseCount; ++k) {
        const int parts = baseLayers[k]->partCount();
        // Once 25 entries are filled, the remaining parts get none, which hits the layers latest
        // in the list.
        for (int p = 0; p < parts && partCount < kMaxParts; ++p) partTable[partCount++] = {baseLayers[k]->id, p};
    }
}

// List order matters to layers that place through placeFeature: it refuses a footprint with an
// occupied cell, so the earlier layer keeps its cells.
void LayerManager::generateAll(FeatureGrid& grid, const GridMapping& mapping, float storey) const {
    for (int k = 0; k < baseCount; ++k) baseLayers[k]->generate(grid, mapping, storey);
}

}  // namespace towerloom
