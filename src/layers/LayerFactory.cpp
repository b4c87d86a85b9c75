/*
 * Turns a type id into a ready layer that the caller owns: a switch picks the concrete class, then
 * prepare() runs. LayerManager and LayerVariable treat a null result as "this type does not belong
 * here".
 */
#include "layers/LayerFactory.h"

#include "layers/BaseGenerators.h"
#include "layers/InputLayers.h"

namespace towerloom {

std::unique_ptr<SubGenerator> createInputLayer(int type) {
    std::unique_ptr<SubGenerator> layer;
    switch (type) {
        case kTypeNoise: layer = std::make_unique<NoiseSlice>(); break;
        case kTypeSquares: layer = std::make_unique<SquareOverlay>(); break;
        case kTypeCircles: layer = std::make_unique<Circles>(); break;
        default: return nullptr;
    }
    // Called here and not from a constructor, because variableTable() is pure virtual until the
    // concrete class is built.
    layer->prepare();
    return layer;
}

std::unique_ptr<Generator> createBaseLayer(int type) {
    std::unique_ptr<Generator> layer;
    switch (type) {
        case kTypeBoxes: layer = std::make_unique<Boxes>(); break;
        case kTypeJunctionBoxes: layer = std::make_unique<JunctionBoxes>(); break;
        case kTypeJunctionTester: layer = std::make_unique<JunctionTester>(); break;
        case kTypeElevatorShaft: {
            auto shaft = std::make_unique<DistributedFeature>(kTypeElevatorShaft);
            // Done while the pointer still has its concrete type, and before prepare() runs.
            shaft->configureAsElevatorShaft();
            layer = std::move(shaft);
            break;
        }
        default: return nullptr;
    }
    layer->prepare();
    return layer;
}

}  // namespace towerloom
