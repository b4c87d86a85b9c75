// Overlays: the help box (F1, the panel's "?") and the status line (F3) drawn over the view.
// Window state only: not saved in the scene, not an undo step, and drawn by the display callback
// after the view's frame, so an F9 screenshot (which draws the frame alone) never holds them.
#pragma once

#include <cstdint>
#include <string>

#include "ui/HelpText.h"

namespace towerloom {

class Application;

struct Overlays {
    bool help = false;    // the keys and drags of the active view
    bool status = false;  // one line at the bottom of the view
    // The running time at start-up: the status line counts from it (the clock itself counts
    // from the year 2000, which tells a user nothing).
    long long timeOriginMs = 0;
    // The message line over the top of the view: what an output just did ("Saved /path"),
    // shown until messageUntilMs of the frame clock's nowMs (real time, paused or not; 0 until a
    // frame has shown it). "": none.
    std::string message;
    std::int64_t messageUntilMs = 0;
};

constexpr std::int64_t kMessageMs = 4000;  // how long the message line stays

// The message line texts.
std::string savedMessage(const std::string& path);
std::string screenshotMessage(const std::string& path);  // "" path: the screenshot could not be written
std::string exportedMessage(std::size_t triangles, int firstStorey, int lastStorey, const std::string& path);
// 24100 -> "24,100".
std::string groupedNumber(std::size_t value);

// The storey the character is on at eye height z: the floor below the eye while walking or flying,
// the nearest floor while it rides a car (a car moves half a storey below and above its floor).
int characterStorey(float eyeZ, bool riding);

// The view whose keys the help lists: the 2D viewer, or the World's overview or first person.
HelpView helpViewOf(Application& app);
// What the status line shows now, gathered from the application.
StatusInfo statusOf(Application& app);

}  // namespace towerloom
