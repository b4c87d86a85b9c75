#include "layers/SubGenerator.h"

#include <cmath>
#include <cstddef>

namespace towerloom {

namespace {
// (int)(v * 255) truncated, low 8 bits; a non-finite sample shows as black.
unsigned char previewByte(float v) {
    const float scaled = v * 255.0f;
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1.0e6f) return 0;
    return static_cast<unsigned char>(static_cast<int>(scaled) & 0xFF);
}
}  // namespace

void SubGenerator::prepare() {
    GeneratorBase::prepare();
    preview.clear();
    preview_width = preview_height = 0;
}

float SubGenerator::sampleInput(float x, float y, float z) const {
    const float v = sample(transform.mapX(x), transform.mapY(y), z);
    return inverse ? 1.0f - v : v;
}

void SubGenerator::fillPreview(const ViewRect& view) {
    if (view.width <= 0 || view.height <= 0) {
        preview.clear();
        preview_width = preview_height = 0;
        return;
    }
    const int w = view.width, h = view.height;
    preview.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    preview_width = w;
    preview_height = h;
    const float samplesX = static_cast<float>(view.samplesX);
    const float samplesY = static_cast<float>(view.samplesY);
    for (int i = 0; i < w; ++i) {
        const float px = static_cast<float>(i) / samplesX * view.extentX + view.originX;
        for (int j = 0; j < h; ++j) {
            const float py = static_cast<float>(j) / samplesY * view.extentY + view.originY;
            preview[static_cast<std::size_t>(j) * w + i] = previewByte(sampleInput(px, py, 0.0f));
        }
    }
}

void SubGenerator::readXml(const XmlElement& element) {
    readFlag(element, "inverse", inverse);
    const XmlElement* t = findChild(element, "Transform");
    if (t == nullptr) return;  // without a transform the variables are not read either
    transform.readXml(*t);
    GeneratorBase::readXml(element);
}

void SubGenerator::writeXml(XmlElement& element) const {
    writeFlag(element, "inverse", inverse);
    writeInt(element, "TypeID", type);
    writeChildElement(element, "Transform", transform);
    writeVariables(element);
}

}  // namespace towerloom
