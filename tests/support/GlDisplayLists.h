// GL display lists behind the mesh builder's seams, for the GL tests and the benchmarks: every
// drawing part of a storey compiled call by call into a display list of its own and replayed
// with glCallList. The pictures of the program's vertex buffers (world/PartBuffers.h) are tested
// against these lists, which draw everything they hold, and the frame benchmark times both.
// Needs the GL context current.
#pragma once

#include <optional>

#include "building/MeshBuilder.h"
#include "world/GlSink.h"
#include "world/LevelCache.h"

namespace towerloom {

// The display-list part recorder and storey painter: part `part` is display list `part`. Each
// beginPart / immediate hands out a fresh GlSink whose own stack starts at the identity,
// standing for GL's matrix at that moment; between beginPart and endPart it draws into the list.
class GlDisplayLists : public PartRecorder, public StoreyPainter {
public:
    GeometrySink& beginPart(unsigned part) override;  // glNewList(part, GL_COMPILE)
    void endPart() override;                          // glEndList
    void bindTexture(unsigned texture) override;      // glBindTexture(GL_TEXTURE_2D, texture)
    void drawPart(unsigned part) override;            // glCallList(part)
    GeometrySink& immediate() override;

private:
    std::optional<GlSink> sink_;
};

// The level cache's storeys as display lists: the cache's GL resources plus, for each storey, a
// block of kPartsPerStorey display lists whose names stand for its part names.
class GlListStoreyCompiler : public StoreyCompiler {
public:
    bool createResources(GlResources& res) override;
    void buildStorey(const LevelGrid& grid, BuiltStorey& built, const LayerManager* layers, unsigned partBase, float z,
                     VehicleObservers* observers, bool partsKept, const NeighbourFactsTable* facts) override;
    void drawStorey(const BuiltStorey& built, const LayerManager* layers, const GlResources& res, unsigned partBase,
                    unsigned entityTexture) override;
};

}  // namespace towerloom
