// What every context that shows a view shares: the GL state it starts with and how one frame
// of a view is drawn. The window and the command line's offscreen render both use these, so
// they draw the same picture.
#pragma once

namespace towerloom {

class ViewPort;

// Textures on, no blending, smooth shading, depth test with a clear depth of 1, nicest
// perspective correction, normalised normals. Needs the GL context current.
void applyStartGlState();

// One frame of `view` into the current framebuffer of width x height pixels: viewport, clear of
// colour and depth, the view's beginFrame and render, then glFlush.
void drawFrame(ViewPort& view, int width, int height);

}  // namespace towerloom
