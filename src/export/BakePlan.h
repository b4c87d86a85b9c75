// BakePlan: a bake larger than one machine, cut into equal shares. The job is a grid of foci
// covering a region of cells times a range of storeys; each (focus, storey) pair is one piece,
// written to a file of its own whose name says which cells and storey it holds. Share I of N
// takes a contiguous run of pieces, so the shares are disjoint and together hold every piece.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace towerloom {

struct CellRegion {
    int x0 = 0, y0 = 0;  // lower corner cell, inclusive
    int x1 = 0, y1 = 0;  // upper corner cell, exclusive
};

struct StoreyRange {
    int first = 0;  // inclusive
    int last = 0;   // inclusive
};

struct BakePiece {
    CellRegion cells;  // the window of cells this piece covers
    int focusX = 0;    // the focus the program builds that window for
    int focusY = 0;
    int storey = 0;
};

struct Tile {
    int index = 1;  // 1-based
    int count = 1;
};

// Parses "I/N" with 1 <= I <= N <= 1000000; nothing for anything else.
std::optional<Tile> parseTile(const std::string& text);

// All pieces of the job, storeys inner: windows of `windowSize` cells (a multiple of 4, as the
// level cache uses) tile the region from its lower corner snapped down to a quarter window (the
// last row and column may reach past x1, y1). Empty for an empty region or range.
std::vector<BakePiece> planBake(const CellRegion& region, const StoreyRange& storeys, int windowSize);

// The pieces of share `tile`: indices [floor((I-1) P / N), floor(I P / N)) of the P pieces.
std::vector<BakePiece> piecesOfTile(const std::vector<BakePiece>& all, const Tile& tile);

// "<stem>_cells_<x0>_<y0>_<x1>_<y1>_storey_<s>.<extension>"; negative numbers keep their sign.
std::string pieceFileName(const std::string& stem, const BakePiece& piece, const std::string& extension);

}  // namespace towerloom
