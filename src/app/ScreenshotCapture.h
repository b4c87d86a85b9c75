// ScreenshotCapture: the F9 screenshot of the view area, read back from the main window's GL
// back buffer and written as a numbered BMP into the `screenshots` folder beside the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace towerloom {

// Reads width x height pixels from the lower-left corner of the current window's back buffer
// into `out` (width * height * 3 bytes): bottom row first, blue-green-red, rows tight (width is
// a multiple of 4). Leaves the read buffer and the pixel-pack state as it found them.
void readBackBufferBgr(int width, int height, std::uint8_t* out);

// Writes one screenshot of the view area of viewWidth x viewHeight pixels of GLUT window
// `mainWindow`. `drawFrame` (may be empty) draws the current picture into the back buffer
// without swapping, so the file holds what is on screen however the last swap left that buffer.
// Restores the GLUT window that was current. Returns the file's path, or "" when nothing was written.
std::string writeScreenshot(int mainWindow, int viewWidth, int viewHeight, const std::function<void()>& drawFrame);

}  // namespace towerloom
