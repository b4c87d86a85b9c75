// Parts that repeat are written once: every shaft of a storey is a node of its own at the shaft's
// centre, shafts that look alike share one mesh (and parts alike share their data), and a reader
// that places every node sees the very triangles the file held before any was shared.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "export/SceneWriters.h"
#include "export/StoreyExport.h"
#include "export/gltf_accessors.h"
#include "persistence/example_scenes.h"

namespace towerloom {
namespace {

using testing::accessorComponent;

tinygltf::Model readSharedBack(const std::string& bytes) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    EXPECT_TRUE(loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size())))
        << err;
    return model;
}

// One corner as a reader places it: position in the file's frame, the normal as stored, material.
using PlacedCorner = std::array<double, 7>;
using PlacedTriangle = std::array<PlacedCorner, 3>;

// Every triangle of node `index` and beneath it, placed by the nodes' translations, rotations and
// scales, each turned to start at its least corner (winding kept), the list sorted.
void expandPlaced(const tinygltf::Model& model, int index, const std::array<double, 16>& parent,
                  std::vector<PlacedTriangle>& out) {
    const tinygltf::Node& node = model.nodes.at(static_cast<size_t>(index));
    const auto get = [](const std::vector<double>& v, size_t k, double otherwise) {
        return v.empty() ? otherwise : v[k];
    };
    const double qx = get(node.rotation, 0, 0), qy = get(node.rotation, 1, 0), qz = get(node.rotation, 2, 0),
                 qw = get(node.rotation, 3, 1);
    const double r[9] = {1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qz * qw),     2 * (qx * qz - qy * qw),
                         2 * (qx * qy - qz * qw),     1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz + qx * qw),
                         2 * (qx * qz + qy * qw),     2 * (qy * qz - qx * qw),     1 - 2 * (qx * qx + qy * qy)};
    std::array<double, 16> local{};
    for (size_t col = 0; col < 3; ++col)
        for (size_t row = 0; row < 3; ++row) local[col * 4 + row] = r[col * 3 + row] * get(node.scale, col, 1);
    for (size_t row = 0; row < 3; ++row) local[12 + row] = get(node.translation, row, 0);
    local[15] = 1;
    std::array<double, 16> world{};
    for (size_t col = 0; col < 4; ++col)
        for (size_t row = 0; row < 4; ++row)
            for (size_t k = 0; k < 4; ++k) world[col * 4 + row] += parent[k * 4 + row] * local[col * 4 + k];
    if (node.mesh >= 0) {
        for (const tinygltf::Primitive& p : model.meshes.at(static_cast<size_t>(node.mesh)).primitives) {
            const tinygltf::Accessor& positions = model.accessors.at(static_cast<size_t>(p.attributes.at("POSITION")));
            const tinygltf::Accessor& normals = model.accessors.at(static_cast<size_t>(p.attributes.at("NORMAL")));
            const tinygltf::Accessor& indices = model.accessors.at(static_cast<size_t>(p.indices));
            for (size_t t = 0; t + 2 < indices.count; t += 3) {
                PlacedTriangle tri{};
                for (size_t c = 0; c < 3; ++c) {
                    const auto v = static_cast<size_t>(accessorComponent(model, indices, t + c, 0));
                    double q[3];
                    for (int a = 0; a < 3; ++a) q[a] = accessorComponent(model, positions, v, a);
                    for (size_t row = 0; row < 3; ++row)
                        tri[c][row] =
                            world[row] * q[0] + world[4 + row] * q[1] + world[8 + row] * q[2] + world[12 + row];
                    for (int a = 0; a < 3; ++a)
                        tri[c][3 + static_cast<size_t>(a)] = accessorComponent(model, normals, v, a);
                    tri[c][6] = p.material;
                }
                std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
                out.push_back(tri);
            }
        }
    }
    for (const int child : node.children) expandPlaced(model, child, world, out);
}

std::vector<PlacedTriangle> placedTriangles(const tinygltf::Model& model) {
    std::vector<PlacedTriangle> out;
    std::array<double, 16> identity{};
    identity[0] = identity[5] = identity[10] = identity[15] = 1;
    for (const int root : model.scenes.at(0).nodes) expandPlaced(model, root, identity, out);
    std::sort(out.begin(), out.end());
    return out;
}

// The scene as it would be written with nothing shared.
ExportScene withoutRepeats(ExportScene scene) {
    for (ExportNode& node : scene.nodes) node.repeats.clear();
    return scene;
}

// The shafts' nodes of a read-back file by name, and what each one's mesh holds in its own frame
// (accessor data, not indices into the file).
struct ShaftNodes {
    std::map<std::string, int> meshOf;
    std::map<int, std::vector<PlacedTriangle>> meshContent;
};

ShaftNodes shaftNodes(const tinygltf::Model& model) {
    ShaftNodes out;
    std::array<double, 16> identity{};
    identity[0] = identity[5] = identity[10] = identity[15] = 1;
    for (size_t k = 0; k < model.nodes.size(); ++k) {
        const tinygltf::Node& node = model.nodes[k];
        if (node.name.rfind("storey ", 0) != 0 || node.name.find(" shaft ") == std::string::npos || node.mesh < 0)
            continue;  // not a shaft (cars are named "car storey 3 shaft ...")
        out.meshOf[node.name] = node.mesh;
        tinygltf::Model alone = model;  // the mesh's triangles where the node's own place is the origin
        tinygltf::Node& bare = alone.nodes[k];
        bare.translation.clear();
        bare.children.clear();
        std::vector<PlacedTriangle> content;
        expandPlaced(alone, static_cast<int>(k), identity, content);
        out.meshContent[node.mesh] = content;
    }
    return out;
}

TEST(SharedParts, EachDistinctShaftIsWrittenOnceAndReadersSeeTheSameTriangles) {
    testing::ExampleScene scene("shaft_tower.xml");
    StoreyExportRequest request;
    request.firstStorey = 0;
    request.lastStorey = 2;
    request.windowSize = 16;
    request.focusX = 5.0f;
    request.cars = true;
    const ExportScene exported = exportStoreys(scene.layers(), request);
    size_t shafts = 0;
    for (const ExportNode& node : exported.nodes) shafts += node.repeats.size();
    ASSERT_GT(shafts, 10u) << "the tower has several shafts a storey";

    const std::string shared = writeGltf(exported, true);
    const std::string flat = writeGltf(withoutRepeats(exported), true);
    EXPECT_LT(shared.size(), flat.size() / 2) << "shared " << shared.size() << " bytes, flat " << flat.size();
    const tinygltf::Model model = readSharedBack(shared);
    const std::vector<PlacedTriangle> placed = placedTriangles(model);
    EXPECT_EQ(placed.size(), exported.triangleCount());
    EXPECT_TRUE(placed == placedTriangles(readSharedBack(flat)))
        << "the placed triangles differ from the unshared file's";

    // One node per shaft; no two meshes hold the same shaft; shafts alike do share one.
    const ShaftNodes nodes = shaftNodes(model);
    EXPECT_EQ(nodes.meshOf.size(), shafts);
    std::set<std::vector<PlacedTriangle>> distinct;
    for (const auto& [mesh, content] : nodes.meshContent) {
        EXPECT_FALSE(content.empty());
        EXPECT_TRUE(distinct.insert(content).second) << "mesh " << mesh << " repeats another shaft's mesh";
    }
    EXPECT_LT(nodes.meshContent.size(), shafts) << "no shaft shares its mesh";
    // Each distinct primitive's data is there once: parts alike (the poles) use one accessor.
    std::map<std::vector<PlacedTriangle>, std::set<int>> accessorsOfPart;
    for (const auto& [mesh, content] : nodes.meshContent) {
        for (const tinygltf::Primitive& p : model.meshes.at(static_cast<size_t>(mesh)).primitives) {
            tinygltf::Model one = model;
            one.meshes[static_cast<size_t>(mesh)].primitives = {p};
            tinygltf::Node holder;
            holder.mesh = mesh;
            one.nodes.push_back(holder);
            std::vector<PlacedTriangle> part;
            std::array<double, 16> identity{};
            identity[0] = identity[5] = identity[10] = identity[15] = 1;
            expandPlaced(one, static_cast<int>(one.nodes.size() - 1), identity, part);
            std::sort(part.begin(), part.end());
            accessorsOfPart[part].insert(p.attributes.at("POSITION"));
        }
    }
    for (const auto& [part, accessors] : accessorsOfPart) EXPECT_EQ(accessors.size(), 1u);
}

// Hand-made repeats: two alike at different places and one that differs, beside a node triangle.
TEST(SharedParts, RepeatsAlikeShareAMeshAndABrokenSpanStaysInItsNode) {
    ExportScene scene;
    scene.materials = {{"a", {1, 0, 0}}, {"b", {0, 1, 0}}};
    ExportNode storey{"storey 0", {}};
    storey.hasCells = true;
    storey.cells = {0, 0, 0, 16, 16};
    ExportPrimitive& p = storey.primitiveFor(0);
    const auto block = [&p, &storey](const std::string& name, float x, float y, float lean) {
        ExportRepeat repeat{name, {x, y, 0.0f}, {}};
        ExportSpan span{0, static_cast<std::uint32_t>(p.vertexCount()), 6, static_cast<std::uint32_t>(p.indices.size()),
                        6};
        p.addTriangle({x, y, 0}, {x + 1, y, 0}, {x, y + 1, lean}, {0, 0, 1});
        p.addTriangle({x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, lean}, {0, 0, 1});
        repeat.spans.push_back(span);
        storey.repeats.push_back(repeat);
    };
    p.addTriangle({8, 8, 0}, {9, 8, 0}, {8, 9, 0}, {0, 0, 1});
    block("storey 0 shaft 2,2", 2, 2, 0);
    block("storey 0 shaft 5,11", 5, 11, 0);
    block("storey 0 shaft 12,3", 12, 3, 0.5f);
    block("storey 0 shaft 3,12", 3, 12, 0);
    storey.repeats.back().spans[0].vertexCount = 2;  // names a vertex beyond its span: left in the node
    scene.nodes.push_back(storey);

    const std::string shared = writeGltf(scene, true);
    const tinygltf::Model model = readSharedBack(shared);
    EXPECT_TRUE(placedTriangles(model) == placedTriangles(readSharedBack(writeGltf(withoutRepeats(scene), true))));
    const ShaftNodes nodes = shaftNodes(model);
    ASSERT_EQ(nodes.meshOf.size(), 3u);
    EXPECT_EQ(nodes.meshOf.at("storey 0 shaft 2,2"), nodes.meshOf.at("storey 0 shaft 5,11"));
    EXPECT_NE(nodes.meshOf.at("storey 0 shaft 2,2"), nodes.meshOf.at("storey 0 shaft 12,3"));
    EXPECT_EQ(nodes.meshOf.count("storey 0 shaft 3,12"), 0u);
}

}  // namespace
}  // namespace towerloom
