// Fixtures of the navigation tests: storeys laid out by hand (or generated from a scene) and
// built without GL, the navigation mesh of them, and an oracle that knows nothing of meshes:
// a flood fill over the features of the layouts along what the layout opens (links, doors, the
// sides left open between neighbours, car rides one storey up).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "building/BuiltStorey.h"
#include "layers/GridMapping.h"
#include "layers/LevelGrid.h"
#include "navigation/NavMesh.h"
#include "navigation/NavQuery.h"

namespace towerloom {
class LayerManager;
}

namespace towerloom::testing {

// Storeys first..first + n - 1 over one window of cells; features placed as generators place
// them, then linked (connectNeighbours) and built (shapes and cars) by finish().
class NavStoreys {
public:
    // A window of `size` x `size` cells whose lower corner is world cell (x0, y0).
    NavStoreys(int storeyCount, int firstStorey = 0, int size = 12, int x0 = 0, int y0 = 0);
    // From a generated scene: the storeys of the window around a focus, as the program builds them.
    static NavStoreys generated(const LayerManager& layers, int firstStorey, int lastStorey, float focusX, float focusY,
                                int size);

    // A 1 x 1 node at world cell (x, y): a room without links, a junction with them.
    void node(int storey, int x, int y, float height, unsigned links = 0, float bevel = 0.0f);
    // A 3 x 3 elevator shaft centred on world cell (x, y) on every storey (x, y multiples of 3).
    void shaft(int x, int y, float height = 1.0f);
    void finish();  // links the features and builds every storey

    std::unique_ptr<NavMesh> mesh() const;  // one tile per storey, rides to the storey above
    NavCells cells() const { return cells_; }
    const LevelGrid& layout(int storey) const { return *levels_[index(storey)].layout; }
    const BuiltStorey& built(int storey) const { return *levels_[index(storey)].built; }
    const GridMapping& mapping() const { return mapping_; }
    int firstStorey() const { return first_; }
    int lastStorey() const { return first_ + static_cast<int>(levels_.size()) - 1; }

    // The oracle: the cells of every feature reachable from the feature at world cell (x, y) of
    // `storey` (empty when that cell holds no walkable feature).
    std::set<NavCell> floodFill(int storey, int x, int y) const;
    // The cells of every walkable feature (nodes with headroom, shafts).
    std::set<NavCell> walkableCells() const;

private:
    struct Level {
        std::unique_ptr<LevelGrid> layout = std::make_unique<LevelGrid>();
        std::unique_ptr<BuiltStorey> built = std::make_unique<BuiltStorey>();
    };
    size_t index(int storey) const { return static_cast<size_t>(storey - first_); }

    int first_;
    NavCells cells_;
    GridMapping mapping_;
    std::vector<Level> levels_;
};

// The eye over the centre of world cell (x, y) of `storey`.
Vector3d eyeAt(int storey, float x, float y);
// The cell that owns cell (i, j): the feature's centre, or the cell itself.
const GridCell& centreOf(const LevelGrid& grid, int i, int j);

std::string describe(const std::set<NavCell>& cells);

}  // namespace towerloom::testing
