// The colours of the 3D view's textures: plain data, checked without a display.
#include <gtest/gtest.h>

#include "world/GlResources.h"

namespace towerloom {
namespace {

TEST(MaterialTextures, FollowThePartTableEntriesAndCarsAreDarkTeal) {
    // Arrays compare entry by entry, so the order counts as much as the colours. Entries 0 to 2
    // recur as 3 to 5, and entries 6 and 7 recur as 8 and 9.
    const std::array<Texel, 10> expected{{{140, 151, 155},
                                          {202, 132, 0},
                                          {132, 74, 47},
                                          {140, 151, 155},
                                          {202, 132, 0},
                                          {132, 74, 47},
                                          {68, 68, 0},
                                          {68, 0, 68},
                                          {68, 68, 0},
                                          {68, 0, 68}}};
    EXPECT_EQ(materialTexels(), expected);
    // Both entity textures hold the same texel, so swapping the two would not change how cars
    // look.
    EXPECT_EQ(entityTexels()[0], (Texel{0, 64, 64}));
    EXPECT_EQ(entityTexels()[1], (Texel{0, 64, 64}));
}

}  // namespace
}  // namespace towerloom
