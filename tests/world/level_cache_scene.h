// The built-in default scene for tests: one JunctionBoxes layer whose "Connectivity" and
// "Node exists" are fed by Noise layers scaled by 0.99 and by 6. Its layout changes from storey
// to storey, so a grid's contents tell which storey was generated into it.
#pragma once

#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "layers/LayerTypes.h"

namespace towerloom::testing {

inline void buildDefaultScene(LayerManager& layers) {
    layers.removeAllBaseLayers();
    auto junctions = createBaseLayer(kTypeJunctionBoxes);
    const float scales[2] = {0.99f, 6.0f};
    for (int k = 0; k < 2; ++k) {
        auto noise = createInputLayer(kTypeNoise);
        noise->transform.scale_x *= scales[k];
        noise->transform.scale_y *= scales[k];
        junctions->variables[k].attachInput(std::move(noise));
    }
    GeneratorBase* raw = junctions.get();
    layers.appendBaseLayer(std::move(junctions));
    layers.current = raw;
    layers.rebuildParts();
}

}  // namespace towerloom::testing
