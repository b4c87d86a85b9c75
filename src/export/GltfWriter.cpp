/*
 * Serialises an ExportScene as glTF 2.0, either as JSON text or as binary GLB. All vertex and
 * index data goes into one buffer: addView appends bytes and describes them, accessors give those
 * bytes a type and a count, and primitives refer to the accessors by index. Coordinates are turned
 * from z up to y up on the way, and the finished model is written to a string in memory.
 */
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "export/SceneWriters.h"
#include "serial/Version.h"

namespace towerloom {
namespace {

// Texel colours are sRGB bytes; glTF base colours are linear.
double linearFromSrgb(float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Appends `bytes` to the buffer, 4-byte aligned, and returns a view of them.
int addView(tinygltf::Model& model, const void* bytes, size_t size, int target) {
    // Buffer 0 must already exist, and writeGltf creates it before the first call. With 10 bytes
    // present, two zeros are added and the view starts at 12; glTF wants accessor data aligned to
    // its component size.
    std::vector<unsigned char>& data = model.buffers[0].data;
    while (data.size() % 4 != 0) data.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    // The length counts only the caller's bytes, so padding belongs to no view.
    view.byteLength = size;
    view.target = target;
    const auto* p = static_cast<const unsigned char*>(bytes);
    data.insert(data.end(), p, p + size);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size() - 1);
}

// Returns the new accessor's index, which is what the primitive's attributes store. The values are
// packed x, y, z, so the count is a third of the floats.
int addVec3Accessor(tinygltf::Model& model, const std::vector<float>& values, bool withBounds) {
    tinygltf::Accessor accessor;
    accessor.bufferView = addView(model, values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.type = TINYGLTF_TYPE_VEC3;
    accessor.count = values.size() / 3;
    // glTF requires minimum and maximum on POSITION accessors but not on normals. They are taken
    // from the values already turned to y up, one component at a time through k % 3.
    if (withBounds) {
        std::vector<double> lo(3, std::numeric_limits<double>::max()), hi(3, std::numeric_limits<double>::lowest());
        for (size_t k = 0; k < values.size(); ++k) {
            lo[k % 3] = std::min(lo[k % 3], static_cast<double>(values[k]));
            hi[k % 3] = std::max(hi[k % 3], static_cast<double>(values[k]));
        }
        accessor.minValues = lo;
        accessor.maxValues = hi;
    }
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

// (x, y, z) with z up -> (x, z, -y) with y up.
std::vector<float> yUp(const std::vector<float>& zUp) {
    // This is a rotation, not a mirroring, so triangles keep their winding and normals can take
    // the same path: (1, 2, 3) becomes (1, 3, -2).
    std::vector<float> out(zUp.size());
    for (size_t k = 0; k + 2 < zUp.size(); k += 3) {
        out[k] = zUp[k];
        out[k + 1] = zUp[k + 2];
        out[k + 2] = zUp[k + 1] == 0.0f ? 0.0f : -zUp[k + 1];  // no negative zero in the file
    }
    return out;
}

}  // namespace

std::string writeGltf(const ExportScene& scene, bool binary) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = std::string("Towerloom ") + kVersionText;
    model.buffers.emplace_back();

    // Materials are written one for one and in order, because ExportPrimitive::material is used
    // below as the glTF material index unchanged.
    for (const ExportMaterial& m : scene.materials) {
        tinygltf::Material material;
        material.name = m.name;
        material.pbrMetallicRoughness.baseColorFactor = {linearFromSrgb(m.colour[0]), linearFromSrgb(m.colour[1]),
                                                         linearFromSrgb(m.colour[2]), 1.0};
        // glTF takes a missing metallic factor as 1, which would make every surface look like
        // metal.
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = 1.0;
        // The program culls no face: every face is seen from both sides, so an engine that culls
        // back faces must not drop any (the cars' floors face down, seen from above).
        material.doubleSided = true;
        model.materials.push_back(material);
    }

    tinygltf::Scene root;
    root.name = "Towerloom";
    for (const ExportNode& n : scene.nodes) {
        tinygltf::Mesh mesh;
        mesh.name = n.name;
        for (const ExportPrimitive& p : n.primitives) {
            // A primitive without indices would need accessors of zero elements, which glTF does
            // not allow.
            if (p.indices.empty()) continue;
            tinygltf::Primitive primitive;
            primitive.mode = TINYGLTF_MODE_TRIANGLES;
            primitive.material = p.material;
            primitive.attributes["POSITION"] = addVec3Accessor(model, yUp(p.positions), true);
            primitive.attributes["NORMAL"] = addVec3Accessor(model, yUp(p.normals), false);
            tinygltf::Accessor indices;
            indices.bufferView = addView(model, p.indices.data(), p.indices.size() * sizeof(std::uint32_t),
                                         TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
            indices.type = TINYGLTF_TYPE_SCALAR;
            // Indices count from the primitive's own first vertex, so they need no offset although
            // all primitives share the buffer.
            indices.count = p.indices.size();
            model.accessors.push_back(indices);
            primitive.indices = static_cast<int>(model.accessors.size() - 1);
            mesh.primitives.push_back(primitive);
        }
        tinygltf::Node node;
        node.name = n.name;
        // A node left without primitives is still written under its name but refers to no mesh,
        // since a glTF mesh must hold at least one primitive.
        if (!mesh.primitives.empty()) {
            model.meshes.push_back(mesh);
            node.mesh = static_cast<int>(model.meshes.size() - 1);
        }
        model.nodes.push_back(node);
        root.nodes.push_back(static_cast<int>(model.nodes.size() - 1));
    }
    model.scenes.push_back(root);
    model.defaultScene = 0;
    while (model.buffers[0].data.size() % 4 != 0) model.buffers[0].data.push_back(0);
    // A scene without triangles leaves the buffer empty, and glTF allows no buffer of zero bytes.
    if (model.buffers[0].data.empty()) model.buffers.clear();

    tinygltf::TinyGLTF gltf;
    std::ostringstream out;
    // Text output is indented and binary output is not. An empty string is the only sign of
    // failure, so callers must test for it.
    if (!gltf.WriteGltfSceneToStream(&model, out, !binary, binary)) return std::string();
    return out.str();
}

}  // namespace towerloom
