// GridMap: a storey's generated layout drawn flat, as text or as pixels: one mark per cell of
// the window in use and the links between features, north (+y) at the top.
#pragma once

#include <string>
#include <vector>

#include "layers/GridMapping.h"

namespace towerloom {

class LevelGrid;
class RegionLayout;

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

// The same for a region layout: text as above; the picture's cells are kMapCellPixels wide where
// the picture stays within kMaxMapPictureSide pixels a side, else narrower (at least one pixel);
// links are drawn while a cell is kMinLinkedCellPixels wide or more.
constexpr int kMaxMapPictureSide = 8192;
constexpr int kMinLinkedCellPixels = 4;
std::string regionMapText(const RegionLayout& region, int storey);
int regionMapCellPixels(const RegionLayout& region);
MapPicture regionMapPicture(const RegionLayout& region);

}  // namespace towerloom
