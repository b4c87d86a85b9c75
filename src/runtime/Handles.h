// Handles: what the C interface's opaque handles (include/towerloom/towerloom.h) hold. They carry
// the C names the interface declares, so they live in the global namespace.
#pragma once

#include <memory>

#include "runtime/RuntimePiece.h"
#include "runtime/RuntimeScene.h"

// NOLINTBEGIN(readability-identifier-naming)
struct towerloom_scene {
    // Shared with the streamers made from it: closing the handle leaves them their scene.
    std::shared_ptr<const towerloom::RuntimeScene> impl;
};

struct towerloom_piece {
    towerloom::RuntimePiece impl;
};
// NOLINTEND(readability-identifier-naming)
