#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/ThreadPool.h"

namespace towerloom {
namespace {

// Every item of every run is handled exactly once, in bands that stay within the range, for
// counts below, at and far above the number of threads, on the same pool over and over.
TEST(ThreadPool, EveryItemOnceAcrossRepeatedRuns) {
    for (int workers : {0, 1, 3}) {
        ThreadPool pool(workers);
        EXPECT_EQ(pool.threadCount(), workers + 1);
        for (int count : {0, 1, 2, 3, 5, 64, 1001}) {
            for (int repeat = 0; repeat < 20; ++repeat) {
                std::vector<std::atomic<int>> hits(static_cast<std::size_t>(count));
                std::atomic<bool> outOfRange{false};
                pool.run(count, [&](int begin, int end) {
                    if (begin < 0 || end > count || begin >= end) outOfRange = true;
                    for (int k = begin; k < end; ++k) ++hits[k];
                });
                EXPECT_FALSE(outOfRange);
                for (int k = 0; k < count; ++k)
                    ASSERT_EQ(hits[k].load(), 1) << workers << " workers, item " << k << " of " << count;
            }
        }
    }
}

TEST(ThreadPool, WorkIsSharedWithTheWorkersAndRunReturnsOnlyWhenAllIsDone) {
    ThreadPool pool(2);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> done{0};
    pool.run(400, [&](int begin, int end) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        // Long enough that the workers wake before the caller has taken every band.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        done += end - begin;
    });
    EXPECT_EQ(done.load(), 400);
    EXPECT_GT(threads.size(), 1u);
}

TEST(ThreadPool, CallersOnSeveralThreadsTakeTurns) {
    ThreadPool pool(2);
    std::atomic<long> total{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int r = 0; r < 50; ++r)
                pool.run(100, [&](int begin, int end) {
                    for (int k = begin; k < end; ++k) total += k;
                });
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(total.load(), 4L * 50 * (99 * 100 / 2));
}

}  // namespace
}  // namespace towerloom
