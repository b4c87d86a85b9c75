#include "export/BakePlan.h"

#include <algorithm>
#include <charconv>

namespace towerloom {
namespace {

constexpr int kMaxTiles = 1000000;

bool parseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::optional<Tile> parseTile(const std::string& text) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    Tile tile;
    if (!parseInt(text.substr(0, slash), tile.index) || !parseInt(text.substr(slash + 1), tile.count)) return std::nullopt;
    if (tile.count < 1 || tile.count > kMaxTiles || tile.index < 1 || tile.index > tile.count) return std::nullopt;
    return tile;
}

std::vector<BakePiece> planBake(const CellRegion& region, const StoreyRange& storeys, int windowSize) {
    std::vector<BakePiece> pieces;
    if (windowSize < 1 || region.x1 <= region.x0 || region.y1 <= region.y0 || storeys.last < storeys.first)
        return pieces;
    const int half = windowSize / 2;
    // The level cache scrolls in quarter windows: windows starting on a quarter step are built
    // for their centre exactly, so the region's lower corner is snapped down to one.
    const long long quarter = std::max(1, windowSize / 4);
    const auto snap = [quarter](long long v) { return (v >= 0 ? v : v - quarter + 1) / quarter * quarter; };
    for (long long y = snap(region.y0); y < region.y1; y += windowSize) {
        for (long long x = snap(region.x0); x < region.x1; x += windowSize) {
            for (long long s = storeys.first; s <= storeys.last; ++s) {
                BakePiece piece;
                piece.cells = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + windowSize),
                               static_cast<int>(y + windowSize)};
                piece.focusX = static_cast<int>(x + half);
                piece.focusY = static_cast<int>(y + half);
                piece.storey = static_cast<int>(s);
                pieces.push_back(piece);
            }
        }
    }
    return pieces;
}

std::vector<BakePiece> piecesOfTile(const std::vector<BakePiece>& all, const Tile& tile) {
    const long long total = static_cast<long long>(all.size());
    const long long begin = (tile.index - 1) * total / tile.count;
    const long long end = tile.index * total / tile.count;
    return std::vector<BakePiece>(all.begin() + begin, all.begin() + end);
}

std::string pieceFileName(const std::string& stem, const BakePiece& piece, const std::string& extension) {
    return stem + "_cells_" + std::to_string(piece.cells.x0) + "_" + std::to_string(piece.cells.y0) + "_" +
           std::to_string(piece.cells.x1) + "_" + std::to_string(piece.cells.y1) + "_storey_" +
           std::to_string(piece.storey) + "." + extension;
}

}  // namespace towerloom
