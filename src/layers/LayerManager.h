// LayerManager: the root of the layer tree. Owns the base layers in generation order, knows
// the layer being edited, derives the drawing-part table and generates a storey.
#pragma once

#include <array>
#include <memory>

#include "layers/Generator.h"
#include "serial/Serializable.h"

namespace towerloom {

class FeatureGrid;
struct GridMapping;

constexpr int kMaxBaseLayers = 5;    // list capacity (a loaded scene may fill it)
constexpr int kPanelBaseLayers = 4;  // addBaseLayer stops at this many
constexpr int kMaxParts = 25;        // partTable capacity
constexpr int kLabelSize = 100;      // base-layer label field, including the terminating zero
// Input layers in one chain below a base layer. Each input layer adds three nested elements to
// a scene file and the XML reader refuses more than 100, so 31 is the deepest chain a saved
// scene can hold and still load; building, saving and loading all keep to it.
constexpr int kMaxInputDepth = 31;

// How many input layers lie between `layer` and its base layer, itself included: 0 for a base
// layer, 1 for an input feeding a base layer's variable, and so on.
int inputDepth(const GeneratorBase& layer);

struct PartEntry {
    int layerId = 0;  // id of the base layer
    int part = 0;     // 0 .. partCount() - 1 of that layer
};

struct BaseLayerLabel {
    std::array<char, kLabelSize> label{};  // "%s %d" of the type name and the id
    int id = 0;
};

class LayerManager : public Serializable {
public:
    LayerManager() = default;
    ~LayerManager() override;  // removes the base layers from the last to the first
    LayerManager(const LayerManager&) = delete;
    LayerManager& operator=(const LayerManager&) = delete;

    // Appends one base layer per child element (its TypeID; elements naming no base type are
    // skipped) while fewer than five are held. Neither clears first nor chooses `current`.
    void readXml(const XmlElement& element) override;
    void writeXml(XmlElement& element) const override;  // a Generator child per base layer, in order

    // Creates a base layer; appended and made current while fewer than four are held, else destroyed. Then
    // rebuildParts.
    void addBaseLayer(int type);
    // Appends an already made layer while fewer than five are held (true); `current` and parts untouched.
    bool appendBaseLayer(std::unique_ptr<Generator> layer);
    // Destroys the first base layer with this id (with its subtree); current = last remaining or null. Then
    // rebuildParts.
    void removeBaseLayer(int id);
    void removeAllBaseLayers();  // current null, baseCount 0, no parts
    // Current = first base layer with this id (unchanged if none; null when the list is empty). Then rebuildParts.
    void selectBaseLayer(int id);

    // Gives variable `variableIndex` of `current` a new input layer of `type` and makes it current.
    // Does nothing (false) without a current layer, for a non-input type, for an index the
    // current layer does not declare, or when `current` is already kMaxInputDepth deep.
    bool assignInput(int variableIndex, int type);
    // False when `current` is null or already kMaxInputDepth deep: a new input would be too deep to load.
    bool canNestInput() const;
    void removeInput(int variableIndex);  // destroys that variable's input, if any
    void editInput(int variableIndex);    // current = that variable's input, if it has one
    void goToParent();                    // current = current's parent, if any

    // Fills one label per base layer in order; returns baseCount.
    int listBaseLayers(std::array<BaseLayerLabel, kMaxBaseLayers>& out) const;
    void rebuildParts();  // one entry per drawing part of every base layer, in list order
    // generate() of every base layer in list order (between the grid's clear and connectNeighbours).
    void generateAll(FeatureGrid& grid, const GridMapping& mapping, float storey) const;

    GeneratorBase* current = nullptr;  // layer being edited (not owned): null, a base layer or an input below one
    std::array<std::unique_ptr<Generator>, kMaxBaseLayers> baseLayers;  // first baseCount in use
    int baseCount = 0;
    std::array<PartEntry, kMaxParts> partTable{};  // first partCount in use
    int partCount = 0;

private:
    LayerVariable* currentVariable(int variableIndex) const;
};

}  // namespace towerloom
