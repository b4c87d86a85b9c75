/*
 * Shows the current 2D input layer as a textured unit square and turns drags into edits of that
 * layer's Transform. A drag changes the transform, then refresh refills the layer's buffer and
 * uploads it to the texture kept under the layer's id; render draws that texture without
 * resampling. beginFrame sets the 0..1 projection the square relies on, so it must run before
 * render.
 */
#include "viewer2d/Viewer2d.h"

#include <GL/gl.h>

#include <cmath>
#include <set>

#include "layers/LayerManager.h"
#include "layers/SubGenerator.h"
#include "viewer2d/PreviewTexture.h"

namespace towerloom {

namespace {

// Ids of every input layer below `layer`.
void collectInputIds(const GeneratorBase& layer, std::set<int>& ids) {
    for (int k = 0; k < layer.variableCount; ++k) {
        const SubGenerator* input = layer.variables[k].input.get();
        if (input == nullptr) continue;
        ids.insert(input->id);
        collectInputIds(*input, ids);
    }
}

}  // namespace

Viewer2d::~Viewer2d() {
    for (const auto& [id, texture] : previewTextures_) releasePreview(texture);
}

unsigned Viewer2d::previewTexture(int layerId) const {
    const auto found = previewTextures_.find(layerId);
    return found == previewTextures_.end() ? 0u : found->second;
}

void Viewer2d::releaseRemovedLayers() {
    if (previewTextures_.empty()) return;
    std::set<int> live;
    // Base layers' own ids are left out, since textures are kept for input layers alone.
    for (int b = 0; b < layers_.baseCount; ++b) collectInputIds(*layers_.baseLayers[b], live);
    for (auto it = previewTextures_.begin(); it != previewTextures_.end();) {
        if (live.count(it->first) != 0) {
            ++it;
            continue;
        }
        releasePreview(it->second);
        // erase returns the next entry; the old iterator is no longer valid.
        it = previewTextures_.erase(it);
    }
}

SubGenerator* Viewer2d::currentLayer() const {
    GeneratorBase* current = layers_.current;
    if (current == nullptr || current->typeInfo().is2d != 1) return nullptr;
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
    // Comes before the early return, so textures of removed layers go even when no 2D layer is
    // current.
    releaseRemovedLayers();
    SubGenerator* layer = currentLayer();
    if (layer == nullptr) return;
    // One texel per pixel of the main 3D view; the shell sizes both views alike.
    layer->fillPreview(previewRect_ != nullptr ? *previewRect_ : *this);
    // A new id gets a 0 entry here, which uploadPreview replaces through the reference with a
    // fresh texture name.
    uploadPreview(*layer, previewTextures_[layer->id]);
}

void Viewer2d::render() {
    SubGenerator* layer = currentLayer();
    if (layer == nullptr) return;
    unsigned& texture = previewTextures_[layer->id];
    if (texture == 0) uploadPreview(*layer, texture);  // shown before its first refresh: grey until filled
    drawPreview(texture);
}

void Viewer2d::panLayer(float dx, float dy) {
    SubGenerator* layer = currentLayer();
    if (layer == nullptr) return;
    Transform& t = layer->transform;
    // Dividing by the scale fits the step to the zoom: extentX 10, dx 0.1 and scale_x 2 move it by
    // 0.5.
    t.translate_x += (extentX * dx) / t.scale_x;
    t.translate_y -= (extentY * dy) / t.scale_y;
}

void Viewer2d::zoomLayer(float dy) {
    SubGenerator* layer = currentLayer();
    if (layer == nullptr) return;
    Transform& t = layer->transform;
    // dy 0.1 turns a scale of 2 into 1.8; dy 1 gives 0 and is rejected below, before either scale
    // is stored.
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
