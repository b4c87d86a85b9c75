#include "navigation/NavGeometry.h"

#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "building/BuiltStorey.h"
#include "building/CellPieces.h"
#include "building/NodeGeometry.h"
#include "building/ShaftGeometry.h"
#include "entities/GeometrySink.h"
#include "entities/SolidShapes.h"
#include "entities/Vehicle.h"
#include "layers/LevelGrid.h"

namespace towerloom {

namespace {

constexpr int kCellParts = 3;  // the parts a node or shaft draws (walls, ceilings, floors)
constexpr int kNodeCeilingPart = 1;
constexpr int kNodeFloorPart = 2;
constexpr float kFlatTolerance = 0.001f;  // corners this close in height lie on one level
constexpr float kTwinTolerance = 0.001f;  // a car this close to one above is its twin
constexpr float kAxisTolerance = 1e-5f;   // an edge this close to an axis runs along it (turned frames round)

void appendTriangle(std::vector<float>& out, const Vector3d& a, const Vector3d& b, const Vector3d& c) {
    for (const Vector3d* p : {&a, &b, &c}) {
        const auto q = toNav(*p);
        out.insert(out.end(), q.begin(), q.end());
    }
}

// World rectangle [x0, x1] x [y0, y1] on the floor, as mesh-space x and z bounds (z = -y).
void addFloorRectangle(NavInput& out, float x0, float y0, float x1, float y1) {
    if (!(x1 > x0) || !(y1 > y0)) return;  // no extent seen from above
    out.floorRects.insert(out.floorRects.end(), {x0, -y1, x1, -y0});
}

// Sorts every surface the cell pieces describe into floors at the storey's height and low
// ceilings; all else (walls are taken from the recorded shapes instead) is dropped. Facing does
// not tell a floor from a ceiling here (the shaft's floors face down as drawn), the part does:
// a node draws its ceilings in part 1 (NodeGeometry.h), and every other horizontal surface at
// the storey's height is a floor.
class SurfaceSorter : public GeometrySink {
public:
    SurfaceSorter(NavInput& out, float floorZ) : out_(out), floorZ_(floorZ) {}

    void setCeilings(bool ceilings) { ceilings_ = ceilings; }

    void quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int, int) override {
        // As drawn: the parallelogram c0 + s (c1 - c0) + t (c3 - c0); c2 only matters to recording.
        // Every corner is transformed once, for all the tests and surfaces below.
        const float* m = matrix().top();
        const Vector3d c[4] = {c0, c1, c2, c3};
        const Vector3d w[4] = {transformPoint(m, c0), transformPoint(m, c1), transformPoint(m, c2),
                               transformPoint(m, c3)};
        if (isDegenerateQuad(c, w)) return;
        if (!ceilings_ && floorRectangle(w[0], w[1], w[3])) return;
        const Vector3d far = transformPoint(m, add(c1, subtract(c3, c0)));
        surface(w[0], w[1], far);
        surface(w[0], far, w[3]);
    }
    void triangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d&) override {
        const float* m = matrix().top();
        surface(transformPoint(m, p0), transformPoint(m, p1), transformPoint(m, p2));
    }
    void solidCube(float size) override { solid(indexedSolid(SolidKind::Cube, size, 0.0f, 0, 0)); }
    void solidCylinder(float radius, float height, int slices, int stacks) override {
        solid(indexedSolid(SolidKind::Cylinder, radius, height, slices, stacks));
    }
    void solidCone(float base, float height, int slices, int stacks) override {
        solid(indexedSolid(SolidKind::Cone, base, height, slices, stacks));
    }

private:
    // A floor quad at the storey's height whose sides run along the axes goes to the rectangles
    // (its corners a, b, d in the storey's frame, as c0, c1, c3).
    bool floorRectangle(const Vector3d& a, const Vector3d& b, const Vector3d& d) {
        if (!isFinite(a) || !isFinite(b) || !isFinite(d)) return false;
        if (std::fabs(a.z - floorZ_) > kFlatTolerance || std::fabs(b.z - floorZ_) > kFlatTolerance ||
            std::fabs(d.z - floorZ_) > kFlatTolerance)
            return false;
        const Vector3d u = subtract(b, a), v = subtract(d, a);
        const auto along = [](const Vector3d& e) {
            return std::fabs(e.x) < kAxisTolerance || std::fabs(e.y) < kAxisTolerance;
        };
        if (!along(u) || !along(v)) return false;
        const Vector3d far = add(b, v);
        addFloorRectangle(out_, std::fmin(std::fmin(a.x, b.x), std::fmin(d.x, far.x)),
                          std::fmin(std::fmin(a.y, b.y), std::fmin(d.y, far.y)),
                          std::fmax(std::fmax(a.x, b.x), std::fmax(d.x, far.x)),
                          std::fmax(std::fmax(a.y, b.y), std::fmax(d.y, far.y)));
        return true;
    }

    void solid(const IndexedSolid& solid) {
        const float* m = matrix().top();
        placed_.resize(solid.positions.size());
        for (size_t v = 0; v < placed_.size(); ++v) placed_[v] = transformPoint(m, solid.positions[v]);
        for (size_t t = 0; t + 2 < solid.indices.size(); t += 3)
            surface(placed_[solid.indices[t]], placed_[solid.indices[t + 1]], placed_[solid.indices[t + 2]]);
    }
    // The triangle a, b, c, given in the storey's frame, into the floors or low ceilings.
    void surface(Vector3d a, Vector3d b, Vector3d c) {
        if (!isFinite(a) || !isFinite(b) || !isFinite(c)) return;
        if (std::fabs(a.z - b.z) > kFlatTolerance || std::fabs(a.z - c.z) > kFlatTolerance) return;
        if (cross(subtract(b, a), subtract(c, a)).z == 0.0f) return;  // no extent seen from above
        const float height = a.z - floorZ_;
        if (ceilings_) {
            if (height > -kFlatTolerance && height < kNavAgentHeight) appendTriangle(out_.lowCeilings, a, b, c);
        } else if (std::fabs(height) <= kFlatTolerance) {
            // Floors are laid exactly on the storey's height, so every floor meets its neighbours.
            a.z = b.z = c.z = floorZ_;
            appendTriangle(out_.floors, a, b, c);
        }
    }

    NavInput& out_;
    float floorZ_;
    bool ceilings_ = false;
    std::vector<Vector3d> placed_;  // the vertices of the solid being sorted, in the storey's frame
};

// The shape as an upright rectangle along an axis (NavInput::wallRects), when it is one: its
// corners two heights at two places along one line of constant mesh x or z, and c0 and c2
// opposite, so that the triangles c0 c1 c2 and c0 c2 c3 would cover it.
bool wallRectangle(const CollisionShape& shape, std::array<float, 6>& out) {
    std::array<std::array<float, 3>, 4> m;
    for (int k = 0; k < 4; ++k) m[k] = toNav(shape.corners[k]);
    const auto near = [](float a, float b) { return std::fabs(a - b) <= kAxisTolerance; };
    // The wall's line: constant x (it runs along z) or constant z (along x).
    int line = -1;
    for (const int axis : {0, 2})
        if (near(m[0][axis], m[1][axis]) && near(m[0][axis], m[2][axis]) && near(m[0][axis], m[3][axis])) line = axis;
    if (line < 0) return false;
    const int along = 2 - line;
    const auto bounds = [&](int axis) {
        float low = m[0][axis], high = m[0][axis];
        for (const auto& p : m) low = std::fmin(low, p[axis]), high = std::fmax(high, p[axis]);
        return std::pair{low, high};
    };
    // Plain variables, not structured bindings: the lambda below captures them.
    const std::pair<float, float> ends = bounds(along), heights = bounds(1);
    const float a = ends.first, b = ends.second, bottom = heights.first, top = heights.second;
    if (near(a, b) || near(bottom, top)) return false;
    // Each corner a different one of the four (end, height), c0 and c2 at opposite ends and heights.
    const auto corner = [&](const std::array<float, 3>& p) {
        const int end = near(p[along], a) ? 0 : near(p[along], b) ? 1 : -1;
        const int level = near(p[1], bottom) ? 0 : near(p[1], top) ? 2 : -1;
        return end < 0 || level < 0 ? -1 : end + level;
    };
    unsigned seen = 0;
    for (const auto& p : m) {
        if (corner(p) < 0) return false;
        seen |= 1u << corner(p);
    }
    if (seen != 0xf || (corner(m[0]) ^ corner(m[2])) != 3) return false;
    const float at = bounds(line).first;
    out = line == 0 ? std::array<float, 6>{at, a, at, b, bottom, top} : std::array<float, 6>{a, at, b, at, bottom, top};
    return true;
}

void addShape(NavInput& out, const CollisionShape& shape) {
    const auto& c = shape.corners;
    if (!isFinite(c[0]) || !isFinite(c[1]) || !isFinite(c[2]) || !isFinite(c[3])) return;
    std::array<float, 6> wall;
    if (wallRectangle(shape, wall)) {
        out.wallRects.insert(out.wallRects.end(), wall.begin(), wall.end());
        return;
    }
    appendTriangle(out.obstacles, c[0], c[1], c[2]);
    appendTriangle(out.obstacles, c[0], c[2], c[3]);
}

// The car as it stands at its home floor, where riders board it: a copy, so the built storey's
// own car (which the window may be running) is left alone.
std::unique_ptr<Vehicle> restingCopy(const Vehicle& car) {
    auto copy = std::make_unique<Vehicle>();
    copy->setup({car.position.x, car.position.y, car.baseZ}, car.size, car.angle);
    // The middle of the cycle, twice: a car records its walls before it notes that it rests, so
    // only its second update at rest leaves the open side open, as it stands for boarding.
    copy->update(kVehicleCycleMs / 2);
    copy->update(kVehicleCycleMs / 2);
    return copy;
}

const Vehicle* carAt(const BuiltStorey& storey, int k) { return dynamic_cast<const Vehicle*>(&storey.entity(k)); }

bool hasTwinAbove(const Vehicle& car, const BuiltStorey& above) {
    for (int k = 0; k < above.entityCount; ++k) {
        const Vehicle* other = carAt(above, k);
        if (other != nullptr && std::fabs(other->position.x - car.position.x) < kTwinTolerance &&
            std::fabs(other->position.y - car.position.y) < kTwinTolerance &&
            std::fabs(other->baseZ - (car.baseZ + kStoreyRise)) < kTwinTolerance)
            return true;
    }
    return false;
}

}  // namespace

void NavInput::append(const NavInput& other) {
    floors.insert(floors.end(), other.floors.begin(), other.floors.end());
    floorRects.insert(floorRects.end(), other.floorRects.begin(), other.floorRects.end());
    lowCeilings.insert(lowCeilings.end(), other.lowCeilings.begin(), other.lowCeilings.end());
    obstacles.insert(obstacles.end(), other.obstacles.begin(), other.obstacles.end());
    wallRects.insert(wallRects.end(), other.wallRects.begin(), other.wallRects.end());
    rides.insert(rides.end(), other.rides.begin(), other.rides.end());
}

NavInput gatherNavInput(const NavPiece& piece) {
    NavInput input;
    const float floorZ = storeyFloorZ(piece.storey);
    input.floorY = floorZ;
    const LevelGrid& grid = *piece.layout;
    SurfaceSorter sorter(input, floorZ);

    // Every part of every cell as the mesh builder draws it at this storey (its frame: the
    // storey's floor translated up), sorted into floors and low ceilings.
    sorter.push();
    sorter.translate(0.0f, 0.0f, floorZ);
    for (int i = 0; i < kGridSide; ++i) {
        for (int j = 0; j < kGridSide; ++j) {
            const GridCell& cell = grid.cell(i, j);
            if (cell.kind == kEmpty || cell.kind == kCovered) continue;
            const NeighbourFacts facts = piece.facts != nullptr ? (*piece.facts)[i][j] : neighbourFacts(grid, i, j);
            for (int part = 0; part < kCellParts; ++part) {
                sorter.setCeilings(cell.kind == kNode && part == kNodeCeilingPart);
                if (cell.kind == kNode) {
                    nodeMesh(sorter, cell, facts.acceptingLinks, facts.linkingBack, part, facts.neighbourHeights);
                    // A node of height 0 draws only its floor, which is its ceiling too: no headroom.
                    if (part == kNodeFloorPart && cell.nodeHeight() == 0.0f) {
                        sorter.setCeilings(true);
                        nodeMesh(sorter, cell, facts.acceptingLinks, facts.linkingBack, part, facts.neighbourHeights);
                    }
                } else if (cell.kind == kShaft) {
                    shaftMesh(sorter, cell, facts, part, nullptr);
                } else {
                    blockMesh(sorter, cell, part);
                }
            }
        }
    }
    sorter.pop();

    const BuiltStorey& built = *piece.built;
    for (const auto& column : built.shapesByCell)
        for (const ShapeStore& store : column)
            for (int k = 0; k < store.count; ++k) addShape(input, store.shapes[k]);

    for (int k = 0; k < built.entityCount; ++k) {
        const Vehicle* car = carAt(built, k);
        if (car == nullptr) continue;
        const auto resting = restingCopy(*car);
        for (int n = 0; n < resting->shapes.count; ++n) addShape(input, resting->shapes.shapes[n]);
        // Its floor, which is not turned with the body (as the car draws it).
        const float a = resting->size.x / 2.0f, b = resting->size.y / 2.0f;
        const Vector3d at = resting->position;
        if (std::fabs(at.z - floorZ) <= kFlatTolerance)
            addFloorRectangle(input, at.x - a, at.y - b, at.x + a, at.y + b);
        if (piece.above != nullptr && hasTwinAbove(*car, *piece.above))
            input.rides.push_back({{at.x, at.y, floorZ}, {at.x, at.y, floorZ + kStoreyRise}});
    }
    return input;
}

}  // namespace towerloom
