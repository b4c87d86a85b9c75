// PartBuffers: the level cache's drawing parts as GL vertex buffers. Each part's recording
// (building/PartRecording.h) is uploaded as one buffer of interleaved vertices in a single call
// and replayed every frame: its matrix operations as GL calls and its vertex runs as draws from
// the buffer. Parts are keyed by their part names, so the cache's blocks of part names (swapped
// between the two storeys) keep naming them. Needs the GL context current.
#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "building/MeshBuilder.h"
#include "building/PartCulling.h"
#include "building/PartRecording.h"
#include "world/GlSink.h"

namespace towerloom {

class PartBuffers {
public:
    // Replaces what the part `name` holds with `recording` (its vertices go to GL; its ops are kept).
    void upload(unsigned name, const PartRecording& recording);
    // A recording to fill before upload, kept with its capacity from one storey to the next.
    PartRecording& scratch() { return scratch_; }
    // Draws what the part `name` holds; nothing when nothing was uploaded for it. Runs and solids
    // wholly outside the view volume are left out (building/PartCulling.h).
    void draw(unsigned name) const;

private:
    struct Part {
        unsigned buffer = 0;         // GL buffer of the vertices; 0 until the first upload with vertices
        std::size_t capacity = 0;    // bytes of storage the buffer has
        std::vector<PartOp> ops;     // replayed in order
        std::vector<PartBox> boxes;  // per op: where it draws, to leave out what the view can't show
    };
    // The triangle indices (0, 1, 3, 1, 2, 3, 4, 5, 7, ...) of `quads` quads, shared by every run.
    struct QuadIndices {
        unsigned buffer = 0;
        std::size_t quads = 0;
        void reserveQuads(std::size_t quads);
    };
    static void drawSolid(const PartOp& op);

    std::unordered_map<unsigned, Part> parts_;
    QuadIndices quadIndices_;
    PartRecording scratch_;
};

// The mesh builder's seams over PartBuffers: a part is recorded on the CPU and uploaded at
// endPart; drawPart draws the uploaded part. Textures (glBindTexture(GL_TEXTURE_2D, ...)) and
// the cars (a GlSink, immediate mode) go to GL at once.
class BufferedDisplay : public PartRecorder, public StoreyPainter {
public:
    explicit BufferedDisplay(PartBuffers& buffers) : buffers_(buffers) {}

    GeometrySink& beginPart(unsigned part) override;
    void endPart() override;
    void bindTexture(unsigned texture) override;
    void drawPart(unsigned part) override;
    GeometrySink& immediate() override;

private:
    PartBuffers& buffers_;
    unsigned part_ = 0;  // the part begun last
    std::optional<RecordingSink> recorder_;
    std::optional<GlSink> immediate_;
};

}  // namespace towerloom
