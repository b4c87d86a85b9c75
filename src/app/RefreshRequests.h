// RefreshRequests: the view refreshes asked for while one event is handled, run as one when the
// event ends. A panel action, a load or an undo goes through several refresh steps (the panel's
// lists, the scene, each replayed selection), each of which would rebuild the active view from
// the same state; only the last picture is ever seen, so the steps ask here and the end of the
// event runs one refresh on the view that is active then.
#pragma once

namespace towerloom {

class ViewPort;

class RefreshRequests {
public:
    // Another refresh is wanted; one asked for with force makes the refresh that runs forced.
    void request(bool force) {
        pending_ = true;
        force_ = force_ || force;
    }
    bool pending() const { return pending_; }
    // Runs the one refresh asked for since the last run on `view`; false, doing nothing, when none
    // was asked for.
    bool run(ViewPort& view);

private:
    bool pending_ = false;
    bool force_ = false;
};

}  // namespace towerloom
