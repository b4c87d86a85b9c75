// Small tiles of voxel columns for the tests of the column regions and the polygon mesh: a tile
// is the columns with a span and those the walker stands on, drawn as rectangles, with shapes
// reaching each rule the tracing and the mesh have to match (runs that merge and split, parts of
// one region on both sides of a block edge, lone columns, eroded spans beside walkable ones,
// floors reaching the border strips) and random blobs with holes.
#pragma once

#include <Recast.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "navigation/ColumnMask.h"

namespace towerloom::testing {

struct FreeContourSet {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
// A contour set of Recast's allocator, freed with it.
using Contours = std::unique_ptr<rcContourSet, FreeContourSet>;

constexpr int kColumnBorder = 6;
constexpr int kColumnFloorTop = 9;

inline rcConfig columnTileConfig(int width, int height) {
    rcConfig cfg{};
    cfg.width = width;
    cfg.height = height;
    cfg.cs = 0.5f;
    cfg.ch = 0.25f;
    cfg.borderSize = kColumnBorder;
    cfg.walkableHeight = 19;
    cfg.bmin[0] = -3.0f;
    cfg.bmin[1] = 1.0f;
    cfg.bmin[2] = 2.0f;
    cfg.bmax[0] = cfg.bmin[0] + static_cast<float>(width) * cfg.cs;
    cfg.bmax[1] = 6.0f;
    cfg.bmax[2] = cfg.bmin[2] + static_cast<float>(height) * cfg.cs;
    return cfg;
}

// A tile: the columns with a span, and those of them the walker stands on.
struct ColumnTile {
    ColumnMask open, walkable;
    ColumnTile(int width, int height) : open(width, height), walkable(width, height) {}
    // Columns x0..x1, z0..z1 open, and walkable unless `eroded`.
    void fill(int x0, int z0, int x1, int z1, bool eroded = false) {
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                open.set(x, z);
                if (eroded)
                    walkable.clear(x, z);
                else
                    walkable.set(x, z);
            }
    }
    void hole(int x0, int z0, int x1, int z1) {
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) open.clear(x, z), walkable.clear(x, z);
    }
};

struct ColumnShape {
    const char* name;
    int width, height, block;
    std::function<void(ColumnTile&)> draw;
};

inline std::vector<ColumnShape> columnShapes() {
    return {
        {"one open floor over the border strips", 40, 30, 100, [](ColumnTile& t) { t.fill(0, 0, 39, 29); }},
        {"a floor cut into blocks", 60, 50, 16, [](ColumnTile& t) { t.fill(3, 2, 57, 47); }},
        {"pillars split and rejoin the runs", 50, 50, 100,
         [](ColumnTile& t) {
             t.fill(6, 6, 43, 43);
             t.hole(15, 15, 18, 30);
             t.hole(28, 10, 30, 20);
             t.hole(22, 33, 35, 34);
         }},
        {"a ring around a wall", 40, 40, 100,
         [](ColumnTile& t) {
             t.fill(8, 8, 31, 31);
             t.hole(14, 14, 25, 25);
         }},
        {"a region leaving its block and coming back", 60, 40, 20,
         [](ColumnTile& t) {
             // A corridor that crosses the block edge at x = 26 and returns: one region, a piece
             // of it in two parts on the left of the edge.
             t.fill(10, 8, 23, 10);
             t.fill(21, 8, 23, 30);
             t.fill(21, 28, 32, 30);
             t.fill(30, 12, 32, 30);
             t.fill(22, 12, 32, 14);
         }},
        {"diagonal stairs and lone columns", 40, 40, 100,
         [](ColumnTile& t) {
             for (int k = 0; k < 20; ++k) t.fill(8 + k, 8 + k, 12 + k, 8 + k);
             t.fill(30, 10, 30, 10);
             t.fill(32, 10, 32, 11);
         }},
        {"eroded spans beside the walkable ones", 40, 40, 12,
         [](ColumnTile& t) {
             t.fill(4, 4, 35, 35, true);
             t.fill(7, 7, 32, 32);
             t.fill(15, 15, 20, 18, true);
         }},
        {"floor along the tile's sides", 36, 36, 10,
         [](ColumnTile& t) {
             t.fill(0, 5, 35, 9);
             t.fill(3, 0, 8, 35);
             t.fill(30, 20, 35, 35);
         }},
    };
}

// Blobs of floor with holes and eroded rims; `block` a block size for them (small: many regions
// per row).
inline ColumnTile randomColumnTile(std::mt19937& random, int& block) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int width = 20 + pick(120), height = 20 + pick(90);
    ColumnTile tile(width, height);
    for (int k = 0; k < 12; ++k) {
        const int x = pick(width), z = pick(height);
        tile.fill(x, z, std::min(width - 1, x + pick(30)), std::min(height - 1, z + pick(30)), pick(5) == 0);
    }
    for (int k = 0; k < 10; ++k) {
        const int x = pick(width), z = pick(height);
        tile.hole(x, z, std::min(width - 1, x + pick(6)), std::min(height - 1, z + pick(6)));
    }
    block = 8 + pick(40);
    return tile;
}

}  // namespace towerloom::testing
