/*
 * Moves the two scales and two translations to and from XML; both directions must use the same
 * four names, or a saved value is not found on loading.
 */
#include "layers/Transform.h"

namespace towerloom {

void Transform::readXml(const XmlElement& element) {
    readReal(element, "scale_x", scale_x);
    readReal(element, "scale_y", scale_y);
    readReal(element, "translate_x", translate_x);
    readReal(element, "translate_y", translate_y);
}

void Transform::writeXml(XmlElement& element) const {
    writeReal(element, "scale_x", scale_x);
    writeReal(element, "scale_y", scale_y);
    writeReal(element, "translate_x", translate_x);
    writeReal(element, "translate_y", translate_y);
}

}  // namespace towerloom
