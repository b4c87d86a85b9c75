// Draws the overlays that are on (help box, status line) over the view just drawn, in the
// current GL context, with GLUT's bitmap font. Called by the display callback only, after the
// view's frame and before the swap.
#pragma once

namespace towerloom {

class Application;

void drawOverlays(Application& app);

}  // namespace towerloom
