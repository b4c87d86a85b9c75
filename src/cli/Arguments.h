// Arguments: the shapes of text the command line takes (a number, "X,Y", "A..B", "I/N", ...)
// and one parser for each. A parser takes the whole text or nothing: no spaces, no '+', no
// base prefixes, nothing after the value, and numbers that fit what they are read into.
// cli/ArgumentOptions.h hands them to CLI11, so that the commands get their options typed.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "entities/Vector3d.h"
#include "export/BakePlan.h"
#include "layers/RegionLayout.h"

namespace towerloom {

struct CellPoint {
    int x = 0;
    int y = 0;
};

struct PictureSize {
    int width = 0;
    int height = 0;
};
std::ostream& operator<<(std::ostream& out, const PictureSize& size);  // "WxH", as it is given

struct PanOffset {  // added to an input layer's translation, in layer units
    float x = 0.0f;
    float y = 0.0f;
};

// Storeys and the corners of a region lie strictly within this of 0, so that the difference of
// two of them (a width, a count of storeys) fits an int.
constexpr long long kMaxCoordinate = 1000000000LL;

// A whole number (decimal digits after an optional '-') that `Number` holds, or a finite number
// for a floating-point `Number` ("1.5", "-2e3"; not "nan", "inf" or one out of its range).
// Defined for int, long long, float and double.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text);

std::optional<CellPoint> parseCellPoint(std::string_view text);      // "X,Y": two ints
std::optional<PictureSize> parsePictureSize(std::string_view text);  // "WxH": two ints from 1
std::optional<PanOffset> parsePanOffset(std::string_view text);      // "X,Y": two finite numbers
std::optional<Vector3d> parseWorldPoint(std::string_view text);      // "X,Y,Z": three finite numbers
// "X0,Y0,X1,Y1": whole numbers within kMaxCoordinate, X1 > X0 and Y1 > Y0.
std::optional<CellRegion> parseCellRegion(std::string_view text);
// "A..B" or "A" (A..A): whole numbers within kMaxCoordinate. B below A parses; the commands
// say why they refuse it.
std::optional<StoreyRange> parseStoreyRange(std::string_view text);
// "I/N" with 1 <= I <= N <= kMaxTileCount.
std::optional<Tile> parseTile(std::string_view text);

}  // namespace towerloom
