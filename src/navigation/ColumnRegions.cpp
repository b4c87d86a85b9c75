#include "navigation/ColumnRegions.h"

#include <RecastAlloc.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace towerloom {

namespace {

// Recast's directions: -x, +z, +x, -z.
constexpr int kDirX[4] = {-1, 0, 1, 0};
constexpr int kDirZ[4] = {0, 1, 0, -1};
// The ids the border strips take, in the order they are painted (later ones win at the corners).
constexpr std::uint16_t kBorderMinX = 1 | RC_BORDER_REG, kBorderMaxX = 2 | RC_BORDER_REG;
constexpr std::uint16_t kBorderMinZ = 3 | RC_BORDER_REG, kBorderMaxZ = 4 | RC_BORDER_REG;
// Region ids below RC_BORDER_REG, after the four border ids.
constexpr int kMaxRegions = RC_BORDER_REG - 1 - 4;
// A contour longer than this many steps is cut short, as rcBuildContours cuts it.
constexpr int kMaxWalkSteps = 40000;

// A run of walkable columns x0..x1 of one row, and the region it joins.
struct Run {
    int x0, x1;
    int region;
    int below;     // the one region of the row below it meets, 0 none, -1 several
    int contacts;  // its columns over `below`, counted until it met a second region
};

// The first column from `x` on (at most `end`) whose bit in row z is `set`.
int nextColumn(const ColumnMask& mask, int z, int x, int end, bool set) {
    while (x < end) {
        const int i = x >> 6;
        const std::uint64_t word = (set ? mask.word(z, i) : ~mask.word(z, i)) >> (x & 63);
        if (word != 0) return std::min(x + std::countr_zero(word), end);
        x = 64 * (i + 1);
    }
    return end;
}

// The runs of walkable columns of row z within columns lo..hi - 1, in x order.
void rowRuns(const ColumnMask& mask, int z, int lo, int hi, std::vector<Run>& runs) {
    runs.clear();
    for (int x = nextColumn(mask, z, lo, hi, true); x < hi;) {
        const int end = nextColumn(mask, z, x, hi, false);
        runs.push_back({x, end - 1, 0, 0, 0});
        x = nextColumn(mask, z, end, hi, true);
    }
}

std::uint16_t borderId(int x, int z, int w, int h, int border) {
    std::uint16_t id = 0;
    if (x < border) id = kBorderMinX;
    if (x >= w - border) id = kBorderMaxX;
    if (z < border) id = kBorderMinZ;
    if (z >= h - border) id = kBorderMaxZ;
    return id;
}

}  // namespace

bool buildColumnRegions(const ColumnMask& walkable, int borderSize, int blockColumns, ColumnRegions& regions) {
    const int w = walkable.width(), h = walkable.height();
    const int b = std::min({borderSize, w, h});
    regions.width = w;
    regions.height = h;
    const size_t columns = static_cast<size_t>(w) * static_cast<size_t>(h);
    regions.ids.reset(
        static_cast<std::uint16_t*>(rcAlloc(sizeof(std::uint16_t) * std::max<size_t>(columns, 1), RC_ALLOC_TEMP)));
    regions.count = 0;
    regions.starts.clear();
    std::uint16_t* ids = regions.ids.get();
    if (ids == nullptr) return false;
    std::memset(ids, 0, sizeof(std::uint16_t) * columns);

    // The border strips: every walkable column there.
    const auto paintBorder = [&](int x0, int x1, int z) {
        for (int x = x0; x < x1; ++x)
            if (walkable.test(x, z)) ids[x + z * w] = borderId(x, z, w, h, b);
    };
    for (int z = 0; z < h; ++z) {
        if (z < b || z >= h - b) {
            paintBorder(0, w, z);
        } else {
            paintBorder(0, b, z);
            paintBorder(w - b, w, z);
        }
    }

    // The monotone sweep, a row at a time: a run continues the region under it when that is the
    // only region it meets and no other run of the row meets that region; else it starts one.
    const int blocksX = std::max(1, (w - 2 * b + blockColumns - 1) / blockColumns);
    const int blocksZ = std::max(1, (h - 2 * b + blockColumns - 1) / blockColumns);
    const size_t blocks = static_cast<size_t>(blocksX) * static_cast<size_t>(blocksZ);
    std::vector<Run> below, row;
    std::vector<int> contacts(1, 0);           // per region: this row's counted columns over it
    std::vector<std::uint16_t> pieces;         // per region and block: the cut piece's id, 0 none yet
    std::vector<int> lastRow, lastX0, lastX1;  // per piece: its run in the latest row it has one
    int regionCount = 0;
    for (int z = b; z < h - b; ++z) {
        rowRuns(walkable, z, b, w - b, row);
        size_t first = 0;  // the first run below that can meet the current one
        for (Run& run : row) {
            while (first < below.size() && below[first].x1 < run.x0) ++first;
            for (size_t k = first; k < below.size() && below[k].x0 <= run.x1; ++k) {
                const Run& under = below[k];
                if (run.below != 0) {
                    run.below = -1;
                    break;
                }
                const int n = std::min(run.x1, under.x1) - std::max(run.x0, under.x0) + 1;
                run.below = under.region;
                run.contacts = n;
                contacts[static_cast<size_t>(under.region)] += n;
            }
        }
        for (Run& run : row) {
            if (run.below > 0 && contacts[static_cast<size_t>(run.below)] == run.contacts) {
                run.region = run.below;
                continue;
            }
            if (regionCount >= kMaxRegions) return false;
            run.region = ++regionCount;
            contacts.push_back(0);
            pieces.resize(pieces.size() + blocks, 0);
        }
        for (const Run& under : below) contacts[static_cast<size_t>(under.region)] = 0;

        // The runs cut at the blocks' edges into pieces, numbered as rows first meet them.
        const size_t blockRow = static_cast<size_t>((z - b) / blockColumns) * static_cast<size_t>(blocksX);
        std::uint16_t* line = ids + static_cast<size_t>(z) * static_cast<size_t>(w);
        for (const Run& run : row) {
            for (int bx = (run.x0 - b) / blockColumns, last = (run.x1 - b) / blockColumns; bx <= last; ++bx) {
                const int x0 = std::max(run.x0, b + bx * blockColumns);
                const int x1 = std::min(run.x1, b + (bx + 1) * blockColumns - 1);
                std::uint16_t& piece =
                    pieces[static_cast<size_t>(run.region - 1) * blocks + blockRow + static_cast<size_t>(bx)];
                if (piece == 0) {
                    if (regions.count >= RC_BORDER_REG - 1) return false;
                    piece = static_cast<std::uint16_t>(++regions.count);
                    lastRow.push_back(-1);
                    lastX0.push_back(0);
                    lastX1.push_back(0);
                }
                const size_t p = piece - 1u;
                if (lastRow[p] != z - 1 || lastX1[p] < x0 || lastX0[p] > x1) regions.starts.push_back({x0, z});
                lastRow[p] = z;
                lastX0[p] = x0;
                lastX1[p] = x1;
                std::fill(line + x0, line + x1 + 1, piece);
            }
        }
        std::swap(below, row);
    }
    return true;
}

namespace {

// The boundary of one region's part, traced and simplified as rcBuildContours does it.
class ContourTracer {
public:
    ContourTracer(const ColumnRegions& regions, const ColumnMask& open, int floorTop, int borderSize, float maxError)
        : regions_(regions), open_(open), floorTop_(floorTop), border_(borderSize), maxError_(maxError) {}

    // Sides of region column (x, z) facing another region or none: bit d for direction d. A
    // region's columns lie inside the border strips, so their neighbours lie inside the grid.
    unsigned sides(int x, int z) const {
        const std::uint16_t* at = &regions_.ids[index(x, z)];
        const std::ptrdiff_t row = regions_.width;
        return (at[-1] != *at ? 1u : 0u) | (at[row] != *at ? 2u : 0u) | (at[1] != *at ? 4u : 0u) |
               (at[-row] != *at ? 8u : 0u);
    }

    // Traces from (x, z), its first side first: raw points (x, y, z, flags), 4 ints each. Each
    // side is met once on the way round (the walk keeps the region on its right and closes where
    // it started), so no side needs marking as traced.
    void trace(int x, int z, std::vector<int>& points) const {
        points.clear();
        int dir = std::countr_zero(sides(x, z));
        const int startX = x, startZ = z, startDir = dir;
        for (int step = 1; step < kMaxWalkSteps; ++step) {
            if ((sides(x, z) >> dir) & 1) {
                int px = x, pz = z;
                if (dir == 0) ++pz;
                if (dir == 1) ++px, ++pz;
                if (dir == 2) ++px;
                const int nx = x + kDirX[dir], nz = z + kDirZ[dir];
                int flags = 0;
                if (open_.test(nx, nz)) {
                    flags = regions_.at(nx, nz);
                    if (flags == 0) flags |= RC_AREA_BORDER;  // an eroded span, of the null area
                }
                if (nearBorder(x, z) && isBorderVertex(x, z, dir)) flags |= RC_BORDER_VERTEX;
                points.push_back(px);
                points.push_back(floorTop_);
                points.push_back(pz);
                points.push_back(flags);
                dir = (dir + 1) & 3;
            } else {
                x += kDirX[dir];
                z += kDirZ[dir];
                dir = (dir + 3) & 3;
            }
            if (x == startX && z == startZ && dir == startDir) break;
        }
    }

    // The simplified contour of `points`: vertices (x, y, z, flags), 4 ints each.
    void simplify(const std::vector<int>& points, std::vector<int>& simplified) const;

private:
    size_t index(int x, int z) const {
        return static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(regions_.width);
    }
    // Whether a column next to (x, z) lies in a border strip: only there can a corner be a
    // border vertex.
    bool nearBorder(int x, int z) const {
        return x <= border_ || z <= border_ || x >= regions_.width - border_ - 1 || z >= regions_.height - border_ - 1;
    }

    // A span's region and area as one code: 0 for none or the null area.
    unsigned code(int x, int z) const {
        const std::uint16_t id = regions_.at(x, z);
        return id == 0 ? 0u : id | (unsigned{RC_WALKABLE_AREA} << 16);
    }

    // Whether the corner of (x, z) clockwise after side `dir` lies on the tile's border between two
    // interior columns of one area, a vertex the polygon mesh removes.
    bool isBorderVertex(int x, int z, int dir) const {
        const int dirp = (dir + 1) & 3;
        const int ax = x + kDirX[dir], az = z + kDirZ[dir];
        const int bx = x + kDirX[dirp], bz = z + kDirZ[dirp];
        unsigned regs[4] = {code(x, z), code(ax, az), 0, code(bx, bz)};
        if (open_.test(ax, az) || open_.test(bx, bz)) regs[2] = code(ax + kDirX[dirp], az + kDirZ[dirp]);
        for (int j = 0; j < 4; ++j) {
            const unsigned a = regs[j], b = regs[(j + 1) & 3], c = regs[(j + 2) & 3], d = regs[(j + 3) & 3];
            const bool twoSameExteriors = (a & b & RC_BORDER_REG) != 0 && a == b;
            const bool twoInteriors = ((c | d) & RC_BORDER_REG) == 0;
            const bool interiorsSameArea = (c >> 16) == (d >> 16);
            const bool noZeros = a != 0 && b != 0 && c != 0 && d != 0;
            if (twoSameExteriors && twoInteriors && interiorsSameArea && noZeros) return true;
        }
        return false;
    }

    const ColumnRegions& regions_;
    const ColumnMask& open_;
    int floorTop_;
    int border_;
    float maxError_;
};

// Squared distance from (x, z) to the segment p..q, in floats as Recast reckons it.
float distanceToSegment(int x, int z, int px, int pz, int qx, int qz) {
    const float pqx = static_cast<float>(qx - px), pqz = static_cast<float>(qz - pz);
    float dx = static_cast<float>(x - px), dz = static_cast<float>(z - pz);
    const float d = pqx * pqx + pqz * pqz;
    float t = pqx * dx + pqz * dz;
    if (d > 0) t /= d;
    t = std::clamp(t, 0.0f, 1.0f);
    dx = static_cast<float>(px) + t * pqx - static_cast<float>(x);
    dz = static_cast<float>(pz) + t * pqz - static_cast<float>(z);
    return dx * dx + dz * dz;
}

void ContourTracer::simplify(const std::vector<int>& points, std::vector<int>& simplified) const {
    simplified.clear();
    const int pn = static_cast<int>(points.size() / 4);
    const auto reg = [&](int i) { return points[static_cast<size_t>(i) * 4 + 3] & RC_CONTOUR_REG_MASK; };
    const auto areaBorder = [&](int i) { return points[static_cast<size_t>(i) * 4 + 3] & RC_AREA_BORDER; };
    const auto push = [&](int i) {
        const int* p = &points[static_cast<size_t>(i) * 4];
        simplified.insert(simplified.end(), {p[0], p[1], p[2], i});
    };
    // First the points where the neighbouring region (or the area) changes.
    bool portals = false;
    for (int i = 0; i < pn && !portals; ++i) portals = reg(i) != 0;
    if (portals)
        for (int i = 0; i < pn; ++i) {
            const int ii = i + 1 < pn ? i + 1 : 0;
            if (reg(i) != reg(ii) || areaBorder(i) != areaBorder(ii)) push(i);
        }
    if (simplified.empty()) {
        // None: the lowest and highest points in x, then z.
        int low = 0, high = 0;
        for (int i = 0; i < pn; ++i) {
            const int x = points[static_cast<size_t>(i) * 4], z = points[static_cast<size_t>(i) * 4 + 2];
            const int lx = points[static_cast<size_t>(low) * 4], lz = points[static_cast<size_t>(low) * 4 + 2];
            const int hx = points[static_cast<size_t>(high) * 4], hz = points[static_cast<size_t>(high) * 4 + 2];
            if (x < lx || (x == lx && z < lz)) low = i;
            if (x > hx || (x == hx && z > hz)) high = i;
        }
        push(low);
        push(high);
    }
    // Then the farthest raw point of each wall edge while one lies farther than the error, the
    // edge walked in the same direction whichever way the contour runs, so that two contours
    // sharing the edge pick the same points.
    for (size_t i = 0; i < simplified.size() / 4;) {
        const size_t ii = (i + 1) % (simplified.size() / 4);
        int ax = simplified[i * 4], az = simplified[i * 4 + 2];
        const int ai = simplified[i * 4 + 3];
        int bx = simplified[ii * 4], bz = simplified[ii * 4 + 2];
        const int bi = simplified[ii * 4 + 3];
        int ci, step, end;
        if (bx > ax || (bx == ax && bz > az)) {
            step = 1;
            ci = (ai + step) % pn;
            end = bi;
        } else {
            step = pn - 1;
            ci = (bi + step) % pn;
            end = ai;
            std::swap(ax, bx);
            std::swap(az, bz);
        }
        float farthest = 0.0f;
        int at = -1;
        if (reg(ci) == 0 || areaBorder(ci) != 0) {
            for (; ci != end; ci = ci + step >= pn ? ci + step - pn : ci + step) {
                const float d = distanceToSegment(points[static_cast<size_t>(ci) * 4],
                                                  points[static_cast<size_t>(ci) * 4 + 2], ax, az, bx, bz);
                if (d > farthest) farthest = d, at = ci;
            }
        }
        if (at != -1 && farthest > maxError_ * maxError_) {
            const int* p = &points[static_cast<size_t>(at) * 4];
            simplified.insert(simplified.begin() + static_cast<std::ptrdiff_t>((i + 1) * 4), {p[0], p[1], p[2], at});
        } else {
            ++i;
        }
    }
    // Each vertex's flags: its region from the next raw point, the border mark from its own.
    for (size_t i = 0; i < simplified.size() / 4; ++i) {
        const int bi = simplified[i * 4 + 3], ai = (bi + 1) % pn;
        simplified[i * 4 + 3] = (points[static_cast<size_t>(ai) * 4 + 3] & (RC_CONTOUR_REG_MASK | RC_AREA_BORDER)) |
                                (points[static_cast<size_t>(bi) * 4 + 3] & RC_BORDER_VERTEX);
    }
    // Adjacent vertices equal in x and z go, or the triangulation would trip on them (each pair
    // once, the rest moved down, as Recast does it).
    int n = static_cast<int>(simplified.size() / 4);
    for (int i = 0; i < n; ++i) {
        const int ni = i + 1 < n ? i + 1 : 0;
        const size_t a = static_cast<size_t>(i) * 4, c = static_cast<size_t>(ni) * 4;
        if (simplified[a] == simplified[c] && simplified[a + 2] == simplified[c + 2]) {
            simplified.erase(simplified.begin() + static_cast<std::ptrdiff_t>(a),
                             simplified.begin() + static_cast<std::ptrdiff_t>(a + 4));
            --n;
        }
    }
}

int twiceArea(const int* verts, int count) {
    int area = 0;
    for (int i = 0, j = count - 1; i < count; j = i++)
        area += verts[i * 4] * verts[j * 4 + 2] - verts[j * 4] * verts[i * 4 + 2];
    return area;
}

}  // namespace

bool buildColumnContours(const ColumnRegions& regions, const ColumnMask& open, int floorTop, float maxError,
                         const rcConfig& cfg, rcContourSet& contours) {
    const int b = cfg.borderSize;
    const float pad = static_cast<float>(b) * cfg.cs;
    rcVcopy(contours.bmin, cfg.bmin);
    rcVcopy(contours.bmax, cfg.bmax);
    contours.bmax[1] += static_cast<float>(cfg.walkableHeight) * cfg.ch;
    contours.bmin[0] += pad;
    contours.bmin[2] += pad;
    contours.bmax[0] -= pad;
    contours.bmax[2] -= pad;
    contours.cs = cfg.cs;
    contours.ch = cfg.ch;
    contours.width = regions.width - 2 * b;
    contours.height = regions.height - 2 * b;
    contours.borderSize = b;
    contours.maxError = maxError;
    contours.nconts = 0;
    const size_t capacity = std::max<size_t>(regions.starts.size(), 1);
    contours.conts = static_cast<rcContour*>(rcAlloc(sizeof(rcContour) * capacity, RC_ALLOC_PERM));
    if (contours.conts == nullptr) return false;

    const ContourTracer tracer(regions, open, floorTop, b, maxError);
    std::vector<int> points, simplified;
    for (const ColumnRegions::Start& start : regions.starts) {
        const unsigned sides = tracer.sides(start.x, start.z);
        if (sides == 0 || sides == 0xf) continue;  // a lone column gives no contour
        tracer.trace(start.x, start.z, points);
        tracer.simplify(points, simplified);
        const int count = static_cast<int>(simplified.size() / 4);
        if (count < 3) continue;
        rcContour& contour = contours.conts[contours.nconts];
        contour = rcContour{};
        contour.verts = static_cast<int*>(rcAlloc(sizeof(int) * simplified.size(), RC_ALLOC_PERM));
        if (contour.verts == nullptr) return false;
        ++contours.nconts;
        contour.nverts = count;
        for (int j = 0; j < count; ++j) {
            contour.verts[j * 4] = simplified[static_cast<size_t>(j) * 4] - b;
            contour.verts[j * 4 + 1] = simplified[static_cast<size_t>(j) * 4 + 1];
            contour.verts[j * 4 + 2] = simplified[static_cast<size_t>(j) * 4 + 2] - b;
            contour.verts[j * 4 + 3] = simplified[static_cast<size_t>(j) * 4 + 3];
        }
        contour.reg = regions.at(start.x, start.z);
        contour.area = RC_WALKABLE_AREA;
        if ((twiceArea(contour.verts, count) + 1) / 2 < 0) return false;  // a hole
    }
    return true;
}

}  // namespace towerloom
