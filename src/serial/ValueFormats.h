// Value formats of the scene file: how integers, reals, flags and text are written into and read
// from an element's attributes. Our own "%d" / "%lf" scans on the attribute text (never the XML
// library's typed queries), so every build reads a saved scene the same way.
#pragma once

#include <tinyxml2.h>

namespace towerloom {

using XmlElement = tinyxml2::XMLElement;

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
