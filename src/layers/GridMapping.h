// GridMapping: which rectangle of the world a storey's grid covers, one cell per world unit
// as the level cache sets it up. Cell (i, j) stands for world point cellCenter(i, j).
#pragma once

namespace towerloom {

struct GridPoint {
    float x = 0.0f;  // world units
    float y = 0.0f;
};

struct GridIndex {
    int i = 0;  // along x; may lie outside the grid
    int j = 0;  // along y
};

struct GridMapping {
    float minX = 0.0f;    // world x of cell index 0 along x
    float minY = 0.0f;    // world y of cell index 0 along y
    float maxX = 0.0f;    // minX + spanX
    float maxY = 0.0f;    // minY + spanY
    float storey = 0.0f;  // fractional storey the level cache keeps for itself; generators get theirs apart
    int cellsX = 30;      // cells in use along x, 1..30
    int cellsY = 30;      // cells in use along y, 1..30
    float spanX = 30.0f;  // width of the covered rectangle, world units
    float spanY = 30.0f;  // depth of the covered rectangle

    // World point of cell (i, j): (i / cellsX * spanX + minX, j / cellsY * spanY + minY), floats.
    GridPoint cellCenter(int i, int j) const;
    // Nearest cell of a world point, halves away from zero; may lie outside the grid (callers check).
    // Non-finite or enormous results come back as a far-outside index, never through an undefined cast.
    GridIndex cellAt(float x, float y) const;
};

}  // namespace towerloom
