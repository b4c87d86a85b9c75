#include "viewer2d/Viewer2d.h"

#include <GL/gl.h>

#include <cmath>

#include "app/Registry.h"
#include "layers/LayerManager.h"
#include "layers/SubGenerator.h"
#include "world/PreviewTexture.h"
#include "world/World.h"

namespace towerloom {

SubGenerator* Viewer2d::currentLayer() const {
    GeneratorBase* current = layers_.current;
    if (current == nullptr || current->typeInfo().is_2d != 1) return nullptr;
    return dynamic_cast<SubGenerator*>(current);
}

void Viewer2d::beginFrame() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_COLOR_MATERIAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void Viewer2d::refresh(bool /*force*/) {
    SubGenerator* layer = currentLayer();
    if (layer == nullptr) return;
    // One texel per pixel of the main 3D view; the shell sizes both views alike.
    const ViewRect* rect = previewRect_;
    if (rect == nullptr) rect = theWorld();
    if (rect == nullptr) rect = this;
    layer->fillPreview(*rect);
    uploadPreview(*layer);
}

void Viewer2d::render() {
    SubGenerator* layer = currentLayer();
    if (layer == nullptr) return;
    if (layer->texture == 0) uploadPreview(*layer);  // shown before its first refresh: grey until filled
    drawPreview(*layer);
}

void Viewer2d::panLayer(float dx, float dy) {
    SubGenerator* layer = currentLayer();
    if (layer == nullptr) return;
    Transform& t = layer->transform;
    t.translate_x += (extentX * dx) / t.scale_x;
    t.translate_y -= (extentY * dy) / t.scale_y;
}

void Viewer2d::zoomLayer(float dy) {
    SubGenerator* layer = currentLayer();
    if (layer == nullptr) return;
    Transform& t = layer->transform;
    const float factor = 1.0f - dy;
    const float sx = t.scale_x * factor;
    const float sy = t.scale_y * factor;
    // The transform divides by its scales: never let a drag make one zero or negative.
    if (!(sx > 0.0f) || !(sy > 0.0f) || !std::isfinite(sx) || !std::isfinite(sy)) return;
    t.scale_x = sx;
    t.scale_y = sy;
}

void Viewer2d::dragPrimary(float dx, float dy) {
    panLayer(dx, dy);
    refresh(false);
}

void Viewer2d::dragSecondary(float /*dx*/, float dy) {
    zoomLayer(dy);
    refresh(false);
}

}  // namespace towerloom
