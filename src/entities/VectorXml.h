// VectorXml: the scene-file form of a Vector3d, kept apart from the vector itself so that
// geometry code does not pull in the XML library.
#pragma once

#include "entities/Vector3d.h"
#include "serial/Serializable.h"

namespace towerloom {

// Scene-file form of a vector: attributes x, y, z ("%f"); a missing or non-numeric
// component keeps its value.
void readVectorXml(const XmlElement& element, Vector3d& v);
void writeVectorXml(XmlElement& element, const Vector3d& v);

// Adapter so a vector can be written through writeChildElement / read like any Serializable.
class VectorXml : public Serializable {
public:
    explicit VectorXml(Vector3d& v) : v_(v) {}
    void readXml(const XmlElement& element) override { readVectorXml(element, v_); }
    void writeXml(XmlElement& element) const override { writeVectorXml(element, v_); }

private:
    Vector3d& v_;
};

}  // namespace towerloom
