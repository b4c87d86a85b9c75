// Transform: maps a caller's point into an input layer's own plane. The scale divides and the
// translation is added afterwards, so a larger scale enlarges the pattern and the translation
// is measured in the layer's own units.
#pragma once

#include "serial/Serializable.h"

namespace towerloom {

class Transform : public Serializable {
public:
    // Writes scale_x, scale_y, translate_x, translate_y (in that order); reads each one present and numeric.
    void readXml(const XmlElement& element) override;
    void writeXml(XmlElement& element) const override;

    float mapX(float x) const { return x / scale_x + translate_x; }
    float mapY(float y) const { return y / scale_y + translate_y; }

    float translate_x = 0.0f;
    float translate_y = 0.0f;
    float scale_x = 1.0f;  // zooming keeps it positive; a file may hold 0 (non-finite points then sample safely)
    float scale_y = 1.0f;
};

}  // namespace towerloom
