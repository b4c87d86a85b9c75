#include "export/GridMap.h"

#include <algorithm>
#include <array>

#include "layers/AnchoredLayout.h"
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

// The cells of a region shown from a larger layout: cell (i, j) of the region is cell
// (i + di, j + dj) of the layout, and sees its neighbours there, also past the region's edge.
struct ShownRegion {
    const RegionLayout& layout;
    int di = 0, dj = 0;
    unsigned neighbourLinks(int i, int j, bool strict) const { return layout.neighbourLinks(i + di, j + dj, strict); }
};
CellKind kindOf(const ShownRegion& r, int i, int j) { return kindOf(r.layout, i + r.di, j + r.dj); }
unsigned linksOf(const ShownRegion& r, int i, int j) { return linksOf(r.layout, i + r.di, j + r.dj); }
GridIndex halfSizeOf(const ShownRegion& r, int i, int j) { return halfSizeOf(r.layout, i + r.di, j + r.dj); }

ShownRegion shownRegion(const RegionLayout& layout, const CellRegion& shown) {
    return {layout, shown.x0 - layout.region().x0, shown.y0 - layout.region().y0};
}

// Calls link(i, j, d) for every link a feature centred in [i0, i1) x [j0, j1) keeps towards a
// neighbouring feature that accepts it (a neighbour that links back or asks for no links), with
// (i, j) the cell at the feature's edge the link leaves from. A pair linked both ways is
// reported from both ends.
template <typename Layout, typename Fn>
void forEachLinkIn(const Layout& grid, int i0, int i1, int j0, int j1, Fn&& link) {
    for (int i = i0; i < i1; ++i) {
        for (int j = j0; j < j1; ++j) {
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

template <typename Layout, typename Fn>
void forEachLink(const Layout& grid, const GridMapping& mapping, Fn&& link) {
    forEachLinkIn(grid, 0, mapping.cellsX, 0, mapping.cellsY, link);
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

using Colour = std::array<unsigned char, 3>;
constexpr std::array<Colour, 5> kKindColour{{
    {40, 44, 52},    // empty
    {202, 132, 0},   // node
    {132, 74, 47},   // block
    {0, 128, 128},   // shaft
    {150, 100, 30},  // covered
}};
constexpr Colour kLinkColour{240, 240, 240};

// Picture rows [yLo, yHi) of a map `width` pixels wide, held top row first. Pixel (x, y)
// counts from the picture's lower left; paint leaves out what falls outside the rows held.
struct PixelRows {
    long long width = 0;
    long long yLo = 0, yHi = 0;
    unsigned char* rgb = nullptr;

    void paint(long long x, long long y, const Colour& colour) const {
        if (x < 0 || y < yLo || x >= width || y >= yHi) return;
        unsigned char* p =
            &rgb[(static_cast<size_t>(yHi - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
        p[0] = colour[0];
        p[1] = colour[1];
        p[2] = colour[2];
    }
};

// Cell (i, j) of the picture in the colour of its kind.
void paintCell(const PixelRows& rows, long long i, long long j, CellKind kind, int cellPixels) {
    const Colour& colour = kKindColour[static_cast<size_t>(kind) % kKindColour.size()];
    // Blocks of a few pixels have no room for a border between cells.
    const int inset = cellPixels >= 4 ? 1 : 0;
    for (int dx = inset; dx < cellPixels - inset; ++dx)
        for (int dy = inset; dy < cellPixels - inset; ++dy)
            rows.paint(i * cellPixels + dx, j * cellPixels + dy, colour);
}

// A short bar across the gap between cell (i, j) and its neighbour in direction d, leaving both
// cells' colours visible.
void paintLink(const PixelRows& rows, long long i, long long j, int d, int cellPixels) {
    const long long cx = i * cellPixels + cellPixels / 2, cy = j * cellPixels + cellPixels / 2;
    for (int t = cellPixels / 2 - 1; t <= cellPixels / 2 + 1; ++t) {
        const long long x = cx + kDirections[d].di * t, y = cy + kDirections[d].dj * t;
        rows.paint(x, y, kLinkColour);
        rows.paint(x - 1 + (kDirections[d].di != 0 ? 1 : 0), y - 1 + (kDirections[d].dj != 0 ? 1 : 0), kLinkColour);
    }
}

template <typename Layout>
MapPicture mapPicture(const Layout& grid, const GridMapping& mapping, int cellPixels) {
    MapPicture picture;
    picture.width = mapping.cellsX * cellPixels;
    picture.height = mapping.cellsY * cellPixels;
    picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
    const PixelRows rows{picture.width, 0, picture.height, picture.rgb.data()};
    for (int i = 0; i < mapping.cellsX; ++i)
        for (int j = 0; j < mapping.cellsY; ++j) paintCell(rows, i, j, kindOf(grid, i, j), cellPixels);
    if (cellPixels < kMinLinkedCellPixels) return picture;
    forEachLink(grid, mapping, [&](int i, int j, int d) { paintLink(rows, i, j, d, cellPixels); });
    return picture;
}

}  // namespace

std::string gridMapText(const LevelGrid& grid, const GridMapping& mapping, int storey) {
    return mapText(grid, mapping, storey);
}

MapPicture gridMapPicture(const LevelGrid& grid, const GridMapping& mapping) {
    return mapPicture(grid, mapping, kMapCellPixels);
}

namespace {

int cellPixelsForSide(long long side) {
    return static_cast<int>(std::clamp<long long>(kMaxMapPictureSide / std::max(side, 1LL), 1, kMapCellPixels));
}

// Cells a band of the streamed map lays out at a time, at most.
constexpr long long kBandCells = 1LL << 22;
// Cells around a band whose features reach into it or whose links it draws.
constexpr int kBandMargin = kPieceMargin;

// A band of cell rows of a streamed map: for each cell, its kind and the links drawn from it.
struct MapBand {
    CellRegion cells;                 // the band's cell rows and one row on either side
    std::vector<std::uint8_t> marks;  // per cell, y outer: kind | drawn links << 3

    std::uint8_t& at(long long x, long long y) {
        return marks[static_cast<size_t>(y - cells.y0) * static_cast<size_t>(cells.width()) +
                     static_cast<size_t>(x - cells.x0)];
    }
};

// Lays out the band's cells a run of columns at a time and marks their kinds and links.
void markBand(const LayerManager* layers, int storey, MapBand& band, bool withLinks) {
    band.marks.assign(static_cast<size_t>(band.cells.cellCount()), 0);
    const long long rows = band.cells.height();
    const long long columns = std::clamp<long long>(kBandCells / (rows + 2 * kBandMargin), 64, 4096);
    RegionLayout layout;
    for (long long x0 = band.cells.x0; x0 < band.cells.x1; x0 += columns) {
        const CellRegion run{static_cast<int>(x0), band.cells.y0,
                             static_cast<int>(std::min<long long>(x0 + columns, band.cells.x1)), band.cells.y1};
        const CellRegion grown = grownRegion(run, kBandMargin);
        layOutAnchored(layers, grown, storey, layout);
        const ShownRegion shown = shownRegion(layout, run);
        for (int i = 0; i < run.width(); ++i)
            for (int j = 0; j < run.height(); ++j)
                band.at(run.x0 + i, run.y0 + j) = static_cast<std::uint8_t>(kindOf(shown, i, j));
        if (!withLinks) continue;
        // Features centred a cell outside the run draw links from their edge cells inside it.
        forEachLinkIn(shown, -1, static_cast<int>(run.width()) + 1, -1, static_cast<int>(run.height()) + 1,
                      [&](int i, int j, int d) {
                          if (i < 0 || j < 0 || i >= run.width() || j >= run.height()) return;
                          band.at(run.x0 + i, run.y0 + j) |= static_cast<std::uint8_t>(linkBit(d) << 3);
                      });
    }
}

}  // namespace

int regionMapCellPixels(const RegionLayout& region) {
    return cellPixelsForSide(std::max(region.extentX(), region.extentY()));
}

RegionMapSize regionMapSize(const CellRegion& region) {
    RegionMapSize size;
    size.cellPixels = cellPixelsForSide(std::max(region.width(), region.height()));
    size.width = region.width() * size.cellPixels;
    size.height = region.height() * size.cellPixels;
    return size;
}

bool streamRegionMap(const LayerManager* layers, const CellRegion& region, int storey, const MapRowSink& sink,
                     const MapProgressFn& progress) {
    const RegionMapSize size = regionMapSize(region);
    const int p = size.cellPixels;
    const bool withLinks = p >= kMinLinkedCellPixels;
    const long long bandRows = std::clamp<long long>(kBandCells / std::max(region.width(), 1LL), 8, 256);
    std::vector<unsigned char> rows(static_cast<size_t>(size.width) * 3 * static_cast<size_t>(p));
    MapBand band;
    long long done = 0;
    // Bands from the top (north) down, each with one cell more on every side: links from there
    // reach into the band's pixels.
    for (long long top = region.y1; top > region.y0; top -= bandRows) {
        const long long bottom = std::max<long long>(top - bandRows, region.y0);
        band.cells = {region.x0 - 1, static_cast<int>(bottom - 1), region.x1 + 1, static_cast<int>(top + 1)};
        markBand(layers, storey, band, withLinks);
        for (long long y = top - 1; y >= bottom; --y) {
            const long long j = y - region.y0;
            const PixelRows pixels{size.width, j * p, j * p + p, rows.data()};
            std::fill(rows.begin(), rows.end(), 0);
            for (long long x = region.x0; x < region.x1; ++x)
                paintCell(pixels, x - region.x0, j, static_cast<CellKind>(band.at(x, y) & 7), p);
            for (long long near = y - 1; withLinks && near <= y + 1; ++near) {
                for (long long x = region.x0 - 1; x <= region.x1; ++x) {
                    const unsigned drawn = band.at(x, near) >> 3;
                    for (int d = 0; d < 4; ++d)
                        if (hasLink(drawn, d)) paintLink(pixels, x - region.x0, near - region.y0, d, p);
                }
            }
            for (int r = 0; r < p; ++r)
                if (!sink(&rows[static_cast<size_t>(r) * static_cast<size_t>(size.width) * 3])) return false;
            done += p;
            if (progress) progress(done, size.height);
        }
    }
    return true;
}

std::string anchoredRegionMapText(const LayerManager* layers, const CellRegion& region, int storey) {
    RegionLayout layout;
    layOutAnchored(layers, grownRegion(region, kBandMargin), storey, layout);
    return mapText(shownRegion(layout, region), regionMapping(region, storey), storey);
}

MapPicture regionMapPicture(const RegionLayout& region) {
    return mapPicture(region, region.mapping(), regionMapCellPixels(region));
}

}  // namespace towerloom
