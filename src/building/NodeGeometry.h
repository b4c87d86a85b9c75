// Node geometry: a Node cell becomes a room (no links: a box with door openings towards its
// neighbours) or a junction (a core with an arm per link, inner corners optionally bevelled).
// Built in the node frame, where the node fills the unit cube [-0.5, 0.5]^3 and the cube's height
// stands for nodeHeight world units above the storey floor.
#pragma once

#include <array>

namespace towerloom {

class GeometrySink;
struct GridCell;

constexpr float kCoreHalf = 0.175f;           // half-width of a junction core, arm and door opening
constexpr float kChamferStep = 0.054166663f;  // bevel depth per level (0.325 / 6); levels are 0..3

// The bevel level (0..3) of corner q (0..3, between side q and side q + 1) for a clamped bevel
// in [0, 1]: two bits each of the byte trunc(bevel * 255).
int bevelLevel(float bevel, int q);

// The diagonal wall cutting corner q at bevel level L (1..3), in the node frame's xy square.
struct ChamferWall {
    float length = 0.0f;    // |PQ|
    float distance = 0.0f;  // distance of its midpoint from the cell centre, |OM|
};
ChamferWall chamferWall(int level);

// The bevel a junction is cut with: the cell's bevel clamped to [0, 1]; NaN and negatives give 0.
float clampedBevel(float bevel);

// The geometry of a Node cell for one pass (part 0 walls, 1 ceilings, 2 floors; kRecordPass,
// which records the walls). acceptingLinks, linkingBack: the non-strict and strict neighbour links
// (NeighbourFacts); neighbourHeights: the neighbours' node heights. Cuts the corners with clampedBevel(cell.bevel());
// the layout is only read.
void nodeMesh(GeometrySink& sink, const GridCell& cell, unsigned acceptingLinks, unsigned linkingBack, int part,
              const std::array<float, 4>& neighbourHeights);

}  // namespace towerloom
