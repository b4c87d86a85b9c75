/*
 * Compiles the parts of a storey into GL display lists and replays them. Each build or draw makes
 * its own GlDisplayLists and hands it to the free buildStorey or drawStorey, which calls back into
 * it part by part. createResources reserves the list names beforehand.
 */
#include "support/GlDisplayLists.h"

#include <GL/gl.h>

#include "building/BuiltStorey.h"
#include "layers/LayerManager.h"

namespace towerloom {

namespace {

// Stands in when no layers are attached: storeys are built empty (as the level cache does).
const LayerManager& layersOrEmpty(const LayerManager* layers) {
    // Static, so the returned reference outlives the call.
    static const LayerManager empty;
    return layers ? *layers : empty;
}

}  // namespace

GeometrySink& GlDisplayLists::beginPart(unsigned part) {
    glNewList(part, GL_COMPILE);
    // emplace destroys the previous sink, so a reference from an earlier beginPart or immediate
    // must no longer be used.
    return sink_.emplace();
}

void GlDisplayLists::endPart() { glEndList(); }

void GlDisplayLists::bindTexture(unsigned texture) { glBindTexture(GL_TEXTURE_2D, texture); }

void GlDisplayLists::drawPart(unsigned part) { glCallList(part); }

GeometrySink& GlDisplayLists::immediate() { return sink_.emplace(GlSink::Sides::TwoSided); }  // as the program's cars

bool GlListStoreyCompiler::createResources(GlResources& res) {
    if (!res.createResources()) return false;
    res.lowerParts = glGenLists(kPartsPerStorey);
    res.upperParts = glGenLists(kPartsPerStorey);
    return true;
}

void GlListStoreyCompiler::buildStorey(const LevelGrid& grid, BuiltStorey& built, const LayerManager* layers,
                                       unsigned partBase, float z, VehicleObservers* observers, bool partsKept,
                                       const NeighbourFactsTable* facts) {
    GlDisplayLists display;
    // The qualifier picks the free function; the bare name would find this member.
    towerloom::buildStorey(grid, built, layersOrEmpty(layers), display, partBase, z, observers, partsKept, facts);
}

void GlListStoreyCompiler::drawStorey(const BuiltStorey& built, const LayerManager* layers, const GlResources& res,
                                      unsigned partBase, unsigned entityTexture) {
    GlDisplayLists display;
    // Keeps matrix changes made while drawing from reaching the caller.
    glPushMatrix();
    towerloom::drawStorey(built, layersOrEmpty(layers), display, res.materialTextures, partBase, entityTexture);
    glPopMatrix();
}

}  // namespace towerloom
