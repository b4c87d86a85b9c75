// Camera: an eye point and the point it looks at (the up vector is always +z; the projection
// belongs to the World), storable in a scene file. CharacterObserver: told where the walking
// character went.
#pragma once

#include "entities/ObserverList.h"
#include "entities/Vector3d.h"
#include "serial/Serializable.h"

namespace towerloom {

class Camera : public Serializable {
public:
    // Reads both points only when the element has both a Position and a Lookat child (each
    // component by the vector's own rule); otherwise changes nothing.
    void readXml(const XmlElement& element) override;
    // Writes children Position, then Lookat.
    void writeXml(XmlElement& element) const override;
    virtual void reset();  // Position (2, 5, 6), Lookat (0, 0, 0)

    Vector3d Position{2.0f, 5.0f, 6.0f};  // eye point, world units
    Vector3d Lookat;                      // point looked at
};

class CharacterObserver {
public:
    virtual ~CharacterObserver() = default;
    virtual void characterMoved(Vector3d position) {}  // the character's new eye position
};

constexpr int kMaxCharacterObservers = 4;
// The character-observer list (the World's: the top-down camera, told of each move once the World
// has taken it in).
class CharacterObservers : public ObserverList<CharacterObserver, kMaxCharacterObservers> {};

}  // namespace towerloom
