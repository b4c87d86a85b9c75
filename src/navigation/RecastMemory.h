// RecastMemory: Recast's working memory kept between tile builds. A tile's voxel grids are a
// few large blocks (the 28 x 28 window at 1/30 m: some 17 MB); freed after each build, the C
// library hands them back to the system, and the next build pays a page fault for every 4 KB
// it touches again, which cost more than half of a tile's time. Blocks freed by Recast are kept
// per thread (up to kRecastKeptBytes) and handed out again to the next build on that thread.
#pragma once

#include <cstddef>

namespace towerloom {

constexpr std::size_t kRecastKeptBytes = std::size_t{64} << 20;

// Installs the keeping allocator as Recast's, once per process, before Recast allocates anything.
void keepRecastMemory();

// Bytes this thread keeps for Recast right now (tests).
std::size_t recastBytesKept();

}  // namespace towerloom
