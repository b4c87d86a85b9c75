// The command line's GL context: made with no X server, it draws and reads back.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "render/OffscreenContext.h"

namespace towerloom {
namespace {

TEST(OffscreenContext, DrawsWithoutAWindowAndReadsTheTopRowFirst) {
    OffscreenContext context(64, 32);
    ASSERT_TRUE(context.ok()) << context.error();
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A red band over the lower half, in the fixed-function pipeline.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 32, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(64, 0);
    glVertex2f(64, 16);
    glVertex2f(0, 16);
    glEnd();
    const std::vector<unsigned char> rgb = context.readPixels();
    ASSERT_EQ(rgb.size(), 64u * 32u * 3u);
    EXPECT_EQ((std::vector<unsigned char>{rgb[0], rgb[1], rgb[2]}), (std::vector<unsigned char>{0, 0, 255}));
    const size_t bottom = (31u * 64u) * 3u;
    EXPECT_EQ((std::vector<unsigned char>{rgb[bottom], rgb[bottom + 1], rgb[bottom + 2]}),
              (std::vector<unsigned char>{255, 0, 0}));
}

}  // namespace
}  // namespace towerloom
