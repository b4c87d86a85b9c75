// ColumnMask: one bit per column of a navigation tile's voxel grid, and the erosion of the
// columns the walker stands on by its radius, as Recast's rcErodeWalkableArea erodes a compact
// heightfield with one span per column, on 64 columns at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace towerloom {

// Bit x % 64 of word x / 64 of row z is column (x, z); the bits past the grid's width are unset.
class ColumnMask {
public:
    ColumnMask(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int words() const { return words_; }  // per row

    // False past the grid's edge.
    bool test(int x, int z) const {
        return x >= 0 && z >= 0 && x < width_ && z < height_ && ((row(z)[x >> 6] >> (x & 63)) & 1) != 0;
    }
    void set(int x, int z) { row(z)[x >> 6] |= std::uint64_t{1} << (x & 63); }
    void clear(int x, int z) { row(z)[x >> 6] &= ~(std::uint64_t{1} << (x & 63)); }
    void setRange(int x0, int x1, int z);  // columns x0..x1 of row z, inside the grid

    // Word i of row z; 0 for rows past the grid's edge.
    std::uint64_t word(int z, int i) const { return z >= 0 && z < height_ ? row(z)[i] : 0; }
    // Word i of row z as seen `k` columns along (|k| < 64): its bit b is the bit of column
    // 64 i + b + k, unset past the grid's edge.
    std::uint64_t shiftedWord(int z, int i, int k) const;

    int count() const;  // set columns
    // Calls f(x, z) for every set column, row by row, x rising along each row.
    template <typename F>
    void forEachSet(F&& f) const {
        for (int z = 0; z < height_; ++z)
            for (int i = 0; i < words_; ++i)
                for (std::uint64_t bits = row(z)[i]; bits != 0; bits &= bits - 1) f(64 * i + std::countr_zero(bits), z);
    }

    ColumnMask& operator&=(const ColumnMask& other);
    // Set where every column within `reach` along that axis is set (columns past the grid's edge
    // count as unset). `reach` at most 63 along x.
    ColumnMask erodedAlongX(int reach) const;
    ColumnMask erodedAlongZ(int reach) const;

private:
    std::uint64_t* row(int z) { return bits_.data() + static_cast<std::size_t>(z) * words_; }
    const std::uint64_t* row(int z) const { return bits_.data() + static_cast<std::size_t>(z) * words_; }

    int width_, height_, words_;
    std::vector<std::uint64_t> bits_;
};

// The columns of `open` that Recast's erosion by `radius` voxels leaves walkable, for a compact
// heightfield whose spans are the set columns, one each, joined to each set neighbour.
ColumnMask erodedColumns(const ColumnMask& open, int radius);

}  // namespace towerloom
