// The glTF and OBJ writers: frames, names, materials and counts survive a read-back.
#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include "export/SceneWriters.h"

namespace towerloom {
namespace {

// Two nodes: a triangle and a quad-like pair in one material, one empty node.
ExportScene smallScene() {
    ExportScene scene;
    // Primitives refer to materials by position in this list: 0 is the colour, 1 is collision. The
    // colour's name spells its bytes in hex, ca = 202 and 84 = 132.
    scene.materials = {{"colour_ca8400", {202 / 255.0f, 132 / 255.0f, 0.0f}}, {"collision", {0.9f, 0.1f, 0.1f}}};
    ExportNode storey{"storey 3", {}};
    storey.primitiveFor(0).addTriangle({0, 0, 6}, {1, 0, 6}, {0, 1, 6}, {0, 0, 1});
    storey.primitiveFor(1).addTriangle({0, 0, 6}, {0, 2, 6}, {0, 0, 7}, {-1, 0, 0});
    // Asking for material 1 again extends the same primitive, which is why the read-back expects
    // two primitives and six indices in the second.
    storey.primitiveFor(1).addTriangle({0, 0, 7}, {0, 2, 6}, {0, 2, 7}, {-1, 0, 0});
    // push_back copies the node, so its triangles have to be added before this line.
    scene.nodes.push_back(storey);
    scene.nodes.push_back({"cars", {}});
    return scene;
}

TEST(GltfWriter, BinaryAndTextReadBackWithNamesMaterialsAndYUp) {
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "glb" : "gltf");
        const std::string bytes = writeGltf(smallScene(), binary);
        ASSERT_FALSE(bytes.empty());
        // The scene is built afresh for the second call, so equal bytes also show that nothing
        // depends on the particular scene object.
        EXPECT_EQ(bytes, writeGltf(smallScene(), binary)) << "the same scene must give the same bytes";

        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        std::string err, warn;
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, data, bytes.size())
                               : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), bytes.size(), "");
        ASSERT_TRUE(ok) << err;
        ASSERT_EQ(model.nodes.size(), 2u);
        EXPECT_EQ(model.nodes[0].name, "storey 3");
        EXPECT_EQ(model.nodes[1].name, "cars");
        EXPECT_EQ(model.nodes[1].mesh, -1);  // nothing to hold
        ASSERT_EQ(model.materials.size(), 2u);
        EXPECT_EQ(model.materials[1].name, "collision");
        // sRGB 202/255 becomes linear.
        EXPECT_NEAR(model.materials[0].pbrMetallicRoughness.baseColorFactor[0], 0.5906, 1e-3);
        // The program draws both sides of every face; a reader that culls back faces must too.
        for (const tinygltf::Material& material : model.materials) EXPECT_TRUE(material.doubleSided) << material.name;
        const tinygltf::Mesh& mesh = model.meshes[static_cast<size_t>(model.nodes[0].mesh)];
        ASSERT_EQ(mesh.primitives.size(), 2u);
        const tinygltf::Accessor& positions =
            model.accessors[static_cast<size_t>(mesh.primitives[0].attributes.at("POSITION"))];
        EXPECT_EQ(positions.count, 3u);
        // z up (0, 1, 6) becomes y up (0, 6, -1): bounds tell.
        EXPECT_EQ(positions.minValues, (std::vector<double>{0, 6, -1}));
        // Each point (x, y, z) is written as (x, z, -y). The corners become (0, 6, 0), (1, 6, 0)
        // and (0, 6, -1), so the largest z is 0 while the smallest is -1.
        EXPECT_EQ(positions.maxValues, (std::vector<double>{1, 6, 0}));
        const tinygltf::Accessor& indices = model.accessors[static_cast<size_t>(mesh.primitives[1].indices)];
        EXPECT_EQ(indices.count, 6u);
    }
}

TEST(ObjWriter, WritesYUpVerticesNormalsFacesAndItsMaterialLibrary) {
    ExportScene scene = smallScene();
    // Cutting down to one node and one primitive keeps the expected text short. The material list
    // stays whole, so the library must still name collision although no remaining face uses it.
    scene.nodes.resize(1);
    scene.nodes[0].primitives.resize(1);
    const ObjFiles files = writeObj(scene, "tower.mtl");
    // The whole text is compared, so number format and line order count too. The space in the node
    // name becomes an underscore, the normal (0, 0, 1) turns to (0, 1, 0), and face indices start
    // at 1.
    EXPECT_EQ(files.obj,
              "# Towerloom 1.88, y up, one cell = one metre\n"
              "mtllib tower.mtl\n"
              "o storey_3\n"
              "v 0 6 0\n"
              "v 1 6 0\n"
              "v 0 6 -1\n"
              "vn 0 1 0\n"
              "vn 0 1 0\n"
              "vn 0 1 0\n"
              "usemtl colour_ca8400\n"
              "f 1//1 2//2 3//3\n");
    // Here the colour stays as given, 202/255 = 0.7921569 and 132/255 = 0.5176471, unlike the glTF
    // factor, which is made linear.
    EXPECT_NE(files.mtl.find("newmtl colour_ca8400\nKd 0.7921569 0.5176471 0\n"), std::string::npos) << files.mtl;
    EXPECT_NE(files.mtl.find("newmtl collision\n"), std::string::npos);
}

}  // namespace
}  // namespace towerloom
