// GridMap: a storey's generated layout drawn flat, as text or as pixels: one mark per cell of
// the window in use and the links between features, north (+y) at the top.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "layers/GridMapping.h"
#include "layers/RegionLayout.h"

namespace towerloom {

class LayerManager;
class LevelGrid;

// Cell marks: '.' empty, 'N' node, 'B' block, 'S' shaft, '+' covered by a larger feature.
// Rows of cells alternate with rows of links: "-" between two cells joined along x, "|" in the
// row between two cells joined along y; columns of cells alternate with columns of links.
// A link is drawn where a feature keeps a link towards a neighbour that accepts it, at its edge.
// The first line says which storey and cells the map shows.
std::string gridMapText(const LevelGrid& grid, const GridMapping& mapping, int storey);

constexpr int kMapCellPixels = 8;  // each cell is a square this wide in the picture

struct MapPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // rows top first, 3 bytes a pixel
};
// The same map as a picture: cells coloured by kind, links as bars across cell edges.
MapPicture gridMapPicture(const LevelGrid& grid, const GridMapping& mapping);

// The same picture for a region layout: its cells are kMapCellPixels wide where
// the picture stays within kMaxMapPictureSide pixels a side, else narrower (at least one pixel);
// links are drawn while a cell is kMinLinkedCellPixels wide or more.
constexpr int kMaxMapPictureSide = 8192;
constexpr int kMinLinkedCellPixels = 4;
int regionMapCellPixels(const RegionLayout& region);
MapPicture regionMapPicture(const RegionLayout& region);

// ---- Maps of the endless world (the anchored layout) ----
// Each cell sees its true neighbours, also at the region's edge, so a map of a region shows the
// same cells and links as those cells of a map of any larger region. The picture is made a band
// of cell rows at a time and handed on row by row: memory stays bounded by a band (a few
// million cells), whatever the region's size.

// The size of a region's map picture: cells as wide as regionMapCellPixels makes them.
struct RegionMapSize {
    int cellPixels = 1;
    long long width = 0;  // pixels
    long long height = 0;
};
RegionMapSize regionMapSize(const CellRegion& region);

// One row of pixels, top row first: width x 3 bytes (RGB). False stops the map.
using MapRowSink = std::function<bool(const unsigned char* rgb)>;
// Rows of pixels handed on so far, of all.
using MapProgressFn = std::function<void(long long done, long long total)>;

// Hands `sink` every row of the picture of `storey` over `region` (inside +-kAnchoredCellLimit);
// false when the sink stopped it.
bool streamRegionMap(const LayerManager* layers, const CellRegion& region, int storey, const MapRowSink& sink,
                     const MapProgressFn& progress = nullptr);

// The text map of `storey` over `region` (at most a few hundred cells a side).
std::string anchoredRegionMapText(const LayerManager* layers, const CellRegion& region, int storey);

}  // namespace towerloom
