/*
 * Builds one storey over a rectangle of cells and tracks which features are linked. generate sizes
 * the arrays, lets the layers place features into them, and only then links touching neighbours.
 * Placement and linking run through the shared layout rules, which reach the cells through the two
 * small adapter classes below. The cell, parent and rank arrays share one index, so a cell's
 * number is also its node in the disjoint set.
 */
#include "layers/RegionLayout.h"

#include <algorithm>

#include "layers/LayerManager.h"
#include "layers/LayoutRules.h"

namespace towerloom {

// Also the top of the eight-bit size fields: placeFeature refuses a wider footprint, while a
// greater sizeZ is cut to this value.
constexpr int kMaxStoredSize = 255;  // feature sizes are small layer constants (1 and 3)

// The cell accessors the shared layout rules read a region through ...
class RegionReader {
public:
    explicit RegionReader(const RegionLayout& layout) : layout_(layout) {}
    int extentX() const { return layout_.extentX(); }
    int extentY() const { return layout_.extentY(); }
    bool contains(int i, int j) const { return layout_.contains(i, j); }
    CellKind kindAt(int i, int j) const { return static_cast<CellKind>(layout_.cell(i, j).kind); }
    unsigned linksAt(int i, int j) const { return layout_.cell(i, j).links; }
    int sizeXAt(int i, int j) const { return layout_.cell(i, j).sizeX; }
    int sizeYAt(int i, int j) const { return layout_.cell(i, j).sizeY; }
    GridIndex centreOf(int i, int j) const { return layout_.centreOf(i, j); }

private:
    const RegionLayout& layout_;
};

// ... and write it through.
class RegionAccess : public RegionReader {
public:
    explicit RegionAccess(RegionLayout& layout) : RegionReader(layout), layout_(layout) {}
    void addLinks(int i, int j, unsigned bits) { at(i, j).links = static_cast<std::uint8_t>(at(i, j).links | bits); }
    bool sameGroupAt(GridIndex a, GridIndex b) { return layout_.sameGroup(a, b); }
    void joinAt(GridIndex a, GridIndex b) { layout_.join(a, b); }
    // Wiping the cell first drops links, height and bevel left by an earlier feature. The offsets
    // point from the cell to its centre: cell (6, 7) of a feature centred at (5, 7) stores (-1,
    // 0).
    void coverCell(int x, int y, GridIndex centre, float, float, int layerId) {
        RegionCell& c = at(x, y);
        c = RegionCell{};
        c.kind = kCovered;
        c.ownerDx = static_cast<std::int8_t>(centre.i - x);
        c.ownerDy = static_cast<std::int8_t>(centre.j - y);
        c.layerSlot = layout_.slotOf(layerId);
    }
    // The wipe leaves both owner offsets at 0, which is what makes centreOf return the cell
    // itself.
    void setCentre(int i, int j, CellKind kind, unsigned links, float, float, int sx, int sy, int sz, int layerId) {
        RegionCell& c = at(i, j);
        c = RegionCell{};
        c.kind = static_cast<std::uint8_t>(kind);
        c.links = static_cast<std::uint8_t>(links & kAllLinks);
        c.sizeX = static_cast<std::uint8_t>(sx);
        c.sizeY = static_cast<std::uint8_t>(sy);
        c.sizeZ = static_cast<std::uint8_t>(std::min(sz, kMaxStoredSize));
        c.layerSlot = layout_.slotOf(layerId);
    }

private:
    RegionCell& at(int i, int j) { return layout_.cells_[layout_.index(i, j)]; }
    RegionLayout& layout_;
};

// Cell counts come from the integer corners, so they stay exact even where a float corner would
// round, beyond 2^24 in magnitude.
GridMapping regionMapping(const CellRegion& region, int storey) {
    GridMapping mapping;
    mapping.minX = static_cast<float>(region.x0);
    mapping.minY = static_cast<float>(region.y0);
    mapping.maxX = static_cast<float>(region.x1);
    mapping.maxY = static_cast<float>(region.y1);
    mapping.spanX = mapping.maxX - mapping.minX;
    mapping.spanY = mapping.maxY - mapping.minY;
    mapping.cellsX = static_cast<int>(region.width());
    mapping.cellsY = static_cast<int>(region.height());
    mapping.storey = static_cast<float>(storey);
    return mapping;
}

// Every cell starts as its own root, hence as many groups as cells. The offsets return to 0,
// undoing any narrowTo; a joinByBlocks setting stays in force.
void RegionLayout::reset(const CellRegion& region, const GridMapping& mapping) {
    region_ = region;
    mapping_ = mapping;
    extentX_ = static_cast<int>(region.width());
    extentY_ = static_cast<int>(region.height());
    storedExtentY_ = extentY_;
    offsetI_ = offsetJ_ = 0;
    const std::size_t count = static_cast<std::size_t>(region.cellCount());
    cells_.assign(count, RegionCell{});
    parent_.assign(count, -1);
    rank_.assign(count, 0);
    linkGroups_ = static_cast<long long>(count);
    layerIds_.clear();
}

// storedExtentY_ keeps its old value because it is still the stride in memory. Narrowing a 100 x
// 100 layout at (0, 0) to a region starting at (10, 20) puts the new cell (0, 0) at index 10 * 100
// + 20 = 1020.
void RegionLayout::narrowTo(const CellRegion& region) {
    // Taken against the old region_, so this must come before it is replaced; adding lets
    // narrowings follow one another.
    offsetI_ += region.x0 - region_.x0;
    offsetJ_ += region.y0 - region_.y0;
    region_ = region;
    mapping_ = regionMapping(region, static_cast<int>(mapping_.storey));
    extentX_ = static_cast<int>(region.width());
    extentY_ = static_cast<int>(region.height());
}

void RegionLayout::generate(const LayerManager* layers, const CellRegion& region, int storey) {
    reset(region, regionMapping(region, storey));
    if (layers != nullptr) layers->generateAll(*this, mapping_, static_cast<float>(storey));
    connectNeighbours();
}

GridPoint RegionLayout::centrePoint(int i, int j) const {
    const GridIndex c = centreOf(i, j);
    return mapping_.cellCenter(c.i, c.j);
}

int RegionLayout::layerIdAt(int i, int j) const {
    const int slot = cell(i, j).layerSlot;
    return slot == 0 ? -1 : layerIds_[static_cast<std::size_t>(slot - 1)];
}

// Slots count from 1 since 0 marks an empty cell: the first id placed gets 1, the next new one 2,
// and a repeated id gets its earlier slot back.
std::uint8_t RegionLayout::slotOf(int layerId) {
    const auto found = std::find(layerIds_.begin(), layerIds_.end(), layerId);
    if (found != layerIds_.end()) return static_cast<std::uint8_t>(found - layerIds_.begin() + 1);
    layerIds_.push_back(layerId);  // base layers number at most a handful
    return static_cast<std::uint8_t>(layerIds_.size());
}

// Finds the root, then walks the path again and hangs each node directly under it: 4 -> 9 -> 2
// becomes 4 -> 2 and 9 -> 2. Even a query such as sameGroup therefore writes parent_, so it must
// not run on one layout from two threads at once.
std::int32_t RegionLayout::findRoot(std::size_t at) {
    auto root = static_cast<std::int32_t>(at);
    while (parent_[static_cast<std::size_t>(root)] >= 0) root = parent_[static_cast<std::size_t>(root)];
    auto index = static_cast<std::int32_t>(at);
    while (parent_[static_cast<std::size_t>(index)] >= 0) {
        const std::int32_t next = parent_[static_cast<std::size_t>(index)];
        parent_[static_cast<std::size_t>(index)] = root;
        index = next;
    }
    return root;
}

bool RegionLayout::sameGroup(GridIndex a, GridIndex b) {
    return findRoot(index(a.i, a.j)) == findRoot(index(b.i, b.j));
}

// With blockJoins_ set, the arguments are not interchangeable: b is taken as a feature's centre,
// and a counts as a cell of that same feature when its owner is b.
void RegionLayout::join(GridIndex a, GridIndex b) {
    if (blockJoins_ != nullptr) {
        const GridIndex owner = centreOf(a.i, a.j);
        const bool features = owner.i != b.i || owner.j != b.j;
        const PlacementJoin join{index(a.i, a.j), index(b.i, b.j)};
        if (features && blockJoins_->all != nullptr) blockJoins_->all->push_back(join);
        // Blocks by an arithmetic shift, which rounds towards minus infinity.
        const int shift = blockJoins_->blockShift;
        // With a shift of 4, world cell -17 falls in block -2 and -16 in block -1; division would
        // put both in block -1.
        const auto blockOf = [shift](int origin, int at) { return (static_cast<long long>(origin) + at) >> shift; };
        const bool sameBlock = features && blockOf(region_.x0, a.i) == blockOf(region_.x0, b.i) &&
                               blockOf(region_.y0, a.j) == blockOf(region_.y0, b.j);
        // A feature's own cells are one by ownership: the anchored linker joins them itself.
        if (!features) return;
        if (!sameBlock) {
            // Only recorded: the sets and linkGroups_ stay as they are, so sameGroup does not see
            // this join. Unlike `all`, `across` must not be null here.
            blockJoins_->across->push_back(join);
            return;
        }
    }
    const std::int32_t ra = findRoot(index(a.i, a.j));
    const std::int32_t rb = findRoot(index(b.i, b.j));
    // Without this return a root could become its own parent, and findRoot would never end.
    if (ra == rb) return;
    std::uint8_t& rankA = rank_[static_cast<std::size_t>(ra)];
    std::uint8_t& rankB = rank_[static_cast<std::size_t>(rb)];
    // The root of lower rank goes under the other, which keeps paths short. A rank grows only when
    // two equal ones meet, so rank r needs at least 2^r cells and fits a byte easily.
    if (rankA < rankB) {
        parent_[static_cast<std::size_t>(ra)] = rb;
    } else if (rankA > rankB) {
        parent_[static_cast<std::size_t>(rb)] = ra;
    } else {
        parent_[static_cast<std::size_t>(ra)] = rb;
        ++rankB;
    }
    --linkGroups_;
}

unsigned RegionLayout::neighbourLinks(int i, int j, bool strict) const {
    return layout_rules::neighbourLinks(RegionReader(*this), i, j, strict);
}

void RegionLayout::connectNeighbours() {
    RegionAccess access(*this);
    layout_rules::connectNeighbours(access);
}

bool RegionLayout::placeFeature(const GridMapping& mapping, int layerId, CellKind kind, int i, int j, unsigned links,
                                int sizeX, int sizeY, int sizeZ) {
    // Tested before anything is written, so a refused size leaves the layout untouched.
    if (sizeX < 1 || sizeX > kMaxStoredSize || sizeY < 1 || sizeY > kMaxStoredSize) return false;
    RegionAccess access(*this);
    return layout_rules::placeFeature(access, mapping, layerId, kind, i, j, links, sizeX, sizeY, sizeZ);
}

// Counts capacity rather than size, so memory kept from a larger earlier region is included;
// layerIds_ is not.
std::size_t RegionLayout::bytesHeld() const {
    return cells_.capacity() * sizeof(RegionCell) + parent_.capacity() * sizeof(std::int32_t) +
           rank_.capacity() * sizeof(std::uint8_t);
}

}  // namespace towerloom
