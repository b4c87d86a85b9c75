// Entry of the GL test program: makes a small GLUT window so that a GL context is current, then
// runs the tests. Tests that read pixels draw into their own offscreen targets.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "test_gl needs an X display (run it under Xvfb, as ./test does)\n");
        return 1;
    }
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(64, 64);
    glutCreateWindow("towerloom gl tests");
    return RUN_ALL_TESTS();
}
