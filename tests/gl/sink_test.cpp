// The GL sink against GL itself: its own matrix stack must match GL's model-view after the same
// operations, its quads must reach GL with the described texture coordinates, quads without
// extent must not reach GL at all, and the material textures must hold their texels.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "world/GlResources.h"
#include "world/GlSink.h"

namespace towerloom {
namespace {

// Checks a sink's output by asking GL what arrived. The matrix tests apply operations to a fresh
// sink and compare the top of its stack with the model-view matrix read back here. The drawing
// tests pass a callback to feedback(), which runs it in GL's feedback mode and returns a vertex
// count with the largest texture coordinates. The last test reads uploaded texels back. The tests
// need a current GL context and expect model-view to be the matrix mode between them.
std::array<float, 16> glModelView() {
    std::array<float, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

class GlSinkMatrix : public ::testing::Test {
protected:
    void SetUp() override {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { glLoadIdentity(); }
};

TEST_F(GlSinkMatrix, OwnStackFollowsGlModelView) {
    struct Case {
        const char* name;
        std::function<void(GeometrySink&)> ops;
    };
    const Case cases[] = {
        {"translate", [](GeometrySink& s) { s.translate(1.5f, -2.0f, 0.25f); }},
        {"rotate about z", [](GeometrySink& s) { s.rotate(90.0f, 0, 0, 1); }},
        {"rotate about a slanted axis", [](GeometrySink& s) { s.rotate(33.0f, 1, 2, -0.5f); }},
        {"scale", [](GeometrySink& s) { s.scale(3.0f, 0.5f, -2.0f); }},
        {"a shaft side frame",
         [](GeometrySink& s) {
             // Each operation multiplies on the right, so the last listed acts on a point first.
             // The origin goes to (1/6, 0, 0), is turned to (-1/6, 0, 0), scaled to (-0.5, 0, 0),
             // and ends at (9.5, 12, 4).
             s.translate(0, 0, 4);
             s.translate(10, 12, 0);
             s.scale(3, 3, 1);
             s.rotate(-180, 0, 0, 1);
             s.translate(1.0f / 6, 0, 0);
             s.rotate(90, 0, 0, 1);
         }},
        {"push, change, pop",
         [](GeometrySink& s) {
             s.translate(1, 2, 3);
             s.push();
             s.rotate(45, 0, 0, 1);
             s.scale(2, 2, 2);
             s.pop();
             s.rotate(-90, 0, 1, 0);
         }},
        {"nested pushes",
         [](GeometrySink& s) {
             s.scale(1, 1, 1.5f);
             s.translate(4, 6, 0.5f);
             s.push();
             s.push();
             s.rotate(-90, 0, 1, 0);
             s.rotate(180, 1, 0, 0);
             // Two pushes and one pop: the matrices are compared while one push is still open.
             s.pop();
             s.translate(0.3375f, 0, 0);
         }},
        {"load identity",
         [](GeometrySink& s) {
             s.translate(5, 5, 5);
             s.loadIdentity();
             s.rotate(10, 1, 0, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink is new for each case but GL's matrix carries over, so it must be reset for both
        // to start from identity.
        glLoadIdentity();
        GlSink sink;
        c.ops(sink);
        const std::array<float, 16> gl = glModelView();
        // The tolerance grows with the entry: 1e-5 for a 0, 1.3e-4 for a 12.
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(sink.matrix().top()[k], gl[k], 1e-5f * (1.0f + std::abs(gl[k]))) << k;
    }
}

TEST_F(GlSinkMatrix, UnbalancedPopTouchesNeitherStack) {
    GlSink sink;
    sink.translate(1, 2, 3);
    glPushMatrix();  // something outside the sink's frame that its pop must not remove
    // Nothing was pushed through the sink. Were this pop passed on, it would take the level pushed
    // above, and on a stack otherwise one deep the glPopMatrix below would underflow and raise a
    // GL error.
    sink.pop();
    EXPECT_EQ(sink.matrix().depth(), 1);
    glPopMatrix();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Every vertex GL receives, through feedback mode (eye-space positions are not needed: the
// texture coordinates and the count say what was drawn).
struct FedBack {
    int vertices = 0;
    float maxS = 0.0f;
    float maxT = 0.0f;
};

FedBack feedback(const std::function<void(GlSink&)>& draw) {
    std::vector<GLfloat> buffer(1 << 16);
    // GL requires the buffer to be set before feedback mode is entered.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Feedback reports primitives after clipping, so what a test draws must stay within 10 units
    // of the origin to keep its vertex count.
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GlSink sink;
    draw(sink);
    // Leaving feedback mode returns the number of floats written, or a negative number if the
    // buffer overflowed; the loop then reads nothing and the count stays 0.
    const GLint used = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    // Tokens: polygon (count, vertices), triangles as polygons of 3; each vertex is
    // x, y, z, r, g, b, a, s, t, r, q in RGBA mode.
    constexpr int kVertexFloats = 11;
    FedBack out;
    for (GLint k = 0; k < used;) {
        const GLint token = static_cast<GLint>(buffer[k++]);
        if (token != GL_POLYGON_TOKEN) break;
        const GLint n = static_cast<GLint>(buffer[k++]);
        for (GLint v = 0; v < n; ++v, k += kVertexFloats) {
            ++out.vertices;
            out.maxS = std::max(out.maxS, buffer[k + 7]);
            out.maxT = std::max(out.maxT, buffer[k + 8]);
        }
    }
    return out;
}

TEST(GlSinkDrawing, QuadGridCoversTheQuadWithDistancesAsTextureCoordinates) {
    // Culled faces produce no feedback, so the count would otherwise depend on the winding.
    glDisable(GL_CULL_FACE);
    const FedBack drawn = feedback([](GlSink& s) { s.quadGrid({0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}, 2, 4); });
    EXPECT_GE(drawn.vertices, 2 * 4 * 4 - 2 * 4 * 2);  // 8 quads, as quads or as triangle pairs
    EXPECT_FLOAT_EQ(drawn.maxS, 3.0f);
    EXPECT_FLOAT_EQ(drawn.maxT, 2.0f);
}

TEST(GlSinkDrawing, QuadsWithoutExtentNeverReachGl) {
    glDisable(GL_CULL_FACE);
    const FedBack flattened = feedback([](GlSink& s) {
        // The quad stands in the plane x = 0, one unit high; flattening z leaves a line from (0,
        // 0, 0) to (0, 1, 0). Its own corners do have extent, so the sink has to judge them after
        // the matrix.
        s.scale(1, 1, 0);
        s.quadGrid({0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, 2, 2);
    });
    EXPECT_EQ(flattened.vertices, 0);
    const FedBack pointlike = feedback([](GlSink& s) { s.quadGrid({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 2, 2); });
    EXPECT_EQ(pointlike.vertices, 0);
    // A triangle with area must come through, which shows that the zero counts above are not just
    // a silent feedback buffer.
    const FedBack ok = feedback([](GlSink& s) { s.triangle({0, 0, 0}, {1, 0.5f, 0}, {1, -0.5f, 0}, {0, 0, -1}); });
    EXPECT_EQ(ok.vertices, 3);
}

TEST(GlResourcesUpload, CreatesOnceAndEachTextureHoldsItsTexel) {
    GlResources resources;
    ASSERT_TRUE(resources.createResources());
    EXPECT_NE(resources.lowerParts, 0u);
    EXPECT_NE(resources.upperParts, resources.lowerParts);
    // This copy keeps the texture names, to show that the second call returns false and leaves
    // them unchanged.
    const GlResources first = resources;
    EXPECT_FALSE(resources.createResources());
    EXPECT_EQ(resources.materialTextures, first.materialTextures);

    auto texel = [](unsigned texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        std::array<GLubyte, 4> rgba{};
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return Texel{rgba[0], rgba[1], rgba[2]};
    };
    for (int k = 0; k < kMaterialTextureCount; ++k)
        EXPECT_EQ(texel(resources.materialTextures[k]), materialTexels()[k]) << k;
    for (int k = 0; k < kEntityTextureCount; ++k) EXPECT_EQ(texel(resources.entityTextures[k]), entityTexels()[k]) << k;
    // GL keeps an error flag until it is read, so this one check covers the uploads and the
    // readbacks.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace towerloom
