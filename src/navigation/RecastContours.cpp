#include "navigation/RecastContours.h"

#include <RecastAlloc.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace towerloom {

namespace {

// Regions are neither merged nor dropped (a car's small floor stays): a merge joins thin monotone
// regions into large ones full of holes, whose long contours make the polygon merge, quadratic
// in a contour's vertices, the slowest stage by far on wide floors.
constexpr int kMergeRegionArea = 0;
// The room over a span: neither the regions nor the contours read it.
constexpr unsigned char kRoomUnread = 255;

struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};

// The compact heightfield of the open columns: one span each, in rows along x as Recast orders
// them, joined to each open neighbour. The cells of the other columns are left empty (index 0,
// no span).
bool buildCompactColumns(const ColumnMask& open, int floorTop, const rcConfig& cfg, rcCompactHeightfield& chf) {
    const int w = open.width(), h = open.height();
    chf.width = w;
    chf.height = h;
    chf.spanCount = open.count();
    chf.walkableHeight = cfg.walkableHeight;
    chf.walkableClimb = cfg.walkableClimb;
    chf.borderSize = 0;
    chf.maxDistance = 0;
    chf.maxRegions = 0;
    rcVcopy(chf.bmin, cfg.bmin);
    rcVcopy(chf.bmax, cfg.bmax);
    chf.bmax[1] += static_cast<float>(cfg.walkableHeight) * cfg.ch;
    chf.cs = cfg.cs;
    chf.ch = cfg.ch;
    const size_t spans = static_cast<size_t>(std::max(chf.spanCount, 1));
    chf.cells = static_cast<rcCompactCell*>(rcAlloc(sizeof(rcCompactCell) * static_cast<size_t>(w * h), RC_ALLOC_PERM));
    chf.spans = static_cast<rcCompactSpan*>(rcAlloc(sizeof(rcCompactSpan) * spans, RC_ALLOC_PERM));
    chf.areas = static_cast<unsigned char*>(rcAlloc(spans, RC_ALLOC_PERM));
    if (chf.cells == nullptr || chf.spans == nullptr || chf.areas == nullptr) return false;

    std::memset(chf.cells, 0, sizeof(rcCompactCell) * static_cast<size_t>(w * h));
    // An open column has more room than the walker's height, so it is joined to every open
    // neighbour: its links follow from the mask, a word of 64 columns at a time.
    int next = 0;
    for (int z = 0; z < h; ++z) {
        for (int i = 0; i < open.words(); ++i) {
            // Bit b of each: whether the column 64 i + b has an open neighbour that way (Recast's
            // directions 0 to 3: -x, +z, +x, -z).
            const std::uint64_t neighbours[4] = {open.shiftedWord(z, i, -1), open.word(z + 1, i),
                                                 open.shiftedWord(z, i, 1), open.word(z - 1, i)};
            for (std::uint64_t word = open.word(z, i); word != 0; word &= word - 1) {
                const int b = std::countr_zero(word), x = 64 * i + b;
                // Made whole and stored once: the arrays are too large to stay cached.
                rcCompactCell cell{};
                cell.index = static_cast<unsigned int>(next);
                cell.count = 1;
                chf.cells[x + z * w] = cell;
                rcCompactSpan span{};
                span.y = static_cast<unsigned short>(floorTop);
                span.h = kRoomUnread;
                for (int dir = 0; dir < 4; ++dir)
                    rcSetCon(span, dir, (neighbours[dir] >> b) & 1 ? 0 : RC_NOT_CONNECTED);
                chf.spans[next] = span;
                chf.areas[next] = RC_WALKABLE_AREA;
                ++next;
            }
        }
    }
    return true;
}

// Marks the spans of the eroded columns unwalkable.
void markEroded(const ColumnMask& open, const ColumnMask& walkable, rcCompactHeightfield& chf) {
    int span = 0;
    open.forEachSet([&](int x, int z) {
        if (!walkable.test(x, z)) chf.areas[span] = RC_NULL_AREA;
        ++span;
    });
}

// Splits every region of `chf` where it crosses the edge of a block of `block` columns a side,
// numbering the pieces in column order (so the same tile gives the same regions). A polygon edge
// between two regions is a straight shared edge, so the pieces stay joined in the mesh exactly as
// the parts of one region are. False (regions left as they were) when the pieces would not fit
// Recast's region ids.
bool cutRegionsIntoBlocks(rcCompactHeightfield& chf, int borderSize, int block) {
    const int blocksX = (chf.width + block - 1) / block, blocksZ = (chf.height + block - 1) / block;
    const size_t blocks = static_cast<size_t>(blocksX) * static_cast<size_t>(blocksZ);
    const size_t spans = static_cast<size_t>(std::max(chf.spanCount, 0));
    int regions = 0;
    for (size_t i = 0; i < spans; ++i)
        if ((chf.spans[i].reg & RC_BORDER_REG) == 0) regions = std::max<int>(regions, chf.spans[i].reg);
    std::vector<unsigned short> pieces((static_cast<size_t>(regions) + 1) * blocks, 0);
    std::vector<unsigned short> cut(spans);
    int next = 1;
    for (int z = 0; z < chf.height; ++z) {
        const int blockZ = std::max(0, z - borderSize) / block;
        for (int x = 0; x < chf.width; ++x) {
            const rcCompactCell& cell = chf.cells[x + z * chf.width];
            const size_t blockIndex = static_cast<size_t>(blockZ * blocksX + std::max(0, x - borderSize) / block);
            for (int i = static_cast<int>(cell.index), end = i + static_cast<int>(cell.count); i < end; ++i) {
                const unsigned short region = chf.spans[i].reg;
                cut[i] = region;
                if (region == 0 || (region & RC_BORDER_REG) != 0) continue;
                unsigned short& piece = pieces[static_cast<size_t>(region) * blocks + blockIndex];
                if (piece == 0) {
                    if (next >= RC_BORDER_REG) return false;
                    piece = static_cast<unsigned short>(next++);
                }
                cut[i] = piece;
            }
        }
    }
    for (size_t i = 0; i < cut.size(); ++i) chf.spans[i].reg = cut[i];
    chf.maxRegions = static_cast<unsigned short>(next - 1);
    return true;
}

}  // namespace

bool buildContoursWithRecast(rcContext& ctx, const ColumnMask& open, const ColumnMask& walkable, int floorTop,
                             const rcConfig& cfg, int blockColumns, float maxError, rcContourSet& contours) {
    std::unique_ptr<rcCompactHeightfield, CompactDeleter> compact(rcAllocCompactHeightfield());
    if (!compact || !buildCompactColumns(open, floorTop, cfg, *compact)) return false;
    markEroded(open, walkable, *compact);
    if (!rcBuildRegionsMonotone(&ctx, *compact, cfg.borderSize, 0, kMergeRegionArea)) return false;
    cutRegionsIntoBlocks(*compact, cfg.borderSize, blockColumns);
    return rcBuildContours(&ctx, *compact, maxError, 0, contours);
}

}  // namespace towerloom
