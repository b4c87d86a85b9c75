// PartCulling: which steps of a recorded part can be left out of a frame because nothing of them
// can reach the picture. Each run of vertices and each solid gets a box in the coordinates it is
// drawn in; while a part is replayed, a PartCuller follows the part's matrix operations on the CPU
// and tells whether a step's box lies wholly outside the view volume. Such a step would be
// clipped away whole by GL, so leaving it out changes no pixel: the test is against a volume a
// little wider than the view (kClipMargin), and a slack keeps rounding on the safe side.
//
// Most of a storey window lies outside the view in the overview and in first person; replaying
// it anyway costs as much vertex work as the part of it that is seen.
#pragma once

#include <vector>

#include "building/PartRecording.h"
#include "entities/MatrixStack.h"

namespace towerloom {

// The view volume widened by this fraction in x and y (5 % of the view beyond each edge is tens
// of pixels: no line or polygon edge there can light a pixel inside it).
constexpr double kClipMargin = 0.05;

// An axis-aligned box in a step's drawing coordinates; empty for steps that draw nothing.
struct PartBox {
    float lo[3] = {0.0f, 0.0f, 0.0f};
    float hi[3] = {0.0f, 0.0f, 0.0f};
    bool empty = true;
};

// One box per op of `recording` (same order): a run's vertex positions; a solid's extent as the
// GL solids draw it (cube centred on the origin, cylinder and cone from z = 0 up, around z);
// empty for matrix operations. A box with a non-finite corner is never culled.
std::vector<PartBox> partBoxes(const PartRecording& recording);

// True when every corner of `box` under the column-major clip matrix `clip` (projection times
// model-view) lies outside one and the same face of the widened view volume.
bool outsideView(const double clip[16], const PartBox& box);

// Follows a part's matrix operations from the model-view and projection matrices current when
// the part is drawn, as GL would apply them.
class PartCuller {
public:
    // Column-major, as glGetFloatv returns them.
    PartCuller(const float modelView[16], const float projection[16]);

    void apply(const PartOp& op);  // mirrors a matrix operation; other ops change nothing
    bool culled(const PartBox& box) const;

private:
    MatrixStack modelView_;
    float projection_[16];
    mutable double clip_[16] = {};  // projection times the current model-view, when !dirty_
    mutable bool dirty_ = true;
};

}  // namespace towerloom
