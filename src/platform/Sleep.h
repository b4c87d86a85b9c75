// Blocking sleep of the calling thread.
#pragma once

namespace towerloom {

// Blocks for `ms` milliseconds (restarted after signals); values of 0 or less return at once.
void sleepMilliseconds(int ms);

}  // namespace towerloom
