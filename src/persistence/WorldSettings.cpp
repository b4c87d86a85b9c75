/*
 * Reads, writes and resets the World's stored values. The sizes are kept exactly as read and are
 * normalised on request, so a file's odd value survives until normaliseWindowSizes is called.
 */
#include "persistence/WorldSettings.h"

#include "layers/StoreyWindow.h"

namespace towerloom {

void WorldSettings::readXml(const XmlElement& element) {
    // Missing parts keep their present values: an element with only the two window sizes leaves
    // cameras and modes alone.
    if (const XmlElement* camera = findChild(element, "Camera")) topDownCamera.readXml(*camera);
    if (const XmlElement* walker = findChild(element, "Character")) character.readXml(*walker);
    readInt(element, "VisualMode", viewMode);
    readInt(element, "RenderMode", renderMode);
    readInt(element, "WindowSizeX", windowSizeX);
    readInt(element, "WindowSizeY", windowSizeY);
}

void WorldSettings::writeXml(XmlElement& element) const {
    writeChildElement(element, "Camera", topDownCamera);
    writeChildElement(element, "Character", character);
    writeInt(element, "VisualMode", viewMode);
    writeInt(element, "RenderMode", renderMode);
    writeInt(element, "WindowSizeX", windowSizeX);
    writeInt(element, "WindowSizeY", windowSizeY);
}

void WorldSettings::applyDefaultScene() {
    // Only the first size is tested: 8 and 20 become 14 and 14, but 14 and 20 stay.
    if (windowSizeX != kDefaultWindowSize) {
        windowSizeX = kDefaultWindowSize;
        windowSizeY = kDefaultWindowSize;
    }
    topDownCamera.reset();
    character.reset();
    viewMode = kTopDownView;
}

int WorldSettings::usedWindowSizeX() const { return normaliseWindowSize(windowSizeX); }

int WorldSettings::usedWindowSizeY() const { return normaliseWindowSize(windowSizeY); }

void WorldSettings::normaliseWindowSizes() {
    // Overwrites the stored sizes, so a later writeXml saves the normalised ones.
    windowSizeX = usedWindowSizeX();
    windowSizeY = usedWindowSizeY();
}

}  // namespace towerloom
