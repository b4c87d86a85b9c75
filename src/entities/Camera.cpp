/*
 * Stores a camera as two child vectors and restores them as a pair, so an eye never gets combined
 * with a stale target.
 */
#include "entities/Camera.h"

#include "entities/VectorXml.h"

namespace towerloom {

void Camera::readXml(const XmlElement& element) {
    const XmlElement* position = findChild(element, "Position");
    const XmlElement* lookat = findChild(element, "Lookat");
    if (position == nullptr || lookat == nullptr) return;
    readVectorXml(*position, Position);
    readVectorXml(*lookat, Lookat);
}

void Camera::writeXml(XmlElement& element) const {
    // Members are const in this method; the copies give VectorXml plain vectors to wrap.
    Vector3d position = Position;
    Vector3d lookat = Lookat;
    writeChildElement(element, "Position", VectorXml(position));
    writeChildElement(element, "Lookat", VectorXml(lookat));
}

void Camera::reset() {
    Position = {2.0f, 5.0f, 6.0f};
    Lookat = {0.0f, 0.0f, 0.0f};
}

}  // namespace towerloom
