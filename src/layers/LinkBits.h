// Link bits of a storey's layout: bit d of a links value means "linked towards direction d".
#pragma once

#include <array>

namespace towerloom {

constexpr unsigned kLinkPlusY = 1;   // d = 0, neighbour (0, +1)
constexpr unsigned kLinkPlusX = 2;   // d = 1, neighbour (+1, 0)
constexpr unsigned kLinkMinusY = 4;  // d = 2, neighbour (0, -1)
constexpr unsigned kLinkMinusX = 8;  // d = 3, neighbour (-1, 0)
constexpr unsigned kAllLinks = 15;

struct Direction {
    int di;
    int dj;
};
constexpr std::array<Direction, 4> kDirections{{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};

constexpr int oppositeDirection(int d) { return (d + 2) % 4; }
constexpr unsigned linkBit(int d) { return 1u << d; }  // d in 0..3
constexpr bool hasLink(unsigned links, int d) { return (links & linkBit(d)) != 0; }
constexpr unsigned setLink(unsigned links, int d, bool on) { return on ? (links | linkBit(d)) : (links & ~linkBit(d)); }

}  // namespace towerloom
