#include "layers/BaseGenerators.h"

#include <algorithm>
#include <vector>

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

// Variables are pure functions of the position, so a layer samples them a run of cells at a
// time (the batch noise gives the scalar results bit for bit) and then places in its own order.
constexpr int kSampleRun = 64;

// World x of cells first .. first + count - 1 of a row (count <= kSampleRun).
void rowXs(const GridMapping& mapping, int first, int count, float* xs) {
    for (int k = 0; k < count; ++k) xs[k] = mapping.cellCenter(first + k, 0).x;
}

// Calls run(j, first, n, xs, y) for each run of at most kSampleRun cells of each row, j outer
// and the runs in increasing i: the cells' world x in xs[0 .. n - 1], the row's world y in y.
template <class Run>
void forEachRowRun(const GridMapping& mapping, int nx, int ny, Run&& run) {
    float xs[kSampleRun];
    for (int j = 0; j < ny; ++j) {
        const float y = mapping.cellCenter(0, j).y;
        for (int first = 0; first < nx; first += kSampleRun) {
            const int n = std::min(kSampleRun, nx - first);
            rowXs(mapping, first, n, xs);
            run(j, first, n, xs, y);
        }
    }
}
}  // namespace

// ---- Boxes ----

void Boxes::declareVariables() {
    declare(0, "Box width", 0.1f, 0.9f, 0.2f);
    declare(1, "Box height", 0.2f, 2.0f, 0.2f);
    variable_count = 2;
}

void Boxes::generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const {
    const int nx = usedCells(mapping.cells_x, grid.extentX()), ny = usedCells(mapping.cells_y, grid.extentY());
    float w[kSampleRun], h[kSampleRun];
    forEachRowRun(mapping, nx, ny, [&](int j, int first, int n, const float* xs, float y) {
        variables[0].valuesAt(xs, y, storey, kBoxWidthThreshold, w, n);
        variables[1].valuesAt(xs, y, storey, kBoxHeightThreshold, h, n);
        for (int k = 0; k < n; ++k)
            if (w[k] > 0.0f && h[k] > 0.0f) grid.placeFeature(mapping, id, Node, first + k, j, 0, 1, 1, 1);
    });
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
    float exists[kSampleRun], connectivity[kSampleRun], height[kSampleRun], bevel[kSampleRun];
    forEachRowRun(mapping, nx, ny, [&](int j, int first, int n, const float* xs, float y) {
        variables[1].valuesAt(xs, y, storey, kNodeExistsThreshold, exists, n);
        variables[0].valuesAt(xs, y, storey, kConnectivityThreshold, connectivity, n);
        variables[2].valuesAt(xs, y, storey, kNodeHeightThreshold, height, n);
        variables[3].valuesAt(xs, y, storey, kBevelThreshold, bevel, n);
        for (int k = 0; k < n; ++k) {
            if (!(exists[k] > 0.0f)) continue;
            float c = connectivity[k];
            if (!(c > 0.0f)) c = 0.0f;  // also NaN: an integer cast needs a finite value
            if (c > 1.0f) c = 1.0f;
            const unsigned links = static_cast<unsigned>(static_cast<int>(c * 15.0f));
            const int i = first + k;
            if (!grid.placeFeature(mapping, id, Node, i, j, links, 1, 1, 1)) continue;
            grid.setNodeHeight(i, j, height[k]);
            grid.setBevel(i, j, bevel[k]);
        }
    });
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
    // Sampled in rows for a band of columns, then placed column by column.
    thread_local std::vector<float> band;
    band.resize(static_cast<std::size_t>(ny) * kSampleRun);
    float xs[kSampleRun];
    for (int first = 0; first < nx; first += kSampleRun) {
        const int n = std::min(kSampleRun, nx - first);
        rowXs(mapping, first, n, xs);
        for (int j = 0; j < ny; ++j)
            variables[0].valuesAt(xs, mapping.cellCenter(0, j).y, z, kDistributionThreshold,
                                  &band[static_cast<std::size_t>(j) * kSampleRun], n);
        for (int k = 0; k < n; ++k) {
            const int i = first + k;
            for (int j = 0; j < ny; ++j) {
                const float d = band[static_cast<std::size_t>(j) * kSampleRun + k];
                if (!(d > 0.0f)) continue;
                if (grid.placeFeature(mapping, id, feature_kind, i, j, kAllLinks, feature_size_x, feature_size_y,
                                      feature_size_z))
                    grid.setNodeHeight(i, j, kFeatureNodeHeight);
            }
        }
    }
}

}  // namespace towerloom
