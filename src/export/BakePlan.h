// BakePlan: a bake larger than one machine, cut into equal shares. The job is a grid of pieces
// covering a region of cells times a range of storeys; each (piece, storey) pair is written to a
// file of its own whose name says which cells and storey it holds. Share I of N takes a
// contiguous run of piece indices, so the shares are disjoint and together hold every piece.
// Pieces come from index arithmetic: a share costs what its own pieces cost, whatever the job.
#pragma once

#include <string>

#include "layers/RegionLayout.h"

namespace towerloom {

struct StoreyRange {
    int first = 0;  // inclusive
    int last = 0;   // inclusive

    long long count() const { return static_cast<long long>(last) - first + 1; }
};

struct BakePiece {
    CellRegion cells;  // the window of cells this piece covers
    int focusX = 0;    // the focus the program builds that window for
    int focusY = 0;
    int storey = 0;
};

// Share `index` of `count`: "I/N" on the command line.
struct Tile {
    int index = 1;  // 1-based
    int count = 1;
};

// The most shares a bake is cut into: a plan counts at most this many times its pieces.
constexpr int kMaxTileCount = 1000000;

// The pieces of a job, storeys inner: windows of `windowSize` cells (a multiple of 4, as the
// level cache uses) tile the region from its lower corner snapped down to a quarter window (the
// last row and column may reach past x1, y1).
class BakePlan {
public:
    BakePlan(const CellRegion& region, const StoreyRange& storeys, int windowSize);

    long long pieceCount() const { return pieceCount_; }  // 0 for an empty region or range
    bool tooLarge() const { return tooLarge_; }           // more pieces than a 64-bit index counts
    BakePiece piece(long long index) const;               // index in [0, pieceCount())
    // The cells all pieces cover together: the region a bake lays each storey out over.
    const CellRegion& covered() const { return covered_; }
    const StoreyRange& storeys() const { return storeys_; }
    int windowSize() const { return windowSize_; }

private:
    StoreyRange storeys_;
    int windowSize_ = 0;
    CellRegion covered_;
    long long columns_ = 0;
    long long rows_ = 0;
    long long pieceCount_ = 0;
    bool tooLarge_ = false;
};

struct PieceRange {
    long long begin = 0;  // inclusive
    long long end = 0;    // exclusive
};

// The pieces of share `tile`: indices [floor((I-1) P / N), floor(I P / N)) of the P pieces.
PieceRange piecesOfTile(long long pieceCount, const Tile& tile);

// "<stem>_cells_<x0>_<y0>_<x1>_<y1>_storey_<s>.<extension>"; negative numbers keep their sign.
std::string pieceFileName(const std::string& stem, const BakePiece& piece, const std::string& extension);

}  // namespace towerloom
