// The command line's values: each shape's parser takes the whole text or nothing (no spaces,
// signs or bases it does not name, nothing an int cannot hold, no NaN or infinity), and CLI11
// hands the commands the parsed values, refusing the rest in one line that names the option.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/ArgumentOptions.h"
#include "cli/Arguments.h"

namespace towerloom {
namespace {

// Each text goes through both integer types, so the rows where the two columns differ show the
// range check and nothing else: 2147483648 is one past the largest int and still fits a long long,
// while 99999999999999999999 is past both.
TEST(Arguments, NumbersAreTheWholeTextInDecimalAndFitTheirType) {
    const struct {
        const char* text;
        std::optional<long long> asInt;  // nothing: refused
        std::optional<long long> asLongLong;
    } whole[] = {
        {"0", 0, 0},
        {"-0", 0, 0},
        {"42", 42, 42},
        {"-42", -42, -42},
        {"010", 10, 10},  // decimal, not octal
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", -2147483648LL, -2147483648LL},
        {"2147483648", std::nullopt, 2147483648LL},
        {"99999999999", std::nullopt, 99999999999LL},
        {"99999999999999999999", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+1", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"seven", std::nullopt, std::nullopt},
    };
    // The expected int is kept as a long long, so the parsed int is widened before the comparison;
    // a refusal stays std::nullopt and can't be mistaken for a parsed 0.
    for (const auto& c : whole) {
        const std::optional<int> i = parseNumber<int>(c.text);
        EXPECT_EQ(i ? std::optional<long long>(*i) : std::nullopt, c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(parseNumber<long long>(c.text), c.asLongLong) << '"' << c.text << '"';
    }

    // The largest float is about 3.4e38 and the largest double about 1.8e308, so 1e39 is refused
    // for one type alone and 1e400 for both. An overflowing number has to be refused, not turned
    // into infinity.
    const struct {
        const char* text;
        std::optional<float> asFloat;
        std::optional<double> asDouble;
    } real[] = {
        {"1.5", 1.5f, 1.5},
        {"-2e3", -2000.0f, -2000.0},
        {".25", 0.25f, 0.25},
        {"7", 7.0f, 7.0},
        {"1e39", std::nullopt, 1e39},  // beyond a float
        {"1e400", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"-nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"-infinity", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"+1", std::nullopt, std::nullopt},
        {"1.5x", std::nullopt, std::nullopt},
        {"0x1p3", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
    };
    // Exact equality is enough here: 1.5, 0.25, 7 and -2000 have exact binary forms, and 1e39
    // needs the parser to round to the same double as the compiler does for the literal.
    for (const auto& c : real) {
        EXPECT_EQ(parseNumber<float>(c.text), c.asFloat) << '"' << c.text << '"';
        EXPECT_EQ(parseNumber<double>(c.text), c.asDouble) << '"' << c.text << '"';
    }
}

// Each shape: what it reads and, with nothing expected, what it refuses.
TEST(Arguments, ShapesAreReadWholeOrRefused) {
    // The rows use different numbers for x and y, such as 3,4, so a parser that swapped the two
    // would fail. A bad half refuses the whole point: in 99999999999,0 the second number is fine,
    // but the first doesn't fit an int.
    const struct {
        const char* text;
        std::optional<std::pair<int, int>> point;
    } points[] = {
        {"3,4", std::pair{3, 4}},
        {"-3,-4", std::pair{-3, -4}},
        {"2147483647,0", std::pair{2147483647, 0}},
        {"3", std::nullopt},
        {"3,", std::nullopt},
        {",4", std::nullopt},
        {"3,4,5", std::nullopt},
        {"3, 4", std::nullopt},
        {"3;4", std::nullopt},
        {"99999999999,0", std::nullopt},
        {"1.5,2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : points) {
        const std::optional<CellPoint> p = parseCellPoint(c.text);
        EXPECT_EQ(p ? std::optional(std::pair{p->x, p->y}) : std::nullopt, c.point) << '"' << c.text << '"';
    }

    // The text 0x10 is no hexadecimal number in this shape: it splits at the x into width 0 and
    // height 10, and is refused because both sides must be at least 1. The separator is a
    // lower-case x only, so 10X10 is refused too.
    const struct {
        const char* text;
        std::optional<std::pair<int, int>> size;
    } sizes[] = {
        {"450x600", std::pair{450, 600}}, {"1x1", std::pair{1, 1}}, {"0x10", std::nullopt}, {"10x-1", std::nullopt},
        {"10X10", std::nullopt},          {"10x", std::nullopt},    {"x10", std::nullopt},  {"1x2x3", std::nullopt},
        {"99999999999x1", std::nullopt},  {"", std::nullopt},
    };
    for (const auto& c : sizes) {
        const std::optional<PictureSize> s = parsePictureSize(c.text);
        EXPECT_EQ(s ? std::optional(std::pair{s->width, s->height}) : std::nullopt, c.size) << '"' << c.text << '"';
    }

    // Pans are pairs of floats, so 1e39 is refused here although a double could hold it, and whole
    // numbers such as 3,4 are taken without a decimal point.
    const struct {
        const char* text;
        std::optional<std::pair<float, float>> pan;
    } pans[] = {
        {"0.5,-2", std::pair{0.5f, -2.0f}},
        {"3,4", std::pair{3.0f, 4.0f}},
        {"nan,0", std::nullopt},
        {"0,inf", std::nullopt},
        {"1e39,0", std::nullopt},
        {"1", std::nullopt},
        {"1,2,3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : pans) {
        const std::optional<PanOffset> p = parsePanOffset(c.text);
        EXPECT_EQ(p ? std::optional(std::pair{p->x, p->y}) : std::nullopt, c.pan) << '"' << c.text << '"';
    }

    // The expected components are float literals, so 1.2 has to arrive as the float nearest to it.
    // One bad component refuses the whole point, whichever place it stands in.
    const struct {
        const char* text;
        std::optional<Vector3d> point;
    } worldPoints[] = {
        {"1.2,0,0.1", Vector3d{1.2f, 0.0f, 0.1f}},
        {"-8,4,2e1", Vector3d{-8.0f, 4.0f, 20.0f}},
        {"1,2", std::nullopt},
        {"1,2,3,", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"nan,0,0.1", std::nullopt},
        {"1.2,inf,0.1", std::nullopt},
        {"a,b,c", std::nullopt},
        {",,", std::nullopt},
        {"", std::nullopt},
    };
    // Comparing the optionals checks first that both hold a point or both hold none, and only then
    // the points themselves.
    for (const auto& c : worldPoints) EXPECT_EQ(parseWorldPoint(c.text), c.point) << '"' << c.text << '"';

    using Corners = std::tuple<int, int, int, int>;
    // The corners are x0,y0,x1,y1, and x1 must be greater than x0 and y1 greater than y0, so a
    // region has at least one cell. With coordinates held to 999999999 either way, the widest
    // region is 999999999 - (-999999999) = 1999999998 cells, which is still below the int limit of
    // 2147483647.
    const struct {
        const char* text;
        std::optional<Corners> region;
    } regions[] = {
        {"0,0,16,16", Corners{0, 0, 16, 16}},
        {"-12,-12,12,12", Corners{-12, -12, 12, 12}},
        {"-999999999,0,999999999,1", Corners{-999999999, 0, 999999999, 1}},
        {"-1000000000,0,1,1", std::nullopt},  // a width must fit an int
        {"0,0,1000000000,1", std::nullopt},
        {"0,0,0,16", std::nullopt},  // empty
        {"0,16,16,0", std::nullopt},
        {"0,0,16", std::nullopt},
        {"0,0,16,16,16", std::nullopt},
        {"0,0,16,16,", std::nullopt},
        {"0,0,99999999999,16", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : regions) {
        const std::optional<CellRegion> r = parseCellRegion(c.text);
        EXPECT_EQ(r ? std::optional(Corners{r->x0, r->y0, r->x1, r->y1}) : std::nullopt, c.region)
            << '"' << c.text << '"';
    }

    // A lone number stands for a range of one storey, so 3 gives first = last = 3. The same limit
    // of 999999999 applies to a lone number and to the ends of a range. In 0...1 the separator
    // takes two dots and leaves .1, which is not a whole number.
    const struct {
        const char* text;
        std::optional<std::pair<int, int>> storeys;
    } storeyRanges[] = {
        {"0..1", std::pair{0, 1}},
        {"3", std::pair{3, 3}},
        {"-3..-1", std::pair{-3, -1}},
        {"5..2", std::pair{5, 2}},  // parses: the commands say why they refuse it
        {"999999999", std::pair{999999999, 999999999}},
        {"1000000000", std::nullopt},
        {"0..-1000000000", std::nullopt},
        {"99999999999", std::nullopt},
        {"0...1", std::nullopt},
        {"0..1..2", std::nullopt},
        {"0..", std::nullopt},
        {"..1", std::nullopt},
        {"0-1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : storeyRanges) {
        const std::optional<StoreyRange> r = parseStoreyRange(c.text);
        EXPECT_EQ(r ? std::optional(std::pair{r->first, r->last}) : std::nullopt, c.storeys) << '"' << c.text << '"';
    }

    // Tiles are counted from 1, so index 0 is refused and 4/4 is the last of four. A count of
    // 1000000 is accepted and 2000000 refused, although both fit an int.
    const struct {
        const char* text;
        std::optional<std::pair<int, int>> tile;
    } tiles[] = {
        {"1/1", std::pair{1, 1}},    {"3/4", std::pair{3, 4}},
        {"4/4", std::pair{4, 4}},    {"1/1000000", std::pair{1, 1000000}},
        {"0/4", std::nullopt},       {"5/4", std::nullopt},
        {"1/0", std::nullopt},       {"-1/4", std::nullopt},
        {"1/4x", std::nullopt},      {"14", std::nullopt},
        {"1/2/3", std::nullopt},     {"", std::nullopt},
        {"1/2000000", std::nullopt}, {"1/99999999999", std::nullopt},
    };
    for (const auto& c : tiles) {
        const std::optional<Tile> t = parseTile(c.text);
        EXPECT_EQ(t ? std::optional(std::pair{t->index, t->count}) : std::nullopt, c.tile) << '"' << c.text << '"';
    }
}

// Options as a command declares them, parsed by CLI11 as main does.
struct TypedOptions {
    // Each option is tied to a member that app.parse fills in later, so the object has to stay in
    // place until parsing is done. The member initializers have run by the time this body starts,
    // so the defaults are already set when the options are added.
    TypedOptions() {
        // Accepts pairs the words that follow "must be" in a refusal with an extra check on the
        // parsed value; the empty braces mean that whatever parses is accepted.
        addTypedOption(app, "--focus", focus, "", Accepts<CellPoint>{"X,Y with two whole numbers", {}});
        addTypedOption(app, "--size", size, "", Accepts<int>{"a size from 1 to 30", fromTo(1, 30)});
        // The limits are long long literals to match the option's type. Both ends belong to the
        // range: a time of 1000 is accepted below.
        addTypedOption(app, "--time", time, "", Accepts<long long>{"a time from 0", fromTo(0LL, 1000LL)});
        // The check alone would let infinity through, since it is greater than 0; inf is refused
        // earlier, when the text is parsed.
        addTypedOption(app, "--zoom", zoom, "",
                       Accepts<double>{"a positive number", [](const double& z) { return z > 0; }});
        // The default shown in the help is taken from picture at the moment of this call, so a
        // later change to the member would not appear there.
        addTypedOption(
            app, "--picture", picture, "",
            Accepts<PictureSize>{"WxH up to 64", [](const PictureSize& s) { return s.width <= 64 && s.height <= 64; }})
            ->capture_default_str();
        addTypedOption(app, "--from", from, "", Accepts<Vector3d>{"X,Y,Z with three finite numbers", {}});
    }

    // The message main would print for `args`, or "" when they parse.
    std::string parse(std::vector<std::string> args) {
        // The first entry is the program's name, which CLI11 skips. The pointers lead into the
        // strings of args, which is held by value and so outlives the parse.
        std::vector<const char*> argv{"towerloom-cli"};
        for (const std::string& a : args) argv.push_back(a.c_str());
        try {
            app.parse(static_cast<int>(argv.size()), argv.data());
        } catch (const ArgumentError& e) {
            return e.what();
        } catch (const CLI::ParseError& e) {
            // The prefix marks errors that CLI11 words itself, so a test that expects one of our
            // own messages fails if CLI11's text comes through instead.
            return std::string("CLI11: ") + e.what();
        }
        return std::string();
    }

    CLI::App app;
    // An optional tells "not given" apart from every value; time, zoom and picture start from a
    // default instead and can't make that distinction.
    std::optional<CellPoint> focus;
    std::optional<int> size;
    long long time = 0;
    double zoom = 1.0;
    PictureSize picture{8, 8};
    std::optional<Vector3d> from;
};

TEST(TypedOptions, ValuesArriveParsed) {
    TypedOptions o;
    // The value -3,4 starts with a minus sign and must still be read as the value of --focus, not
    // as another option.
    ASSERT_EQ(o.parse({"--focus", "-3,4", "--size", "010", "--time", "1000", "--zoom", "0.5", "--picture", "64x2",
                       "--from", "1.5,-2,0.1"}),
              "");
    // This has to be an assertion that ends the test, because the lines below dereference the
    // three optionals.
    ASSERT_TRUE(o.focus && o.size && o.from);
    EXPECT_EQ(o.focus->x, -3);
    EXPECT_EQ(o.focus->y, 4);
    EXPECT_EQ(*o.size, 10) << "decimal, though CLI11 alone reads a leading 0 as octal";
    EXPECT_EQ(o.time, 1000);
    EXPECT_EQ(o.zoom, 0.5);
    EXPECT_EQ(o.picture.width, 64);
    EXPECT_EQ(o.picture.height, 2);
    EXPECT_EQ(*o.from, (Vector3d{1.5f, -2.0f, 0.1f}));
}

TEST(TypedOptions, OptionsNotGivenKeepTheirDefaults) {
    TypedOptions o;
    // With no arguments argv still holds the program's name, so CLI11 sees a count of 1.
    ASSERT_EQ(o.parse({}), "");
    EXPECT_FALSE(o.focus);
    EXPECT_FALSE(o.size);
    EXPECT_FALSE(o.from);
    EXPECT_EQ(o.picture.width, 8);
    // The help shows only the first word of an option's description, followed by its captured
    // default: "WxH up to 64" becomes WxH=8x8.
    const std::string help = o.app.help();
    EXPECT_NE(help.find("--focus X,Y"), std::string::npos) << help;
    EXPECT_NE(help.find("--picture WxH=8x8"), std::string::npos) << help;
}

// A text that doesn't parse and a value that fails the check give the same message: 99999999999
// does not fit an int and 0 is below 1, yet both are told "a size from 1 to 30". The text is
// quoted as it was given.
TEST(TypedOptions, BadValuesAreRefusedInOneLineThatNamesTheOptionAndWhatItTakes) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--focus", "3"}, "--focus must be X,Y with two whole numbers, not \"3\""},
        {{"--focus", ""}, "--focus must be X,Y with two whole numbers, not \"\""},
        {{"--focus", "99999999999,0"}, "--focus must be X,Y with two whole numbers, not \"99999999999,0\""},
        {{"--size", "0"}, "--size must be a size from 1 to 30, not \"0\""},
        {{"--size", "99999999999"}, "--size must be a size from 1 to 30, not \"99999999999\""},
        {{"--size", "0x10"}, "--size must be a size from 1 to 30, not \"0x10\""},
        {{"--size", "abc"}, "--size must be a size from 1 to 30, not \"abc\""},
        {{"--size", ""}, "--size must be a size from 1 to 30, not \"\""},
        {{"--time", "-5"}, "--time must be a time from 0, not \"-5\""},
        {{"--time", "99999999999999999999"}, "--time must be a time from 0, not \"99999999999999999999\""},
        {{"--zoom", "nan"}, "--zoom must be a positive number, not \"nan\""},
        {{"--zoom", "inf"}, "--zoom must be a positive number, not \"inf\""},
        {{"--zoom", "-1"}, "--zoom must be a positive number, not \"-1\""},
        {{"--picture", "65x1"}, "--picture must be WxH up to 64, not \"65x1\""},
        {{"--from", "nan,0,0.1"}, "--from must be X,Y,Z with three finite numbers, not \"nan,0,0.1\""},
        {{"--size=7", "--focus", "1,2,3"}, "--focus must be X,Y with two whole numbers, not \"1,2,3\""},
    };
    // A new set of options for each row keeps values parsed in one row from reaching the next. In
    // the last row --size=7 is valid, so the message must name --focus, the option that failed.
    for (const auto& [args, message] : cases) {
        TypedOptions options;
        EXPECT_EQ(options.parse(args), message) << args[0] << " " << args[1];
    }
}

}  // namespace
}  // namespace towerloom
