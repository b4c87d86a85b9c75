// Serializable: the interface of every object stored in a scene file and the helpers that
// create and find named child elements. The value formats every object writes its attributes in
// come with it (serial/ValueFormats.h). The floor of the source tree: includes nothing of ours
// but the value formats.
#pragma once

#include <tinyxml2.h>

#include "serial/ValueFormats.h"

namespace towerloom {

// An object that fills itself from one XML element and writes itself into one.
class Serializable {
public:
    virtual void readXml(const XmlElement& element) = 0;  // never fails: what it cannot find or parse stays unchanged
    virtual ~Serializable() = default;
    virtual void writeXml(XmlElement& element) const = 0;  // element is already created and attached by the caller
};

// Creates <name>, appends it as the parent's last child, lets `object` write into it; returns it.
XmlElement& writeChildElement(XmlElement& parent, const char* name, const Serializable& object);

// First child element called `name`, or null when there is none.
const XmlElement* findChild(const XmlElement& parent, const char* name);

}  // namespace towerloom
