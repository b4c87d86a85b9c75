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
    // Draws what `list` holds; nothing when nothing was uploaded for it. Runs and solids wholly
    // outside the view volume are left out (building/PartCulling.h).
    void draw(unsigned list) const;

private:
    struct Part {
        unsigned buffer = 0;       // GL buffer of the vertices; 0 until the first upload with vertices
        unsigned indexBuffer = 0;  // GL buffer of the filled quads' triangle indices
        std::vector<PartOp> ops;   // replayed in order
        std::vector<PartBox> boxes;  // per op: where it draws, to leave out what the view can't show
        std::vector<std::size_t> quadIndexStart;  // per op: a Quads run's first index in indexBuffer
    };
    static void drawSolid(const PartOp& op);

    std::unordered_map<unsigned, Part> parts_;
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
    PartRecording recording_;
    std::optional<RecordingSink> recorder_;
    std::optional<GlSink> immediate_;
};

}  // namespace towerloom
