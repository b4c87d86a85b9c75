/*
 * Breaks cubes, cylinders and cones into triangles handed one at a time to a callback, and keeps
 * indexed versions of them for reuse. Cylinders and cones are put together from flat discs and a
 * sloped side, the cube from six quads. The indexed form runs the same tessellators with a
 * callback that merges equal corners, so both forms hold the same triangles in the same order.
 */
#include "entities/SolidShapes.h"

#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace towerloom {
namespace {

struct Ring {
    std::vector<float> cosines, sines;  // slices + 1 entries, the last equal to the first
};

Ring circle(int slices) {
    Ring ring;
    for (int s = 0; s <= slices; ++s) {
        // The modulo brings the last entry back to angle 0 exactly: with 4 slices, s = 4 gives 0
        // and not kTwoPi, whose float sine is not 0. The seam's corners are therefore equal and
        // merge when indexed.
        const float angle = kTwoPi * static_cast<float>(s % slices) / static_cast<float>(slices);
        ring.cosines.push_back(std::cos(angle));
        ring.sines.push_back(std::sin(angle));
    }
    return ring;
}

// Splits along the a-c diagonal; corners given counter-clockwise keep that order in both
// triangles.
void quad(const SolidTriangleFn& emit, const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& d,
          const Vector3d& na, const Vector3d& nb, const Vector3d& nc, const Vector3d& nd) {
    emit({a, b, c}, {na, nb, nc});
    emit({a, c, d}, {na, nc, nd});
}

// Side rings from z = 0 to z = height, radius going from r0 to r1; normals from the slope.
void side(float r0, float r1, float height, int slices, int stacks, const SolidTriangleFn& emit) {
    const Ring ring = circle(slices);
    const float slopeLength = std::sqrt(height * height + (r0 - r1) * (r0 - r1));
    // The normal is the profile line (r1 - r0, height) turned a quarter outwards. For r0 = 3, r1 =
    // 0, height = 4 the slope length is 5, so nz = 0.6 and nr = 0.8. With no slope length it
    // points straight out, avoiding a division by zero.
    const float nz = slopeLength > 0.0f ? (r0 - r1) / slopeLength : 0.0f;
    const float nr = slopeLength > 0.0f ? height / slopeLength : 1.0f;
    for (int k = 0; k < stacks; ++k) {
        const float t0 = static_cast<float>(k) / static_cast<float>(stacks);
        const float t1 = static_cast<float>(k + 1) / static_cast<float>(stacks);
        const float ra = r0 + (r1 - r0) * t0, rb = r0 + (r1 - r0) * t1;
        const float za = height * t0, zb = height * t1;
        for (int s = 0; s < slices; ++s) {
            const float c0 = ring.cosines[s], s0 = ring.sines[s], c1 = ring.cosines[s + 1], s1 = ring.sines[s + 1];
            const Vector3d n0{c0 * nr, s0 * nr, nz}, n1{c1 * nr, s1 * nr, nz};
            // Neighbouring slices share the normals at their common edge, which shades the side as
            // round. At a cone's tip the two upper corners coincide in position but keep their own
            // normals.
            quad(emit, {c0 * ra, s0 * ra, za}, {c1 * ra, s1 * ra, za}, {c1 * rb, s1 * rb, zb}, {c0 * rb, s0 * rb, zb},
                 n0, n1, n1, n0);
        }
    }
}

// A disc of `radius` at height z facing +z (up) or -z.
void cap(float radius, float z, bool up, int slices, const SolidTriangleFn& emit) {
    const Ring ring = circle(slices);
    const Vector3d n{0.0f, 0.0f, up ? 1.0f : -1.0f};
    const Vector3d centre{0.0f, 0.0f, z};
    for (int s = 0; s < slices; ++s) {
        const Vector3d a{ring.cosines[s] * radius, ring.sines[s] * radius, z};
        const Vector3d b{ring.cosines[s + 1] * radius, ring.sines[s + 1] * radius, z};
        // The ring runs counter-clockwise seen from +z, so a disc facing down swaps a and b to
        // stay counter-clockwise from its own side.
        if (up)
            emit({centre, a, b}, {n, n, n});
        else
            emit({centre, b, a}, {n, n, n});
    }
}

}  // namespace

void tessellateCube(float size, const SolidTriangleFn& emit) {
    const float h = size * 0.5f;
    // Each face: its normal and two in-plane axes u, v with u x v = normal.
    const struct {
        Vector3d n, u, v;
    } faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& f : faces) {
        const auto corner = [&](float a, float b) {
            return Vector3d{(f.n.x + a * f.u.x + b * f.v.x) * h, (f.n.y + a * f.u.y + b * f.v.y) * h,
                            (f.n.z + a * f.u.z + b * f.v.z) * h};
        };
        // Since u x v = normal, this order is counter-clockwise from outside. For size 2 the first
        // face runs (1,-1,-1), (1,1,-1), (1,1,1), (1,-1,1).
        quad(emit, corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), f.n, f.n, f.n, f.n);
    }
}

void tessellateCylinder(float radius, float height, int slices, int stacks, const SolidTriangleFn& emit) {
    // Must come before any ring is built: zero slices would make circle take a remainder by zero.
    if (slices < 3 || stacks < 1) return;
    cap(radius, 0.0f, false, slices, emit);
    side(radius, radius, height, slices, stacks, emit);
    cap(radius, height, true, slices, emit);
}

void tessellateCone(float base, float height, int slices, int stacks, const SolidTriangleFn& emit) {
    if (slices < 3 || stacks < 1) return;
    cap(base, 0.0f, false, slices, emit);
    side(base, 0.0f, height, slices, stacks, emit);
}

const IndexedSolid& indexedSolid(SolidKind kind, float a, float b, int slices, int stacks) {
    // Measures by their bits: a solid of radius -0 is kept apart from one of +0, and a NaN measure
    // finds its own tessellation again.
    struct Key {
        int kind, slices, stacks;
        std::uint32_t a, b;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t h = (static_cast<std::uint64_t>(k.a) << 32 | k.b) * 0x9E3779B97F4A7C15ull;
            h ^= (static_cast<std::uint64_t>(k.kind) << 40 ^ static_cast<std::uint64_t>(k.slices) << 20 ^
                  static_cast<std::uint64_t>(k.stacks)) *
                 0xC2B2AE3D27D4EB4Full;
            // Products carry only upwards, so `a`, held in the upper 32 bits, reaches the low bits
            // of the hash only through this shift.
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    // Emptied (rarely) only here, between two calls, so a reference lives until the next.
    constexpr std::size_t kKeptSolids = 4096;
    thread_local std::unordered_map<Key, std::unique_ptr<IndexedSolid>, KeyHash> solids;
    const Key key{static_cast<int>(kind), slices, stacks, std::bit_cast<std::uint32_t>(a),
                  std::bit_cast<std::uint32_t>(b)};
    if (const auto found = solids.find(key); found != solids.end()) return *found->second;
    // Reached only on a miss, so a full table still serves the solids it holds; the next new one
    // empties it first.
    if (solids.size() >= kKeptSolids) solids.clear();
    auto made = std::make_unique<IndexedSolid>();
    std::map<std::array<float, 6>, std::uint32_t> seen;
    const auto add = [&made, &seen](const Vector3d(&c)[3], const Vector3d(&n)[3]) {
        for (int k = 0; k < 3; ++k) {
            // Compared as float values, so -0 and +0 share a vertex. The normal is part of the key
            // to keep edges sharp: a cube's 36 corners become 24 vertices, not 8.
            const std::array<float, 6> bits{c[k].x, c[k].y, c[k].z, n[k].x, n[k].y, n[k].z};
            // The index offered is the next free vertex; when the corner is already known, emplace
            // leaves the older index in place.
            const auto [at, fresh] = seen.emplace(bits, static_cast<std::uint32_t>(made->positions.size()));
            if (fresh) {
                made->positions.push_back(c[k]);
                made->normals.push_back(n[k]);
            }
            made->indices.push_back(at->second);
        }
    };
    switch (kind) {
        case SolidKind::Cube: tessellateCube(a, add); break;
        case SolidKind::Cylinder: tessellateCylinder(a, b, slices, stacks, add); break;
        case SolidKind::Cone: tessellateCone(a, b, slices, stacks, add); break;
    }
    return *solids.emplace(key, std::move(made)).first->second;
}

}  // namespace towerloom
