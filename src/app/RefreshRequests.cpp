#include "app/RefreshRequests.h"

#include "layers/ViewPort.h"

namespace towerloom {

bool RefreshRequests::run(ViewPort& view) {
    if (!pending_) return false;
    const bool force = force_;
    // Forgotten first: whatever the refresh asks for belongs to the next run.
    pending_ = false;
    force_ = false;
    view.refresh(force);
    return true;
}

}  // namespace towerloom
