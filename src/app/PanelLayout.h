// Where the control panel and the views sit in the main window: the panel is a fixed-width strip
// on the right-hand side, the views get the rest.
#pragma once

#include <algorithm>

namespace towerloom {

constexpr int kPanelWidth = 250;          // pixels; fits a combo box with its label on one row
constexpr int kInitialWindowWidth = 700;  // main window at start, panel included
constexpr int kInitialWindowHeight = 600;

struct PanelLayout {
    int viewWidth;  // view area: x from 0, full height, never negative
    int viewHeight;
    int panelX;       // panel subwindow's left edge in the main window
    int panelHeight;  // at least 1 (a window cannot have zero height)
};

// Layout for a main window of the given size in pixels; a window narrower than the panel leaves
// no view area and the panel at x = 0.
constexpr PanelLayout layoutPanel(int windowWidth, int windowHeight) {
    const int viewWidth = std::max(0, windowWidth - kPanelWidth);
    const int viewHeight = std::max(0, windowHeight);
    return PanelLayout{viewWidth, viewHeight, viewWidth, std::max(1, windowHeight)};
}

}  // namespace towerloom
