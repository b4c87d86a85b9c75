// Fixtures for the mesh builder tests: a grid with hand-placed features and a part table, and
// stand-ins for the part recorder and the painter that count what they are given.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "building/BuiltStorey.h"
#include "building/CellPieces.h"
#include "building/MeshBuilder.h"
#include "entities/CountingSink.h"
#include "entities/ShapeRecorder.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"

namespace towerloom::testing {

// Records each part into its own counting sink and logs the painter's calls.
struct FakeDisplay : PartRecorder, StoreyPainter {
    struct Part {
        unsigned name = 0;
        std::unique_ptr<CountingSink> sink;
        bool closed = false;
    };
    std::vector<Part> parts;
    std::vector<std::string> log;  // "bind N" and "draw N", in order
    CountingSink now;              // what immediate() draws

    GeometrySink& beginPart(unsigned name) override {
        parts.push_back({name, std::make_unique<CountingSink>(), false});
        return *parts.back().sink;
    }
    void endPart() override { parts.back().closed = true; }
    void bindTexture(unsigned texture) override { log.push_back("bind " + std::to_string(texture)); }
    void drawPart(unsigned part) override { log.push_back("draw " + std::to_string(part)); }
    GeometrySink& immediate() override { return now; }
};

// A heap grid and what is built from it, plus a manager whose part table the tests fill in directly.
struct StoreyFixture {
    std::unique_ptr<LevelGrid> grid = std::make_unique<LevelGrid>();
    std::unique_ptr<BuiltStorey> built = std::make_unique<BuiltStorey>();
    LayerManager layers;

    // A feature centred on (i, j) at world (i, j), with no covered cells.
    GridCell& put(int i, int j, CellKind kind, int layerId, float height, unsigned links = 0, int size = 1) {
        GridCell& c = grid->cell(i, j);
        c.kind = kind;
        c.layerId = layerId;
        c.centerX = static_cast<float>(i);
        c.centerY = static_cast<float>(j);
        c.sizeX = c.sizeY = size;
        c.nodeHeight() = height;
        c.links = links;
        return c;
    }

    // One part-table entry per (layer, part).
    void parts(std::initializer_list<PartEntry> entries) {
        layers.partCount = 0;
        for (const PartEntry& e : entries) layers.partTable[layers.partCount++] = e;
    }
    void threePartLayer(int layerId) { parts({{layerId, 0}, {layerId, 1}, {layerId, 2}}); }
};

// Records one cell's geometry for the record pass (kRecordPass), the way the builder does, at the identity.
struct CellRecorder {
    ShapeStore shapes;
    ShapeRecorder recorder{&shapes};
};

inline std::vector<CollisionShape> shapesOf(const ShapeStore& store) {
    return {store.shapes.begin(), store.shapes.begin() + store.count};
}

inline float minZ(const CollisionShape& s) {
    float z = s.corners[0].z;
    for (const Vector3d& c : s.corners) z = std::min(z, c.z);
    return z;
}
inline float maxZ(const CollisionShape& s) {
    float z = s.corners[0].z;
    for (const Vector3d& c : s.corners) z = std::max(z, c.z);
    return z;
}

inline void expectNear(const Vector3d& actual, const Vector3d& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace towerloom::testing
