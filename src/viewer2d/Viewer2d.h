// Viewer2d: the view shown while a 2D input layer is being edited (or no layer is current). It
// draws the layer's greyscale preview over the whole view, and pans and zooms the pattern by
// editing the layer's own Transform, so the user sees exactly how the layer will be sampled.
// The viewer owns the preview textures, one per input layer it has shown, keyed by the layer's
// id (ids are never reused, so a texture can never show another layer).
#pragma once

#include <map>

#include "layers/ViewPort.h"

namespace towerloom {

class LayerManager;
class SubGenerator;

class Viewer2d : public ViewPort {
public:
    // layers: the application's manager whose current layer is shown (not owned; outlives the viewer).
    // previewRect: the view rectangle the preview is sampled over (the application hands the main
    // 3D view's; not owned, must outlive the viewer); null: the viewer's own rectangle.
    explicit Viewer2d(LayerManager& layers, const ViewRect* previewRect = nullptr)
        : layers_(layers), previewRect_(previewRect) {}
    ~Viewer2d() override;  // deletes the preview textures (the GL context must still be current if any exist)
    Viewer2d(const Viewer2d&) = delete;
    Viewer2d& operator=(const Viewer2d&) = delete;

    void setPreviewRect(const ViewRect* rect) { previewRect_ = rect; }  // as the constructor's previewRect

    void beginFrame() override;  // ortho 0..1 x 0..1, depth -1..1; identity modelview; unlit; filled polygons
    // Refills and uploads the current 2D layer's preview; force unused. Also deletes the textures
    // of layers no longer in the tree.
    void refresh(bool force) override;
    void render() override;                           // the preview on the unit square; nothing without a 2D layer
    void dragPrimary(float dx, float dy) override;    // panLayer, then refresh(false)
    void dragSecondary(float dx, float dy) override;  // zoomLayer(dy), then refresh(false)

    // Pans the current 2D layer: translate_x += extentX * dx / scale_x, translate_y -= extentY * dy / scale_y.
    void panLayer(float dx, float dy);
    // Multiplies both scales of the current 2D layer by (1 - dy). A step that would leave a scale
    // zero, negative or not finite is ignored as a whole.
    void zoomLayer(float dy);

    // The current layer when it is a 2D input layer, else null.
    SubGenerator* currentLayer() const;
    // The texture holding the preview of the input layer with this id; 0 when none was uploaded.
    unsigned previewTexture(int layerId) const;

private:
    void releaseRemovedLayers();

    LayerManager& layers_;
    const ViewRect* previewRect_ = nullptr;
    std::map<int, unsigned> previewTextures_;  // layer id -> GL texture name
};

}  // namespace towerloom
