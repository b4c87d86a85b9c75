// The base layers: boxes, junction nodes, a fixed test pattern, and features distributed over
// aligned cells (the elevator shafts).
#pragma once

#include "layers/FeatureGrid.h"
#include "layers/Generator.h"
#include "layers/LinkBits.h"

namespace towerloom {

// name, min, max, default, threshold, meaning
inline constexpr VariableSpec kBoxesVariables[] = {
    {"Box width", 0.1f, 0.9f, 0.2f, 0.3f,
     "Where a box stands: a box is a floor tile of one cell with no walls, placed wherever Box width and Box "
     "height are positive; the value does not size it."},
    {"Box height", 0.2f, 2.0f, 0.2f, 0.0f,
     "Where a box stands, with Box width: the tile is placed wherever both are positive; the value does not "
     "raise it (a box has no walls or ceiling)."},
};

// A 1x1 Node wherever "Box width" and "Box height" are positive; scan j outer, i inner.
class Boxes : public Generator {
public:
    enum Variable { kBoxWidth, kBoxHeight };  // rows of kBoxesVariables
    Boxes() : Generator(kTypeBoxes) {}
    VariableTable variableTable() const override { return kBoxesVariables; }
    void generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const override;
    int partCount() const override { return 3; }
};

inline constexpr VariableSpec kJunctionBoxesVariables[] = {
    {"Connectivity", 0.0f, 1.1f, 0.0f, 0.5f, "How many corridors a junction asks for, towards its four neighbours."},
    {"Node exists", 0.0f, 1.0f, 0.5f, 0.3f, "Where a junction stands: wherever this is on."},
    {"Node height", 0.3f, 2.0f, 0.3f, 0.0f, "How tall a junction's room is."},
    {"Bevel info", 0.0f, 1.1f, 0.0f, 0.1f, "How far a junction's corners are cut off."},
};

// Nodes where "Node exists" > 0, linked per "Connectivity" (integer part of clamp(c, 0, 1) * 15),
// with node height and bevel stored in the cell; scan j outer, i inner.
class JunctionBoxes : public Generator {
public:
    enum Variable { kConnectivity, kNodeExists, kNodeHeight, kBevel };  // rows of kJunctionBoxesVariables
    JunctionBoxes() : Generator(kTypeJunctionBoxes) {}
    VariableTable variableTable() const override { return kJunctionBoxesVariables; }
    void generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const override;
    int partCount() const override { return 3; }
};

// Two touching nodes at the world origin's cell and the cell towards +x (origin index in 1..27).
class JunctionTester : public Generator {
public:
    JunctionTester() : Generator(kTypeJunctionTester) {}
    VariableTable variableTable() const override { return {}; }  // no variables
    void generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const override;
    int partCount() const override { return 3; }
};

inline constexpr VariableSpec kDistributedFeatureVariables[] = {
    {"Distribution", 0.0f, 1.0f, 0.5f, 0.3f, "Where a 3 x 3 elevator shaft stands: wherever this is positive."},
};

// Features of a fixed size wherever "Distribution" > 0 and placement succeeds; scan i outer, j inner.
// featureSizeZ == -1 means the same layout on every storey.
class DistributedFeature : public Generator {
public:
    enum Variable { kDistribution };  // rows of kDistributedFeatureVariables
    explicit DistributedFeature(int type = kTypeElevatorShaft) : Generator(type) {}
    VariableTable variableTable() const override { return kDistributedFeatureVariables; }
    void generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const override;
    int partCount() const override { return featureKind == kShaft ? 3 : 1; }

    // Makes this the elevator shaft layer: 3 x 3 cells, every storey alike, kind Shaft.
    void configureAsElevatorShaft();

    int featureSizeX = 1;           // cells along x
    int featureSizeY = 1;           // cells along y
    int featureSizeZ = 1;           // storeys; -1: same layout on every storey
    CellKind featureKind = kBlock;  // kind of the placed centre cell
};

}  // namespace towerloom
