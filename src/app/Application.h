// Application: the state of the whole run: frame clock, held keys, the two views, the World and
// the LayerManager, the view area size, and the hooks other parts of the program plug into.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/AppHooks.h"
#include "app/FrameClock.h"
#include "app/NavOverlay.h"
#include "app/NavOverlayBuild.h"
#include "app/Overlays.h"
#include "app/RefreshRequests.h"
#include "layers/LayerManager.h"
#include "layers/ViewPort.h"
#include "world/World.h"

namespace towerloom {

class ClockSource;
class Viewer2d;

constexpr int kFrameMs = 16;  // an idle tick's own work is paced to take at least this long

class Application {
public:
    // Builds, in order, the clock (running time starts now), the World, the empty LayerManager
    // and the heap Viewer2d, and hands each view what it shows: the World the layer tree, the
    // Viewer2d the layer tree and the World's rectangle to sample previews over. `clockSource`
    // must outlive the Application.
    explicit Application(const ClockSource& clockSource);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The World when the current layer is a base layer (is2d 0); otherwise the Viewer2d.
    // Chosen afresh at every call, never cached.
    ViewPort* activeView();
    // setSize on both views (World first), then stores the size of the view area in pixels.
    void resize(int viewWidth, int viewHeight);
    // World view mode: top-down (0) <-> character (1), then asks for refresh(true) of the active view.
    void toggleViewMode();
    // Asks for refresh(force) of the view that is active when the event being handled ends:
    // requests made during one event become one refresh (see RefreshRequests).
    void requestRefresh(bool force) { refreshes_.request(force); }
    // The end of an event, and the moment before the scene is read out: the one refresh asked for
    // since the last flush runs on the view active now, and a frame is due. False when none was asked for.
    bool flushRefresh();
    bool refreshPending() const { return refreshes_.pending(); }
    // Something the views or overlays show has changed: the next idle tick draws a frame.
    void requestRedraw() { redrawDue = true; }
    // Shows `text` on the message line and asks for a frame; it stays kMessageMs from the first
    // frame that shows it (a slow frame does not eat its time).
    void showMessage(std::string text);
    // The display callback has put a frame on screen.
    void frameShown();
    // A dialog is open: the view and the panel ignore input until it is answered.
    bool modal() const { return hooks.dialogOpen && hooks.dialogOpen(); }

    FrameClock clock;
    World world;          // the 3D view; views[0] points at it
    LayerManager layers;  // base layers and the current layer
    HeldKeys keyDown{};   // 1 while the key with that code is held, else 0; case-sensitive
    int lastFrameMs = 0;  // duration credited to the previous idle tick's work, >= 16 after the first tick
    int window = 0;       // GLUT id of the main window; 0 until the window exists
    int width = 0;        // view area beside the panel, pixels
    int height = 0;
    std::array<ViewPort*, 2> views{};  // [0] &world (not owned), [1] the Viewer2d (owned below)
    AppHooks hooks;
    Overlays overlays;                             // help box and status line over the view; off at start, never saved
    NavOverlay navOverlay{makeNavOverlayBuild()};  // F4: reachable floor tinted; off at start, never saved
    bool redrawDue = true;                         // something shown changed since the last frame (a frame is due)
    std::string notice;  // one line shown at the foot of the panel (e.g. why a dialog could not open); empty: none

private:
    std::unique_ptr<Viewer2d> viewer2d_;
    RefreshRequests refreshes_;
};

}  // namespace towerloom
