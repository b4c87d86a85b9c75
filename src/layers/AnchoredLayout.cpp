#include "layers/AnchoredLayout.h"

namespace towerloom {

void layOutAnchored(const LayerManager* layers, const CellRegion& region, int storey, RegionLayout& out) {
    out.generate(layers, region, storey);
}

CellRegion grownRegion(const CellRegion& region, int margin) {
    return {region.x0 - margin, region.y0 - margin, region.x1 + margin, region.y1 + margin};
}

}  // namespace towerloom
