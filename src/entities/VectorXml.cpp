/*
 * Handles the three components independently, so one that cannot be read does not stop the other
 * two from loading.
 */
#include "entities/VectorXml.h"

namespace towerloom {

void readVectorXml(const XmlElement& element, Vector3d& v) {
    readReal(element, "x", v.x);
    readReal(element, "y", v.y);
    readReal(element, "z", v.z);
}

void writeVectorXml(XmlElement& element, const Vector3d& v) {
    writeReal(element, "x", v.x);
    writeReal(element, "y", v.y);
    writeReal(element, "z", v.z);
}

}  // namespace towerloom
