/*
 * Hands nanosleep's unslept remainder back to it, so a signal does not shorten the wait.
 */
#include "platform/Sleep.h"

#include <cerrno>
#include <ctime>

namespace towerloom {

void sleepMilliseconds(int ms) {
    if (ms <= 0) return;
    // 1500 ms becomes 1 s and 500,000,000 ns, which keeps the nanoseconds below one second as
    // nanosleep requires.
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

}  // namespace towerloom
