// SceneSettings: the World element of a scene without the 3D view behind it: both cameras and
// the four settings, read and written exactly as the window program's World does. Lets the
// command line load, inspect and re-save scenes with no display.
#pragma once

#include "entities/Character.h"
#include "entities/TopDownCamera.h"
#include "serial/Serializable.h"

namespace towerloom {

struct SceneSettings : Serializable {
    void readXml(const XmlElement& element) override;
    void writeXml(XmlElement& element) const override;

    TopDownCamera camera;
    Character character;
    int viewMode = 0;     // 0 top-down, anything else first person
    int renderMode = 0;   // 0 solid, 1 wireframe
    int windowSizeX = 8;  // cells around the focus, as saved (the level cache normalises it)
    int windowSizeY = 8;
};

}  // namespace towerloom
