/*
 * Creates and finds child elements; a new child joins the tree before its object writes into it.
 */
#include "serial/Serializable.h"

namespace towerloom {

XmlElement& writeChildElement(XmlElement& parent, const char* name, const Serializable& object) {
    // The document allocates the element and owns it, so nobody here deletes it.
    XmlElement* child = parent.GetDocument()->NewElement(name);
    parent.InsertEndChild(child);
    object.writeXml(*child);
    return *child;
}

const XmlElement* findChild(const XmlElement& parent, const char* name) { return parent.FirstChildElement(name); }

}  // namespace towerloom
