// Viewer2d: the 2D image of the input layer being edited. (Placeholder until the viewer lands.)
#pragma once

#include "app/ViewPort.h"

namespace towerloom {

class LayerManager;

class Viewer2d : public ViewPort {
public:
    explicit Viewer2d(LayerManager& layers) : layers_(layers) {}

    void beginFrame() override;
    void refresh(bool force) override {}
    void render() override {}
    void dragPrimary(float dx, float dy) override {}
    void dragSecondary(float dx, float dy) override {}

private:
    LayerManager& layers_;
};

}  // namespace towerloom
