// Draws the overlays that are on (help box, status line, message line, and in the World's
// top-down view the mark of the character's place) over the view just drawn, in the current GL
// context, with GLUT's bitmap font. Called by the display callback only, after the view's frame
// (whose matrices place the mark) and before the swap: an F9 picture never holds them.
#pragma once

namespace towerloom {

class Application;

void drawOverlays(Application& app);
// True when the character's mark is drawn: the World is the active view, seen from the top-down camera.
bool characterMarkShown(Application& app);

}  // namespace towerloom
