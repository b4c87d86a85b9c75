#include "layers/BaseGenerators.h"

#include <algorithm>
#include <vector>

namespace towerloom {

namespace {
// Where a fed variable of each type switches on: its row of the type's table.
constexpr float kBoxWidthThreshold = kBoxesVariables[Boxes::kBoxWidth].threshold;
constexpr float kBoxHeightThreshold = kBoxesVariables[Boxes::kBoxHeight].threshold;
constexpr float kConnectivityThreshold = kJunctionBoxesVariables[JunctionBoxes::kConnectivity].threshold;
constexpr float kNodeExistsThreshold = kJunctionBoxesVariables[JunctionBoxes::kNodeExists].threshold;
constexpr float kNodeHeightThreshold = kJunctionBoxesVariables[JunctionBoxes::kNodeHeight].threshold;
constexpr float kBevelThreshold = kJunctionBoxesVariables[JunctionBoxes::kBevel].threshold;
constexpr float kDistributionThreshold = kDistributedFeatureVariables[DistributedFeature::kDistribution].threshold;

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

void Boxes::generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const {
    const int nx = usedCells(mapping.cellsX, grid.extentX()), ny = usedCells(mapping.cellsY, grid.extentY());
    float w[kSampleRun], h[kSampleRun];
    forEachRowRun(mapping, nx, ny, [&](int j, int first, int n, const float* xs, float y) {
        variables[kBoxWidth].valuesAt(xs, y, storey, kBoxWidthThreshold, w, n);
        variables[kBoxHeight].valuesAt(xs, y, storey, kBoxHeightThreshold, h, n);
        for (int k = 0; k < n; ++k)
            if (w[k] > 0.0f && h[k] > 0.0f) grid.placeFeature(mapping, id, kNode, first + k, j, 0, 1, 1, 1);
    });
}

// ---- JunctionBoxes ----

void JunctionBoxes::generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const {
    const int nx = usedCells(mapping.cellsX, grid.extentX()), ny = usedCells(mapping.cellsY, grid.extentY());
    float exists[kSampleRun], connectivity[kSampleRun], height[kSampleRun], bevel[kSampleRun];
    forEachRowRun(mapping, nx, ny, [&](int j, int first, int n, const float* xs, float y) {
        variables[kNodeExists].valuesAt(xs, y, storey, kNodeExistsThreshold, exists, n);
        variables[kConnectivity].valuesAt(xs, y, storey, kConnectivityThreshold, connectivity, n);
        variables[kNodeHeight].valuesAt(xs, y, storey, kNodeHeightThreshold, height, n);
        variables[kBevel].valuesAt(xs, y, storey, kBevelThreshold, bevel, n);
        for (int k = 0; k < n; ++k) {
            if (!(exists[k] > 0.0f)) continue;
            float c = connectivity[k];
            if (!(c > 0.0f)) c = 0.0f;  // also NaN: an integer cast needs a finite value
            if (c > 1.0f) c = 1.0f;
            const unsigned links = static_cast<unsigned>(static_cast<int>(c * 15.0f));
            const int i = first + k;
            if (!grid.placeFeature(mapping, id, kNode, i, j, links, 1, 1, 1)) continue;
            grid.setNodeHeight(i, j, height[k]);
            grid.setBevel(i, j, bevel[k]);
        }
    });
}

// ---- JunctionTester ----

void JunctionTester::generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const {
    const GridIndex origin = mapping.cellAt(0.0f, 0.0f);
    // A margin of one cell on either side of the pair: 1..27 in a window's 30-cell grid.
    if (origin.i < 1 || origin.i > grid.extentX() - 3 || origin.j < 1 || origin.j > grid.extentY() - 3) return;
    if (!grid.placeFeature(mapping, id, kNode, origin.i, origin.j, 0, 1, 1, 1)) return;
    grid.setNodeHeight(origin.i, origin.j, kTesterNodeHeight);
    if (grid.placeFeature(mapping, id, kNode, origin.i + 1, origin.j, kLinkMinusX, 1, 1, 1))
        grid.setNodeHeight(origin.i + 1, origin.j, kTesterNodeHeight);
}

// ---- DistributedFeature ----

void DistributedFeature::configureAsElevatorShaft() {
    featureSizeX = 3;
    featureSizeY = 3;
    featureSizeZ = -1;
    featureKind = kShaft;
}

void DistributedFeature::generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const {
    // A feature spanning every storey must stand at the same places on all of them.
    const float z = featureSizeZ == -1 ? 0.0f : storey;
    const int nx = usedCells(mapping.cellsX, grid.extentX()), ny = usedCells(mapping.cellsY, grid.extentY());
    // Sampled in rows for a band of columns, then placed column by column.
    thread_local std::vector<float> band;
    band.resize(static_cast<std::size_t>(ny) * kSampleRun);
    float xs[kSampleRun];
    for (int first = 0; first < nx; first += kSampleRun) {
        const int n = std::min(kSampleRun, nx - first);
        rowXs(mapping, first, n, xs);
        for (int j = 0; j < ny; ++j)
            variables[kDistribution].valuesAt(xs, mapping.cellCenter(0, j).y, z, kDistributionThreshold,
                                              &band[static_cast<std::size_t>(j) * kSampleRun], n);
        for (int k = 0; k < n; ++k) {
            const int i = first + k;
            for (int j = 0; j < ny; ++j) {
                const float d = band[static_cast<std::size_t>(j) * kSampleRun + k];
                if (!(d > 0.0f)) continue;
                if (grid.placeFeature(mapping, id, featureKind, i, j, kAllLinks, featureSizeX, featureSizeY,
                                      featureSizeZ))
                    grid.setNodeHeight(i, j, kFeatureNodeHeight);
            }
        }
    }
}

}  // namespace towerloom
