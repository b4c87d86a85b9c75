// SubGenerator: an input layer, a 2D pattern that maps a point of its plane (and the storey as
// a third coordinate) to a number in 0..1 and feeds the variables of other layers. It keeps a
// greyscale preview of itself; filling that buffer is GL-free (rows of samples at a time, in
// bands on a thread pool), uploading it is the viewer's job (the 2D viewer keeps the textures,
// keyed by layer id).
#pragma once

#include <vector>

#include "layers/GeneratorBase.h"
#include "layers/Transform.h"
#include "layers/ViewRect.h"

namespace towerloom {

class ThreadPool;

constexpr unsigned char kEmptyPreviewGrey = 51;  // the single texel shown when there is no preview buffer
constexpr int kRowChunk = 256;                   // most points one sampleRow call is given

class SubGenerator : public GeneratorBase {
public:
    using GeneratorBase::GeneratorBase;

    // Reads inverse if present; then, only with a Transform child, the transform and the variables.
    void readXml(const XmlElement& element) override;
    // Writes inverse, TypeID, the Transform child, then Variables.
    void writeXml(XmlElement& element) const override;

    void prepare() override;  // declares the variables and drops any preview buffer

    // The raw pattern in the layer's own plane, before transform and inverse.
    virtual float sample(float x, float y, float z) const = 0;

    // Row form of sample: out[k] = sample(x[k], y, z) bit for bit, for count <= kRowChunk points.
    // The default calls sample point by point; layers override it to work a row at once.
    // Like sample, it must be safe to call from several threads at once.
    virtual void sampleRow(const float* x, float y, float z, float* out, int count) const;

    // The value other layers use: sample at the transformed point, then 1 - v when inverse is set.
    float sampleInput(float x, float y, float z) const;
    // Row form of sampleInput: out[k] = sampleInput(x[k], y, z) bit for bit, for any count.
    void sampleInputRow(const float* x, float y, float z, float* out, int count) const;

    // One row of the preview: out[k] = the byte of sampleInput(x[k], y, 0) as fillPreview states
    // it, for any count. The default works through sampleInputRow; a layer may shade a row at once.
    // Like sample, it must be safe to call from several threads at once.
    virtual void previewRow(const float* x, float y, unsigned char* out, int count) const;

    // Fills `preview` with view.width x view.height bytes, byte j * width + i holding
    // (int)(255 * sampleInput(originX + i / samplesX * extentX, originY + j / samplesY * extentY, 0)).
    // A view of zero or negative size leaves no buffer (the uploader then shows kEmptyPreviewGrey).
    // Runs in bands of rows on ThreadPool::shared(); the bytes do not depend on the threads.
    void fillPreview(const ViewRect& view);
    void fillPreview(const ViewRect& view, ThreadPool* pool);  // null pool: on the calling thread only
    bool hasPreview() const { return !preview.empty(); }

    bool inverse = false;                // every sample becomes 1 - sample
    Transform transform;                 // maps a caller's point into the layer's plane
    std::vector<unsigned char> preview;  // previewWidth * previewHeight bytes, rows of previewWidth
    int previewWidth = 0;                // pixels
    int previewHeight = 0;
};

}  // namespace towerloom
