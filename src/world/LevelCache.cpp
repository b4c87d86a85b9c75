/*
 * Keeps up to two storeys generated, built and recorded as the viewer moves. An update has
 * computeWindow classify the move, regenerate swaps or fills the two slots accordingly, and the
 * compiler then builds each storey in use; draw replays the result until the next change. The
 * mapping says which window and storey position are current, and a content record per slot says
 * what its grid really holds, which decides what can be reused. Each slot's grid, built storey,
 * facts, record and part names must move together.
 */
#include "world/LevelCache.h"

#include <cmath>

#include <GL/gl.h>

#include "building/BuiltStorey.h"
#include "building/MeshBuilder.h"
#include "building/RegionPiece.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "layers/StoreyWindow.h"
#include "world/PartBuffers.h"

namespace towerloom {

namespace {

// A whole position means the viewer is level with one floor and only the lower slot is in use:
// true for 2.0, false for 2.4.
bool isWhole(float p) { return std::floor(p) == p; }

// Two storey positions count as the same when they are (nearly) equal, or when both lie
// strictly between the same two floors: then the same two storeys are in use.
bool sameStoreys(float a, float b) {
    // For example 2.3 and 2.7 match, since both use storeys 2 and 3. 2.0 and 2.3 do not, because
    // 2.0 has no storey above in use.
    if (std::fabs(a - b) < kStoreyEpsilon) return true;
    return !isWhole(a) && !isWhole(b) && std::floor(a) == std::floor(b);
}

// Stands in when no layers are attached: storeys are built empty.
const LayerManager& layersOrEmpty(const LayerManager* layers) {
    // Made on the first call without layers and shared by later ones, so the returned reference
    // stays valid.
    static const LayerManager kNoLayers;
    return layers ? *layers : kNoLayers;
}

}  // namespace

// Constructor and destructor are defined here because the header only declares PartBuffers, and
// the unique_ptr needs the complete type to delete it.
GlStoreyCompiler::GlStoreyCompiler() : buffers_(std::make_unique<PartBuffers>()) {}
GlStoreyCompiler::~GlStoreyCompiler() = default;

bool GlStoreyCompiler::createResources(GlResources& res) { return res.createResources(); }

void GlStoreyCompiler::buildStorey(const LevelGrid& grid, BuiltStorey& built, const LayerManager* layers,
                                   unsigned partBase, float z, VehicleObservers* observers, bool partsKept,
                                   const NeighbourFactsTable* facts) {
    BufferedDisplay display(*buffers_);
    // The qualifier is needed: inside the member, the plain name would find the member itself and
    // hide the free function.
    towerloom::buildStorey(grid, built, layersOrEmpty(layers), display, partBase, z, observers, partsKept, facts);
}

void GlStoreyCompiler::drawStorey(const BuiltStorey& built, const LayerManager* layers, const GlResources& res,
                                  unsigned partBase, unsigned entityTexture) {
    BufferedDisplay display(*buffers_);
    // Whatever the replay does to the current matrix ends here, so the other storey starts from
    // the same matrix.
    glPushMatrix();
    towerloom::drawStorey(built, layersOrEmpty(layers), display, res.materialTextures, partBase, entityTexture);
    glPopMatrix();
}

LevelCache::LevelCache(std::unique_ptr<StoreyCompiler> compiler)
    : compiler_(compiler ? std::move(compiler) : std::make_unique<GlStoreyCompiler>()) {
    // Nothing has been generated yet: an all-zero mapping makes the first refresh see a change.
    mapping_.minX = mapping_.minY = mapping_.maxX = mapping_.maxY = 0.0f;
    mapping_.storey = 0.0f;
    mapping_.cellsX = mapping_.cellsY = 0;
    mapping_.spanX = mapping_.spanY = 0.0f;
    lowerGrid_ = std::make_unique<LevelGrid>();
    upperGrid_ = std::make_unique<LevelGrid>();
    lowerBuilt_ = std::make_unique<BuiltStorey>();
    upperBuilt_ = std::make_unique<BuiltStorey>();
    lowerFacts_ = std::make_unique<NeighbourFactsTable>();
    upperFacts_ = std::make_unique<NeighbourFactsTable>();
    lowerGrid_->clear();
    upperGrid_->clear();
}

LevelCache::~LevelCache() = default;

void LevelCache::useCompiler(std::unique_ptr<StoreyCompiler> compiler) {
    // The old compiler is destroyed here, but resources_ and the part names are left as they are,
    // so a switch after the first update would leave names the new compiler never made.
    compiler_ = compiler ? std::move(compiler) : std::make_unique<GlStoreyCompiler>();
}

WindowChange LevelCache::computeWindow(const CacheFocus& focus) {
    const GridMapping next = windowAround(focus.x, focus.y, normaliseWindowSize(focus.cellsX),
                                          normaliseWindowSize(focus.cellsY), focus.storey);

    // Exact float comparison works because the window is snapped: the same snapped focus and sizes
    // give the same bounds again.
    const bool sameWindow = next.cellsX == mapping_.cellsX && next.cellsY == mapping_.cellsY &&
                            next.minY == mapping_.minY && next.maxY == mapping_.maxY && next.minX == mapping_.minX &&
                            next.maxX == mapping_.maxX;
    const bool same = sameStoreys(next.storey, mapping_.storey);
    // The mapping keeps its old storey here. Moving from 2.3 to 2.7 leaves 2.3 stored, which still
    // names storeys 2 and 3.
    if (sameWindow && same) return WindowChange::Unchanged;

    const float d = next.storey - mapping_.storey;
    mapping_ = next;
    // A scroll while the viewer stays between the same two floors keeps both storeys: treat it as
    // a plain scroll, not as a crossing that would swap the grids.
    if (same) return WindowChange::Scrolled;
    return d > kStoreyEpsilon ? WindowChange::MovedUp : WindowChange::MovedDown;
}

bool LevelCache::holds(const Content& content, int storey) const {
    // The lower corner and the cell counts identify the window. The recorded flag is left out
    // because it concerns the parts, not the layout.
    return content.filled && content.anchored == anchored_ && content.storey == storey &&
           content.minX == mapping_.minX && content.minY == mapping_.minY && content.cellsX == mapping_.cellsX &&
           content.cellsY == mapping_.cellsY;
}

void LevelCache::swapGrids() {
    // Only pointers change hands, so no cells are copied. A grid reference taken earlier follows
    // the grid, not the slot.
    std::swap(lowerGrid_, upperGrid_);
    std::swap(lowerBuilt_, upperBuilt_);
    std::swap(lowerFacts_, upperFacts_);
    std::swap(lowerContent_, upperContent_);
    // The part names travel with their grid, so recorded geometry is still found: blocks 1 and 11
    // trade places.
    std::swap(lowerParts_, upperParts_);
}

void LevelCache::clearGrid(LevelGrid& grid, BuiltStorey& built, Content& content) {
    grid.clear();
    built.clear();
    // The reset record is marked unfilled and unrecorded, so holds rejects it and the next build
    // records its parts.
    content = Content{};
}

void LevelCache::fill(LevelGrid& grid, BuiltStorey& built, Content& content, int storey) {
    built.clear();
    // The table is picked by the grid's address, so the grid must be the one now in a slot, after
    // any swap.
    NeighbourFactsTable& facts = &grid == lowerGrid_.get() ? *lowerFacts_ : *upperFacts_;
    if (anchored_)
        cutAnchoredWindow(layers_, mapping_, storey, grid, facts);
    else
        generateStorey(grid, layers_, mapping_, storey);
    content.anchored = anchored_;
    content.filled = true;
    content.storey = storey;
    content.minX = mapping_.minX;
    content.minY = mapping_.minY;
    content.cellsX = mapping_.cellsX;
    content.cellsY = mapping_.cellsY;
    // The parts still hold the previous layout, so the next build has to record them again.
    content.recorded = false;
}

bool LevelCache::regenerate(bool force, const CacheFocus& focus) {
    const WindowChange change = computeWindow(focus);
    if (change == WindowChange::Unchanged && !force) return false;

    const float p = mapping_.storey;
    const bool whole = isWhole(p);
    // Storey numbers beyond int range cannot be generated meaningfully; keep the conversion defined.
    const float lowerF = std::fmax(std::fmin(std::floor(p), 1.0e9f), -1.0e9f);
    // Rounding goes down, also below zero: 2.4 gives storeys 2 and 3, -0.5 gives -1 and 0. The
    // limit of 1e9 leaves room for lower + 1 in a 32-bit int.
    const int lower = std::isfinite(lowerF) ? static_cast<int>(lowerF) : 0;

    // Both steps look up the slots when called, not here, so after a swap they act on the grids in
    // their new places.
    auto stepUpper = [&] {
        if (!whole)
            fill(*upperGrid_, *upperBuilt_, upperContent_, lower + 1);
        else
            clearGrid(*upperGrid_, *upperBuilt_, upperContent_);
    };
    auto stepLower = [&] { fill(*lowerGrid_, *lowerBuilt_, lowerContent_, lower); };

    switch (change) {
        case WindowChange::MovedUp:
            // The storey above becomes the current one; only the new storey above is generated.
            if (upperBuilt_->ready) swapGrids();
            stepUpper();
            // From 2.4 to 3.0 the swapped grid already holds storey 3 and is kept. A jump from 2.4
            // to 5.0 brings storey 3 down where 5 is needed, so it is refilled.
            if (!holds(lowerContent_, lower)) stepLower();
            break;
        case WindowChange::MovedDown:
            // The storey just left is kept as the one above.
            swapGrids();
            if (whole) clearGrid(*upperGrid_, *upperBuilt_, upperContent_);
            stepLower();
            // From 3.0 to 2.6 the swap puts storey 3 above, where it still fits. A jump of several
            // storeys or a simultaneous scroll fails the check and refills it.
            if (!whole && !holds(upperContent_, lower + 1)) stepUpper();
            break;
        default:
            // Reached by a scroll or by a forced refresh without a move; neither can reuse a grid,
            // so both are filled.
            stepUpper();
            stepLower();
            break;
    }
    return true;
}

bool LevelCache::update(bool force, const CacheFocus& focus) {
    // True only when the names have just been made: no part can hold geometry under them yet, so
    // both records lose their recorded flag.
    if (compiler_->createResources(resources_)) {
        lowerParts_ = resources_.lowerParts;
        upperParts_ = resources_.upperParts;
        lowerContent_.recorded = upperContent_.recorded = false;
    }
    // On this path the cars stay where they are; advancing them without a rebuild takes a call to
    // updateEntities.
    if (!regenerate(force, focus)) return false;
    ++rebuilds_;

    const float p = mapping_.storey;
    const float base = std::floor(p);
    // A forced refresh may follow a change of the layers' parts or materials: everything is recorded.
    const auto build = [&](LevelGrid& grid, BuiltStorey& built, Content& content, unsigned partBase, float z) {
        // Facts are passed only for a grid cut from the anchored layout. The other way of filling
        // leaves the table untouched, so its contents would belong to an older grid.
        const NeighbourFactsTable* facts =
            content.anchored ? (&grid == lowerGrid_.get() ? lowerFacts_.get() : upperFacts_.get()) : nullptr;
        compiler_->buildStorey(grid, built, layers_, partBase, z, observers_, content.recorded && !force, facts);
        content.recorded = true;
    };
    // Floors are 2 units apart: at 2.4 the upper storey is drawn at 6 and the lower at 4. After
    // moving to 3.0, storey 3 is the lower one, still at 6, so its kept parts fit.
    if (!isWhole(p)) build(*upperGrid_, *upperBuilt_, upperContent_, upperParts_, (base + 1.0f) * 2.0f);
    build(*lowerGrid_, *lowerBuilt_, lowerContent_, lowerParts_, base * 2.0f);
    // The cars were just made anew, so they are brought to the last known running time.
    updateEntities(entityTime_);
    return true;
}

void LevelCache::draw() {
    if (!resources_.created) return;
    // The entity texture belongs to the slot, not the storey: storey 3's cars use texture 1 while
    // it is above and texture 0 once it is the lower one.
    if (!isWhole(mapping_.storey) && upperBuilt_->ready)
        compiler_->drawStorey(*upperBuilt_, layers_, resources_, upperParts_, resources_.entityTextures[1]);
    if (lowerBuilt_->ready)
        compiler_->drawStorey(*lowerBuilt_, layers_, resources_, lowerParts_, resources_.entityTextures[0]);
}

float LevelCache::cellHeightAt(float x, float y) const {
    if (mapping_.cellsX <= 0 || mapping_.cellsY <= 0) return 1.0f;  // nothing generated yet
    const GridIndex at = mapping_.cellAt(x, y);
    // The limit is the array, not the window, so a point outside a smaller window can still read a
    // cell.
    if (at.i < 0 || at.i >= kGridSide || at.j < 0 || at.j >= kGridSide) return 1.0f;
    return lowerGrid_->cell(at.i, at.j).params[0];
}

void LevelCache::updateEntities(std::int64_t timeMs) {
    // Stored even when no storey is ready, so cars built later start from this time.
    entityTime_ = timeMs;
    if (lowerBuilt_->ready) lowerBuilt_->updateEntities(timeMs);
    if (upperBuilt_->ready) upperBuilt_->updateEntities(timeMs);
}

}  // namespace towerloom
