// An engine's navmesh baker on the exported file finds the floor the program's own navigation
// mesh has: Recast, run on the triangles a reader takes from the .glb (every node placed, the
// positions dequantised, walkable by their winding as Recast judges it), with the walker's
// measures, covers the same area as the "navmesh" node the program adds, within 3 %.
#include <Recast.h>
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>

#include "export/NavmeshExport.h"
#include "export/SceneWriters.h"
#include "export/StoreyExport.h"
#include "export/gltf_accessors.h"
#include "layers/StoreyWindow.h"
#include "navigation/NavSpace.h"
#include "persistence/example_scenes.h"

namespace towerloom {
namespace {

using testing::accessorComponent;

// Node `index` and its children as world triangles (x, y, z per corner, y up), under a parent
// transform given as a column-major 4 x 4 matrix. `skip` leaves out nodes of that name.
void collectPlaced(const tinygltf::Model& model, int index, const std::array<double, 16>& parent,
                   const std::string& skip, std::vector<float>& out) {
    const tinygltf::Node& node = model.nodes[static_cast<size_t>(index)];
    // Returning here also drops everything beneath the skipped node, since its children are
    // visited only at the end.
    if (node.name == skip) return;
    // Local: translation * rotation * scale.
    const double qx = node.rotation.empty() ? 0 : node.rotation[0], qy = node.rotation.empty() ? 0 : node.rotation[1];
    // A node without a rotation gets the quaternion 0, 0, 0, 1, which makes the matrix below the
    // identity.
    const double qz = node.rotation.empty() ? 0 : node.rotation[2], qw = node.rotation.empty() ? 1 : node.rotation[3];
    // Stored column by column, so each group of three is where one axis ends up. A quarter turn
    // about y (qy and qw about 0.707) gives a first column of 0, 0, -1: x is turned to -z.
    const double r[9] = {1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qz * qw),     2 * (qx * qz - qy * qw),
                         2 * (qx * qy - qz * qw),     1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz + qx * qw),
                         2 * (qx * qz + qy * qw),     2 * (qy * qz - qx * qw),     1 - 2 * (qx * qx + qy * qy)};
    std::array<double, 16> local{};
    for (int col = 0; col < 3; ++col) {
        // Scaling a whole column stretches along the node's own axis before the turn, which keeps
        // the order scale, rotate, translate.
        const double s = node.scale.empty() ? 1.0 : node.scale[static_cast<size_t>(col)];
        for (int row = 0; row < 3; ++row) local[static_cast<size_t>(col * 4 + row)] = r[col * 3 + row] * s;
    }
    for (int row = 0; row < 3; ++row)
        local[static_cast<size_t>(12 + row)] =
            node.translation.empty() ? 0 : node.translation[static_cast<size_t>(row)];
    local[15] = 1;
    // Parent times local, so the node's own transform acts first. The sums need the matrix to
    // start at zero.
    std::array<double, 16> world{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                world[static_cast<size_t>(col * 4 + row)] +=
                    parent[static_cast<size_t>(k * 4 + row)] * local[static_cast<size_t>(col * 4 + k)];
    if (node.mesh >= 0) {
        for (const tinygltf::Primitive& p : model.meshes[static_cast<size_t>(node.mesh)].primitives) {
            const tinygltf::Accessor& positions = model.accessors[static_cast<size_t>(p.attributes.at("POSITION"))];
            const tinygltf::Accessor& indices = model.accessors[static_cast<size_t>(p.indices)];
            // Each index yields a corner of its own, nine floats a triangle, with nothing shared.
            // The index order is kept because Recast tells a floor from a ceiling by the winding.
            for (size_t k = 0; k < indices.count; ++k) {
                const auto v = static_cast<size_t>(accessorComponent(model, indices, k, 0));
                double q[3];
                for (int c = 0; c < 3; ++c) q[c] = accessorComponent(model, positions, v, c);
                for (int row = 0; row < 3; ++row)
                    out.push_back(static_cast<float>(
                        world[static_cast<size_t>(row)] * q[0] + world[static_cast<size_t>(4 + row)] * q[1] +
                        world[static_cast<size_t>(8 + row)] * q[2] + world[static_cast<size_t>(12 + row)]));
            }
        }
    }
    for (const int child : node.children) collectPlaced(model, child, world, skip, out);
}

// Recast's walkable area (m^2) of `triangles` at the storeys' floor heights, for the program's walker.
double recastWalkableArea(const std::vector<float>& triangles, int firstStorey, int lastStorey) {
    rcContext context(false);
    const int vertexCount = static_cast<int>(triangles.size() / 3);
    float low[3], high[3];
    rcCalcBounds(triangles.data(), vertexCount, low, high);
    // Component 1 is the height, so only the vertical bounds are widened. Span heights are later
    // counted from this lowered bottom.
    low[1] -= 0.1f;
    high[1] += 0.5f;
    int width = 0, height = 0;
    rcCalcGridSize(low, high, kNavCellSize, &width, &height);
    rcHeightfield* field = rcAllocHeightfield();
    EXPECT_TRUE(rcCreateHeightfield(&context, *field, width, height, low, high, kNavCellSize, kNavCellHeight));
    // The corners are already unshared, so the index list is just 0, 1, 2 and so on.
    std::vector<int> indices(static_cast<size_t>(vertexCount));
    for (int k = 0; k < vertexCount; ++k) indices[static_cast<size_t>(k)] = k;
    // Zero is Recast's null area. The marking step changes only triangles that face up at less
    // than 45 degrees, and it must run before rasterising, which copies these values into the
    // spans.
    std::vector<unsigned char> areas(static_cast<size_t>(vertexCount / 3), 0);
    rcMarkWalkableTriangles(&context, 45.0f, triangles.data(), vertexCount, indices.data(), vertexCount / 3,
                            areas.data());
    EXPECT_TRUE(rcRasterizeTriangles(&context, triangles.data(), vertexCount, indices.data(), areas.data(),
                                     vertexCount / 3, *field, 1));
    // Rounded up so that the walker is never taken as smaller than it is: a radius of 2.5 cells
    // would count as 3.
    const int walkableHeight = static_cast<int>(std::ceil(kNavAgentHeight / kNavCellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(kNavAgentRadius / kNavCellSize));
    // The climb is 0 here, in the ledge filter and in the compact field. Spans are then linked
    // only when their floors lie in the same height cell, so any step between neighbours is an
    // edge to the erosion below.
    rcFilterLowHangingWalkableObstacles(&context, 0, *field);
    rcFilterLedgeSpans(&context, walkableHeight, 0, *field);
    rcFilterWalkableLowHeightSpans(&context, walkableHeight, *field);
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    EXPECT_TRUE(rcBuildCompactHeightfield(&context, walkableHeight, 0, *field, *compact));
    // Takes the walker's radius off the floor along walls and edges, leaving the places where its
    // centre may stand. It needs the neighbour links made by the compact field.
    EXPECT_TRUE(rcErodeWalkableArea(&context, walkableRadius, *compact));
    long cells = 0;
    for (int k = 0; k < compact->spanCount; ++k) {
        if (compact->areas[k] == RC_NULL_AREA) continue;
        // Span heights are whole cells above the field's bottom, so this turns them back into
        // metres.
        const float y = compact->bmin[1] + static_cast<float>(compact->spans[k].y) * compact->ch;
        // Counts only surfaces within 3 cm of a storey's floor height; walkable tops at other
        // heights are left out of the area.
        for (int s = firstStorey; s <= lastStorey; ++s)
            if (std::fabs(y - kStoreyRise * static_cast<float>(s)) < 0.03f) ++cells;
    }
    rcFreeCompactHeightfield(compact);
    rcFreeHeightField(field);
    return static_cast<double>(cells) * kNavCellSize * kNavCellSize;
}

// Sums the navmesh triangles as seen from above, from the scene in memory and not from the written
// file. Components 0 and 1 are the horizontal ones here, while the file's triangles have y up.
double programNavmeshArea(const ExportScene& scene) {
    double area = 0;
    for (const ExportNode& node : scene.nodes) {
        if (node.role != ExportRole::Navmesh) continue;
        for (const ExportPrimitive& p : node.primitives) {
            for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
                const float* a = &p.positions[3 * p.indices[t]];
                const float* b = &p.positions[3 * p.indices[t + 1]];
                const float* c = &p.positions[3 * p.indices[t + 2]];
                // Half the cross product of two sides: corners (0,0), (2,0) and (0,1) give 0.5 *
                // |2 * 1 - 0 * 0| = 1. The absolute value makes the winding irrelevant.
                area += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
            }
        }
    }
    return area;
}

// Exports two storeys, adds the program's navmesh and measures it, then writes the scene, reads it
// back and lets Recast find the floor again from the placed triangles.
TEST(WalkableArea, RecastOnTheExportedFileFindsTheProgramsNavmesh) {
    // Scenes whose every floor has a walker's headroom (no Boxes nodes: see the README on those).
    for (const char* name : {"shaft_tower.xml", "junction_maze.xml"}) {
        SCOPED_TRACE(name);
        testing::ExampleScene scene(name);
        StoreyExportRequest request;
        request.firstStorey = 0;
        request.lastStorey = 1;
        request.windowSize = scene.windowSize();
        request.cars = true;
        request.carTimeMs = 5000;  // at rest, as the command line exports them and the navmesh has them
        ExportScene exported = exportStoreys(scene.layers(), request);
        std::string error;
        // The navmesh becomes part of the exported scene and so of the file too, which is why its
        // node is skipped by name when the triangles are collected; otherwise Recast would be
        // handed the answer as floor.
        ASSERT_TRUE(addWindowNavmesh(exported, scene.layers(), request, error)) << error;
        const double program = programNavmeshArea(exported);

        const std::string bytes = writeGltf(exported, true);
        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        std::string err, warn;
        ASSERT_TRUE(loader.LoadBinaryFromMemory(&model, &err, &warn,
                                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<unsigned>(bytes.size())))
            << err;
        std::vector<float> triangles;
        std::array<double, 16> identity{};
        identity[0] = identity[5] = identity[10] = identity[15] = 1;
        for (const int root : model.scenes.at(0).nodes)
            collectPlaced(model, root, identity, kNavmeshNodeName, triangles);
        const double recast = recastWalkableArea(triangles, request.firstStorey, request.lastStorey);
        // Guards the ratio below, which would mean little for a navmesh that is empty or nearly
        // so.
        EXPECT_GT(program, 50.0);
        // For a navmesh of 200 square metres, Recast may find from 194 to 206.
        EXPECT_NEAR(recast / program, 1.0, 0.03)
            << "Recast on the file: " << recast << " m^2, the program's navmesh: " << program << " m^2";
    }
}

}  // namespace
}  // namespace towerloom
