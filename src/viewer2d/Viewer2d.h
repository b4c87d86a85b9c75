// Viewer2d: the view shown while a 2D input layer is being edited (or no layer is current). It
// draws the layer's greyscale preview over the whole view, and pans and zooms the pattern by
// editing the layer's own Transform, so the user sees exactly how the layer will be sampled.
#pragma once

#include "app/ViewPort.h"

namespace towerloom {

class LayerManager;
class SubGenerator;

class Viewer2d : public ViewPort {
public:
    // layers: the application's manager whose current layer is shown (not owned; outlives the viewer).
    explicit Viewer2d(LayerManager& layers) : layers_(layers) {}

    // The view rectangle the preview is sampled over (the main 3D view's, not owned; must outlive
    // the viewer). Without one the program's World is used, or else the viewer's own rectangle.
    void setPreviewRect(const ViewRect* rect) { previewRect_ = rect; }

    void beginFrame() override;            // ortho 0..1 x 0..1, depth -1..1; identity modelview; unlit; filled polygons
    void refresh(bool force) override;     // refills and uploads the current 2D layer's preview; force unused
    void render() override;                // the preview on the unit square; nothing without a 2D layer
    void dragPrimary(float dx, float dy) override;    // panLayer, then refresh(false)
    void dragSecondary(float dx, float dy) override;  // zoomLayer(dy), then refresh(false)

    // Pans the current 2D layer: translate_x += extentX * dx / scale_x, translate_y -= extentY * dy / scale_y.
    void panLayer(float dx, float dy);
    // Multiplies both scales of the current 2D layer by (1 - dy). A step that would leave a scale
    // zero, negative or not finite is ignored as a whole.
    void zoomLayer(float dy);

    // The current layer when it is a 2D input layer, else null.
    SubGenerator* currentLayer() const;

private:
    LayerManager& layers_;
    const ViewRect* previewRect_ = nullptr;
};

}  // namespace towerloom
