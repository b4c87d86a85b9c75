// NavOverlayDrawing: the F4 reachability overlay in the 3D view: each floor polygon of the
// navigation mesh on the storeys the view shows, as a translucent tint just above its floor:
// floor the start reaches in one colour, floor sealed off from it in another. Drawn by the
// display callback only, after the view's frame and before the flat overlays, so an F9 picture
// (which draws the frame alone) never holds it.
#pragma once

#include <array>
#include <vector>

#include "navigation/NavQuery.h"

namespace towerloom {

class Application;

// Translucent RGBA tints, chosen apart from every part colour and from each other.
constexpr std::array<float, 4> kReachedTint{0.1f, 0.9f, 0.3f, 0.5f};
constexpr std::array<float, 4> kSealedTint{0.95f, 0.15f, 0.55f, 0.5f};
// How far over its floor a tint lies (world units), besides the polygon offset that keeps it in
// front of the floor it covers; far below anything standing on the floor.
constexpr float kNavTintLift = 0.004f;

// True when a polygon of `storey` lies on a storey the view shows at storey position p: the
// storey floor(p), and the one above while p lies between two floors.
bool navStoreyShown(int storey, float storeyPosition);

// The tints of `polygons` on the storeys shown at `storeyPosition`, in the current GL context
// with the current matrices (those of the view's frame), writing no depth, lights, textures and
// fog off. Depth-tested against what the frame drew (first person: a wall hides the floor behind
// it), or, `throughStructure`, drawn through it: the overview looks at the roofs, which hide
// every floor. Leaves the GL state as it found it.
void drawNavTints(const std::vector<NavFloorPolygon>& polygons, float storeyPosition, bool throughStructure);

// The overlay of the application, when it is shown, the World is the active view and a result
// has arrived.
void drawNavOverlay(Application& app);

}  // namespace towerloom
