// ArgumentOptions: the command line's typed options. CLI11 fills a number or a value of one of
// the shapes of cli/Arguments.h (or an optional one) through the shape's parser; text that
// is not of the shape, or a value outside what the option takes, stops the parse with one line
// that names the option and what it takes:
//     --focus must be X,Y with two whole numbers, not "3"
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "cli/Arguments.h"

namespace towerloom {

// An option's text that the command line refuses, with the whole message. CLI11 would write a
// check's message after the option's name and a colon; these messages name the option in their
// own words, so the checks throw this (CLI11 lets it through) and main prints it as it is.
class ArgumentError : public CLI::ParseError {
public:
    explicit ArgumentError(std::string message)
        : CLI::ParseError("ArgumentError", std::move(message), CLI::ExitCodes::ValidationError) {}
};

// The parser of `Value`'s shape (a number or a shape of cli/Arguments.h).
template <typename Value>
std::optional<Value> parseArgument(std::string_view text) {
    if constexpr (std::is_arithmetic_v<Value>)
        return parseNumber<Value>(text);
    else if constexpr (std::is_same_v<Value, CellPoint>)
        return parseCellPoint(text);
    else if constexpr (std::is_same_v<Value, PictureSize>)
        return parsePictureSize(text);
    else if constexpr (std::is_same_v<Value, PanOffset>)
        return parsePanOffset(text);
    else if constexpr (std::is_same_v<Value, Vector3d>)
        return parseWorldPoint(text);
    else if constexpr (std::is_same_v<Value, CellRegion>)
        return parseCellRegion(text);
    else if constexpr (std::is_same_v<Value, StoreyRange>)
        return parseStoreyRange(text);
    else if constexpr (std::is_same_v<Value, Tile>)
        return parseTile(text);
    else
        static_assert(!sizeof(Value), "no parser for this shape");
}

// How the help names a shape's text.
template <typename Value>
inline constexpr const char* kShapeForm = nullptr;  // numbers: CLI11's INT or FLOAT
template <>
inline constexpr const char* kShapeForm<CellPoint> = "X,Y";
template <>
inline constexpr const char* kShapeForm<PictureSize> = "WxH";
template <>
inline constexpr const char* kShapeForm<PanOffset> = "X,Y";
template <>
inline constexpr const char* kShapeForm<Vector3d> = "X,Y,Z";
template <>
inline constexpr const char* kShapeForm<CellRegion> = "X0,Y0,X1,Y1";
template <>
inline constexpr const char* kShapeForm<StoreyRange> = "A..B";
template <>
inline constexpr const char* kShapeForm<Tile> = "I/N";

// What an option takes: the words of its message ("X,Y with two whole numbers") and, among the
// values of its shape, which ones (none: all of them).
template <typename Value>
struct Accepts {
    std::string what;
    std::function<bool(const Value&)> within;
};

// Whole or floating-point numbers from `lowest` to `highest`.
template <typename Number>
std::function<bool(const Number&)> fromTo(Number lowest, Number highest) {
    return [lowest, highest](const Number& value) { return value >= lowest && value <= highest; };
}

template <typename Target>
struct OptionValue {
    using Type = Target;
};
template <typename Value>
struct OptionValue<std::optional<Value>> {
    using Type = Value;
};

// Adds the option `name` (as "--focus"), which CLI11 reads into `target`: a number, a shape of
// cli/Arguments.h, or an optional one of those (left empty when the option is not given). The
// option's text is parsed by its shape's parser; text that is not of the shape (an empty text
// too) or a value outside `accepts` throws ArgumentError "<name> must be <what>, not "<text>"".
template <typename Target>
CLI::Option* addTypedOption(CLI::App& command, const std::string& name, Target& target, const std::string& description,
                            Accepts<typename OptionValue<Target>::Type> accepts) {
    using Value = typename OptionValue<Target>::Type;
    // CLI11 hands over the text once the check below has accepted it; the shape's parser reads it.
    CLI::Option* option = command.add_option_function<std::string>(
        name, [&target](const std::string& text) { target = *parseArgument<Value>(text); }, description);
    if constexpr (kShapeForm<Value> != nullptr)
        option->type_name(kShapeForm<Value>);
    else
        option->type_name(std::is_integral_v<Value> ? "INT" : "FLOAT");
    // What capture_default_str() shows in the help: the value the target holds.
    if constexpr (std::is_same_v<Target, Value>)
        option->default_function([&target] { return CLI::detail::to_string(target); });
    const auto check = [name, accepts](std::string& text) -> std::string {
        const std::optional<Value> value = parseArgument<Value>(text);
        if (!value || (accepts.within && !accepts.within(*value)))
            throw ArgumentError(name + " must be " + accepts.what + ", not \"" + text + "\"");
        return std::string();
    };
    option->check(CLI::Validator(check, std::string()));
    return option;
}

}  // namespace towerloom
