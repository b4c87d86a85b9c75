/*
 * Collects the collision shapes near a position into one ShapeList. shapesAround turns the
 * position into a cell, adds the entities of a ready upper storey, then the lower storey's feature
 * shapes and entities. Feature shapes are picked by grid neighbourhood, entity shapes by distance
 * to their bounds. The list holds pointers into the storeys, so it is usable only while those
 * shapes exist.
 */
#include "building/StoreyCollision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "building/BuiltStorey.h"
#include "layers/GridMapping.h"
#include "layers/LevelGrid.h"

namespace towerloom {

void gatherShapes(int i, int j, const LevelGrid& layout, const BuiltStorey& built, ShapeList& list,
                  const GridMapping& mapping, const Vector3d& position) {
    // 64-bit bounds: a far-outside (i, j) must not overflow when widened by one.
    const std::int64_t lastI = std::min(mapping.cellsX, kGridSide) - 1;
    const std::int64_t lastJ = std::min(mapping.cellsY, kGridSide) - 1;
    // At i = 0 the range is 0..1; at i = -5 it is 0..-4, so the loop gathers no cell shapes.
    const std::int64_t i0 = std::max<std::int64_t>(std::int64_t{i} - 1, 0);
    const std::int64_t i1 = std::min<std::int64_t>(std::int64_t{i} + 1, lastI);
    const std::int64_t j0 = std::max<std::int64_t>(std::int64_t{j} - 1, 0);
    const std::int64_t j1 = std::min<std::int64_t>(std::int64_t{j} + 1, lastJ);

    // Nine slots are enough because the clamped window is at most 3 x 3 cells.
    std::array<int, 9> taken{};  // serials of the feature centres already gathered
    int takenCount = 0;
    for (std::int64_t ci = i0; ci <= i1; ++ci) {
        for (std::int64_t cj = j0; cj <= j1; ++cj) {
            const GridCell* centre = &layout.cell(static_cast<int>(ci), static_cast<int>(cj));
            // Shapes are stored at a feature's centre, so covered cells follow their owners there;
            // the hop limit ends the walk even if owners form a loop.
            for (int hops = 0; centre->owner != nullptr && hops < kGridCellCount; ++hops) centre = centre->owner;
            // A feature covering several cells of the window is gathered once.
            if (std::find(taken.begin(), taken.begin() + takenCount, centre->serial) != taken.begin() + takenCount)
                continue;
            taken[takenCount++] = centre->serial;
            const GridIndex at = layout.positionOf(*centre);
            const ShapeStore& shapes = built.cellShapes(at.i, at.j);
            for (int k = 0; k < shapes.count; ++k) list.append(&shapes.shapes[k]);
        }
    }
    gatherEntityShapes(built, list, position);
}

void gatherEntityShapes(const BuiltStorey& built, ShapeList& list, const Vector3d& position) {
    for (int k = 0; k < built.entityCount && !list.full(); ++k) {
        // Appended whole, then the walls out of reach are dropped again in place.
        const int first = list.count;
        built.entity(k).addShapes(list);
        int kept = first;
        for (int s = first; s < list.count; ++s) {
            // Compacting in place works because kept never passes s, so no entry is overwritten
            // before it is read.
            const CollisionShape& shape = *list.items[s];
            // NaN bounds compare false and keep the shape, as a gather without reach would.
            if (!(length(subtract(shape.boundsCentre, position)) > shape.boundsRadius + kCarReach))
                list.items[kept++] = &shape;
        }
        list.count = kept;
    }
}

void CollisionWorld::shapesAround(const Vector3d& position, ShapeList& list) const {
    if (mapping == nullptr) return;
    // Rounds to the nearest whole coordinate, halves upwards: 2.4 gives 2 and 2.5 gives 3.
    const float x = std::floor(position.x + 0.5f);
    const float y = std::floor(position.y + 0.5f);
    const GridIndex at = mapping->cellAt(x, y);
    if (upper != nullptr && upper->ready) gatherEntityShapes(*upper, list, position);
    if (lower != nullptr) {
        // Without a layout the cells cannot be resolved to feature centres, so only entities are
        // gathered.
        if (lowerLayout != nullptr)
            gatherShapes(at.i, at.j, *lowerLayout, *lower, list, *mapping, position);
        else
            gatherEntityShapes(*lower, list, position);
    }
}

bool CollisionWorld::listsEntity(std::uint64_t identity) const {
    for (const BuiltStorey* storey : {lower, upper})
        if (storey != nullptr && storey->listsEntity(identity)) return true;
    return false;
}

}  // namespace towerloom
