#include "navigation/ColumnMask.h"

#include <algorithm>
#include <utility>

namespace towerloom {

namespace {

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// Recast's erosion closes the spans nearer than 2 * radius to an "edge" span (one with a side
// that has no walkable neighbour) in its chamfer distance: 2 along a side, 3 across a corner,
// so 2 max + min of |dx| and |dz| from one column to another. With a span per set column, the
// closed columns and the grid's edge are edges too, and a column stays open exactly when every
// column within that distance is an inner column (set, with its four neighbours set). Those
// offsets are a union of centred rectangles, half-widths (a, b) along x and z with 2a + b or
// a + 2b under 2 * radius (for a radius of 3: 5 x 3 and 3 x 5 columns), and eroding by a
// rectangle is eroding along x, then along z.

// The largest of those rectangles, as half-widths along x and z.
std::vector<std::pair<int, int>> erosionRectangles(int radius) {
    std::vector<std::pair<int, int>> rectangles;
    const auto widest = [&](int b) { return (2 * radius - 1 - b) / 2; };  // the largest a with 2a + b < 2 radius
    for (int b = 0; widest(b) >= b; ++b) {
        if (widest(b + 1) == widest(b) && widest(b + 1) >= b + 1) continue;  // within the next one
        rectangles.push_back({widest(b), b});
        if (widest(b) != b) rectangles.push_back({b, widest(b)});
    }
    return rectangles;
}

}  // namespace

ColumnMask::ColumnMask(int width, int height)
    : width_(width), height_(height), words_((width + 63) / 64), bits_(static_cast<std::size_t>(words_) * height) {}

void ColumnMask::setRange(int x0, int x1, int z) {
    for (int i = x0 >> 6; i <= x1 >> 6; ++i) {
        const int low = std::max(x0 - 64 * i, 0), high = std::min(x1 - 64 * i, 63);
        row(z)[i] |= (kAll >> (63 - high)) & (kAll << low);
    }
}

std::uint64_t ColumnMask::shiftedWord(int z, int i, int k) const {
    if (k == 0) return row(z)[i];
    const std::uint64_t* r = row(z);
    const std::uint64_t below = i > 0 ? r[i - 1] : 0, here = r[i], above = i + 1 < words_ ? r[i + 1] : 0;
    return k > 0 ? (here >> k) | (above << (64 - k)) : (here << -k) | (below >> (64 + k));
}

int ColumnMask::count() const {
    int n = 0;
    for (const std::uint64_t bits : bits_) n += std::popcount(bits);
    return n;
}

ColumnMask& ColumnMask::operator&=(const ColumnMask& other) {
    for (std::size_t k = 0; k < bits_.size(); ++k) bits_[k] &= other.bits_[k];
    return *this;
}

ColumnMask ColumnMask::erodedAlongX(int reach) const {
    ColumnMask out = *this;
    for (int z = 0; z < height_; ++z)
        for (int i = 0; i < words_; ++i)
            for (int k = 1; k <= reach; ++k) out.row(z)[i] &= shiftedWord(z, i, k) & shiftedWord(z, i, -k);
    return out;
}

ColumnMask ColumnMask::erodedAlongZ(int reach) const {
    ColumnMask out = *this;
    for (int z = 0; z < height_; ++z)
        for (int k = -reach; k <= reach; ++k)
            for (int i = 0; i < words_; ++i) out.row(z)[i] &= word(z + k, i);
    return out;
}

ColumnMask erodedColumns(const ColumnMask& open, int radius) {
    ColumnMask inner = open.erodedAlongX(1);
    inner &= open.erodedAlongZ(1);
    ColumnMask kept = open;
    for (const auto& [a, b] : erosionRectangles(radius)) kept &= inner.erodedAlongX(a).erodedAlongZ(b);
    return kept;
}

}  // namespace towerloom
