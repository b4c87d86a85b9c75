// FeatureGrid: where base layers place the features of one storey. Two layouts take features:
// the window's fixed 30 x 30 LevelGrid and a RegionLayout of any rectangle of cells; both follow
// the same placement and linking rules (layers/LayoutRules.h), so a generator writes into either.
#pragma once

#include "layers/GridMapping.h"

namespace towerloom {

// What occupies a cell.
enum CellKind : int {
    kEmpty = 0,    // nothing
    kNode = 1,     // a box or junction node
    kBlock = 2,    // a plain block
    kShaft = 3,    // an elevator shaft
    kCovered = 4,  // inside a multi-cell feature, not its centre; `owner` is the centre
};

class FeatureGrid {
public:
    virtual ~FeatureGrid() = default;

    // Cells the layout holds along x and y (30 for a LevelGrid); generators visit at most the
    // mapping's cellsX x cellsY of them.
    virtual int extentX() const = 0;
    virtual int extentY() const = 0;

    // Places a feature centred on cell (i, j) (inside the extent, sizes >= 1: the caller's duty).
    // Refuses (false, nothing written) a centre whose rounded world x / y is not a multiple of
    // sizeX / sizeY, or an area holding any non-empty cell. Area cells other than the centre
    // become Covered cells owned by the centre; `links` is what the layer requests.
    virtual bool placeFeature(const GridMapping& mapping, int layerId, CellKind kind, int i, int j, unsigned links,
                              int sizeX, int sizeY, int sizeZ) = 0;

    // Shape parameters of the feature centred on (i, j), set by the layer right after placing it.
    virtual void setNodeHeight(int i, int j, float height) = 0;
    virtual void setBevel(int i, int j, float bevel) = 0;
};

}  // namespace towerloom
