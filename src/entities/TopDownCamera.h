// TopDownCamera: the overview camera. The user pans and zooms it; it follows the walking
// character without changing its viewing offset, and nothing ever rotates it.
#pragma once

#include "entities/Camera.h"

namespace towerloom {

constexpr float kZoomFloor = 1.0f;  // closest distance to the look-at point, world units

class TopDownCamera : public Camera, public CharacterObserver {
public:
    void characterMoved(Vector3d position) override;  // look at position, keep the offset
    // dx, dy: drag fractions (previous minus current pointer, over the view size). Moves eye and
    // look-at point together by 10 * dx sideways and 10 * dy along the view's horizontal part; z never changes.
    void pan(float dx, float dy);
    // Moves the eye along its line to the look-at point to distance |offset| + 10 * dy, at least kZoomFloor.
    void zoom(float dy);
};

}  // namespace towerloom
