/*
 * Folds a scene's nodes into one running 64-bit state and formats such a number as text. Floats go
 * through words and words through bytes, so all data meets the state in one loop, and reordering
 * nodes, primitives or vertices changes the result. Material colours, cell tables, repeats and the
 * separate car list do not enter it.
 */
#include "export/GeometryHash.h"

#include <cstdio>
#include <cstring>

namespace towerloom {

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

class Fnv1a {
public:
    void bytes(const unsigned char* data, std::size_t size) {
        for (std::size_t k = 0; k < size; ++k) {
            // XOR before multiply is what makes this FNV-1a; the unsigned product wraps modulo
            // 2^64.
            hash_ ^= data[k];
            hash_ *= kFnvPrime;
        }
    }
    void word(std::uint32_t value) {
        // Shifts, not a memory copy, fix the byte order on any host: 0x01020304 goes in as 04 03
        // 02 01.
        const unsigned char le[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                     static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        bytes(le, sizeof le);
    }
    // Floats by their bit patterns, little-endian like the words.
    void floats(const std::vector<float>& values) {
        for (float v : values) {
            // Bits, not values: 0.0 and -0.0 hash differently.
            std::uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            word(bits);
        }
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = kFnvOffset;
};

}  // namespace

std::uint64_t geometryHash(const ExportScene& scene) {
    Fnv1a fnv;
    for (const ExportNode& node : scene.nodes) {
        fnv.bytes(reinterpret_cast<const unsigned char*>(node.name.c_str()), node.name.size() + 1);
        for (const ExportPrimitive& primitive : node.primitives) {
            // Skipped even if it holds vertices, so an empty primitive leaves the hash unchanged.
            if (primitive.indices.empty()) continue;
            fnv.word(static_cast<std::uint32_t>(primitive.material));
            fnv.word(static_cast<std::uint32_t>(primitive.vertexCount()));
            fnv.word(static_cast<std::uint32_t>(primitive.indices.size()));
            fnv.floats(primitive.positions);
            fnv.floats(primitive.normals);
            for (std::uint32_t index : primitive.indices) fnv.word(index);
        }
    }
    return fnv.value();
}

std::string geometryHashText(std::uint64_t hash) {
    // 16 digits and the terminating null; 255 gives 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace towerloom
