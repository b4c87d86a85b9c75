// A GLUT window for the benchmarks that draw: made once per process, and only where a display
// is set (a benchmark without one skips itself). The caller sets the GL state it draws with.
#pragma once

#include <GL/freeglut.h>

#include <cstdlib>

namespace towerloom {

// The drawing area of the program's 700 x 600 window beside the panel, which the benchmarks draw.
constexpr int kBenchViewW = 450;
constexpr int kBenchViewH = 600;

// Opens the window named `name` of width x height pixels the first time; false without a display.
inline bool openBenchWindow(const char* name, int width, int height) {
    static bool open = false;
    if (open) return true;
    if (std::getenv("DISPLAY") == nullptr) return false;
    int argc = 1;
    char program[] = "bench";
    char* argv[] = {program, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutCreateWindow(name);
    open = true;
    return true;
}

}  // namespace towerloom
