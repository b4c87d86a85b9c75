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
#include <string_view>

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

// A node's repeats on the node's grid, each from its own origin, and what stays in the node's
// own mesh: repeats that look alike are then stored once, as a mesh their nodes share.
struct SplitNode {
    struct Repeat {
        const ExportRepeat* repeat = nullptr;
        std::array<int, 3> offset{};              // grid steps from the node's place to the repeat's origin
        std::vector<PackedPrimitive> primitives;  // vertices as the spans hold them, not merged
    };
    std::vector<Repeat> repeats;
    std::vector<std::vector<std::uint32_t>> rest;  // per primitive: the indices the repeats leave ...
    std::vector<bool> taken;                       // ... where they took some
};

// Repeat `repeat` of `node` on the node's grid from its origin, one primitive (its vertices not
// yet merged) per primitive of the node the spans lie in; false when it cannot be (a span that is
// not the node's, or a part beyond the grid's reach from its origin): it then stays in the node.
bool packRepeat(const ExportNode& node, const ExportRepeat& repeat, const std::array<float, 3>& place, float step,
                SplitNode::Repeat& out) {
    const std::array<float, 3> origin = yUp(repeat.origin[0], repeat.origin[1], repeat.origin[2]);
    for (size_t a = 0; a < 3; ++a) {
        const float steps = (origin[a] - place[a]) / step;
        if (!(std::fabs(steps) < 32767.0f)) return false;
        out.offset[a] = static_cast<int>(std::lround(steps));
    }
    out.repeat = &repeat;
    out.primitives.clear();
    const float inverse = 1.0f / step;
    for (int primitive = 0; primitive < static_cast<int>(node.primitives.size()); ++primitive) {
        const ExportPrimitive& from = node.primitives[static_cast<size_t>(primitive)];
        PackedPrimitive part;
        part.material = from.material;
        for (const ExportSpan& span : repeat.spans) {
            if (span.primitive != primitive) continue;
            if (span.firstVertex + span.vertexCount > from.vertexCount() ||
                span.firstIndex + span.indexCount > from.indices.size())
                return false;
            const auto base = static_cast<std::uint32_t>(part.vertices.size());
            part.vertices.reserve(part.vertices.size() + span.vertexCount);
            part.indices.reserve(part.indices.size() + span.indexCount);
            // On the node's grid first, so that its corners land where the node's own would.
            for (std::uint32_t v = span.firstVertex; v < span.firstVertex + span.vertexCount; ++v) {
                PackedVertex packed = packVertex(&from.positions[3 * v], &from.normals[3 * v], place, inverse);
                for (size_t a = 0; a < 3; ++a) {
                    const int local = packed.position[a] - out.offset[a];
                    if (local < -32767 || local > 32767) return false;
                    packed.position[a] = static_cast<std::int16_t>(local);
                }
                part.vertices.push_back(packed);
            }
            for (std::uint32_t k = 0; k < span.indexCount; ++k) {
                const std::uint32_t index = from.indices[span.firstIndex + k];
                if (index < span.firstVertex || index >= span.firstVertex + span.vertexCount) return false;
                part.indices.push_back(index - span.firstVertex + base);
            }
        }
        if (!part.indices.empty()) out.primitives.push_back(std::move(part));
    }
    return !out.primitives.empty();
}

SplitNode splitRepeats(const ExportNode& node, const std::array<float, 3>& place, float step) {
    SplitNode split;
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> taken(node.primitives.size());
    for (const ExportRepeat& repeat : node.repeats) {
        SplitNode::Repeat packed;
        if (!packRepeat(node, repeat, place, step, packed)) continue;
        for (const ExportSpan& span : repeat.spans)
            taken[static_cast<size_t>(span.primitive)].emplace_back(span.firstIndex, span.firstIndex + span.indexCount);
        split.repeats.push_back(std::move(packed));
    }
    split.rest.resize(node.primitives.size());
    split.taken.resize(node.primitives.size());
    for (size_t k = 0; k < node.primitives.size(); ++k) {
        if (taken[k].empty()) continue;
        split.taken[k] = true;
        std::sort(taken[k].begin(), taken[k].end());
        const std::vector<std::uint32_t>& all = node.primitives[k].indices;
        std::vector<std::uint32_t>& rest = split.rest[k];
        rest.reserve(all.size());
        std::uint32_t from = 0;
        for (const auto& [begin, end] : taken[k]) {
            rest.insert(rest.end(), all.begin() + from, all.begin() + begin);
            from = end;
        }
        rest.insert(rest.end(), all.begin() + from, all.end());
    }
    return split;
}

// A quick digest of packed data, to pass over blocks that cannot be the same.
std::size_t digest(const PackedPrimitive& p) {
    const std::string_view vertices(reinterpret_cast<const char*>(p.vertices.data()),
                                    p.vertices.size() * sizeof(PackedVertex));
    const std::string_view indices(reinterpret_cast<const char*>(p.indices.data()),
                                   p.indices.size() * sizeof(std::uint32_t));
    const std::hash<std::string_view> hash;
    return hash(vertices) * 31u + hash(indices) + static_cast<std::size_t>(p.material);
}

bool samePacked(const PackedPrimitive& p, const PackedPrimitive& q) {
    return p.material == q.material && p.indices == q.indices && p.vertices.size() == q.vertices.size() &&
           std::memcmp(p.vertices.data(), q.vertices.data(), p.vertices.size() * sizeof(PackedVertex)) == 0;
}

bool samePacked(const std::vector<PackedPrimitive>& a, const std::vector<PackedPrimitive>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!samePacked(a[k], b[k])) return false;
    return true;
}

// What the repeats have written so far, over all nodes: a mesh for each distinct repeat, and the
// primitives their meshes hold. Repeats that differ in one part only (a shaft's doors) share the
// others' accessors, so each distinct part's data is in the file once.
class SharedParts {
public:
    // The mesh of the repeat `primitives` (vertices not merged) on the grid of `step`, written
    // when it is new. Repeats are told apart by their unmerged data: the same data merges alike.
    int mesh(GltfDocument& doc, const std::string& name, float step, const std::vector<PackedPrimitive>& primitives,
             const std::vector<int>& materialIndex, bool compress) {
        std::vector<std::size_t> digests;
        std::size_t whole = 0;
        for (const PackedPrimitive& part : primitives) {
            digests.push_back(digest(part));
            whole = whole * 31u + digests.back();
        }
        for (const Block& b : blocks_)
            if (b.digest == whole && b.step == step && samePacked(b.primitives, primitives)) return b.mesh;
        GltfJson mesh = {{"name", name}, {"primitives", GltfJson::array()}};
        for (size_t k = 0; k < primitives.size(); ++k) {
            const PackedPrimitive& part = primitives[k];
            const Primitive* found = nullptr;
            for (const Primitive& p : primitives_)
                if (p.digest == digests[k] && p.step == step && samePacked(p.packed, part)) found = &p;
            if (found == nullptr) {
                const PackedPrimitive written = mergePacked(part.material, part.vertices, part.indices, compress);
                primitives_.push_back(
                    {step, digests[k], part,
                     quantisedPrimitive(doc, written, materialIndex.at(static_cast<size_t>(part.material)))});
                found = &primitives_.back();
            }
            mesh["primitives"].push_back(found->json);
        }
        doc.json["meshes"].push_back(std::move(mesh));
        blocks_.push_back({step, whole, primitives, static_cast<int>(doc.json["meshes"].size() - 1)});
        return blocks_.back().mesh;
    }

private:
    struct Block {
        float step = 0.0f;
        std::size_t digest = 0;
        std::vector<PackedPrimitive> primitives;  // on the grid of `step`, from the repeat's origin
        int mesh = 0;
    };
    struct Primitive {
        float step = 0.0f;
        std::size_t digest = 0;
        PackedPrimitive packed;
        GltfJson json;
    };
    std::vector<Block> blocks_;
    std::vector<Primitive> primitives_;
};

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
    SharedParts repeatParts;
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
            const SplitNode split = exact ? SplitNode{} : splitRepeats(n, place, step);
            for (size_t k = 0; k < n.primitives.size(); ++k) {
                const ExportPrimitive& p = n.primitives[k];
                const bool repeats = k < split.taken.size() && split.taken[k];
                if (p.indices.empty() || (repeats && split.rest[k].empty())) continue;  // nothing, or only repeats
                const int material = materialIndex.at(static_cast<size_t>(p.material));
                if (exact) {
                    mesh["primitives"].push_back(floatPrimitive(doc, p, material));
                } else {
                    const PackedPrimitive packed =
                        packPrimitive(p, repeats ? split.rest[k] : p.indices, place, step, options.compress);
                    mesh["primitives"].push_back(quantisedPrimitive(doc, packed, material));
                }
            }
            int meshIndex = -1;
            if (!mesh["primitives"].empty()) {
                json["meshes"].push_back(mesh);
                meshIndex = static_cast<int>(json["meshes"].size() - 1);
            }
            if (exact) {
                node["mesh"] = meshIndex;
            } else {
                // The grid's step is the scale of a node of its own, so the named node keeps a
                // plain place (and local coordinates in metres for anything put beneath it).
                quantised = true;
                node["children"] = GltfJson::array();
                if (meshIndex >= 0)
                    node["children"].push_back(
                        addNode({{"name", n.name + " mesh"}, {"mesh", meshIndex}, {"scale", {step, step, step}}}));
                // Each repeat a node of its own at its origin, on the same grid, with the mesh of
                // the first repeat that looked the same.
                for (const SplitNode::Repeat& r : split.repeats) {
                    const int shared =
                        repeatParts.mesh(doc, r.repeat->name, step, r.primitives, materialIndex, options.compress);
                    // Whole steps of a power of two: exact in a float.
                    const std::array<float, 3> at{static_cast<float>(r.offset[0]) * step + 0.0f,
                                                  static_cast<float>(r.offset[1]) * step + 0.0f,
                                                  static_cast<float>(r.offset[2]) * step + 0.0f};
                    node["children"].push_back(addNode({{"name", r.repeat->name},
                                                        {"translation", at},
                                                        {"scale", {step, step, step}},
                                                        {"mesh", shared}}));
                }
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

// Texel colours are sRGB bytes; glTF base colours are linear.
double linearFromSrgb(float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace towerloom
