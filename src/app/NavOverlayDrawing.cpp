/*
 * Paints the reach result as blended polygons over the frame already drawn. drawNavOverlay checks
 * that there is something to paint and chooses see-through drawing for the top-down view.
 * drawNavTints then sets the GL state and asks navStoreyShown about the storey of the polygons it
 * is about to draw.
 */
#include "app/NavOverlayDrawing.h"

#include <GL/gl.h>

#include <cmath>

#include "app/Application.h"
#include "persistence/ViewModes.h"

namespace towerloom {

bool navStoreyShown(int storey, float storeyPosition) {
    const float lower = std::floor(storeyPosition);
    if (static_cast<float>(storey) == lower) return true;
    // Position 2.0 shows storey 2 alone, while 2.3 shows storeys 2 and 3.
    return storeyPosition != lower && static_cast<float>(storey) == lower + 1.0f;
}

void drawNavTints(const std::vector<NavFloorPolygon>& polygons, float storeyPosition, bool throughStructure) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(throughStructure ? GL_ALWAYS : GL_LEQUAL);
    glDepthMask(GL_FALSE);  // the tints must not hide one another, nor anything drawn later
    // Pulled towards the eye so that the floor under a tint never wins the depth test.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    // Sealed floor is drawn first and reached floor second, so the colour is set once per pass and
    // reached tints blend over sealed ones where they overlap on screen.
    for (const bool reached : {false, true}) {
        const std::array<float, 4>& tint = reached ? kReachedTint : kSealedTint;
        glColor4f(tint[0], tint[1], tint[2], tint[3]);
        for (const NavFloorPolygon& polygon : polygons) {
            // Fewer than three corners enclose no area.
            if (polygon.reached != reached || polygon.corners.size() < 3 ||
                !navStoreyShown(polygon.storey, storeyPosition))
                continue;
            glBegin(GL_POLYGON);  // Detour's polygons are convex
            for (const Vector3d& c : polygon.corners) glVertex3f(c.x, c.y, c.z + kNavTintLift);
            glEnd();
        }
    }
    glPopAttrib();
}

void drawNavOverlay(Application& app) {
    const NavOverlayResult* result = app.navOverlay.result();
    if (!app.navOverlay.shown() || result == nullptr || app.activeView() != app.views[0]) return;
    if (app.width <= 0 || app.height <= 0) return;
    drawNavTints(result->polygons, app.world.levelCache.mapping().storey, app.world.viewMode == kTopDownView);
}

}  // namespace towerloom
