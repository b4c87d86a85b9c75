// The base layers: boxes, junction nodes, a fixed test pattern, and features distributed over
// aligned cells (the elevator shafts).
#pragma once

#include "layers/Generator.h"
#include "layers/FeatureGrid.h"
#include "layers/LinkBits.h"

namespace towerloom {

// A 1x1 Node wherever "Box width" (threshold 0.3) and "Box height" (threshold 0) are positive; scan j outer, i inner.
class Boxes : public Generator {
public:
    Boxes() : Generator(kTypeBoxes) {}
    void declareVariables() override;
    void generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const override;
    int partCount() const override { return 3; }
};

// Nodes where "Node exists" > 0, linked per "Connectivity" (integer part of clamp(c, 0, 1) * 15),
// with node height and bevel stored in the cell; scan j outer, i inner.
class JunctionBoxes : public Generator {
public:
    JunctionBoxes() : Generator(kTypeJunctionBoxes) {}
    void declareVariables() override;
    void generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const override;
    int partCount() const override { return 3; }
};

// Two touching nodes at the world origin's cell and the cell towards +x (origin index in 1..27).
class JunctionTester : public Generator {
public:
    JunctionTester() : Generator(kTypeJunctionTester) {}
    void declareVariables() override;  // none
    void generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const override;
    int partCount() const override { return 3; }
};

// Features of a fixed size wherever "Distribution" > 0 and placement succeeds; scan i outer, j inner.
// feature_size_z == -1 means the same layout on every storey.
class DistributedFeature : public Generator {
public:
    explicit DistributedFeature(int type = kTypeElevatorShaft) : Generator(type) {}
    void declareVariables() override;
    void generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const override;
    int partCount() const override { return feature_kind == Shaft ? 3 : 1; }

    // Makes this the elevator shaft layer: 3 x 3 cells, every storey alike, kind Shaft.
    void configureAsElevatorShaft();

    int feature_size_x = 1;         // cells along x
    int feature_size_y = 1;         // cells along y
    int feature_size_z = 1;         // storeys; -1: same layout on every storey
    CellKind feature_kind = Block;  // kind of the placed centre cell
};

}  // namespace towerloom
