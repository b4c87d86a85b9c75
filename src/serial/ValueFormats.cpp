#include "serial/ValueFormats.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace towerloom {

bool scanInt(const char* text, int& value) {
    if (text == nullptr) return false;
    // "%d" semantics (leading space, optional sign, decimal digits) without the undefined
    // behaviour of an out-of-range scan: such numbers saturate.
    char* end = nullptr;
    errno = 0;
    const long long scanned = std::strtoll(text, &end, 10);
    if (end == text) return false;
    value = static_cast<int>(std::clamp<long long>(scanned, INT_MIN, INT_MAX));
    return true;
}

bool scanReal(const char* text, float& value) {
    if (text == nullptr) return false;
    double scanned = 0.0;
    if (std::sscanf(text, "%lf", &scanned) != 1) return false;
    // "nan", "inf" and values beyond float range would poison the model; treat them as text.
    if (!std::isfinite(scanned)) return false;
    const float narrowed = static_cast<float>(scanned);
    if (!std::isfinite(narrowed)) return false;
    value = narrowed;
    return true;
}

bool readInt(const XmlElement& element, const char* name, int& value) {
    return scanInt(element.Attribute(name), value);
}

bool readReal(const XmlElement& element, const char* name, float& value) {
    return scanReal(element.Attribute(name), value);
}

bool readFlag(const XmlElement& element, const char* name, bool& value) {
    int scanned = 0;
    if (!readInt(element, name, scanned)) return false;
    value = (static_cast<unsigned>(scanned) & 0xFFu) != 0;
    return true;
}

void writeInt(XmlElement& element, const char* name, int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    element.SetAttribute(name, text);
}

void writeReal(XmlElement& element, const char* name, float value) {
    char text[400];  // "%f" of FLT_MAX has 46 digits; leave room for any double
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    element.SetAttribute(name, text);
}

void writeFlag(XmlElement& element, const char* name, bool value) { writeInt(element, name, value ? 1 : 0); }

void writeText(XmlElement& element, const char* name, const char* text) { element.SetAttribute(name, text); }

}  // namespace towerloom
