#include "layers/BaseGenerators.h"

#include <algorithm>

namespace towerloom {

namespace {
// Thresholds at which fed variables switch on.
constexpr float kBoxWidthThreshold = 0.3f;
constexpr float kBoxHeightThreshold = 0.0f;
constexpr float kConnectivityThreshold = 0.5f;
constexpr float kNodeExistsThreshold = 0.3f;
constexpr float kNodeHeightThreshold = 0.0f;
constexpr float kBevelThreshold = 0.1f;
constexpr float kDistributionThreshold = 0.3f;

constexpr float kTesterNodeHeight = 0.3f;
constexpr float kFeatureNodeHeight = 1.0f;

// Cells a layer visits: the mapping's, within what the layout holds.
int usedCells(int count, int extent) { return std::clamp(count, 0, extent); }
}  // namespace

// ---- Boxes ----

void Boxes::declareVariables() {
    declare(0, "Box width", 0.1f, 0.9f, 0.2f);
    declare(1, "Box height", 0.2f, 2.0f, 0.2f);
    variable_count = 2;
}

void Boxes::generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const {
    const int nx = usedCells(mapping.cells_x, grid.extentX()), ny = usedCells(mapping.cells_y, grid.extentY());
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const GridPoint p = mapping.cellCenter(i, j);
            const float w = variables[0].valueAt(p.x, p.y, storey, kBoxWidthThreshold);
            const float h = variables[1].valueAt(p.x, p.y, storey, kBoxHeightThreshold);
            if (w > 0.0f && h > 0.0f) grid.placeFeature(mapping, id, Node, i, j, 0, 1, 1, 1);
        }
    }
}

// ---- JunctionBoxes ----

void JunctionBoxes::declareVariables() {
    declare(0, "Connectivity", 0.0f, 1.1f, 0.0f);
    declare(1, "Node exists", 0.0f, 1.0f, 0.5f);
    declare(2, "Node height", 0.3f, 2.0f, 0.3f);
    declare(3, "Bevel info", 0.0f, 1.1f, 0.0f);
    variable_count = 4;
}

void JunctionBoxes::generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const {
    const int nx = usedCells(mapping.cells_x, grid.extentX()), ny = usedCells(mapping.cells_y, grid.extentY());
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const GridPoint p = mapping.cellCenter(i, j);
            const float exists = variables[1].valueAt(p.x, p.y, storey, kNodeExistsThreshold);
            if (!(exists > 0.0f)) continue;
            float c = variables[0].valueAt(p.x, p.y, storey, kConnectivityThreshold);
            if (!(c > 0.0f)) c = 0.0f;  // also NaN: an integer cast needs a finite value
            if (c > 1.0f) c = 1.0f;
            const unsigned links = static_cast<unsigned>(static_cast<int>(c * 15.0f));
            if (!grid.placeFeature(mapping, id, Node, i, j, links, 1, 1, 1)) continue;
            grid.setNodeHeight(i, j, variables[2].valueAt(p.x, p.y, storey, kNodeHeightThreshold));
            grid.setBevel(i, j, variables[3].valueAt(p.x, p.y, storey, kBevelThreshold));
        }
    }
}

// ---- JunctionTester ----

void JunctionTester::declareVariables() { variable_count = 0; }

void JunctionTester::generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const {
    const GridIndex origin = mapping.cellAt(0.0f, 0.0f);
    // A margin of one cell on either side of the pair: 1..27 in a window's 30-cell grid.
    if (origin.i < 1 || origin.i > grid.extentX() - 3 || origin.j < 1 || origin.j > grid.extentY() - 3) return;
    if (!grid.placeFeature(mapping, id, Node, origin.i, origin.j, 0, 1, 1, 1)) return;
    grid.setNodeHeight(origin.i, origin.j, kTesterNodeHeight);
    if (grid.placeFeature(mapping, id, Node, origin.i + 1, origin.j, kLinkMinusX, 1, 1, 1))
        grid.setNodeHeight(origin.i + 1, origin.j, kTesterNodeHeight);
}

// ---- DistributedFeature ----

void DistributedFeature::declareVariables() {
    declare(0, "Distribution", 0.0f, 1.0f, 0.5f);
    variable_count = 1;
}

void DistributedFeature::configureAsElevatorShaft() {
    feature_size_x = 3;
    feature_size_y = 3;
    feature_size_z = -1;
    feature_kind = Shaft;
}

void DistributedFeature::generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const {
    // A feature spanning every storey must stand at the same places on all of them.
    const float z = feature_size_z == -1 ? 0.0f : storey;
    const int nx = usedCells(mapping.cells_x, grid.extentX()), ny = usedCells(mapping.cells_y, grid.extentY());
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            const GridPoint p = mapping.cellCenter(i, j);
            const float d = variables[0].valueAt(p.x, p.y, z, kDistributionThreshold);
            if (!(d > 0.0f)) continue;
            if (grid.placeFeature(mapping, id, feature_kind, i, j, kAllLinks, feature_size_x, feature_size_y,
                                  feature_size_z))
                grid.setNodeHeight(i, j, kFeatureNodeHeight);
        }
    }
}

}  // namespace towerloom
