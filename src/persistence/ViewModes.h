// View and render modes of the 3D view. Both are saved as plain integers (VisualMode,
// RenderMode) and a scene file may hold any value, so the World element keeps them as int
// (persistence/WorldSettings.h); these name the values that mean something.
#pragma once

#include <cstdint>

namespace towerloom {

constexpr int kTopDownView = 0;    // viewMode: through the TopDownCamera
constexpr int kCharacterView = 1;  // viewMode: first person through the Character
constexpr int kSolidRender = 0;    // renderMode: filled polygons
constexpr int kWireRender = 1;     // renderMode: lines

// The view mode after a toggle ("g", the panel's button): top-down <-> character. Widened so
// that any mode read from a scene file toggles without overflow (to (mode + 1) mod 2).
constexpr int toggledViewMode(int viewMode) { return static_cast<int>((static_cast<std::int64_t>(viewMode) + 1) % 2); }

}  // namespace towerloom
