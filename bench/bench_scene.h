// The storey the generation and mesh benchmarks time: a 28 x 28 window (the level cache's window
// for a 3D window size of 28) filled by all four base layer types with input layers.
#pragma once

#include <memory>
#include <string>

#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "persistence/SceneHost.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/WorldSettings.h"
#include "platform/DialogsScripted.h"

namespace towerloom {

// Test pattern first, then noise-scattered shafts, noise-fed junctions, and circle-fed boxes.
inline void fillAllLayerTypes(LayerManager& layers) {
    auto junctions = createBaseLayer(kTypeJunctionBoxes);
    auto connectivity = createInputLayer(kTypeNoise);
    connectivity->transform.scale_x = connectivity->transform.scale_y = 0.99f;
    junctions->variables[0].attachInput(std::move(connectivity));
    auto exists = createInputLayer(kTypeNoise);
    exists->transform.scale_x = exists->transform.scale_y = 6.0f;
    junctions->variables[1].attachInput(std::move(exists));
    auto shafts = createBaseLayer(kTypeElevatorShaft);
    auto distribution = createInputLayer(kTypeNoise);
    distribution->transform.scale_x = distribution->transform.scale_y = 4.0f;
    shafts->variables[0].attachInput(std::move(distribution));
    auto boxes = createBaseLayer(kTypeBoxes);
    boxes->variables[0].attachInput(createInputLayer(kTypeCircles));
    layers.appendBaseLayer(createBaseLayer(kTypeJunctionTester));
    layers.appendBaseLayer(std::move(shafts));
    layers.appendBaseLayer(std::move(junctions));
    layers.appendBaseLayer(std::move(boxes));
    layers.rebuildParts();
}

// 28 x 28 cells centred on the origin, one cell per world unit.
inline GridMapping window28() {
    GridMapping mapping;
    mapping.minX = mapping.minY = -14.0f;
    mapping.cellsX = mapping.cellsY = 28;
    mapping.spanX = mapping.spanY = 28.0f;
    mapping.maxX = mapping.maxY = 14.0f;
    return mapping;
}

// An example scene of scenes/ as the program loads it, without a window.
class SceneLoad : public SceneHost {
public:
    explicit SceneLoad(const std::string& name) {
        ScriptedDialogs dialogs;
        SceneWorkflows workflows(*this, dialogs, std::string());
        const std::string folder = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/'));  // bench/
        loaded = workflows.loadScene(folder + "/../scenes/" + name) == kLoadOk;
    }
    Serializable& world() override { return settings_; }
    LayerManager& layers() override { return manager; }
    void setDefaultWorldSettings() override { settings_.applyDefaultScene(); }
    void sceneChanged() override { manager.rebuildParts(); }

    LayerManager manager;
    bool loaded = false;

private:
    WorldSettings settings_;
};

}  // namespace towerloom
