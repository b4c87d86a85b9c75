#include "layers/StoreyWindow.h"

#include <cmath>

#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"

namespace towerloom {

float storeyPosition(float eyeZ) {
    // 0.1 is the float eye height widened to double, as the character stores it.
    const float a = static_cast<float>((static_cast<double>(eyeZ) - static_cast<double>(0.1f)) * 0.5);
    const float r = std::round(a);  // halves away from zero
    return std::fabs(a - r) < kStoreyEpsilon ? r : a;
}

float focusCoordinate(float v) { return std::floor(v + 0.5f); }

int normaliseWindowSize(int size) {
    // The window moves in quarter steps, so its size is a multiple of 4 that fits the grid.
    if (size > kMaxWindowSize) return kMaxWindowSize;
    if (size > 0) size -= size % kMinWindowSize;
    return size <= 0 ? kMinWindowSize : size;
}

GridMapping windowAround(float focusX, float focusY, int cellsX, int cellsY, float storey) {
    const float qx = static_cast<float>(cellsX) * 0.25f;
    const float qy = static_cast<float>(cellsY) * 0.25f;
    const float x0 = std::floor(focusX / qx) * qx;
    const float y0 = std::floor(focusY / qy) * qy;
    const float halfX = static_cast<float>(cellsX) * 0.5f;
    const float halfY = static_cast<float>(cellsY) * 0.5f;

    GridMapping window;
    window.minX = x0 - halfX;
    window.maxX = x0 + halfX;
    window.minY = y0 - halfY;
    window.maxY = y0 + halfY;
    window.spanX = window.maxX - window.minX;
    window.spanY = window.maxY - window.minY;
    window.cellsX = cellsX;
    window.cellsY = cellsY;
    window.storey = storey;
    return window;
}

void generateStorey(LevelGrid& grid, const LayerManager* layers, const GridMapping& mapping, int storey) {
    grid.clear();
    if (layers != nullptr) layers->generateAll(grid, mapping, static_cast<float>(storey));
    grid.connectNeighbours();
}

}  // namespace towerloom
