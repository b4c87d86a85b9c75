/*
 * Turns the text of one command-line value into a typed value, or into nothing when any part of it
 * is wrong; it prints no message itself. The shape parsers pass their text and separator to
 * parseFields, which has splitFields cut it and parseNumber read each piece; then they apply the
 * limits of their own shape. No state is kept between calls.
 */
#include "cli/Arguments.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace towerloom {
namespace {

// The `Count` fields of `text` between `separator`s; nothing for any other number of fields.
template <size_t Count>
std::optional<std::array<std::string_view, Count>> splitFields(std::string_view text, std::string_view separator) {
    std::array<std::string_view, Count> fields;
    // Cuts off every field but the last: "3,4" with Count 2 gives "3" and leaves "4". Empty fields
    // pass here, as in "3,"; parseNumber refuses them.
    for (size_t k = 0; k + 1 < Count; ++k) {
        const size_t end = text.find(separator);
        if (end == std::string_view::npos) return std::nullopt;
        fields[k] = text.substr(0, end);
        text.remove_prefix(end + separator.size());
    }
    // A separator still left means too many fields: "1,2,3" read as two leaves "2,3".
    if (text.find(separator) != std::string_view::npos) return std::nullopt;
    fields[Count - 1] = text;
    return fields;
}

// Each field parsed as a `Number`; nothing when any one is not one.
template <typename Number, size_t Count>
std::optional<std::array<Number, Count>> parseFields(std::string_view text, std::string_view separator) {
    const auto fields = splitFields<Count>(text, separator);
    if (!fields) return std::nullopt;
    std::array<Number, Count> values;
    for (size_t k = 0; k < Count; ++k) {
        const std::optional<Number> value = parseNumber<Number>((*fields)[k]);
        if (!value) return std::nullopt;
        values[k] = *value;
    }
    return values;
}

bool withinCoordinates(long long value) { return std::llabs(value) < kMaxCoordinate; }

}  // namespace

std::ostream& operator<<(std::ostream& out, const PictureSize& size) { return out << size.width << 'x' << size.height; }

template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12px" converts 12 but leaves ptr
    // short of the end and is refused. A number too large for the type is reported through ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        // from_chars reads "inf" and "nan" as valid floating-point text, so they have to be turned
        // away here.
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// The template's body is visible in this file alone, so other files can link to these four types;
// a further type needs its own line here.
template std::optional<int> parseNumber<int>(std::string_view);
template std::optional<long long> parseNumber<long long>(std::string_view);
template std::optional<float> parseNumber<float>(std::string_view);
template std::optional<double> parseNumber<double>(std::string_view);

std::optional<CellPoint> parseCellPoint(std::string_view text) {
    const auto v = parseFields<int, 2>(text, ",");
    if (!v) return std::nullopt;
    return CellPoint{(*v)[0], (*v)[1]};
}

std::optional<PictureSize> parsePictureSize(std::string_view text) {
    const auto v = parseFields<int, 2>(text, "x");
    if (!v || (*v)[0] < 1 || (*v)[1] < 1) return std::nullopt;
    return PictureSize{(*v)[0], (*v)[1]};
}

std::optional<PanOffset> parsePanOffset(std::string_view text) {
    const auto v = parseFields<float, 2>(text, ",");
    if (!v) return std::nullopt;
    return PanOffset{(*v)[0], (*v)[1]};
}

std::optional<Vector3d> parseWorldPoint(std::string_view text) {
    const auto v = parseFields<float, 3>(text, ",");
    if (!v) return std::nullopt;
    return Vector3d{(*v)[0], (*v)[1], (*v)[2]};
}

std::optional<CellRegion> parseCellRegion(std::string_view text) {
    const auto v = parseFields<long long, 4>(text, ",");
    if (!v) return std::nullopt;
    // The corners are read as long long and checked before the casts, so 3000000000 is refused
    // instead of being narrowed to some other int.
    for (const long long corner : *v)
        if (!withinCoordinates(corner)) return std::nullopt;
    const CellRegion region{static_cast<int>((*v)[0]), static_cast<int>((*v)[1]), static_cast<int>((*v)[2]),
                            static_cast<int>((*v)[3])};
    if (region.width() <= 0 || region.height() <= 0) return std::nullopt;
    return region;
}

std::optional<StoreyRange> parseStoreyRange(std::string_view text) {
    std::optional<std::array<long long, 2>> ends = parseFields<long long, 2>(text, "..");
    // "7" has no "..", so it is read as one number and becomes 7..7. A bad pair such as "1..x"
    // fails this second reading too.
    if (!ends) {
        const std::optional<long long> one = parseNumber<long long>(text);
        if (!one) return std::nullopt;
        ends = std::array<long long, 2>{*one, *one};
    }
    if (!withinCoordinates((*ends)[0]) || !withinCoordinates((*ends)[1])) return std::nullopt;
    return StoreyRange{static_cast<int>((*ends)[0]), static_cast<int>((*ends)[1])};
}

std::optional<Tile> parseTile(std::string_view text) {
    const auto v = parseFields<int, 2>(text, "/");
    if (!v) return std::nullopt;
    const Tile tile{(*v)[0], (*v)[1]};
    // The first two tests together also force count to be at least 1: 0/4, 5/4 and 1/0 are all
    // refused.
    if (tile.index < 1 || tile.index > tile.count || tile.count > kMaxTileCount) return std::nullopt;
    return tile;
}

}  // namespace towerloom
