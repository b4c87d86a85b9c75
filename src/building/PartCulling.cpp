#include "building/PartCulling.h"

#include <algorithm>
#include <cmath>

namespace towerloom {

namespace {

void include(PartBox& box, float x, float y, float z) {
    const float p[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        if (box.empty) {
            box.lo[k] = box.hi[k] = p[k];
        } else {
            box.lo[k] = std::min(box.lo[k], p[k]);
            box.hi[k] = std::max(box.hi[k], p[k]);
        }
    }
    box.empty = false;
}

// A solid's extent; fabs keeps a negative size or radius (GL draws those mirrored) inside.
PartBox solidBox(const PartOp& op) {
    PartBox box;
    const float r = op.kind == PartOp::kSolidCube ? std::fabs(op.a[0]) * 0.5f : std::fabs(op.a[0]);
    if (op.kind == PartOp::kSolidCube) {
        include(box, -r, -r, -r);
        include(box, r, r, r);
    } else {
        include(box, -r, -r, std::min(0.0f, op.a[1]));
        include(box, r, r, std::max(0.0f, op.a[1]));
    }
    return box;
}

// The signed distance of a clip-space point from face `face` of the widened volume (-w <= x <= w
// and so on), negative outside. The slack makes a point whose rounding could put it on either
// side count as inside. Only x and y are widened: a line or polygon edge just outside the near
// or far plane is clipped away whole, but one just beside the view can still light its edge
// pixels.
double faceDistance(int face, const double c[4]) {
    const int axis = face / 2;
    const double w = axis < 2 ? c[3] * (1.0 + kClipMargin) : c[3];
    const double v = c[axis];
    const double d = face % 2 == 0 ? v + w : w - v;
    return d + 1.0e-5 * (std::fabs(v) + std::fabs(c[3]));
}

}  // namespace

std::vector<PartBox> partBoxes(const PartRecording& recording) {
    std::vector<PartBox> boxes(recording.ops.size());
    for (std::size_t k = 0; k < recording.ops.size(); ++k) {
        const PartOp& op = recording.ops[k];
        switch (op.kind) {
            case PartOp::kQuads:
            case PartOp::kTriangles:
                for (int v = op.first; v < op.first + op.count; ++v) {
                    const PartVertex& p = recording.vertices[static_cast<std::size_t>(v)];
                    include(boxes[k], p.x, p.y, p.z);
                }
                break;
            case PartOp::kSolidCube:
            case PartOp::kSolidCylinder:
            case PartOp::kSolidCone: boxes[k] = solidBox(op); break;
            default: break;
        }
    }
    return boxes;
}

bool outsideView(const double clip[16], const PartBox& box) {
    if (box.empty) return false;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(box.lo[k]) || !std::isfinite(box.hi[k])) return false;
    bool outside[6] = {true, true, true, true, true, true};
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {(corner & 1) ? box.hi[0] : box.lo[0], (corner & 2) ? box.hi[1] : box.lo[1],
                             (corner & 4) ? box.hi[2] : box.lo[2]};
        double c[4];
        for (int r = 0; r < 4; ++r) c[r] = clip[r] * p[0] + clip[4 + r] * p[1] + clip[8 + r] * p[2] + clip[12 + r];
        for (int face = 0; face < 6; ++face)
            if (!(faceDistance(face, c) < 0.0)) outside[face] = false;  // NaN counts as inside
    }
    return std::any_of(std::begin(outside), std::end(outside), [](bool o) { return o; });
}

PartCuller::PartCuller(const float modelView[16], const float projection[16]) {
    modelView_.multiply(modelView);
    std::copy(projection, projection + 16, projection_);
}

void PartCuller::apply(const PartOp& op) {
    if (op.kind <= PartOp::kPop) dirty_ = true;
    switch (op.kind) {
        case PartOp::kLoadIdentity: modelView_.loadIdentity(); break;
        case PartOp::kTranslate: modelView_.translate(op.a[0], op.a[1], op.a[2]); break;
        case PartOp::kRotate: modelView_.rotate(op.a[0], op.a[1], op.a[2], op.a[3]); break;
        case PartOp::kScale: modelView_.scale(op.a[0], op.a[1], op.a[2]); break;
        case PartOp::kPush: modelView_.push(); break;
        case PartOp::kPop: modelView_.pop(); break;
        default: break;
    }
}

bool PartCuller::culled(const PartBox& box) const {
    if (box.empty) return false;
    if (dirty_) {
        const float* m = modelView_.top();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k)
                    sum += static_cast<double>(projection_[k * 4 + r]) * static_cast<double>(m[c * 4 + k]);
                clip_[c * 4 + r] = sum;
            }
        dirty_ = false;
    }
    return outsideView(clip_, box);
}

}  // namespace towerloom
