#include "export/GridMap.h"

#include <algorithm>
#include <array>

#include "layers/LevelGrid.h"
#include "layers/RegionLayout.h"

namespace towerloom {
namespace {

char cellMark(CellKind kind) {
    switch (kind) {
        case kNode: return 'N';
        case kBlock: return 'B';
        case kShaft: return 'S';
        case kCovered: return '+';
        default: return '.';
    }
}

// What a map reads of a cell, for either layout.
CellKind kindOf(const LevelGrid& grid, int i, int j) { return grid.cell(i, j).kind; }
CellKind kindOf(const RegionLayout& region, int i, int j) { return static_cast<CellKind>(region.cell(i, j).kind); }
unsigned linksOf(const LevelGrid& grid, int i, int j) { return grid.cell(i, j).links; }
unsigned linksOf(const RegionLayout& region, int i, int j) { return region.cell(i, j).links; }
GridIndex halfSizeOf(const LevelGrid& grid, int i, int j) {
    return {grid.cell(i, j).sizeX / 2, grid.cell(i, j).sizeY / 2};
}
GridIndex halfSizeOf(const RegionLayout& region, int i, int j) {
    return {region.cell(i, j).sizeX / 2, region.cell(i, j).sizeY / 2};
}

// Calls link(i, j, d) for every link a feature centre keeps towards a neighbouring feature that
// accepts it (a neighbour that links back or asks for no links), with (i, j) the cell at the
// feature's edge the link leaves from. A pair linked both ways is reported from both ends.
template <typename Layout, typename Fn>
void forEachLink(const Layout& grid, const GridMapping& mapping, Fn&& link) {
    for (int i = 0; i < mapping.cellsX; ++i) {
        for (int j = 0; j < mapping.cellsY; ++j) {
            const CellKind kind = kindOf(grid, i, j);
            if (kind == kEmpty || kind == kCovered) continue;
            const unsigned accepted = linksOf(grid, i, j) & grid.neighbourLinks(i, j, false);
            const GridIndex half = halfSizeOf(grid, i, j);
            for (int d = 0; d < 4; ++d) {
                if (!hasLink(accepted, d)) continue;
                link(i + kDirections[d].di * half.i, j + kDirections[d].dj * half.j, d);
            }
        }
    }
}

template <typename Layout>
std::string mapText(const Layout& grid, const GridMapping& mapping, int storey) {
    const int w = mapping.cellsX, h = mapping.cellsY;
    const int cols = 2 * w - 1, rows = 2 * h - 1;
    std::vector<std::string> canvas(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), ' '));
    // Canvas row 0 is the top: cell row j sits at canvas row 2 (h - 1 - j).
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) canvas[2 * (h - 1 - j)][2 * i] = cellMark(kindOf(grid, i, j));
    forEachLink(grid, mapping, [&](int i, int j, int d) {
        const int ni = i + kDirections[d].di, nj = j + kDirections[d].dj;
        if (i < 0 || j < 0 || i >= w || j >= h || ni < 0 || nj < 0 || ni >= w || nj >= h) return;
        const int col = i + ni, row = 2 * (h - 1) - (j + nj);  // halfway between the two cells
        canvas[row][col] = kDirections[d].di != 0 ? '-' : '|';
    });
    std::string text =
        "storey " + std::to_string(storey) + ", cells x " + std::to_string(static_cast<int>(mapping.minX)) + ".." +
        std::to_string(static_cast<int>(mapping.maxX)) + ", y " + std::to_string(static_cast<int>(mapping.minY)) +
        ".." + std::to_string(static_cast<int>(mapping.maxY)) + " (north up)\n";
    for (std::string& row : canvas) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        text += row + "\n";
    }
    return text;
}

template <typename Layout>
MapPicture mapPicture(const Layout& grid, const GridMapping& mapping, int cellPixels) {
    constexpr std::array<std::array<unsigned char, 3>, 5> kKindColour{{
        {40, 44, 52},    // empty
        {202, 132, 0},   // node
        {132, 74, 47},   // block
        {0, 128, 128},   // shaft
        {150, 100, 30},  // covered
    }};
    constexpr std::array<unsigned char, 3> kLinkColour{240, 240, 240};
    MapPicture picture;
    picture.width = mapping.cellsX * cellPixels;
    picture.height = mapping.cellsY * cellPixels;
    picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
    const auto paint = [&](int x, int y, const std::array<unsigned char, 3>& colour) {
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
        unsigned char* p = &picture.rgb[(static_cast<size_t>(picture.height - 1 - y) * picture.width + x) * 3];
        p[0] = colour[0];
        p[1] = colour[1];
        p[2] = colour[2];
    };
    // Pixel (x, y) counts from the lower left here; paint flips to rows top first.
    for (int i = 0; i < mapping.cellsX; ++i) {
        for (int j = 0; j < mapping.cellsY; ++j) {
            const auto& colour = kKindColour[static_cast<size_t>(kindOf(grid, i, j)) % kKindColour.size()];
            // Blocks of a few pixels have no room for a border between cells.
            const int inset = cellPixels >= 4 ? 1 : 0;
            for (int dx = inset; dx < cellPixels - inset; ++dx)
                for (int dy = inset; dy < cellPixels - inset; ++dy)
                    paint(i * cellPixels + dx, j * cellPixels + dy, colour);
        }
    }
    if (cellPixels < kMinLinkedCellPixels) return picture;
    forEachLink(grid, mapping, [&](int i, int j, int d) {
        const int cx = i * cellPixels + cellPixels / 2, cy = j * cellPixels + cellPixels / 2;
        // A short bar across the gap between the two cells, leaving both cells' colours visible.
        for (int t = cellPixels / 2 - 1; t <= cellPixels / 2 + 1; ++t) {
            const int x = cx + kDirections[d].di * t, y = cy + kDirections[d].dj * t;
            paint(x, y, kLinkColour);
            paint(x - 1 + (kDirections[d].di != 0 ? 1 : 0), y - 1 + (kDirections[d].dj != 0 ? 1 : 0), kLinkColour);
        }
    });
    return picture;
}

}  // namespace

std::string gridMapText(const LevelGrid& grid, const GridMapping& mapping, int storey) {
    return mapText(grid, mapping, storey);
}

MapPicture gridMapPicture(const LevelGrid& grid, const GridMapping& mapping) {
    return mapPicture(grid, mapping, kMapCellPixels);
}

std::string regionMapText(const RegionLayout& region, int storey) { return mapText(region, region.mapping(), storey); }

int regionMapCellPixels(const RegionLayout& region) {
    const int side = std::max(region.extentX(), region.extentY());
    return std::clamp(kMaxMapPictureSide / std::max(side, 1), 1, kMapCellPixels);
}

MapPicture regionMapPicture(const RegionLayout& region) {
    return mapPicture(region, region.mapping(), regionMapCellPixels(region));
}

}  // namespace towerloom
