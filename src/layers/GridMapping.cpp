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

GridPoint GridMapping::cellCenter(int i, int j) const {
    return {static_cast<float>(i) / static_cast<float>(cellsX) * spanX + minX,
            static_cast<float>(j) / static_cast<float>(cellsY) * spanY + minY};
}

GridIndex GridMapping::cellAt(float x, float y) const {
    return {roundToIndex(static_cast<float>(cellsX) / spanX * (x - minX)),
            roundToIndex(static_cast<float>(cellsY) / spanY * (y - minY))};
}

}  // namespace towerloom
