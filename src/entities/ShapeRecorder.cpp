/*
 * Filters quads on their way to the store; those that pass go on as local corners with the current
 * matrix.
 */
#include "entities/ShapeRecorder.h"

namespace towerloom {

void ShapeRecorder::quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int nU,
                             int nV) {
    if (target_ == nullptr) return;
    const float* m = matrix().top();
    if (isDegenerateQuad(c0, c1, c2, c3, m)) return;
    addQuad(c0, c1, c2, c3, m, *target_);
}

}  // namespace towerloom
