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
    float min_x = 0.0f;   // world x of cell index 0 along x
    float min_y = 0.0f;   // world y of cell index 0 along y
    float max_x = 0.0f;   // min_x + span_x
    float max_y = 0.0f;   // min_y + span_y
    float storey = 0.0f;  // fractional storey the level cache keeps for itself; generators get theirs apart
    int cells_x = 30;     // cells in use along x, 1..30
    int cells_y = 30;     // cells in use along y, 1..30
    float span_x = 30.0f; // width of the covered rectangle, world units
    float span_y = 30.0f; // depth of the covered rectangle

    // World point of cell (i, j): (i / cells_x * span_x + min_x, j / cells_y * span_y + min_y), floats.
    GridPoint cellCenter(int i, int j) const;
    // Nearest cell of a world point, halves away from zero; may lie outside the grid (callers check).
    // Non-finite or enormous results come back as a far-outside index, never through an undefined cast.
    GridIndex cellAt(float x, float y) const;
};

}  // namespace towerloom
