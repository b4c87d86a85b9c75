#include "navigation/TilePolygons.h"

#include <RecastAlloc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace towerloom {

namespace {

using Index = unsigned short;
constexpr Index kNone = RC_MESH_NULL_IDX;
// Welding looks vertices up in this many hash buckets of their column.
constexpr int kVertexBuckets = 1 << 12;
// Vertices of one column this close in height are one vertex.
constexpr int kWeldLayers = 2;
// Marks of a contour vertex index while cutting ears: the vertex is the tip of an ear.
constexpr std::uint32_t kEarTip = 0x80000000u;
constexpr std::uint32_t kVertexBits = 0x0fffffffu;

// ---- Cutting a contour into triangles ------------------------------------------------------

// Twice the signed area of a, b, c on the floor plane (x and z); points are int[4] or more.
int area2(const int* a, const int* b, const int* c) {
    return (b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2]);
}
bool leftOf(const int* a, const int* b, const int* c) { return area2(a, b, c) < 0; }
bool leftOfOrOn(const int* a, const int* b, const int* c) { return area2(a, b, c) <= 0; }
bool inLine(const int* a, const int* b, const int* c) { return area2(a, b, c) == 0; }
bool samePlace(const int* a, const int* b) { return a[0] == b[0] && a[2] == b[2]; }

// Whether ab and cd cross at a point inside both.
bool crossProperly(const int* a, const int* b, const int* c, const int* d) {
    if (inLine(a, b, c) || inLine(a, b, d) || inLine(c, d, a) || inLine(c, d, b)) return false;
    return (leftOf(a, b, c) != leftOf(a, b, d)) && (leftOf(c, d, a) != leftOf(c, d, b));
}

// Whether c lies on the closed segment ab.
bool onSegment(const int* a, const int* b, const int* c) {
    if (!inLine(a, b, c)) return false;
    const int axis = a[0] != b[0] ? 0 : 2;
    return (a[axis] <= c[axis] && c[axis] <= b[axis]) || (a[axis] >= c[axis] && c[axis] >= b[axis]);
}

bool crossOrTouch(const int* a, const int* b, const int* c, const int* d) {
    return crossProperly(a, b, c, d) || onSegment(a, b, c) || onSegment(a, b, d) || onSegment(c, d, a) ||
           onSegment(c, d, b);
}

// The ring of a contour's remaining vertices while its ears are cut off: `index` holds vertex
// numbers into `verts` (4 ints each), with kEarTip on those whose neighbours see each other.
class Ring {
public:
    Ring(const int* verts, std::uint32_t* index, int count) : verts_(verts), index_(index), count_(count) {}

    int count() const { return count_; }
    int next(int i) const { return i + 1 < count_ ? i + 1 : 0; }
    int prev(int i) const { return i - 1 >= 0 ? i - 1 : count_ - 1; }
    const int* at(int i) const { return &verts_[(index_[i] & kVertexBits) * 4]; }
    std::uint32_t vertex(int i) const { return index_[i] & kVertexBits; }
    bool earTip(int i) const { return (index_[i] & kEarTip) != 0; }
    void markEarTip(int i, bool tip) { index_[i] = tip ? index_[i] | kEarTip : index_[i] & kVertexBits; }

    // Whether i to j is a diagonal inside the ring. `loose` lets it run along an edge or through
    // a vertex, for rings whose edges overlap.
    bool diagonal(int i, int j, bool loose) const { return inCone(i, j, loose) && clearOfEdges(i, j, loose); }

    void removeAt(int i) {
        --count_;
        std::memmove(&index_[i], &index_[i + 1], sizeof(std::uint32_t) * static_cast<size_t>(count_ - i));
    }

private:
    // Whether j lies inside the angle of the ring at i.
    bool inCone(int i, int j, bool loose) const {
        const int* pi = at(i);
        const int* pj = at(j);
        const int* after = at(next(i));
        const int* before = at(prev(i));
        if (leftOfOrOn(before, pi, after))  // convex at i
            return loose ? leftOfOrOn(pi, pj, before) && leftOfOrOn(pj, pi, after)
                         : leftOf(pi, pj, before) && leftOf(pj, pi, after);
        return !(leftOfOrOn(pi, pj, after) && leftOfOrOn(pj, pi, before));
    }

    // Whether i to j meets no edge of the ring but those at i and j or at their places.
    bool clearOfEdges(int i, int j, bool loose) const {
        const int* d0 = at(i);
        const int* d1 = at(j);
        const int x0 = std::min(d0[0], d1[0]), x1 = std::max(d0[0], d1[0]);
        const int z0 = std::min(d0[2], d1[2]), z1 = std::max(d0[2], d1[2]);
        for (int k = 0; k < count_; ++k) {
            const int k1 = next(k);
            if (k == i || k1 == i || k == j || k1 == j) continue;
            const int* p0 = at(k);
            const int* p1 = at(k1);
            // Segments whose boxes lie apart can neither cross nor touch.
            if (std::max(p0[0], p1[0]) < x0 || std::min(p0[0], p1[0]) > x1 || std::max(p0[2], p1[2]) < z0 ||
                std::min(p0[2], p1[2]) > z1)
                continue;
            if (samePlace(d0, p0) || samePlace(d1, p0) || samePlace(d0, p1) || samePlace(d1, p1)) continue;
            if (loose ? crossProperly(d0, d1, p0, p1) : crossOrTouch(d0, d1, p0, p1)) return false;
        }
        return true;
    }

    const int* verts_;
    std::uint32_t* index_;
    int count_;
};

int squaredLength(const int* a, const int* b) {
    const int dx = b[0] - a[0], dz = b[2] - a[2];
    return dx * dx + dz * dz;
}

// Cuts the ring of `count` vertices (`index` their numbers into `verts`, 4 ints each; reordered)
// into triangles, three vertex numbers each into `tris`, always the ear with the shortest
// diagonal. The triangle count, negated when the ring could not be cut to the end.
int cutIntoTriangles(int count, const int* verts, std::uint32_t* index, int* tris) {
    Ring ring(verts, index, count);
    for (int i = 0; i < count; ++i) {
        const int tip = ring.next(i);
        if (ring.diagonal(i, ring.next(tip), false)) ring.markEarTip(tip, true);
    }
    int made = 0;
    while (ring.count() > 3) {
        int shortest = -1, best = -1;
        for (int i = 0; i < ring.count(); ++i) {
            const int tip = ring.next(i);
            if (!ring.earTip(tip)) continue;
            const int length = squaredLength(ring.at(i), ring.at(ring.next(tip)));
            if (shortest < 0 || length < shortest) shortest = length, best = i;
        }
        if (best < 0) {
            // Edges that overlap leave no strict ear: take a diagonal that may touch them. Its
            // length is measured one vertex further on, as the mesh has always been cut.
            for (int i = 0; i < ring.count(); ++i) {
                const int after = ring.next(ring.next(i));
                if (!ring.diagonal(i, after, true)) continue;
                const int length = squaredLength(ring.at(i), ring.at(ring.next(after)));
                if (shortest < 0 || length < shortest) shortest = length, best = i;
            }
            if (best < 0) return -made;
        }
        int tip = ring.next(best);
        *tris++ = static_cast<int>(ring.vertex(best));
        *tris++ = static_cast<int>(ring.vertex(tip));
        *tris++ = static_cast<int>(ring.vertex(ring.next(tip)));
        ++made;
        ring.removeAt(tip);
        if (tip >= ring.count()) tip = 0;
        const int before = ring.prev(tip);
        ring.markEarTip(before, ring.diagonal(ring.prev(before), tip, false));
        ring.markEarTip(tip, ring.diagonal(before, ring.next(tip), false));
    }
    *tris++ = static_cast<int>(ring.vertex(0));
    *tris++ = static_cast<int>(ring.vertex(1));
    *tris++ = static_cast<int>(ring.vertex(2));
    return made + 1;
}

// ---- Polygons ------------------------------------------------------------------------------

int vertexCount(const Index* poly, int nvp) {
    for (int i = 0; i < nvp; ++i)
        if (poly[i] == kNone) return i;
    return nvp;
}

bool turnsLeft(const Index* a, const Index* b, const Index* c) {
    return (static_cast<int>(b[0]) - static_cast<int>(a[0])) * (static_cast<int>(c[2]) - static_cast<int>(a[2])) -
               (static_cast<int>(c[0]) - static_cast<int>(a[0])) * (static_cast<int>(b[2]) - static_cast<int>(a[2])) <
           0;
}

struct MergeChoice {
    int value = -1;  // squared length of the shared edge; -1 when the pair cannot merge
    std::int8_t edgeA = -1, edgeB = -1;
};

// What merging polygon a into b is worth: the squared length of the edge they share, when the
// merged polygon has at most `nvp` vertices and stays convex at both ends of that edge. When
// they share more than one edge, the last of a's.
MergeChoice mergeValue(const Index* a, const Index* b, const Index* verts, int nvp) {
    MergeChoice choice;
    const int na = vertexCount(a, nvp), nb = vertexCount(b, nvp);
    if (na + nb - 2 > nvp) return choice;
    // Each edge as its lower and higher vertex, in one word.
    std::array<std::uint32_t, kTileMaxPolyVerts> edgesB;
    for (int j = 0; j < nb; ++j) {
        const Index b0 = b[j], b1 = b[j + 1 < nb ? j + 1 : 0];
        edgesB[static_cast<size_t>(j)] = static_cast<std::uint32_t>(std::min(b0, b1)) << 16 | std::max(b0, b1);
    }
    for (int i = 0; i < na; ++i) {
        const Index a0 = a[i], a1 = a[i + 1 < na ? i + 1 : 0];
        const std::uint32_t edge = static_cast<std::uint32_t>(std::min(a0, a1)) << 16 | std::max(a0, a1);
        for (int j = 0; j < nb; ++j)
            if (edgesB[static_cast<size_t>(j)] == edge) {
                choice.edgeA = static_cast<std::int8_t>(i);
                choice.edgeB = static_cast<std::int8_t>(j);
                break;
            }
    }
    const int ea = choice.edgeA, eb = choice.edgeB;
    if (ea < 0) return choice;
    const auto at = [](const Index* p, int n, int k) { return p[k >= n ? k - n : k]; };
    if (!turnsLeft(&verts[at(a, na, ea + na - 1) * 3], &verts[a[ea] * 3], &verts[at(b, nb, eb + 2) * 3]) ||
        !turnsLeft(&verts[at(b, nb, eb + nb - 1) * 3], &verts[b[eb] * 3], &verts[at(a, na, ea + 2) * 3]))
        return choice;
    const Index* v0 = &verts[a[ea] * 3];
    const Index* v1 = &verts[at(a, na, ea + 1) * 3];
    const int dx = static_cast<int>(v0[0]) - static_cast<int>(v1[0]);
    const int dz = static_cast<int>(v0[2]) - static_cast<int>(v1[2]);
    choice.value = dx * dx + dz * dz;
    return choice;
}

// Polygon a becomes a and b joined along a's edge ea and b's edge eb.
void joinPolygons(Index* a, const Index* b, int ea, int eb, int nvp) {
    const int na = vertexCount(a, nvp), nb = vertexCount(b, nvp);
    std::array<Index, kTileMaxPolyVerts> joined;
    joined.fill(kNone);
    int n = 0;
    for (int i = 0; i < na - 1; ++i) joined[static_cast<size_t>(n++)] = a[(ea + 1 + i) % na];
    for (int i = 0; i < nb - 1; ++i) joined[static_cast<size_t>(n++)] = b[(eb + 1 + i) % nb];
    std::copy_n(joined.begin(), nvp, a);
}

bool shareEdge(const Index* a, const Index* b, int nvp) {
    const int na = vertexCount(a, nvp), nb = vertexCount(b, nvp);
    for (int i = 0; i < na; ++i) {
        const Index a0 = std::min(a[i], a[(i + 1) % na]), a1 = std::max(a[i], a[(i + 1) % na]);
        for (int j = 0; j < nb; ++j)
            if (a0 == std::min(b[j], b[(j + 1) % nb]) && a1 == std::max(b[j], b[(j + 1) % nb])) return true;
    }
    return false;
}

// The greedy merge of one set of polygons (nvp indices each, kNone-padded): while some pair can
// merge, the pair worth most (the first in index order among equals: lowest a, then lowest b)
// is joined into a, and the last polygon moves into b's slot.
//
// Only polygons sharing an edge can merge, and a joined polygon's edges are its two parts', so
// each polygon keeps the list of those it shares an edge with, each pair's merge value (held by
// the pair's lower index) and its best pair among the later ones; a step scores again only the
// pairs of the joined and the moved polygon. A list longer than `limit` (vertices welded into
// odd shapes) leaves the rest of the merge to plain scans of all pairs.
class PolygonMerge {
public:
    explicit PolygonMerge(int limit) : limit_(std::clamp(limit, 0, kTileMergeNeighbours)) {}

    // Merges `count` polygons in place; returns how many are left. `onMerge(a, b, last)` runs
    // after each join, before the move (the caller's data per polygon).
    template <typename OnMerge>
    int run(Index* polys, int count, const Index* verts, int nvp, OnMerge onMerge) {
        if (count < 2) return count;
        polys_ = polys;
        verts_ = verts;
        nvp_ = nvp;
        const size_t n = static_cast<size_t>(count);
        if (links_.size() < n) links_.resize(n);
        for (size_t s = 0; s < n; ++s) links_[s].count = 0;
        best_.assign(n, MergeChoice{});
        partner_.assign(n, -1);
        bool kept = findNeighbours(count);
        if (kept)
            for (int s = 0; s < count; ++s) rescore(s);
        while (kept) {
            int a = -1, top = 0;
            for (int s = 0; s < count; ++s)
                if (best_[static_cast<size_t>(s)].value > top) top = best_[static_cast<size_t>(s)].value, a = s;
            if (a < 0) return count;
            const int b = partner_[static_cast<size_t>(a)], last = count - 1;
            const MergeChoice& c = best_[static_cast<size_t>(a)];
            joinPolygons(poly(a), poly(b), c.edgeA, c.edgeB, nvp);
            onMerge(a, b, last);
            kept = relink(a, b, last);
            --count;
        }
        for (;;) {
            MergeChoice top;
            top.value = 0;
            int a = -1, b = -1;
            for (int s = 0; s < count - 1; ++s)
                for (int t = s + 1; t < count; ++t) {
                    const MergeChoice c = mergeValue(poly(s), poly(t), verts_, nvp_);
                    if (c.value > top.value) top = c, a = s, b = t;
                }
            if (a < 0) return count;
            joinPolygons(poly(a), poly(b), top.edgeA, top.edgeB, nvp);
            onMerge(a, b, count - 1);
            if (b != count - 1) std::copy_n(poly(count - 1), nvp, poly(b));
            --count;
        }
    }

private:
    struct Link {
        int slot;
        MergeChoice choice;  // of the pair, when the list's own polygon is the lower index
    };
    struct Links {
        int count = 0;
        std::array<Link, kTileMergeNeighbours> at;
        Link* find(int slot) {
            for (int k = 0; k < count; ++k)
                if (at[static_cast<size_t>(k)].slot == slot) return &at[static_cast<size_t>(k)];
            return nullptr;
        }
        void remove(int slot) {
            if (Link* l = find(slot)) *l = at[static_cast<size_t>(--count)];
        }
    };

    Index* poly(int s) const { return &polys_[static_cast<size_t>(s) * static_cast<size_t>(nvp_)]; }

    // s and t list each other; false when a list is full.
    bool link(int s, int t) {
        for (const auto& [from, to] : {std::pair{s, t}, std::pair{t, s}}) {
            Links& list = links_[static_cast<size_t>(from)];
            if (list.find(to) != nullptr) continue;
            if (list.count >= limit_) return false;
            list.at[static_cast<size_t>(list.count++)] = {to, MergeChoice{}};
        }
        return true;
    }

    void score(int s, int t) {
        const int lo = std::min(s, t), hi = std::max(s, t);
        links_[static_cast<size_t>(lo)].find(hi)->choice = mergeValue(poly(lo), poly(hi), verts_, nvp_);
    }

    // The best pair of s with a later polygon: the most worth, the lowest index among equals.
    void rescore(int s) {
        MergeChoice top;
        int with = -1;
        const Links& list = links_[static_cast<size_t>(s)];
        for (int k = 0; k < list.count; ++k) {
            const Link& l = list.at[static_cast<size_t>(k)];
            if (l.slot <= s) continue;
            if (l.choice.value > top.value || (l.choice.value == top.value && l.choice.value > 0 && l.slot < with))
                top = l.choice, with = l.slot;
        }
        best_[static_cast<size_t>(s)] = top;
        partner_[static_cast<size_t>(s)] = with;
    }

    // The lists from the edges, found through a table of edges by their two vertices; every
    // pair scored.
    bool findNeighbours(int count) {
        size_t size = 16;
        while (size < static_cast<size_t>(count) * static_cast<size_t>(nvp_) * 2) size *= 2;
        table_.assign(size, -1);
        edgeKeys_.clear();
        edgeNext_.clear();
        edgeOwner_.clear();
        for (int s = 0; s < count; ++s) {
            const Index* p = poly(s);
            const int n = vertexCount(p, nvp_);
            for (int i = 0; i < n; ++i) {
                const std::uint32_t key =
                    static_cast<std::uint32_t>(std::min(p[i], p[(i + 1) % n])) << 16 | std::max(p[i], p[(i + 1) % n]);
                size_t at = (key * 0x9e3779b1u) & (size - 1);
                while (table_[at] >= 0 && edgeKeys_[static_cast<size_t>(table_[at])] != key) at = (at + 1) & (size - 1);
                // Every earlier polygon with this edge is a neighbour.
                for (int e = table_[at]; e >= 0; e = edgeNext_[static_cast<size_t>(e)]) {
                    const int t = edgeOwner_[static_cast<size_t>(e)];
                    if (t != s && !link(s, t)) return false;
                }
                edgeKeys_.push_back(key);
                edgeNext_.push_back(table_[at]);
                edgeOwner_.push_back(s);
                table_[at] = static_cast<int>(edgeKeys_.size() - 1);
            }
        }
        for (int s = 0; s < count; ++s) {
            Links& list = links_[static_cast<size_t>(s)];
            for (int k = 0; k < list.count; ++k)
                if (list.at[static_cast<size_t>(k)].slot > s) score(s, list.at[static_cast<size_t>(k)].slot);
        }
        return true;
    }

    // After b joined a: a's lists and scores from its parts' neighbours, the last polygon into
    // b's slot, and the bests of every polygon whose pairs changed. False when a list is full
    // (the polygons are moved all the same).
    bool relink(int a, int b, int last) {
        const Links oldA = links_[static_cast<size_t>(a)], oldB = links_[static_cast<size_t>(b)];
        touched_.assign({a, b});
        for (const Links* list : {&oldA, &oldB})
            for (int k = 0; k < list->count; ++k) touched_.push_back(list->at[static_cast<size_t>(k)].slot);
        for (int k = 0; k < oldA.count; ++k)
            links_[static_cast<size_t>(oldA.at[static_cast<size_t>(k)].slot)].remove(a);
        for (int k = 0; k < oldB.count; ++k)
            links_[static_cast<size_t>(oldB.at[static_cast<size_t>(k)].slot)].remove(b);
        links_[static_cast<size_t>(a)].count = 0;
        bool kept = true;
        for (const Links* list : {&oldA, &oldB})
            for (int k = 0; k < list->count && kept; ++k) {
                const int t = list->at[static_cast<size_t>(k)].slot;
                if (t == a || t == b || links_[static_cast<size_t>(a)].find(t) != nullptr) continue;
                if (!shareEdge(poly(a), poly(t), nvp_)) continue;
                kept = link(a, t);
                if (kept) score(a, t);
            }
        if (b != last) {
            std::copy_n(poly(last), nvp_, poly(b));
            if (kept) {
                Links& moved = links_[static_cast<size_t>(b)];
                moved = links_[static_cast<size_t>(last)];
                for (int k = 0; k < moved.count; ++k) {
                    const int t = moved.at[static_cast<size_t>(k)].slot;
                    touched_.push_back(t);
                    links_[static_cast<size_t>(t)].find(last)->slot = b;
                    // Below b the pair keeps its order and its score; above, it turns round.
                    if (t > b) score(b, t);
                }
            }
        }
        if (!kept) return false;
        for (int& t : touched_)
            if (t == last) t = b;
        for (const int t : touched_)
            if (t < last) rescore(t);
        return true;
    }

    int limit_;
    Index* polys_ = nullptr;
    const Index* verts_ = nullptr;
    int nvp_ = 0;
    std::vector<Links> links_;
    std::vector<MergeChoice> best_;
    std::vector<int> partner_;
    std::vector<int> table_, edgeNext_, edgeOwner_;  // the edges' table: first edge of a key, next of the key, polygon
    std::vector<std::uint32_t> edgeKeys_;
    std::vector<int> touched_;
};

// ---- The mesh ------------------------------------------------------------------------------

// An array of the mesh, from Recast's allocator as rcFreePolyMesh frees it.
template <typename T>
T* meshArray(size_t count) {
    return static_cast<T*>(rcAlloc(sizeof(T) * std::max<size_t>(count, 1), RC_ALLOC_PERM));
}

// Welds vertices: one vertex per column and height within kWeldLayers, found through buckets of
// the column, the newest vertex of a bucket first.
class Welder {
public:
    explicit Welder(size_t capacity) : next_(capacity) { first_.fill(-1); }

    Index add(Index x, Index y, Index z, rcPolyMesh& mesh) {
        const unsigned int hash = 0x8da6b343u * x + 0xcb1ab31fu * z;
        int& head = first_[hash & (kVertexBuckets - 1)];
        for (int i = head; i != -1; i = next_[static_cast<size_t>(i)]) {
            const Index* v = &mesh.verts[i * 3];
            if (v[0] == x && std::abs(static_cast<int>(v[1]) - static_cast<int>(y)) <= kWeldLayers && v[2] == z)
                return static_cast<Index>(i);
        }
        const int i = mesh.nverts++;
        Index* v = &mesh.verts[i * 3];
        v[0] = x;
        v[1] = y;
        v[2] = z;
        next_[static_cast<size_t>(i)] = head;
        head = i;
        return static_cast<Index>(i);
    }

private:
    std::array<int, kVertexBuckets> first_;
    std::vector<int> next_;
};

// Whether taking vertex `v` out leaves a hole with edges to fill, one open fan at most (two
// polygons meeting only at `v` keep it).
bool canRemoveVertex(const rcPolyMesh& mesh, Index v) {
    const int nvp = mesh.nvp;
    int remainingEdges = 0;
    std::vector<std::array<int, 2>> spokes;  // the far vertex of each edge at v, and its count
    for (int i = 0; i < mesh.npolys; ++i) {
        const Index* p = &mesh.polys[i * nvp * 2];
        const int n = vertexCount(p, nvp);
        const int hits = static_cast<int>(std::count(p, p + n, v));
        if (hits == 0) continue;
        remainingEdges += n - (hits + 1);
        for (int j = 0, k = n - 1; j < n; k = j++) {
            if (p[j] != v && p[k] != v) continue;
            const int other = p[j] == v ? p[k] : p[j];
            const auto it = std::find_if(spokes.begin(), spokes.end(), [&](const auto& s) { return s[0] == other; });
            if (it != spokes.end())
                ++(*it)[1];
            else
                spokes.push_back({other, 1});
        }
    }
    if (remainingEdges <= 2) return false;
    return std::count_if(spokes.begin(), spokes.end(), [](const auto& s) { return s[1] < 2; }) <= 2;
}

// Takes vertex `v` out of the mesh with the polygons around it, and fills the hole they leave
// with new polygons (cut into triangles and merged as a contour is) appended at the end. False
// when out of memory or beyond `maxPolys`.
bool removeVertex(rcPolyMesh& mesh, Index v, int maxPolys, int limit) {
    const int nvp = mesh.nvp;
    int uses = 0;
    for (int i = 0; i < mesh.npolys; ++i) {
        const Index* p = &mesh.polys[i * nvp * 2];
        uses += static_cast<int>(std::count(p, p + vertexCount(p, nvp), v));
    }
    struct Edge {
        int from, to, reg, area;
    };
    std::vector<Edge> edges;
    edges.reserve(static_cast<size_t>(uses) * static_cast<size_t>(nvp));
    for (int i = 0; i < mesh.npolys; ++i) {
        Index* p = &mesh.polys[i * nvp * 2];
        const int n = vertexCount(p, nvp);
        if (std::find(p, p + n, v) == p + n) continue;
        for (int j = 0, k = n - 1; j < n; k = j++)
            if (p[j] != v && p[k] != v) edges.push_back({p[k], p[j], mesh.regs[i], mesh.areas[i]});
        const int last = mesh.npolys - 1;
        if (i != last) std::memcpy(p, &mesh.polys[last * nvp * 2], sizeof(Index) * static_cast<size_t>(nvp));
        std::fill(p + nvp, p + 2 * nvp, kNone);
        mesh.regs[i] = mesh.regs[last];
        mesh.areas[i] = mesh.areas[last];
        --mesh.npolys;
        --i;
    }

    std::memmove(&mesh.verts[v * 3], &mesh.verts[(v + 1) * 3],
                 sizeof(Index) * 3 * static_cast<size_t>(mesh.nverts - v - 1));
    --mesh.nverts;
    for (int i = 0; i < mesh.npolys; ++i) {
        Index* p = &mesh.polys[i * nvp * 2];
        const int n = vertexCount(p, nvp);
        for (int j = 0; j < n; ++j)
            if (p[j] > v) --p[j];
    }
    for (Edge& e : edges) {
        if (e.from > v) --e.from;
        if (e.to > v) --e.to;
    }
    if (edges.empty()) return true;

    // The hole's rim: grown from the first edge's start at either end, each rim vertex with the
    // region and area of the polygon its edge came from.
    std::vector<int> rim{edges[0].from}, rimReg{edges[0].reg}, rimArea{edges[0].area};
    for (bool grew = true; grew && !edges.empty();) {
        grew = false;
        for (size_t i = 0; i < edges.size(); ++i) {
            const Edge e = edges[i];
            if (rim.front() == e.to) {
                rim.insert(rim.begin(), e.from);
                rimReg.insert(rimReg.begin(), e.reg);
                rimArea.insert(rimArea.begin(), e.area);
            } else if (rim.back() == e.from) {
                rim.push_back(e.to);
                rimReg.push_back(e.reg);
                rimArea.push_back(e.area);
            } else {
                continue;
            }
            edges[i] = edges.back();
            edges.pop_back();
            grew = true;
            --i;
        }
    }

    const size_t holeCount = rim.size();
    std::vector<int> holeVerts(holeCount * 4);
    std::vector<std::uint32_t> holeIndex(holeCount);
    for (size_t i = 0; i < holeCount; ++i) {
        const Index* p = &mesh.verts[rim[i] * 3];
        holeVerts[i * 4] = p[0];
        holeVerts[i * 4 + 1] = p[1];
        holeVerts[i * 4 + 2] = p[2];
        holeVerts[i * 4 + 3] = 0;
        holeIndex[i] = static_cast<std::uint32_t>(i);
    }
    // Recast reads three ring vertices whatever the ring's size: never let it come to that.
    if (holeCount < 3) return false;
    std::vector<int> tris(holeCount * 3);
    const int triCount =
        std::abs(cutIntoTriangles(static_cast<int>(holeCount), holeVerts.data(), holeIndex.data(), tris.data()));

    std::vector<Index> polys(static_cast<size_t>(triCount) * static_cast<size_t>(nvp), kNone);
    std::vector<Index> regs(static_cast<size_t>(triCount));
    std::vector<unsigned char> areas(static_cast<size_t>(triCount));
    int count = 0;
    for (int j = 0; j < triCount; ++j) {
        const int* t = &tris[static_cast<size_t>(j) * 3];
        if (t[0] == t[1] || t[0] == t[2] || t[1] == t[2]) continue;
        Index* p = &polys[static_cast<size_t>(count) * static_cast<size_t>(nvp)];
        for (int k = 0; k < 3; ++k) p[k] = static_cast<Index>(rim[static_cast<size_t>(t[k])]);
        const auto reg = [&](int k) { return rimReg[static_cast<size_t>(t[k])]; };
        regs[static_cast<size_t>(count)] =
            reg(0) != reg(1) || reg(1) != reg(2) ? RC_MULTIPLE_REGS : static_cast<Index>(reg(0));
        areas[static_cast<size_t>(count)] = static_cast<unsigned char>(rimArea[static_cast<size_t>(t[0])]);
        ++count;
    }
    if (count == 0) return true;
    if (nvp > 3)
        count = PolygonMerge(limit).run(polys.data(), count, mesh.verts, nvp, [&](int a, int b, int last) {
            if (regs[static_cast<size_t>(a)] != regs[static_cast<size_t>(b)])
                regs[static_cast<size_t>(a)] = RC_MULTIPLE_REGS;
            regs[static_cast<size_t>(b)] = regs[static_cast<size_t>(last)];
            areas[static_cast<size_t>(b)] = areas[static_cast<size_t>(last)];
        });
    for (int i = 0; i < count && mesh.npolys < maxPolys; ++i) {
        Index* p = &mesh.polys[mesh.npolys * nvp * 2];
        std::fill(p, p + 2 * nvp, kNone);
        std::copy_n(&polys[static_cast<size_t>(i) * static_cast<size_t>(nvp)], nvp, p);
        mesh.regs[mesh.npolys] = regs[static_cast<size_t>(i)];
        mesh.areas[mesh.npolys] = areas[static_cast<size_t>(i)];
        ++mesh.npolys;
    }
    return true;
}

// Each edge shared by two polygons links them; edges found through their lower vertex. False
// when the edges outnumber 16-bit edge numbers.
bool linkPolygons(rcPolyMesh& mesh) {
    const int nvp = mesh.nvp;
    struct Edge {
        Index vert[2], polyEdge[2], poly[2];
    };
    const size_t maxEdges = static_cast<size_t>(mesh.npolys) * static_cast<size_t>(nvp);
    if (maxEdges >= kNone) return false;  // edge numbers are 16 bits, kNone kept free
    std::vector<Index> firstEdge(static_cast<size_t>(mesh.nverts), kNone), nextEdge(maxEdges);
    std::vector<Edge> edges;
    edges.reserve(maxEdges);
    const auto edgeEnds = [&](const Index* p, int j) {
        const Index v1 = (j + 1 >= nvp || p[j + 1] == kNone) ? p[0] : p[j + 1];
        return std::array<Index, 2>{p[j], v1};
    };
    for (int i = 0; i < mesh.npolys; ++i) {
        const Index* p = &mesh.polys[i * nvp * 2];
        for (int j = 0; j < nvp && p[j] != kNone; ++j) {
            const auto [v0, v1] = edgeEnds(p, j);
            if (v0 >= v1) continue;
            nextEdge[edges.size()] = firstEdge[v0];
            firstEdge[v0] = static_cast<Index>(edges.size());
            edges.push_back({{v0, v1}, {static_cast<Index>(j), 0}, {static_cast<Index>(i), static_cast<Index>(i)}});
        }
    }
    for (int i = 0; i < mesh.npolys; ++i) {
        const Index* p = &mesh.polys[i * nvp * 2];
        for (int j = 0; j < nvp && p[j] != kNone; ++j) {
            const auto [v0, v1] = edgeEnds(p, j);
            if (v0 <= v1) continue;
            for (Index e = firstEdge[v1]; e != kNone; e = nextEdge[e]) {
                Edge& edge = edges[e];
                if (edge.vert[1] == v0 && edge.poly[0] == edge.poly[1]) {
                    edge.poly[1] = static_cast<Index>(i);
                    edge.polyEdge[1] = static_cast<Index>(j);
                    break;
                }
            }
        }
    }
    for (const Edge& e : edges) {
        if (e.poly[0] == e.poly[1]) continue;
        mesh.polys[e.poly[0] * nvp * 2 + nvp + e.polyEdge[0]] = e.poly[1];
        mesh.polys[e.poly[1] * nvp * 2 + nvp + e.polyEdge[1]] = e.poly[0];
    }
    return true;
}

// Open edges along the tile's sides: 0x8000 with the side (0 low x, 1 high z, 2 high x, 3 low z).
void markTileSides(rcPolyMesh& mesh, int width, int height) {
    const int nvp = mesh.nvp;
    for (int i = 0; i < mesh.npolys; ++i) {
        Index* p = &mesh.polys[i * nvp * 2];
        for (int j = 0; j < nvp && p[j] != kNone; ++j) {
            if (p[nvp + j] != kNone) continue;
            const int nj = (j + 1 >= nvp || p[j + 1] == kNone) ? 0 : j + 1;
            const Index* va = &mesh.verts[p[j] * 3];
            const Index* vb = &mesh.verts[p[nj] * 3];
            if (va[0] == 0 && vb[0] == 0)
                p[nvp + j] = 0x8000 | 0;
            else if (va[2] == height && vb[2] == height)
                p[nvp + j] = 0x8000 | 1;
            else if (va[0] == width && vb[0] == width)
                p[nvp + j] = 0x8000 | 2;
            else if (va[2] == 0 && vb[2] == 0)
                p[nvp + j] = 0x8000 | 3;
        }
    }
}

}  // namespace

bool buildTilePolygons(const rcContourSet& cset, int nvp, rcPolyMesh& mesh, int neighbourLimit) {
    if (nvp < 3 || nvp > kTileMaxPolyVerts) return false;
    rcVcopy(mesh.bmin, cset.bmin);
    rcVcopy(mesh.bmax, cset.bmax);
    mesh.cs = cset.cs;
    mesh.ch = cset.ch;
    mesh.borderSize = cset.borderSize;
    mesh.maxEdgeError = cset.maxError;

    int maxVerts = 0, maxPolys = 0, maxContourVerts = 0;
    for (int i = 0; i < cset.nconts; ++i) {
        const int n = cset.conts[i].nverts;
        if (n < 3) continue;
        maxVerts += n;
        maxPolys += n - 2;
        maxContourVerts = std::max(maxContourVerts, n);
    }
    if (maxVerts == 0 || maxVerts >= 0xfffe) return false;
    const size_t vertCount = static_cast<size_t>(maxVerts), polyCount = static_cast<size_t>(maxPolys);
    const size_t polyStride = static_cast<size_t>(nvp) * 2;

    mesh.verts = meshArray<Index>(vertCount * 3);
    mesh.polys = meshArray<Index>(polyCount * polyStride);
    mesh.regs = meshArray<Index>(polyCount);
    mesh.areas = meshArray<unsigned char>(polyCount);
    if (!mesh.verts || !mesh.polys || !mesh.regs || !mesh.areas) return false;
    mesh.nverts = 0;
    mesh.npolys = 0;
    mesh.nvp = nvp;
    mesh.maxpolys = maxPolys;
    std::fill_n(mesh.verts, vertCount * 3, Index{0});
    std::fill_n(mesh.polys, polyCount * polyStride, kNone);
    std::fill_n(mesh.regs, polyCount, Index{0});
    std::fill_n(mesh.areas, polyCount, static_cast<unsigned char>(0));

    std::vector<unsigned char> onBorder(vertCount, 0);
    Welder welder(vertCount);
    PolygonMerge merge(neighbourLimit);
    const size_t contourVerts = static_cast<size_t>(maxContourVerts);
    std::vector<std::uint32_t> index(contourVerts);
    std::vector<Index> welded(contourVerts);
    std::vector<int> tris(contourVerts * 3);
    std::vector<Index> polys(contourVerts * static_cast<size_t>(nvp));

    for (int c = 0; c < cset.nconts; ++c) {
        const rcContour& cont = cset.conts[c];
        if (cont.nverts < 3) continue;
        const size_t n = static_cast<size_t>(cont.nverts);
        for (size_t j = 0; j < n; ++j) index[j] = static_cast<std::uint32_t>(j);
        const int triCount = cutIntoTriangles(cont.nverts, cont.verts, index.data(), tris.data());
        if (triCount <= 0) return false;
        for (size_t j = 0; j < n; ++j) {
            const int* v = &cont.verts[j * 4];
            welded[j] = welder.add(static_cast<Index>(v[0]), static_cast<Index>(v[1]), static_cast<Index>(v[2]), mesh);
            if (v[3] & RC_BORDER_VERTEX) onBorder[welded[j]] = 1;
        }
        std::fill(polys.begin(), polys.end(), kNone);
        int count = 0;
        for (int j = 0; j < triCount; ++j) {
            const int* t = &tris[static_cast<size_t>(j) * 3];
            if (t[0] == t[1] || t[0] == t[2] || t[1] == t[2]) continue;
            Index* p = &polys[static_cast<size_t>(count++) * static_cast<size_t>(nvp)];
            for (int k = 0; k < 3; ++k) p[k] = welded[static_cast<size_t>(t[k])];
        }
        if (count == 0) continue;
        if (nvp > 3) count = merge.run(polys.data(), count, mesh.verts, nvp, [](int, int, int) {});
        for (int j = 0; j < count; ++j) {
            std::copy_n(&polys[static_cast<size_t>(j) * static_cast<size_t>(nvp)], nvp,
                        &mesh.polys[static_cast<size_t>(mesh.npolys) * polyStride]);
            mesh.regs[mesh.npolys] = cont.reg;
            mesh.areas[mesh.npolys] = cont.area;
            ++mesh.npolys;
        }
    }

    for (int i = 0; i < mesh.nverts; ++i) {
        if (!onBorder[static_cast<size_t>(i)] || !canRemoveVertex(mesh, static_cast<Index>(i))) continue;
        if (!removeVertex(mesh, static_cast<Index>(i), maxPolys, neighbourLimit)) return false;
        std::memmove(&onBorder[static_cast<size_t>(i)], &onBorder[static_cast<size_t>(i) + 1],
                     static_cast<size_t>(mesh.nverts - i));
        --i;
    }

    if (!linkPolygons(mesh)) return false;
    if (mesh.borderSize > 0) markTileSides(mesh, cset.width, cset.height);
    mesh.flags = meshArray<Index>(static_cast<size_t>(mesh.npolys));
    if (!mesh.flags) return false;
    std::fill_n(mesh.flags, mesh.npolys, Index{0});
    return true;
}

}  // namespace towerloom
