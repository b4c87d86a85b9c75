// Overlays: the help box (F1, the panel's "?") and the status line (F3) drawn over the view.
// Window state only: not saved in the scene, not an undo step, and drawn by the display callback
// after the view's frame, so an F9 screenshot (which draws the frame alone) never holds them.
#pragma once

#include "ui/HelpText.h"

namespace towerloom {

class Application;

struct Overlays {
    bool help = false;    // the keys and drags of the active view
    bool status = false;  // one line at the bottom of the view
    // The running time at start-up: the status line counts from it (the clock itself counts
    // from the year 2000, which tells a user nothing).
    long long timeOriginMs = 0;
};

// The view whose keys the help lists: the 2D viewer, or the World's overview or first person.
HelpView helpViewOf(Application& app);
// What the status line shows now, gathered from the application.
StatusInfo statusOf(Application& app);

}  // namespace towerloom
