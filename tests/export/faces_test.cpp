// Which way every exported face looks, on every example scene: what a walker stands on faces up,
// every ceiling down, every wall into the room it bounds, every solid (block, pole, rail) out of
// itself, and each triangle's winding agrees with its normals. An engine's navmesh baker, a
// one-sided collider or a ray cast then sees the structure the program shows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "building/BuiltStorey.h"
#include "building/CellPieces.h"
#include "building/MeshBuilder.h"
#include "building/NodeGeometry.h"
#include "building/ShaftGeometry.h"
#include "entities/Vehicle.h"
#include "export/MeshCollector.h"
#include "layers/LevelGrid.h"
#include "layers/StoreyWindow.h"
#include "persistence/example_scenes.h"

namespace towerloom {
namespace {

struct FacedTriangle {
    Vector3d p[3];
    Vector3d facing;  // unit normal of the winding (counter-clockwise seen from the front)
    Vector3d centre;
};

std::vector<FacedTriangle> trianglesOf(const ExportNode& node, std::string& windingErrors) {
    std::vector<FacedTriangle> out;
    for (const ExportPrimitive& prim : node.primitives) {
        const auto at = [&prim](std::uint32_t v) {
            return Vector3d{prim.positions[3 * v], prim.positions[3 * v + 1], prim.positions[3 * v + 2]};
        };
        for (size_t t = 0; t + 2 < prim.indices.size(); t += 3) {
            FacedTriangle tri;
            for (int k = 0; k < 3; ++k) tri.p[k] = at(prim.indices[t + k]);
            tri.facing = normalise(cross(subtract(tri.p[1], tri.p[0]), subtract(tri.p[2], tri.p[0])));
            tri.centre = scale(add(add(tri.p[0], tri.p[1]), tri.p[2]), 1.0f / 3.0f);
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t v = prim.indices[t + k];
                const Vector3d n{prim.normals[3 * v], prim.normals[3 * v + 1], prim.normals[3 * v + 2]};
                // The pole is shaded smooth: its corner normals lie within a few degrees of its facets.
                if (dot(n, tri.facing) < 0.99f && windingErrors.size() < 400)
                    windingErrors += "normal against its winding at " + std::to_string(tri.centre.x) + "," +
                                     std::to_string(tri.centre.y) + "," + std::to_string(tri.centre.z) + "\n";
            }
            out.push_back(tri);
        }
    }
    return out;
}

// True when (x, y) lies on one of the horizontal triangles `floor` (seen from above).
bool overFloor(const std::vector<FacedTriangle>& floor, float x, float y) {
    for (const FacedTriangle& t : floor) {
        float sign = 0.0f;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            const Vector3d& a = t.p[k];
            const Vector3d& b = t.p[(k + 1) % 3];
            const float side = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
            if (std::fabs(side) < 1e-7f) continue;
            if (sign == 0.0f) sign = side;
            inside = side * sign > 0.0f;
        }
        if (inside) return true;
    }
    return false;
}

// One cell's geometry of one part, in world space.
std::vector<FacedTriangle> cellPart(const LevelGrid& grid, int i, int j, int part, float floorZ, std::string& errors) {
    ExportNode node;
    MeshCollector sink(node);
    const GridCell& cell = grid.cell(i, j);
    const NeighbourFacts facts = neighbourFacts(grid, i, j);
    sink.translate(0.0f, 0.0f, floorZ);
    if (cell.kind == kNode) {
        nodeMesh(sink, cell, facts.acceptingLinks, facts.linkingBack, part, facts.neighbourHeights);
    } else if (cell.kind == kShaft) {
        shaftMesh(sink, cell, facts, part, nullptr);
    } else {
        blockMesh(sink, cell, part);
    }
    return trianglesOf(node, errors);
}

constexpr float kFlatFacing = 0.999f;  // |normal z| of a horizontal face
constexpr float kRoomStep = 0.01f;     // how far in front of a wall its room is looked for
constexpr float kSameLevel = 0.0005f;  // heights this close are one level

std::string where(const char* what, const FacedTriangle& t) {
    return std::string(what) + " at " + std::to_string(t.centre.x) + "," + std::to_string(t.centre.y) + "," +
           std::to_string(t.centre.z) + " facing " + std::to_string(t.facing.x) + "," + std::to_string(t.facing.y) +
           "," + std::to_string(t.facing.z) + "\n";
}

// A node or a shaft: floors up, ceilings and the ring above down, walls into the feature's own floor.
void checkRoom(const GridCell& cell, const std::vector<std::vector<FacedTriangle>>& parts, float floorZ, bool shaft,
               std::string& errors) {
    const float h = cell.nodeHeight();
    const float halfX = 0.5f * static_cast<float>(shaft ? cell.sizeX : 1);
    const float halfY = 0.5f * static_cast<float>(shaft ? cell.sizeY : 1);
    std::vector<FacedTriangle> floor;
    const std::vector<FacedTriangle>& frame = parts[2];
    for (const FacedTriangle& t : frame)
        if (std::fabs(t.facing.z) > kFlatFacing && std::fabs(t.centre.z - floorZ) < kSameLevel) floor.push_back(t);
    for (const FacedTriangle& t : floor)
        if (t.facing.z < 0.0f) errors += where("floor facing down", t);
    if (!shaft) {
        for (const FacedTriangle& t : parts[1])
            if (t.facing.z > -kFlatFacing) errors += where("ceiling not facing down", t);
    }
    const std::vector<const std::vector<FacedTriangle>*> walls =
        shaft ? std::vector<const std::vector<FacedTriangle>*>{&parts[2]}
              : std::vector<const std::vector<FacedTriangle>*>{&parts[0]};
    for (const std::vector<FacedTriangle>* list : walls) {
        for (const FacedTriangle& t : *list) {
            if (std::fabs(t.facing.z) > kFlatFacing) {
                if (std::fabs(t.centre.z - floorZ) < kSameLevel) continue;  // a floor, above
                if (std::fabs(t.centre.z - (floorZ + h)) < kSameLevel && t.facing.z > 0.0f)
                    errors += where("ceiling ring facing up", t);
                continue;
            }
            const Vector3d front = add(t.centre, scale(t.facing, kRoomStep));
            const bool inside = std::fabs(front.x - cell.centerX) < halfX && std::fabs(front.y - cell.centerY) < halfY;
            if (!inside || !overFloor(floor, front.x, front.y)) errors += where("wall not facing its room", t);
        }
    }
}

// A solid's faces point away from `axis` (a point, or a vertical line when `vertical`).
void checkSolid(const std::vector<FacedTriangle>& faces, const Vector3d& axis, bool vertical, const char* what,
                std::string& errors) {
    for (const FacedTriangle& t : faces) {
        Vector3d out = subtract(t.centre, axis);
        if (vertical) out.z = 0.0f;
        if (dot(out, t.facing) <= 0.0f) errors += where(what, t);
    }
}

void checkShaftSolids(const GridCell& cell, const std::vector<std::vector<FacedTriangle>>& parts, float floorZ,
                      std::string& errors) {
    const Vector3d centre{cell.centerX, cell.centerY, floorZ};  // the pole stands a storey high, centred on the floor
    checkSolid(parts[0], centre, false, "pole face facing in", errors);
    // Each rail face against the nearest of the four rails' axes, a sixth of the shaft from its centre.
    for (const FacedTriangle& t : parts[1]) {
        Vector3d nearest = centre;
        float best = 1e9f;
        for (int d = 0; d < 4; ++d) {
            const Vector3d axis{cell.centerX + static_cast<float>(kDirections[d].di * cell.sizeX) / 6.0f,
                                cell.centerY + static_cast<float>(kDirections[d].dj * cell.sizeY) / 6.0f, 0.0f};
            const float dx = t.centre.x - axis.x, dy = t.centre.y - axis.y;
            if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, nearest = axis;
        }
        checkSolid({t}, nearest, true, "rail face facing in", errors);
    }
}

using CarsOnly = DiscardingRecorder;

// Cars at rest and on the move: the floor the rider stands on faces up, the roof down.
void checkCars(const LevelGrid& grid, const LayerManager& layers, float floorZ, std::string& errors) {
    auto built = std::make_unique<BuiltStorey>();
    CarsOnly parts;
    buildStorey(grid, *built, layers, parts, 0, floorZ);
    for (const std::int64_t time : {0, 2500, 5000}) {
        for (int k = 0; k < built->entityCount; ++k) {
            auto* car = dynamic_cast<Vehicle*>(&built->entity(k));
            ASSERT_NE(car, nullptr);
            car->update(time);
            ExportNode node;
            MeshCollector sink(node);
            car->render(sink);
            for (const FacedTriangle& t : trianglesOf(node, errors)) {
                if (std::fabs(t.facing.z) < kFlatFacing) continue;
                const bool roof = std::fabs(t.centre.z - (car->position.z + car->size.z)) < kSameLevel;
                if (roof ? t.facing.z > 0.0f : t.facing.z < 0.0f)
                    errors += where(roof ? "car roof facing up" : "car floor facing down", t);
            }
        }
    }
}

TEST(ExportFaces, EveryExampleSceneFacesTheWayItsRoomsAre) {
    for (const std::string& name : testing::exampleScenes()) {
        SCOPED_TRACE(name);
        testing::ExampleScene scene(name);
        auto grid = std::make_unique<LevelGrid>();
        for (const int storey : {0, 1, 4}) {
            const int size = scene.windowSize();
            generateStorey(*grid, &scene.layers(), windowAround(0.0f, 0.0f, size, size, static_cast<float>(storey)),
                           storey);
            const float floorZ = 2.0f * static_cast<float>(storey);
            std::string errors;
            int rooms = 0, shafts = 0, blocks = 0;
            for (int i = 0; i < kGridSide; ++i) {
                for (int j = 0; j < kGridSide; ++j) {
                    const GridCell& cell = grid->cell(i, j);
                    if (cell.kind == kEmpty || cell.kind == kCovered) continue;
                    std::vector<std::vector<FacedTriangle>> parts;
                    for (int part = 0; part < 3; ++part) parts.push_back(cellPart(*grid, i, j, part, floorZ, errors));
                    if (cell.kind == kNode) {
                        checkRoom(cell, parts, floorZ, false, errors);
                        ++rooms;
                    } else if (cell.kind == kShaft) {
                        checkRoom(cell, parts, floorZ, true, errors);
                        checkShaftSolids(cell, parts, floorZ, errors);
                        ++shafts;
                    } else {
                        checkSolid(parts[0], {cell.centerX, cell.centerY, floorZ}, false, "block face facing in",
                                   errors);
                        ++blocks;
                    }
                }
            }
            checkCars(*grid, scene.layers(), floorZ, errors);
            EXPECT_GT(rooms + shafts + blocks, 0) << "storey " << storey << " is empty";
            EXPECT_EQ(errors.substr(0, 3000), "") << "storey " << storey;
        }
    }
}

}  // namespace
}  // namespace towerloom
