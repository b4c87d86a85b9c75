/*
 * Cuts a bake into numbered pieces and shares. The constructor fixes the grid of windows once, and
 * piece() derives each piece from its index alone, so machines given the same inputs agree on the
 * numbering. piecesOfTile then picks one share's run of indices.
 */
#include "export/BakePlan.h"

#include <algorithm>
#include <limits>

namespace towerloom {

BakePlan::BakePlan(const CellRegion& region, const StoreyRange& storeys, int windowSize)
    : storeys_(storeys), windowSize_(windowSize) {
    // Such input leaves pieceCount_ 0 and tooLarge_ false, which tells an empty job from an
    // oversized one.
    if (windowSize < 1 || region.x1 <= region.x0 || region.y1 <= region.y0 || storeys.last < storeys.first) return;
    // The level cache scrolls in quarter windows: windows starting on a quarter step are built
    // for their centre exactly, so the region's lower corner is snapped down to one.
    const long long quarter = std::max(1, windowSize / 4);
    // Integer division rounds towards zero, so negatives are shifted first: with quarter 8, -5
    // gives -12 / 8 = -1 and snaps to -8, not 0.
    const auto snap = [quarter](long long v) { return (v >= 0 ? v : v - quarter + 1) / quarter * quarter; };
    const long long x0 = snap(region.x0), y0 = snap(region.y0);
    columns_ = (region.x1 - x0 + windowSize - 1) / windowSize;
    rows_ = (region.y1 - y0 + windowSize - 1) / windowSize;
    const long long x1 = x0 + columns_ * windowSize, y1 = y0 + rows_ * windowSize;
    // Taken in 128 bits because the product can pass 64 bits before the limit below is tested.
    const __int128 count = static_cast<__int128>(columns_) * rows_ * storeys.count();
    if (x1 > std::numeric_limits<int>::max() || y1 > std::numeric_limits<int>::max() ||
        count > std::numeric_limits<long long>::max() / kMaxTileCount) {
        tooLarge_ = true;
        return;
    }
    covered_ = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
    pieceCount_ = static_cast<long long>(count);
}

// Storeys vary fastest, then columns, then rows: with 3 storeys and 2 columns, index 7 is window 2
// (column 0, row 1) on the second storey.
BakePiece BakePlan::piece(long long index) const {
    const long long storeyCount = storeys_.count();
    const long long window = index / storeyCount;
    const long long column = window % columns_, row = window / columns_;
    const int x = static_cast<int>(covered_.x0 + column * windowSize_);
    const int y = static_cast<int>(covered_.y0 + row * windowSize_);
    BakePiece piece;
    piece.cells = {x, y, x + windowSize_, y + windowSize_};
    piece.focusX = x + windowSize_ / 2;
    piece.focusY = y + windowSize_ / 2;
    piece.storey = static_cast<int>(storeys_.first + index % storeyCount);
    return piece;
}

// Ten pieces in three shares give [0, 3), [3, 6) and [6, 10): each end is the next begin, so
// rounding drops no piece.
PieceRange piecesOfTile(long long pieceCount, const Tile& tile) {
    // pieceCount * N fits: plans refuse more pieces than a 64-bit index over a million shares.
    return {(tile.index - 1) * pieceCount / tile.count, tile.index * pieceCount / tile.count};
}

std::string pieceFileName(const std::string& stem, const BakePiece& piece, const std::string& extension) {
    return stem + "_cells_" + std::to_string(piece.cells.x0) + "_" + std::to_string(piece.cells.y0) + "_" +
           std::to_string(piece.cells.x1) + "_" + std::to_string(piece.cells.y1) + "_storey_" +
           std::to_string(piece.storey) + "." + extension;
}

}  // namespace towerloom
