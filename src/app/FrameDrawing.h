// FrameDrawing: one frame of the active view into the main window's back buffer, the one way
// a picture of the views is drawn: the display callback shows it, F9 reads it back.
#pragma once

namespace towerloom {

class Application;

// Viewport of the view area (app.width x app.height), colour and depth cleared, then the active
// view's beginFrame and render, then glFlush. No swap. Needs the main window's GL context current.
void drawViewFrame(Application& app);

}  // namespace towerloom
