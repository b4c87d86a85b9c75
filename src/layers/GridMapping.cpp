#include "layers/GridMapping.h"

#include <cmath>

namespace towerloom {

namespace {

// Far enough outside any grid to fail every range check, small enough to add to safely.
constexpr int kFarOutside = -1000000;

int roundToIndex(float v) {
    const float r = std::round(v);  // halves away from zero
    if (!std::isfinite(r) || std::fabs(r) > 1.0e6f) return kFarOutside;
    return static_cast<int>(r);
}

}  // namespace

namespace {

// One axis of cellCenter. Where the span is one unit a cell, the division and multiplication
// would only add rounding: index + min is the exact world coordinate, so every region gives a
// cell the same position. A window's sizes divide their indices exactly, so it is unchanged.
float axisCentre(int index, int cells, float span, float min) {
    if (span == static_cast<float>(cells)) return static_cast<float>(index) + min;
    return static_cast<float>(index) / static_cast<float>(cells) * span + min;
}

}  // namespace

GridPoint GridMapping::cellCenter(int i, int j) const {
    return {axisCentre(i, cellsX, spanX, minX), axisCentre(j, cellsY, spanY, minY)};
}

GridIndex GridMapping::cellAt(float x, float y) const {
    return {roundToIndex(static_cast<float>(cellsX) / spanX * (x - minX)),
            roundToIndex(static_cast<float>(cellsY) / spanY * (y - minY))};
}

}  // namespace towerloom
