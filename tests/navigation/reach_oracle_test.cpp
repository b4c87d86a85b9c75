// The mesh's reachable cells against the layout oracle (a flood fill over what the layout
// opens), on small hand-laid storeys and on the example scenes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "navigation/NavQuery.h"
#include "navigation/nav_fixtures.h"

namespace towerloom::testing {
namespace {

struct Start {
    int storey;
    int x, y;
};

struct FixtureCase {
    std::string name;
    int storeys;
    std::function<void(NavStoreys&)> lay;
    std::vector<Start> starts;
};

// Boxes-style nodes (height 0) all around a cell: the room inside can never be entered.
void ringOfFlatNodes(NavStoreys& s, int x, int y) {
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) s.node(0, x + dx, y + dy, 0.0f);
}

const std::vector<FixtureCase>& fixtureCases() {
    static const std::vector<FixtureCase> cases = {
        {"sealed room beside a corridor",
         1,
         [](NavStoreys& s) {
             s.node(0, 5, 5, 0.6f);
             ringOfFlatNodes(s, 5, 5);
             s.node(0, 7, 5, 0.5f, kLinkPlusY);  // touches the flat node at (6, 5): its arm there is walled
             s.node(0, 7, 6, 0.5f, kLinkMinusY);
         },
         {{0, 5, 5}, {0, 7, 5}}},
        {"corridor of junctions into a room",
         1,
         [](NavStoreys& s) {
             s.node(0, 1, 8, 0.5f, kLinkPlusX);
             s.node(0, 2, 8, 0.4f, kLinkPlusX | kLinkMinusX);
             s.node(0, 3, 8, 1.5f, kLinkPlusX | kLinkMinusX);
             s.node(0, 4, 8, 0.5f, kLinkMinusX);
             s.node(0, 5, 8, 0.8f);  // a room: the last junction is linked to it
             s.node(0, 9, 8, 0.8f);  // and one apart
         },
         {{0, 1, 8}, {0, 9, 8}}},
        {"rooms side by side share their open sides",
         1,
         [](NavStoreys& s) {
             s.node(0, 2, 2, 0.5f);
             s.node(0, 3, 2, 0.5f);
             s.node(0, 3, 3, 0.9f);
             s.node(0, 5, 3, 0.9f);
         },
         {{0, 2, 2}, {0, 5, 3}}},
        {"bevelled junction with arms all round",
         1,
         [](NavStoreys& s) {
             s.node(0, 5, 5, 0.6f, kAllLinks, 1.0f);
             s.node(0, 4, 5, 0.6f);
             s.node(0, 6, 5, 0.6f, kLinkMinusX | kLinkPlusY, 0.5f);
             s.node(0, 6, 6, 0.6f, kLinkMinusY);
             s.node(0, 5, 6, 0.6f, kLinkMinusY);
             s.node(0, 5, 4, 0.0f);  // flat: the arm towards it is walled
         },
         {{0, 4, 5}, {0, 6, 6}}},
        {"shaft ride between two storeys",
         2,
         [](NavStoreys& s) {
             s.shaft(6, 3);
             s.node(0, 8, 3, 0.5f);  // before the shaft's +x door on the lower storey
             s.node(1, 4, 3, 0.5f);  // and its -x door on the upper one
             s.node(1, 8, 5, 0.5f);  // beside a corner of the shaft: its wall is closed there
         },
         {{0, 8, 3}, {1, 4, 3}, {1, 8, 5}}},
    };
    return cases;
}

class FixtureReach : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureReach, ReachableCellsAreTheLayoutsFloodFill) {
    const FixtureCase& c = GetParam();
    NavStoreys storeys(c.storeys);
    c.lay(storeys);
    storeys.finish();
    const auto meshOwner = storeys.mesh();
    const NavMesh& mesh = *meshOwner;
    for (int s = storeys.firstStorey(); s <= storeys.lastStorey(); ++s) {
        std::set<NavCell> expected;
        for (const NavCell& cell : storeys.walkableCells())
            if (cell.storey == s) expected.insert(cell);
        EXPECT_EQ(describe(floorCells(mesh, s)), describe(expected)) << "floor of storey " << s;
    }
    for (const Start& start : c.starts) {
        SCOPED_TRACE("from " + std::to_string(start.x) + "," + std::to_string(start.y) + " on storey " +
                     std::to_string(start.storey));
        const NavSpot spot =
            locate(mesh, eyeAt(start.storey, static_cast<float>(start.x), static_cast<float>(start.y)));
        ASSERT_TRUE(spot.found) << spot.error;
        const NavReach reach = reachFrom(mesh, spot);
        EXPECT_EQ(describe(reach.cells), describe(storeys.floodFill(start.storey, start.x, start.y)));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureReach, ::testing::ValuesIn(fixtureCases()), [](const auto& info) {
    std::string name;
    for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

}  // namespace
}  // namespace towerloom::testing
