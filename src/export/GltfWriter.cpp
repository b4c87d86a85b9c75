// The glTF writer. The document is built with nlohmann::json (the JSON library tinygltf itself
// uses) and the binary chunk assembled once, in place: tinygltf's model cannot hold a buffer
// that has a length but no bytes, which EXT_meshopt_compression's fallback buffer is, and copies
// every buffer twice on its way out.
#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "export/SceneWriters.h"
#include "export/VertexPacking.h"
#include "serial/Version.h"

namespace towerloom {
namespace {

using GltfJson = nlohmann::json;

constexpr int kGltfArrayBuffer = 34962;
constexpr int kGltfElementBuffer = 34963;
constexpr int kGltfByte = 5120;
constexpr int kGltfShort = 5122;
constexpr int kGltfUnsignedShort = 5123;
constexpr int kGltfUnsignedInt = 5125;
constexpr int kGltfFloat = 5126;

// The document under construction and its binary chunk.
class GltfDocument {
public:
    explicit GltfDocument(const GltfOptions& options) : options_(options) {}

    GltfJson json = GltfJson::object();
    std::string bin;

    // Appends `size` bytes of `count` elements `stride` apart (0: tightly packed indices) as a
    // buffer view; compressed as vertex attributes or as triangle indices when asked. Returns its index.
    int addView(const void* bytes, size_t size, size_t count, size_t stride, int target) {
        GltfJson view = GltfJson::object();
        if (!options_.compress) {
            view["buffer"] = 0;
            view["byteOffset"] = appendAligned(bytes, size);
            view["byteLength"] = size;
            if (target == kGltfArrayBuffer) view["byteStride"] = stride;
            if (target != 0) view["target"] = target;
        } else {
            std::vector<unsigned char> encoded;
            const bool indices = target == kGltfElementBuffer;
            if (indices) {
                std::vector<unsigned int> wide(count);
                for (size_t k = 0; k < count; ++k)
                    wide[k] = stride == 2 ? static_cast<const std::uint16_t*>(bytes)[k]
                                          : static_cast<const std::uint32_t*>(bytes)[k];
                encoded.resize(meshopt_encodeIndexBufferBound(count, count));
                encoded.resize(meshopt_encodeIndexBuffer(encoded.data(), encoded.size(), wide.data(), count));
            } else {
                encoded.resize(meshopt_encodeVertexBufferBound(count, stride));
                encoded.resize(meshopt_encodeVertexBuffer(encoded.data(), encoded.size(), bytes, count, stride));
            }
            GltfJson compressed = {{"buffer", 0},
                                   {"byteOffset", appendAligned(encoded.data(), encoded.size())},
                                   {"byteLength", encoded.size()},
                                   {"byteStride", stride},
                                   {"count", count},
                                   {"mode", indices ? "TRIANGLES" : "ATTRIBUTES"}};
            while (fallbackLength_ % 4 != 0) ++fallbackLength_;
            view["buffer"] = 1;
            view["byteOffset"] = fallbackLength_;
            view["byteLength"] = size;
            if (target == kGltfArrayBuffer) view["byteStride"] = stride;
            if (target != 0) view["target"] = target;
            view["extensions"]["EXT_meshopt_compression"] = compressed;
            fallbackLength_ += size;
        }
        json["bufferViews"].push_back(view);
        return static_cast<int>(json["bufferViews"].size() - 1);
    }

    int addAccessor(GltfJson accessor) {
        json["accessors"].push_back(std::move(accessor));
        return static_cast<int>(json["accessors"].size() - 1);
    }

    size_t fallbackLength() const { return fallbackLength_; }

private:
    size_t appendAligned(const void* bytes, size_t size) {
        while (bin.size() % 4 != 0) bin.push_back('\0');
        const size_t offset = bin.size();
        bin.append(static_cast<const char*>(bytes), size);
        return offset;
    }

    const GltfOptions& options_;
    size_t fallbackLength_ = 0;
};

// RFC 4648 base64, for the buffer of a .gltf embedded as a data URI.
std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t k = 0; k < bytes.size(); k += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - k);
        std::uint32_t group = 0;
        for (size_t b = 0; b < 3; ++b) group = (group << 8) | (b < n ? static_cast<unsigned char>(bytes[k + b]) : 0u);
        for (size_t d = 0; d < 4; ++d) out.push_back(d <= n ? kDigits[(group >> (18 - 6 * d)) & 63] : '=');
    }
    return out;
}

// Indices in the narrowest type that holds them.
int addIndices(GltfDocument& doc, const std::vector<std::uint32_t>& indices, size_t vertexCount) {
    if (vertexCount <= 65536) {
        std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
        const int view = doc.addView(narrow.data(), narrow.size() * 2, narrow.size(), 2, kGltfElementBuffer);
        return doc.addAccessor({{"bufferView", view},
                                {"componentType", kGltfUnsignedShort},
                                {"count", indices.size()},
                                {"type", "SCALAR"}});
    }
    const int view = doc.addView(indices.data(), indices.size() * 4, indices.size(), 4, kGltfElementBuffer);
    return doc.addAccessor(
        {{"bufferView", view}, {"componentType", kGltfUnsignedInt}, {"count", indices.size()}, {"type", "SCALAR"}});
}

// A primitive on the 16-bit grid: positions as SHORT, normals as normalised BYTE.
GltfJson quantisedPrimitive(GltfDocument& doc, const PackedPrimitive& p, int material) {
    const size_t n = p.vertices.size();
    std::vector<std::int16_t> positions(4 * n);
    std::vector<std::int8_t> normals(4 * n);
    for (size_t v = 0; v < n; ++v) {
        std::memcpy(&positions[4 * v], p.vertices[v].position, sizeof p.vertices[v].position);
        std::memcpy(&normals[4 * v], p.vertices[v].normal, sizeof p.vertices[v].normal);
    }
    const int positionView = doc.addView(positions.data(), positions.size() * 2, n, 8, kGltfArrayBuffer);
    const int normalView = doc.addView(normals.data(), normals.size(), n, 4, kGltfArrayBuffer);
    GltfJson primitive;
    primitive["attributes"]["POSITION"] = doc.addAccessor({{"bufferView", positionView},
                                                           {"componentType", kGltfShort},
                                                           {"count", n},
                                                           {"type", "VEC3"},
                                                           {"min", {p.low[0], p.low[1], p.low[2]}},
                                                           {"max", {p.high[0], p.high[1], p.high[2]}}});
    primitive["attributes"]["NORMAL"] = doc.addAccessor({{"bufferView", normalView},
                                                         {"componentType", kGltfByte},
                                                         {"normalized", true},
                                                         {"count", n},
                                                         {"type", "VEC3"}});
    primitive["indices"] = addIndices(doc, p.indices, n);
    primitive["material"] = material;
    primitive["mode"] = 4;
    return primitive;
}

// A primitive in floats, vertices merged: what collision and navigation importers take as it is.
GltfJson floatPrimitive(GltfDocument& doc, const ExportPrimitive& p, int material) {
    std::vector<std::uint32_t> remap;
    const size_t n = mergeVertices(p, remap);
    std::vector<float> positions(3 * n), normals(3 * n);
    for (size_t v = 0; v < p.vertexCount(); ++v) {
        const std::array<float, 3> q = yUp(p.positions[3 * v], p.positions[3 * v + 1], p.positions[3 * v + 2]);
        const std::array<float, 3> m = yUp(p.normals[3 * v], p.normals[3 * v + 1], p.normals[3 * v + 2]);
        std::copy(q.begin(), q.end(), &positions[3 * remap[v]]);
        std::copy(m.begin(), m.end(), &normals[3 * remap[v]]);
    }
    std::vector<std::uint32_t> indices(p.indices.size());
    for (size_t k = 0; k < indices.size(); ++k) indices[k] = remap[p.indices[k]];
    std::array<float, 3> low{positions[0], positions[1], positions[2]}, high = low;
    for (size_t k = 0; k < positions.size(); ++k) {
        low[k % 3] = std::min(low[k % 3], positions[k]);
        high[k % 3] = std::max(high[k % 3], positions[k]);
    }
    const int positionView = doc.addView(positions.data(), positions.size() * 4, n, 12, kGltfArrayBuffer);
    const int normalView = doc.addView(normals.data(), normals.size() * 4, n, 12, kGltfArrayBuffer);
    GltfJson primitive;
    primitive["attributes"]["POSITION"] = doc.addAccessor({{"bufferView", positionView},
                                                           {"componentType", kGltfFloat},
                                                           {"count", n},
                                                           {"type", "VEC3"},
                                                           {"min", low},
                                                           {"max", high}});
    primitive["attributes"]["NORMAL"] =
        doc.addAccessor({{"bufferView", normalView}, {"componentType", kGltfFloat}, {"count", n}, {"type", "VEC3"}});
    primitive["indices"] = addIndices(doc, indices, n);
    primitive["material"] = material;
    primitive["mode"] = 4;
    return primitive;
}

bool hasTriangles(const ExportNode& node) {
    for (const ExportPrimitive& p : node.primitives)
        if (!p.indices.empty()) return true;
    return false;
}

// Where a node stands: its first cell's centre on its storey's floor (y up), else the origin.
std::array<float, 3> placeOf(const ExportNode& node) {
    if (!node.hasCells) return {0.0f, 0.0f, 0.0f};
    return yUp(static_cast<float>(node.cells.x0), static_cast<float>(node.cells.y0),
               2.0f * static_cast<float>(node.cells.storey));
}

// Float data of `count` elements of `type` as an accessor with its own view (animation data).
int addFloatAccessor(GltfDocument& doc, const std::vector<float>& values, size_t count, const char* type, bool bounds) {
    const size_t width = values.size() / std::max<size_t>(1, count);
    const int view = doc.addView(values.data(), values.size() * 4, count, 4 * width, 0);
    GltfJson accessor = {{"bufferView", view}, {"componentType", kGltfFloat}, {"count", count}, {"type", type}};
    if (bounds) {
        accessor["min"] = GltfJson::array({*std::min_element(values.begin(), values.end())});
        accessor["max"] = GltfJson::array({*std::max_element(values.begin(), values.end())});
    }
    return doc.addAccessor(accessor);
}

// The cars one node each beneath `group`, sharing one body mesh; the group rides, looping: every
// car makes the same ride at the same time, so one animation of the group moves them all.
void addCars(GltfDocument& doc, const ExportScene& scene, const std::vector<int>& materialIndex, GltfJson& group,
             const std::function<int(GltfJson)>& addNode) {
    GltfJson& json = doc.json;
    GltfJson body = {{"name", scene.carBody.name}, {"primitives", GltfJson::array()}};
    for (const ExportPrimitive& p : scene.carBody.primitives)
        if (!p.indices.empty())
            body["primitives"].push_back(floatPrimitive(doc, p, materialIndex.at(static_cast<size_t>(p.material))));
    json["meshes"].push_back(body);
    const int mesh = static_cast<int>(json["meshes"].size() - 1);
    const ExportRide& ride = scene.ride;
    // Seconds to the millisecond, as the ride is timed: 4.466, not 4.466000080108643.
    const auto seconds = [](float s) { return std::round(static_cast<double>(s) * 1000.0) / 1000.0; };
    group["extras"] = {{"period", seconds(ride.periodSeconds)},
                       {"rest", {seconds(ride.restFrom), seconds(ride.restTo)}}};
    group["children"] = GltfJson::array();
    for (const ExportCar& car : scene.cars) {
        const double half = car.angleDeg * 3.14159265358979323846 / 360.0;
        // Quarter turns give exact quaternions: no 6e-17 for a zero.
        const auto exact = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; };
        group["children"].push_back(addNode(
            {{"name", car.name},
             {"translation", yUp(car.home[0], car.home[1], car.home[2])},
             {"rotation", {0.0, exact(std::sin(half)), 0.0, exact(std::cos(half))}},  // about y, the program's z
             {"mesh", mesh},
             {"extras",
              {{"storey", car.storey},
               {"shaft", {car.shaftX, car.shaftY}},
               {"side", car.side},
               {"period", ride.periodSeconds}}}}));
    }
}

}  // namespace

std::string engineNodeName(const std::string& name, ExportRole role, EngineNames names) {
    if (role == ExportRole::Collision) {
        switch (names) {
            case EngineNames::Default: return name;
            case EngineNames::Godot: return name + "-colonly";
            case EngineNames::Unreal: return "UCX_" + name;
            case EngineNames::Unity: return name + "_collider";
        }
    }
    if (role == ExportRole::Navmesh) {
        switch (names) {
            case EngineNames::Default:
            case EngineNames::Unreal: return name;
            case EngineNames::Godot: return name + "-navmesh";
            case EngineNames::Unity: return name + "_navmesh";
        }
    }
    return name;
}

std::string writeGltf(const ExportScene& scene, bool binary) {
    GltfOptions options;
    options.binary = binary;
    return writeGltf(scene, options);
}

std::string writeGltf(const ExportScene& scene, const GltfOptions& options) {
    GltfDocument doc(options);
    GltfJson& json = doc.json;
    json["asset"] = {{"version", "2.0"}, {"generator", std::string("Towerloom ") + kVersionText}};

    // Only the materials some triangle uses, in the scene's order.
    std::vector<int> materialIndex(scene.materials.size(), -1);
    for (const ExportNode& node : scene.nodes)
        for (const ExportPrimitive& p : node.primitives)
            if (!p.indices.empty() && p.material >= 0 && static_cast<size_t>(p.material) < materialIndex.size())
                materialIndex[static_cast<size_t>(p.material)] = 0;
    for (const ExportPrimitive& p : scene.carBody.primitives)
        if (!scene.cars.empty() && p.material >= 0 && static_cast<size_t>(p.material) < materialIndex.size())
            materialIndex[static_cast<size_t>(p.material)] = 0;
    json["materials"] = GltfJson::array();
    for (size_t k = 0; k < scene.materials.size(); ++k) {
        if (materialIndex[k] < 0) continue;
        const ExportMaterial& m = scene.materials[k];
        materialIndex[k] = static_cast<int>(json["materials"].size());
        // The program culls no face, so neither may an engine: a wall is seen from both sides.
        json["materials"].push_back(
            {{"name", m.name},
             {"doubleSided", true},
             {"pbrMetallicRoughness",
              {{"baseColorFactor",
                {linearFromSrgb(m.colour[0]), linearFromSrgb(m.colour[1]), linearFromSrgb(m.colour[2]), 1.0}},
               {"metallicFactor", 0.0},
               {"roughnessFactor", 1.0}}}});
    }

    bool quantised = false;
    GltfJson root = {{"name", "Towerloom"}, {"nodes", GltfJson::array()}};
    json["nodes"] = GltfJson::array();
    json["meshes"] = GltfJson::array();
    const std::function<int(GltfJson)> addNode = [&json](GltfJson node) {
        json["nodes"].push_back(std::move(node));
        return static_cast<int>(json["nodes"].size() - 1);
    };
    for (const ExportNode& n : scene.nodes) {
        const bool triangles = hasTriangles(n);
        if (!triangles && n.role == ExportRole::Cars) continue;  // no cars: no node for them
        const std::string name = engineNodeName(n.name, n.role, options.names);
        GltfJson node = {{"name", name}};
        if (n.role == ExportRole::Cars && !scene.cars.empty() && !scene.ride.times.empty()) {
            addCars(doc, scene, materialIndex, node, addNode);
            const int group = addNode(node);
            root["nodes"].push_back(group);
            std::vector<float> offsets;
            for (const float y : scene.ride.offsets) offsets.insert(offsets.end(), {0.0f, y + 0.0f, 0.0f});
            const size_t keys = scene.ride.times.size();
            // One-element arrays are spelt out: a braced single JSON value is a copy, not an array.
            GltfJson sampler = {{"input", addFloatAccessor(doc, scene.ride.times, keys, "SCALAR", true)},
                                {"output", addFloatAccessor(doc, offsets, keys, "VEC3", false)},
                                {"interpolation", "LINEAR"}};
            GltfJson channel = {{"sampler", 0}, {"target", {{"node", group}, {"path", "translation"}}}};
            GltfJson animation = {{"name", "rides"}};
            animation["samplers"] = GltfJson::array({std::move(sampler)});
            animation["channels"] = GltfJson::array({std::move(channel)});
            json["animations"].push_back(std::move(animation));
            continue;
        }
        if (n.hasCells) {
            node["extras"] = {{"storey", n.cells.storey}, {"cells", {n.cells.x0, n.cells.y0, n.cells.x1, n.cells.y1}}};
            if (!n.cellTable.kinds.empty())
                node["extras"]["cellTable"] = {
                    {"kinds", n.cellTable.kinds}, {"links", n.cellTable.links}, {"layers", n.cellTable.layers}};
        }
        const std::array<float, 3> place = placeOf(n);
        if (place != std::array<float, 3>{0.0f, 0.0f, 0.0f}) node["translation"] = place;
        if (triangles) {
            GltfJson mesh = {{"name", name}, {"primitives", GltfJson::array()}};
            const bool exact = n.role == ExportRole::Collision || n.role == ExportRole::Navmesh;
            const float step = exact ? 1.0f : quantisationStep(n, place);
            for (const ExportPrimitive& p : n.primitives) {
                if (p.indices.empty()) continue;
                const int material = materialIndex.at(static_cast<size_t>(p.material));
                if (exact) {
                    mesh["primitives"].push_back(floatPrimitive(doc, p, material));
                } else {
                    const PackedPrimitive packed = packPrimitive(p, place, step, options.compress);
                    mesh["primitives"].push_back(quantisedPrimitive(doc, packed, material));
                }
            }
            json["meshes"].push_back(mesh);
            const int meshIndex = static_cast<int>(json["meshes"].size() - 1);
            if (exact) {
                node["mesh"] = meshIndex;
            } else {
                // The grid's step is the scale of a node of its own, so the named node keeps a
                // plain place (and local coordinates in metres for anything put beneath it).
                quantised = true;
                node["children"] = GltfJson::array(
                    {addNode({{"name", n.name + " mesh"}, {"mesh", meshIndex}, {"scale", {step, step, step}}})});
            }
        }
        root["nodes"].push_back(addNode(node));
    }
    json["scenes"] = GltfJson::array();
    json["scenes"].push_back(std::move(root));
    json["scene"] = 0;

    std::vector<std::string> extensions;
    if (quantised) extensions.push_back("KHR_mesh_quantization");
    if (options.compress && doc.fallbackLength() > 0) extensions.push_back("EXT_meshopt_compression");
    if (!extensions.empty()) {
        json["extensionsUsed"] = extensions;
        json["extensionsRequired"] = extensions;
    }
    for (const char* key : {"materials", "meshes"})
        if (json[key].empty()) json.erase(key);

    while (doc.bin.size() % 4 != 0) doc.bin.push_back('\0');
    if (!doc.bin.empty()) {
        GltfJson buffer = {{"byteLength", doc.bin.size()}};
        if (!options.binary) {
            buffer["uri"] = "data:application/octet-stream;base64," + base64(doc.bin);
        }
        json["buffers"].push_back(buffer);
        if (doc.fallbackLength() > 0) {
            json["buffers"].push_back({{"byteLength", doc.fallbackLength()},
                                       {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}});
        }
    }

    std::string text = json.dump();
    if (!options.binary) return text;
    while (text.size() % 4 != 0) text.push_back(' ');
    const auto word = [](std::string& out, std::uint32_t value) {
        const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                               static_cast<char>(value >> 24)};
        out.append(bytes, 4);
    };
    const size_t binChunk = doc.bin.empty() ? 0 : 8 + doc.bin.size();
    std::string glb;
    glb.reserve(12 + 8 + text.size() + binChunk);
    glb.append("glTF", 4);
    word(glb, 2);
    word(glb, static_cast<std::uint32_t>(12 + 8 + text.size() + binChunk));
    word(glb, static_cast<std::uint32_t>(text.size()));
    glb.append("JSON", 4);
    glb += text;
    if (!doc.bin.empty()) {
        word(glb, static_cast<std::uint32_t>(doc.bin.size()));
        glb.append("BIN\0", 4);
        glb += doc.bin;
    }
    return glb;
}

double linearFromSrgb(float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace towerloom
