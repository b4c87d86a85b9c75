#include "world/GlSink.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cmath>

#include "building/CellPieces.h"

namespace towerloom {

namespace {

void vertex(const Vector3d& p, float s, float t, const Vector3d& n) {
    glTexCoord2f(s, t);
    glNormal3f(n.x, n.y, n.z);
    glVertex3f(p.x, p.y, p.z);
}

Vector3d along(const Vector3d& p, const Vector3d& u, float a, const Vector3d& v, float b) {
    return add(add(p, scale(u, a)), scale(v, b));
}

}  // namespace

void GlSink::quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3,
                      int nU, int nV) {
    if (!quadHasExtent(matrix().top(), c0, c1, c2, c3)) return;
    if (nU < 1) nU = 1;
    if (nV < 1) nV = 1;
    const Vector3d e1 = subtract(c1, c0);
    const Vector3d e2 = subtract(c3, c0);
    const Vector3d n = normalise(cross(e1, e2));
    const float l1 = length(e1);
    const float l2 = length(e2);
    const Vector3d u = divide(e1, l1);
    const Vector3d v = divide(e2, l2);
    const float du = l1 / static_cast<float>(nU);
    const float dv = l2 / static_cast<float>(nV);
    glBegin(GL_QUADS);
    for (int a = 0; a < nU; ++a) {
        for (int b = 0; b < nV; ++b) {
            const float s0 = static_cast<float>(a) * du;
            const float t0 = static_cast<float>(b) * dv;
            const float s1 = static_cast<float>(a + 1) * du;
            const float t1 = static_cast<float>(b + 1) * dv;
            const Vector3d p = along(c0, u, s0, v, t0);
            vertex(p, s0, t0, n);
            vertex(add(p, towerloom::scale(u, du)), s1, t0, n);
            vertex(add(add(p, towerloom::scale(u, du)), towerloom::scale(v, dv)), s1, t1, n);
            vertex(add(p, towerloom::scale(v, dv)), s0, t1, n);
        }
    }
    glEnd();
}

void GlSink::triangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& normal) {
    const float* m = matrix().top();
    const Vector3d w0 = transformPoint(m, p0);
    const Vector3d area = cross(subtract(transformPoint(m, p1), w0), subtract(transformPoint(m, p2), w0));
    if (!std::isfinite(area.x) || !std::isfinite(area.y) || !std::isfinite(area.z) || length(area) == 0.0f) return;
    glBegin(GL_TRIANGLES);
    for (const Vector3d* p : {&p0, &p1, &p2}) vertex(*p, p->x, p->y, normal);
    glEnd();
}

void GlSink::solidCube(float size) { glutSolidCube(size); }

void GlSink::solidCylinder(float radius, float height, int slices, int stacks) {
    glutSolidCylinder(radius, height, slices, stacks);
}

void GlSink::solidCone(float base, float height, int slices, int stacks) {
    glutSolidCone(base, height, slices, stacks);
}

void GlSink::onLoadIdentity() { glLoadIdentity(); }
void GlSink::onTranslate(float x, float y, float z) { glTranslatef(x, y, z); }
void GlSink::onRotate(float angleDeg, float x, float y, float z) { glRotatef(angleDeg, x, y, z); }
void GlSink::onScale(float x, float y, float z) { glScalef(x, y, z); }
void GlSink::onPush() { glPushMatrix(); }
void GlSink::onPop() { glPopMatrix(); }

GeometrySink& GlDisplay::beginList(unsigned list) {
    glNewList(list, GL_COMPILE);
    return sink_.emplace();
}

void GlDisplay::endList() { glEndList(); }

void GlDisplay::bindTexture(unsigned texture) { glBindTexture(GL_TEXTURE_2D, texture); }

void GlDisplay::callList(unsigned list) { glCallList(list); }

GeometrySink& GlDisplay::immediate() { return sink_.emplace(); }

}  // namespace towerloom
