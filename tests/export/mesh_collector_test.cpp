// The mesh collector turns sink calls into world-space triangles the way GL would draw them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "entities/CountingSink.h"
#include "entities/SolidShapes.h"
#include "export/MeshCollector.h"

namespace towerloom {
namespace {

std::array<float, 3> vertex(const ExportPrimitive& p, size_t v) {
    return {p.positions[3 * v], p.positions[3 * v + 1], p.positions[3 * v + 2]};
}
std::array<float, 3> normal(const ExportPrimitive& p, size_t v) {
    return {p.normals[3 * v], p.normals[3 * v + 1], p.normals[3 * v + 2]};
}

void expectNear(const std::array<float, 3>& got, const std::array<float, 3>& want) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-5f) << "component " << k;
}

TEST(MeshCollector, AQuadBecomesTwoTrianglesInWorldSpaceSpanningTheDrawnParallelogram) {
    ExportNode node{"storey 0", {}};
    MeshCollector sink(node);
    sink.setMaterial(2);
    sink.translate(10.0f, 0.0f, 2.0f);
    sink.rotate(90.0f, 0.0f, 0.0f, 1.0f);
    // c2 is deliberately off the parallelogram: drawing uses c1 + c3 - c0, and so must export.
    sink.quadGrid({0, 0, 0}, {1, 0, 0}, {5, 5, 5}, {0, 1, 0}, 4, 3);
    ASSERT_EQ(node.primitives.size(), 1u);
    const ExportPrimitive& p = node.primitives[0];
    EXPECT_EQ(p.material, 2);
    ASSERT_EQ(p.triangleCount(), 2u);
    // The two triangles share the diagonal's corners.
    ASSERT_EQ(p.vertexCount(), 4u);
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    // Rotated a quarter turn about z, then moved: x -> y, y -> -x.
    expectNear(vertex(p, 0), {10, 0, 2});
    expectNear(vertex(p, 1), {10, 1, 2});
    expectNear(vertex(p, 2), {9, 1, 2});
    expectNear(vertex(p, 3), {9, 0, 2});
    for (size_t v = 0; v < 4; ++v) expectNear(normal(p, v), {0, 0, 1});
    EXPECT_EQ(sink.quads(), 1);
}

TEST(MeshCollector, NormalsFollowTheInverseTransposeUnderUnevenScale) {
    // A slanted face under a squashing scale: transforming the normal like a point would tilt it
    // the wrong way; GL lighting uses the inverse transpose, and so does the export.
    ExportNode node{"n", {}};
    MeshCollector sink(node);
    sink.scale(1.0f, 4.0f, 1.0f);
    const Vector3d n = normalise({1.0f, 1.0f, 0.0f});
    sink.triangle({0, 0, 0}, {0, 0, 1}, {1, -1, 0}, n);
    const std::array<float, 3> got = normal(node.primitives[0], 0);
    const float len = std::sqrt(1.0f + 1.0f / 16.0f);
    expectNear(got, {1.0f / len, 0.25f / len, 0.0f});
}

TEST(MeshCollector, DegenerateQuadsAndNonFinitePointsAddNothing) {
    ExportNode node{"n", {}};
    MeshCollector sink(node);
    sink.quadGrid({0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, 1, 1);
    sink.quadGrid({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, 1, 1);  // edges parallel: no area
    sink.translate(INFINITY, 0.0f, 0.0f);
    sink.quadGrid({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 1, 1);
    EXPECT_EQ(node.triangleCount(), 0u);
    EXPECT_EQ(sink.quads(), 0);
}

// Triangle counts of the solids, and every triangle facing out of the solid.
TEST(SolidShapes, CountsAndOutwardWinding) {
    const struct {
        const char* name;
        std::function<void(const SolidTriangleFn&)> shape;
        int triangles;
        Vector3d inside;
    } cases[] = {
        {"cube", [](const SolidTriangleFn& f) { tessellateCube(0.9f, f); }, 12, {0, 0, 0}},
        {"cylinder 40 x 10",
         [](const SolidTriangleFn& f) { tessellateCylinder(0.05f, 2.0f, 40, 10, f); },
         2 * 40 * 10 + 2 * 40,
         {0, 0, 1}},
        {"cone 20 x 5",
         [](const SolidTriangleFn& f) { tessellateCone(0.125f, 0.33f, 20, 5, f); },
         2 * 20 * 5 + 20,
         {0, 0, 0.05f}},
        {"cylinder of 2 slices", [](const SolidTriangleFn& f) { tessellateCylinder(1, 1, 2, 1, f); }, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int count = 0;
        c.shape([&](const Vector3d(&p)[3], const Vector3d(&n)[3]) {
            ++count;
            const Vector3d face = cross(subtract(p[1], p[0]), subtract(p[2], p[0]));
            const Vector3d centre{(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3,
                                  (p[0].z + p[1].z + p[2].z) / 3};
            const float area = length(face);
            if (area < 1e-9f) return;  // the cone's last ring meets at the tip
            EXPECT_GT(dot(face, subtract(centre, c.inside)), 0.0f) << "triangle " << count << " faces inwards";
            for (const Vector3d& v : n) EXPECT_NEAR(length(v), 1.0f, 1e-5f);
        });
        EXPECT_EQ(count, c.triangles);
    }
}

// The indexed form every consumer reads must be the tessellation itself, triangle for triangle
// and value for value (a corner of -0 may share the vertex of its +0 twin), whichever solid the
// thread's store made before it.
TEST(SolidShapes, IndexedSolidIsTheTessellationInItsOrder) {
    const auto same = [](const Vector3d& a, const Vector3d& b) { return a == b; };
    const struct {
        SolidKind kind;
        float a, b;
        int slices, stacks;
    } cases[] = {
        {SolidKind::Cube, 0.9f, 0.0f, 0, 0},        {SolidKind::Cylinder, 0.05f, 2.0f, 40, 10},
        {SolidKind::Cylinder, 0.05f, 1.5f, 40, 10}, {SolidKind::Cone, 0.125f, 0.33f, 20, 5},
        {SolidKind::Cylinder, -0.0f, 1.0f, 8, 1},   {SolidKind::Cylinder, 0.0f, 1.0f, 8, 1},
    };
    for (int round = 0; round < 2; ++round)  // the second round reads what the first one kept
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.a) + " " +
                         std::to_string(c.b) + (std::signbit(c.a) ? " (-0)" : ""));
            std::vector<Vector3d> corners, normals;
            const SolidTriangleFn collect = [&](const Vector3d(&p)[3], const Vector3d(&n)[3]) {
                corners.insert(corners.end(), p, p + 3);
                normals.insert(normals.end(), n, n + 3);
            };
            if (c.kind == SolidKind::Cube) tessellateCube(c.a, collect);
            if (c.kind == SolidKind::Cylinder) tessellateCylinder(c.a, c.b, c.slices, c.stacks, collect);
            if (c.kind == SolidKind::Cone) tessellateCone(c.a, c.b, c.slices, c.stacks, collect);
            const IndexedSolid& solid = indexedSolid(c.kind, c.a, c.b, c.slices, c.stacks);
            ASSERT_EQ(solid.indices.size(), corners.size());
            EXPECT_LT(solid.positions.size(), corners.size()) << "corners are shared";
            for (size_t k = 0; k < corners.size(); ++k) {
                ASSERT_TRUE(same(solid.positions[solid.indices[k]], corners[k])) << "corner " << k;
                ASSERT_TRUE(same(solid.normals[solid.indices[k]], normals[k])) << "normal " << k;
            }
        }
}

TEST(MeshCollector, CountsMatchWhatACountingSinkSees) {
    // The same calls into a counting sink and into the collector: two triangles a quad, the
    // solids' own triangle counts.
    const auto draw = [](GeometrySink& s) {
        for (int k = 0; k < 7; ++k)
            s.quadGrid({0, 0, float(k)}, {1, 0, float(k)}, {1, 1, float(k)}, {0, 1, float(k)}, 3, 2);
        s.triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        s.solidCube(1.0f);
        s.solidCylinder(0.05f, 2.0f, 40, 10);
    };
    CountingSink counter;
    draw(counter);
    ExportNode node{"n", {}};
    MeshCollector collector(node);
    draw(collector);
    EXPECT_EQ(node.triangleCount(), static_cast<size_t>(2 * counter.quads + counter.triangles + 12 * counter.cubes +
                                                        (2 * 40 * 10 + 80) * counter.cylinders));
}

}  // namespace
}  // namespace towerloom
