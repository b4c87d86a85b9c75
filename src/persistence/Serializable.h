// Serializable: the interface of every object stored in a scene file, the helper that
// creates a named child element for an object, and the value formats all of them share.
#pragma once

#include <tinyxml2.h>

namespace towerloom {

using XmlElement = tinyxml2::XMLElement;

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

// ---- value formats ----
// Integer: "%d". Reading scans "%d"; returns false (value untouched) when absent or not a number.
bool readInt(const XmlElement& element, const char* name, int& value);
void writeInt(XmlElement& element, const char* name, int value);

// Real: written as "%f" of the float widened to double; read with "%lf" and stored only when
// exactly one finite number was converted (non-finite text counts as not scanning).
bool readReal(const XmlElement& element, const char* name, float& value);
void writeReal(XmlElement& element, const char* name, float value);

// Flag: "%d" of 0 or 1; read as an integer whose low 8 bits decide (so "256" is false).
bool readFlag(const XmlElement& element, const char* name, bool& value);
void writeFlag(XmlElement& element, const char* name, bool value);

// Text: written unchanged; never read back by the scene format.
void writeText(XmlElement& element, const char* name, const char* text);

// The scans on plain text, for callers that hold the attribute text themselves.
bool scanInt(const char* text, int& value);
bool scanReal(const char* text, float& value);

}  // namespace towerloom
