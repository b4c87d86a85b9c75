/*
 * Draws the view that is active at the moment of the call.
 */
#include "app/FrameDrawing.h"

#include "app/Application.h"
#include "world/GlFrame.h"

namespace towerloom {

void drawViewFrame(Application& app) { drawFrame(*app.activeView(), app.width, app.height); }

}  // namespace towerloom
