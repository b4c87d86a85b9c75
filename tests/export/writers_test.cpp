// The glTF and OBJ writers: frames, names, materials, places and counts survive a read-back, and
// a compressed file decodes to the plain file's vertices and triangles.
#include <gtest/gtest.h>
#include <meshoptimizer.h>
#include <tiny_gltf.h>

#include <cstring>

#include "export/SceneWriters.h"

namespace towerloom {
namespace {

// A storey of two materials (one triangle; a wall of two triangles sharing two corners), an
// empty cars node and a material nothing uses.
ExportScene smallScene() {
    ExportScene scene;
    // A primitive refers to a material by its index in this list, so the order matters: storey 3
    // uses 0 and 2, and index 1 stays unused. The colours are sRGB values from 0 to 1; the name
    // colour_ca8400 spells the first one in hex (ca = 202, 84 = 132, 00 = 0).
    scene.materials = {{"colour_ca8400", {202 / 255.0f, 132 / 255.0f, 0.0f}},
                       {"unused", {1.0f, 1.0f, 1.0f}},
                       {"collision", {0.9f, 0.1f, 0.1f}}};
    ExportNode storey{"storey 3", {}};
    storey.hasCells = true;
    // The storey number comes first, then the window of cells. The read-back below finds the
    // number under its own key and 14 at index 2 of the cells array, so that array starts at -2.
    storey.cells = {3, -2, -1, 14, 15};
    storey.primitiveFor(0).addTriangle({0, 0, 6}, {1, 0, 6}, {0, 1, 6}, {0, 0, 1});
    // Both calls with material 2 must add to one primitive. The two triangles share (0, 2, 6) and
    // (0, 0, 7) with the same normal, so six corners hold only four distinct vertices.
    storey.primitiveFor(2).addTriangle({0, 0, 6}, {0, 2, 6}, {0, 0, 7}, {-1, 0, 0});
    storey.primitiveFor(2).addTriangle({0, 0, 7}, {0, 2, 6}, {0, 2, 7}, {-1, 0, 0});
    scene.nodes.push_back(storey);
    scene.nodes.push_back({"cars", {}, ExportRole::Cars});
    return scene;
}

// Parses from memory and returns the loader's verdict, with the reason for a failure in `err`;
// warnings are dropped. `binary` must match the option the bytes were written with, as the two
// containers need different loader calls.
bool load(const std::string& bytes, bool binary, tinygltf::Model& model, std::string& err) {
    tinygltf::TinyGLTF loader;
    std::string warn;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return binary
               ? loader.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned>(bytes.size()))
               : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), "");
}

// The bytes of a buffer view; a compressed one decoded with meshoptimizer, as a reader does.
std::vector<unsigned char> viewBytes(const tinygltf::Model& model, int index) {
    // The checked at() turns a missing view (index -1 becomes a huge size_t) into an exception
    // that fails the test, not a stray read.
    const tinygltf::BufferView& view = model.bufferViews.at(static_cast<size_t>(index));
    const auto found = view.extensions.find("EXT_meshopt_compression");
    if (found == view.extensions.end()) {
        const auto& data = model.buffers.at(static_cast<size_t>(view.buffer)).data;
        return {data.begin() + static_cast<long>(view.byteOffset),
                data.begin() + static_cast<long>(view.byteOffset + view.byteLength)};
    }
    // For a compressed view the extension object locates the encoded bytes, through its own
    // buffer, offset and length. Its count and byteStride describe the decoded data, so their
    // product is the size of the output.
    const tinygltf::Value& c = found->second;
    const auto& source = model.buffers.at(static_cast<size_t>(c.Get("buffer").GetNumberAsInt())).data;
    const auto* encoded = source.data() + c.Get("byteOffset").GetNumberAsInt();
    const auto encodedSize = static_cast<size_t>(c.Get("byteLength").GetNumberAsInt());
    const auto count = static_cast<size_t>(c.Get("count").GetNumberAsInt());
    const auto stride = static_cast<size_t>(c.Get("byteStride").GetNumberAsInt());
    std::vector<unsigned char> out(count * stride);
    // Index data needs its own codec: there `count` is the number of indices and `stride` the
    // bytes of one index. For vertices they are the number of vertices and the bytes of one
    // vertex. Both decoders return 0 on success.
    const int result = c.Get("mode").Get<std::string>() == "TRIANGLES"
                           ? meshopt_decodeIndexBuffer(out.data(), count, stride, encoded, encodedSize)
                           : meshopt_decodeVertexBuffer(out.data(), count, stride, encoded, encodedSize);
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. After a failure the caller still gets a buffer of the full size.
    EXPECT_EQ(result, 0) << "view " << index << " does not decode";
    return out;
}

// Positions and normals run in parallel, one entry per vertex. A triangle corner is reached
// through `indices`, so tests must not rely on the vertex order itself.
struct ReadPrimitive {
    std::vector<std::array<double, 3>> positions, normals;  // in the file's frame, metres
    std::vector<std::uint32_t> indices;
};

// A primitive of the mesh under `node` read back: positions through the node and its mesh node's
// transforms, normals dequantised.
ReadPrimitive readPrimitive(const tinygltf::Model& model, const tinygltf::Node& node, size_t k) {
    EXPECT_EQ(node.children.size(), 1u);
    // A place is split over two nodes: the outer one carries the translation in metres, its only
    // child the mesh and the scale that undoes the quantisation. Both are needed to get a corner
    // back.
    const tinygltf::Node& holder = model.nodes.at(static_cast<size_t>(node.children.at(0)));
    const tinygltf::Primitive& p = model.meshes.at(static_cast<size_t>(holder.mesh)).primitives.at(k);
    ReadPrimitive out;
    const auto attribute = [&](const char* name, bool position) {
        const tinygltf::Accessor& a = model.accessors.at(static_cast<size_t>(p.attributes.at(name)));
        const std::vector<unsigned char> bytes = viewBytes(model, a.bufferView);
        // The stride is the buffer view's own even when the data is compressed, so it has to agree
        // with the extension's byteStride that viewBytes decodes with. Vertex v is read at v *
        // stride from the start of the view.
        const size_t stride = static_cast<size_t>(model.bufferViews[static_cast<size_t>(a.bufferView)].byteStride);
        std::vector<std::array<double, 3>> values;
        for (size_t v = 0; v < a.count; ++v) {
            std::array<double, 3> value{};
            for (int c = 0; c < 3; ++c) {
                if (position) {
                    EXPECT_EQ(a.componentType, TINYGLTF_COMPONENT_TYPE_SHORT);
                    std::int16_t q;
                    // Copied out because the bytes need not be aligned for a 16-bit read.
                    std::memcpy(&q, &bytes[v * stride + 2 * static_cast<size_t>(c)], 2);
                    // The stored integer is scaled first, then moved. With a scale of 1/1024, x =
                    // 1 in a node at -2 is stored as 3072 and comes back as 3072 / 1024 - 2 = 1.
                    value[c] =
                        q * holder.scale.at(static_cast<size_t>(c)) + node.translation.at(static_cast<size_t>(c));
                } else {
                    EXPECT_EQ(a.componentType, TINYGLTF_COMPONENT_TYPE_BYTE);
                    EXPECT_TRUE(a.normalized);
                    // The byte must be read as signed before the division: 127 gives 1.0, while
                    // 129 is -127 and gives -1.0.
                    value[c] = static_cast<std::int8_t>(bytes[v * stride + static_cast<size_t>(c)]) / 127.0;
                }
            }
            values.push_back(value);
        }
        return values;
    };
    out.positions = attribute("POSITION", true);
    out.normals = attribute("NORMAL", false);
    const tinygltf::Accessor& a = model.accessors.at(static_cast<size_t>(p.indices));
    EXPECT_EQ(a.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) << "few vertices: 16-bit indices";
    const std::vector<unsigned char> bytes = viewBytes(model, a.bufferView);
    // Indices are packed without gaps, two bytes each, which holds only for the 16-bit type
    // checked above.
    for (size_t k2 = 0; k2 < a.count; ++k2) {
        std::uint16_t i;
        std::memcpy(&i, &bytes[2 * k2], 2);
        out.indices.push_back(i);
    }
    return out;
}

TEST(GltfWriter, ReadsBackWithPlacesQuantisedCornersMergedAndOnlyUsedMaterials) {
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "glb" : "gltf");
        GltfOptions options;
        options.binary = binary;
        const std::string bytes = writeGltf(smallScene(), options);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, writeGltf(smallScene(), options)) << "the same scene must give the same bytes";

        tinygltf::Model model;
        std::string err;
        ASSERT_TRUE(load(bytes, binary, model, err)) << err;
        // Compares the whole list, so an extra required extension, such as the compression one in
        // a plain file, fails too.
        EXPECT_EQ(model.extensionsRequired, (std::vector<std::string>{"KHR_mesh_quantization"}));
        ASSERT_EQ(model.scenes.at(0).nodes.size(), 1u) << "a cars node without cars is left out";
        const tinygltf::Node& storey = model.nodes.at(static_cast<size_t>(model.scenes[0].nodes[0]));
        EXPECT_EQ(storey.name, "storey 3");
        EXPECT_EQ(model.nodes.at(static_cast<size_t>(storey.children.at(0))).name, "storey 3 mesh");
        // Its place: the first cell's centre on the floor of storey 3, (-2, 6, 1) with y up.
        EXPECT_EQ(storey.translation, (std::vector<double>{-2, 6, 1}));
        EXPECT_EQ(storey.extras.Get("storey").GetNumberAsInt(), 3);
        EXPECT_EQ(storey.extras.Get("cells").Get(2).GetNumberAsInt(), 14);

        // Dropping index 1 moves "collision" from 2 to 1, so an index into the scene's materials
        // is not an index into the file's.
        ASSERT_EQ(model.materials.size(), 2u) << "the unused material is not written";
        EXPECT_EQ(model.materials[1].name, "collision");
        EXPECT_NEAR(model.materials[0].pbrMetallicRoughness.baseColorFactor[0], 0.5906,
                    1e-3);  // sRGB 202 is linear 0.59
        for (const tinygltf::Material& material : model.materials) EXPECT_TRUE(material.doubleSided) << material.name;

        const ReadPrimitive floor = readPrimitive(model, storey, 0);
        ASSERT_EQ(floor.positions.size(), 3u);
        // z up (0, 1, 6) becomes y up (0, 6, -1), to within the grid's half step.
        const std::array<double, 3> expected[3] = {{0, 6, 0}, {1, 6, 0}, {0, 6, -1}};
        for (size_t v = 0; v < 3; ++v) {
            // Looked up through the indices: the writer may reorder vertices, but this triangle
            // must keep its corners in the order they were added.
            const std::array<double, 3>& got = floor.positions[floor.indices[v]];
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[v][c], 1.0 / 2048) << v << " " << c;
            // The floor's normal (0, 0, 1) turns with the axes to (0, 1, 0), so its 1 is in
            // component 1.
            EXPECT_NEAR(floor.normals[floor.indices[v]][1], 1.0, 1e-6);
        }
        const ReadPrimitive wall = readPrimitive(model, storey, 1);
        EXPECT_EQ(wall.indices.size(), 6u);
        EXPECT_EQ(wall.positions.size(), 4u) << "the two triangles' shared corners are one vertex each";
    }
}

TEST(GltfWriter, CompressedDecodesToThePlainFile) {
    // Both files are loaded as binary below, so this test relies on binary output being the
    // default of GltfOptions.
    GltfOptions plainOptions, packedOptions;
    packedOptions.compress = true;
    tinygltf::Model plain, packed;
    std::string err;
    ASSERT_TRUE(load(writeGltf(smallScene(), plainOptions), true, plain, err)) << err;
    ASSERT_TRUE(load(writeGltf(smallScene(), packedOptions), true, packed, err)) << err;
    EXPECT_EQ(packed.extensionsRequired,
              (std::vector<std::string>{"KHR_mesh_quantization", "EXT_meshopt_compression"}));
    for (size_t k = 0; k < 2; ++k) {
        const ReadPrimitive a = readPrimitive(plain, plain.nodes.at(static_cast<size_t>(plain.scenes[0].nodes[0])), k);
        const ReadPrimitive b =
            readPrimitive(packed, packed.nodes.at(static_cast<size_t>(packed.scenes[0].nodes[0])), k);
        // The same triangles, corner for corner (the encoder may order vertices its own way).
        ASSERT_EQ(a.indices.size(), b.indices.size());
        // A multiset ignores the order of corners but counts repeats: the wall's two shared
        // corners must each appear twice. The doubles are compared exactly, so both files must
        // hold the same quantised values and the same transforms.
        std::multiset<std::array<double, 6>> cornersA, cornersB;
        for (size_t i = 0; i < a.indices.size(); ++i) {
            const auto& pa = a.positions[a.indices[i]];
            const auto& pb = b.positions[b.indices[i]];
            cornersA.insert({pa[0], pa[1], pa[2], a.normals[a.indices[i]][0], a.normals[a.indices[i]][1], 0});
            cornersB.insert({pb[0], pb[1], pb[2], b.normals[b.indices[i]][0], b.normals[b.indices[i]][1], 0});
        }
        EXPECT_EQ(cornersA, cornersB) << "primitive " << k;
    }
}

TEST(GltfWriter, EngineNamesMakeCollidersAndNavmeshesOnImport) {
    // The role picks the marking and the engine its form: Godot and Unity take suffixes, Unreal a
    // prefix on the collision node alone, and Default leaves both names as they are.
    const struct {
        EngineNames names;
        const char* collision;
        const char* navmesh;
    } cases[] = {{EngineNames::Default, "collision", "navmesh"},
                 {EngineNames::Godot, "collision-colonly", "navmesh-navmesh"},
                 {EngineNames::Unreal, "UCX_collision", "navmesh"},
                 {EngineNames::Unity, "collision_collider", "navmesh_navmesh"}};
    for (const auto& c : cases) {
        EXPECT_EQ(engineNodeName("collision", ExportRole::Collision, c.names), c.collision);
        EXPECT_EQ(engineNodeName("navmesh", ExportRole::Navmesh, c.names), c.navmesh);
        EXPECT_EQ(engineNodeName("storey 3", ExportRole::Structure, c.names), "storey 3") << "other nodes keep theirs";
    }
}

TEST(ObjWriter, WritesYUpMergedVerticesLinearColoursAndOnlyUsedMaterials) {
    ExportScene scene = smallScene();
    // Keeps the storey and drops the cars node; the next line drops the wall, the only user of
    // "collision", so that material must vanish from the .mtl as well.
    scene.nodes.resize(1);
    scene.nodes[0].primitives.resize(1);
    // Adds one new vertex, (-1, 0, 6), so the file has four vertices and the second face reuses 1
    // and 3.
    scene.nodes[0].primitiveFor(0).addTriangle({0, 0, 6}, {0, 1, 6}, {-1, 0, 6}, {0, 0, 1});  // shares two corners
    const ObjFiles files = writeObj(scene, "tower.mtl");
    // The exact text fixes several rules: the space in the node's name becomes an underscore,
    // indices count from 1, and each vertex has its own normal line under the same number, even
    // when normals repeat. Turning y into -z must not print a zero as "-0".
    EXPECT_EQ(files.obj,
              "# Towerloom 1.88, y up, one cell = one metre\n"
              "mtllib tower.mtl\n"
              "o storey_3\n"
              "v 0 6 0\n"
              "v 1 6 0\n"
              "v 0 6 -1\n"
              "v -1 6 0\n"
              "vn 0 1 0\n"
              "vn 0 1 0\n"
              "vn 0 1 0\n"
              "vn 0 1 0\n"
              "usemtl colour_ca8400\n"
              "f 1//1 2//2 3//3\n"
              "f 1//1 3//3 4//4\n");
    // sRGB (202, 132, 0) as linear values.
    EXPECT_NE(files.mtl.find("newmtl colour_ca8400\nKd 0.5906 0.2307 0\n"), std::string::npos) << files.mtl;
    EXPECT_EQ(files.mtl.find("newmtl unused"), std::string::npos) << files.mtl;
    EXPECT_EQ(files.mtl.find("newmtl collision"), std::string::npos) << files.mtl;
}

}  // namespace
}  // namespace towerloom
