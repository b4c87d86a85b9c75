/*
 * Maps two cameras and four view settings to and from one XML element; both methods must use the
 * same names, or a saved value would not be found again.
 */
#include "export/SceneSettings.h"

namespace towerloom {

void SceneSettings::readXml(const XmlElement& element) {
    // Without a Camera or Character element the current one is kept.
    if (const XmlElement* c = findChild(element, "Camera")) camera.readXml(*c);
    if (const XmlElement* c = findChild(element, "Character")) character.readXml(*c);
    readInt(element, "VisualMode", viewMode);
    readInt(element, "RenderMode", renderMode);
    readInt(element, "WindowSizeX", windowSizeX);
    readInt(element, "WindowSizeY", windowSizeY);
}

void SceneSettings::writeXml(XmlElement& element) const {
    writeChildElement(element, "Camera", camera);
    writeChildElement(element, "Character", character);
    writeInt(element, "VisualMode", viewMode);
    writeInt(element, "RenderMode", renderMode);
    writeInt(element, "WindowSizeX", windowSizeX);
    writeInt(element, "WindowSizeY", windowSizeY);
}

}  // namespace towerloom
