// PartBuffers: the level cache's drawing parts as GL vertex buffers. Each part's recording
// (building/PartRecording.h) is uploaded as one buffer of interleaved vertices in a single call,
// instead of being compiled into a display list call by call, and replayed every frame: its
// matrix operations as GL calls and its vertex runs as glDrawArrays from the buffer. Parts are
// keyed by the display-list name they replace, so the cache's list blocks (swapped between the
// two storeys) keep naming them. Needs the GL context current.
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
    // Replaces what `list` holds with `recording` (its vertices go to GL; its ops are kept).
    void upload(unsigned list, const PartRecording& recording);
    // A recording to fill before upload, kept with its capacity from one storey to the next.
    PartRecording& scratch() { return scratch_; }
    // Draws what `list` holds; nothing when nothing was uploaded for it. Runs and solids wholly
    // outside the view volume are left out (building/PartCulling.h).
    void draw(unsigned list) const;

private:
    struct Part {
        unsigned buffer = 0;        // GL buffer of the vertices; 0 until the first upload with vertices
        std::size_t capacity = 0;   // bytes of storage the buffer has
        std::vector<PartOp> ops;    // replayed in order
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

// The mesh builder's seams over PartBuffers: a "list" is recorded on the CPU and uploaded at
// endList; callList draws the uploaded part. Textures and the cars go to GL as GlDisplay sends them.
class BufferedDisplay : public DisplayListCompiler, public StoreyPainter {
public:
    explicit BufferedDisplay(PartBuffers& buffers) : buffers_(buffers) {}

    GeometrySink& beginList(unsigned list) override;
    void endList() override;
    void bindTexture(unsigned texture) override;
    void callList(unsigned list) override;
    GeometrySink& immediate() override;

private:
    PartBuffers& buffers_;
    unsigned list_ = 0;
    std::optional<RecordingSink> recorder_;
    std::optional<GlSink> immediate_;
};

}  // namespace towerloom
