/*
 * Sends geometry to GL the moment it is asked for. Quads and triangles take their vertices from
 * shared functions, which are handed the sink's own matrix, while the hooks at the end repeat each
 * matrix step in GL so that both stacks agree. Solids go to GLUT once it is initialised and are
 * otherwise built from tessellated triangles.
 */
#include "world/GlSink.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cmath>
#include <functional>

#include "entities/SolidShapes.h"

#include "building/CellPieces.h"
#include "building/PartRecording.h"

namespace towerloom {

namespace {

// The vertex call comes last because glVertex3f emits the vertex with the texture coordinate and
// normal current at that moment.
void vertex(const Vector3d& p, float s, float t, const Vector3d& n) {
    glTexCoord2f(s, t);
    glNormal3f(n.x, n.y, n.z);
    glVertex3f(p.x, p.y, p.z);
}

}  // namespace

// The vertices come from the same functions the recording sink uses, so a part drawn from its
// recording gets exactly these floats.
void GlSink::quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int nU, int nV) {
    if (!quadHasExtent(matrix().top(), c0, c1, c2, c3)) return;
    // The light model may not change between glBegin and glEnd, so the switch encloses the pair.
    // It ends at GL_FALSE, not at the value it found.
    if (sides_ == Sides::TwoSided) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glBegin(GL_QUADS);
    quadGridVertices(matrix().top(), c0, c1, c2, c3, nU, nV, vertex);
    glEnd();
    if (sides_ == Sides::TwoSided) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}

void GlSink::triangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& normal) {
    bool begun = false;
    triangleVertices(matrix().top(), p0, p1, p2, normal,
                     [&begun](const Vector3d& p, float s, float t, const Vector3d& n) {
                         // glBegin waits for the first vertex: a rejected triangle never calls
                         // back, begun stays false, and neither glBegin nor glEnd is issued.
                         if (!begun) glBegin(GL_TRIANGLES);
                         begun = true;
                         vertex(p, s, t, n);
                     });
    if (begun) glEnd();
}

namespace {

// GLUT's solids exit the process when GLUT was never initialised (an offscreen context of the
// command line); there the same shapes are drawn from their triangles.
bool glutReady() { return glutGet(GLUT_INIT_STATE) != 0; }

void drawTriangles(const std::function<void(const SolidTriangleFn&)>& shape) {
    glBegin(GL_TRIANGLES);
    // Each call adds exactly three vertices, so one glBegin serves the whole shape. No texture
    // coordinate is set; the current one applies throughout.
    shape([](const Vector3d(&p)[3], const Vector3d(&n)[3]) {
        for (int k = 0; k < 3; ++k) {
            glNormal3f(n[k].x, n[k].y, n[k].z);
            glVertex3f(p[k].x, p[k].y, p[k].z);
        }
    });
    glEnd();
}

}  // namespace

void GlSink::solidCube(float size) {
    if (glutReady())
        glutSolidCube(size);
    else
        drawTriangles([size](const SolidTriangleFn& f) { tessellateCube(size, f); });
}

void GlSink::solidCylinder(float radius, float height, int slices, int stacks) {
    if (glutReady())
        glutSolidCylinder(radius, height, slices, stacks);
    else
        drawTriangles([=](const SolidTriangleFn& f) { tessellateCylinder(radius, height, slices, stacks, f); });
}

void GlSink::solidCone(float base, float height, int slices, int stacks) {
    if (glutReady())
        glutSolidCone(base, height, slices, stacks);
    else
        drawTriangles([=](const SolidTriangleFn& f) { tessellateCone(base, height, slices, stacks, f); });
}

// Replaces GL's whole current matrix, including any view transform in it, so later shapes are
// placed without that transform.
void GlSink::onLoadIdentity() { glLoadIdentity(); }
void GlSink::onTranslate(float x, float y, float z) { glTranslatef(x, y, z); }
void GlSink::onRotate(float angleDeg, float x, float y, float z) { glRotatef(angleDeg, x, y, z); }
void GlSink::onScale(float x, float y, float z) { glScalef(x, y, z); }
void GlSink::onPush() { glPushMatrix(); }
void GlSink::onPop() { glPopMatrix(); }

}  // namespace towerloom
