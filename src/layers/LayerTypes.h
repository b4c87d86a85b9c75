// The layer type table: a layer's type id is its row index. Input types (category 0) are 2D
// patterns edited in the layer viewer; base types fill the storey grid.
#pragma once

#include <array>

namespace towerloom {

struct LayerTypeInfo {
    const char* name;  // shown in the panel and in base-layer labels ("%s %d")
    int category;      // 0 = input layer type; base types are non-zero
    int is2d;          // 1: edited in the 2D viewer; 0: shown in the 3D world
};

constexpr int kLayerTypeCount = 7;

enum LayerTypeId : int {
    kTypeNoise = 0,
    kTypeSquares = 1,
    kTypeCircles = 2,
    kTypeBoxes = 3,
    kTypeJunctionBoxes = 4,
    kTypeJunctionTester = 5,
    kTypeElevatorShaft = 6,
};

inline constexpr std::array<LayerTypeInfo, kLayerTypeCount> kLayerTypes{{
    {"Noise", 0, 1},
    {"Squares", 0, 1},
    {"Circles", 0, 1},
    {"Boxes", 1, 0},
    {"JunctionBoxes", 1, 0},
    {"JunctionTester", 1, 0},
    {"ElevatorShaft", 2, 0},
}};

constexpr bool isLayerType(int type) { return type >= 0 && type < kLayerTypeCount; }
constexpr bool isInputLayerType(int type) { return isLayerType(type) && kLayerTypes[type].category == 0; }
constexpr bool isBaseLayerType(int type) { return isLayerType(type) && kLayerTypes[type].category != 0; }

}  // namespace towerloom
