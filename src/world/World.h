// World: the 3D view of the generated structure. (Placeholder until the 3D view lands:
// it only clears to the background colour.)
#pragma once

#include "app/ViewPort.h"
#include "persistence/Serializable.h"

namespace towerloom {

class World : public ViewPort, public Serializable {
public:
    World();
    ~World() override;

    void beginFrame() override;
    void refresh(bool force) override {}
    void render() override {}
    void dragPrimary(float dx, float dy) override {}
    void dragSecondary(float dx, float dy) override {}

    void readXml(const XmlElement& element) override {}
    void writeXml(XmlElement& element) const override {}

    int viewMode = 0;    // 0 top-down camera, 1 character
    int renderMode = 0;  // 0 solid, 1 wireframe
};

}  // namespace towerloom
