/*
 * Samples a layer's values over a plane and turns them into a greyscale preview, one byte a pixel.
 * fillPreview works out the x of every column once, then hands bands of rows to a thread pool;
 * each row passes in chunks through the transform, the sampler, the optional inversion and the
 * conversion to a byte. The XML methods load and store the inversion flag, the transform and the
 * variables.
 */
#include "layers/SubGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/ThreadPool.h"

namespace towerloom {

namespace {
// (int)(v * 255) truncated, low 8 bits; a non-finite sample shows as black. One expression,
// so that the fill's loop over a row vectorises.
inline unsigned char previewByte(float v) {
    // 0.5 gives 127.5 and so 127; values outside 0..1 wrap instead of clamping: 1.2 gives 306,
    // stored as 50.
    const float scaled = v * 255.0f;
    // The bound also keeps the cast to int within range, since converting a float that int cannot
    // hold is undefined.
    return std::fabs(scaled) <= 1.0e6f ? static_cast<unsigned char>(static_cast<int>(scaled) & 0xFF)
                                       : 0;  // NaN fails the test
}
}  // namespace

void SubGenerator::prepare() {
    GeneratorBase::prepare();
    preview.clear();
    previewWidth = previewHeight = 0;
}

float SubGenerator::sampleInput(float x, float y, float z) const {
    const float v = sample(transform.mapX(x), transform.mapY(y), z);
    return inverse ? 1.0f - v : v;
}

// Takes coordinates already in the layer plane; the transform and the inversion are the caller's
// work.
void SubGenerator::sampleRow(const float* x, float y, float z, float* out, int count) const {
    for (int k = 0; k < count; ++k) out[k] = sample(x[k], y, z);
}

// Gives what sampleInput gives point by point. The chunks keep the mapped x in a fixed stack
// buffer whatever the count, and the last one may be shorter.
void SubGenerator::sampleInputRow(const float* x, float y, float z, float* out, int count) const {
    const float planeY = transform.mapY(y);
    float planeX[kRowChunk];
    for (int start = 0; start < count; start += kRowChunk) {
        const int n = std::min(kRowChunk, count - start);
        for (int k = 0; k < n; ++k) planeX[k] = transform.mapX(x[start + k]);
        float* values = out + start;
        sampleRow(planeX, planeY, z, values, n);
        if (inverse)
            for (int k = 0; k < n; ++k) values[k] = 1.0f - values[k];
    }
}

void SubGenerator::previewRow(const float* x, float y, unsigned char* out, int count) const {
    float values[kRowChunk];
    for (int start = 0; start < count; start += kRowChunk) {
        const int n = std::min(kRowChunk, count - start);
        sampleInputRow(x + start, y, 0.0f, values, n);
        for (int k = 0; k < n; ++k) out[start + k] = previewByte(values[k]);
    }
}

void SubGenerator::fillPreview(const ViewRect& view) { fillPreview(view, &ThreadPool::shared()); }

void SubGenerator::fillPreview(const ViewRect& view, ThreadPool* pool) {
    if (view.width <= 0 || view.height <= 0) {
        preview.clear();
        previewWidth = previewHeight = 0;
        return;
    }
    const int w = view.width, h = view.height;
    preview.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    previewWidth = w;
    previewHeight = h;
    const float samplesX = static_cast<float>(view.samplesX);
    const float samplesY = static_cast<float>(view.samplesY);
    std::vector<float> columnX(static_cast<std::size_t>(w));
    // The step is extent / samples, not extent / width: with 100 samples, extent 20 and origin
    // -10, column 25 lies at -5.
    for (int i = 0; i < w; ++i) columnX[i] = static_cast<float>(i) / samplesX * view.extentX + view.originX;

    // Each band writes its own rows only, so the bytes are the same however the rows are shared out.
    unsigned char* bytes = preview.data();
    const auto fillRows = [&](int firstRow, int endRow) {
        for (int j = firstRow; j < endRow; ++j) {
            const float py = static_cast<float>(j) / samplesY * view.extentY + view.originY;
            previewRow(columnX.data(), py, bytes + static_cast<std::size_t>(j) * static_cast<std::size_t>(w), w);
        }
    };
    // fillRows refers to locals of this call, so run must not return before the last band is done.
    if (pool != nullptr) {
        pool->run(h, fillRows);
    } else {
        fillRows(0, h);
    }
}

void SubGenerator::readXml(const XmlElement& element) {
    readFlag(element, "inverse", inverse);
    const XmlElement* t = findChild(element, "Transform");
    if (t == nullptr) return;  // without a transform the variables are not read either
    transform.readXml(*t);
    GeneratorBase::readXml(element);
}

// The transform is written even when it is the default, because readXml skips the variables
// without it.
void SubGenerator::writeXml(XmlElement& element) const {
    writeFlag(element, "inverse", inverse);
    writeInt(element, "TypeID", type);
    writeChildElement(element, "Transform", transform);
    writeVariables(element);
}

}  // namespace towerloom
