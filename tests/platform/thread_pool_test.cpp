#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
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

TEST(ThreadCount, TextIsAWholeNumberOfThreadsOrNothing) {
    const struct {
        const char* text;
        std::optional<int> count;
    } cases[] = {{"1", 1},
                 {"16", 16},
                 {"1024", 1024},
                 {"0", std::nullopt},
                 {"-2", std::nullopt},
                 {"+2", std::nullopt},
                 {"1025", std::nullopt},
                 {"2 ", std::nullopt},
                 {" 2", std::nullopt},
                 {"2.0", std::nullopt},
                 {"", std::nullopt},
                 {"two", std::nullopt},
                 {"99999999999", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(parseThreadCount(c.text), c.count) << '"' << c.text << '"';
}

// The first `count` processors this process may run on, or fewer when it has fewer.
cpu_set_t firstProcessors(int count) {
    cpu_set_t mine, first;
    CPU_ZERO(&mine);
    CPU_ZERO(&first);
    sched_getaffinity(0, sizeof mine, &mine);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&first) < count; ++cpu)
        if (CPU_ISSET(cpu, &mine)) CPU_SET(cpu, &first);
    return first;
}

// The shared pool's size in a fresh process (started once per process, so each case gets its
// own): the processors of the affinity mask (what `taskset -c 0,1` leaves: 2, not the
// machine's count), then the variable over them, then a chosen count over both. A bad variable
// falls back to the mask.
TEST(ThreadPoolShared, SizedByAffinityThenVariableThenChoice) {
    const cpu_set_t available = firstProcessors(2);
    if (CPU_COUNT(&available) < 2) GTEST_SKIP() << "needs two processors";
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, whose pool has not started
    const struct {
        const char* variable;  // null: unset
        int chosen;            // 0: none
        int threads;
    } cases[] = {{nullptr, 0, 2}, {"5", 0, 5}, {"1", 0, 1}, {"zero", 0, 2}, {"", 0, 2}, {"5", 3, 3}, {nullptr, 7, 7}};
    for (const auto& c : cases) {
        const auto sharedSize = [&c] {
            const cpu_set_t two = firstProcessors(2);
            sched_setaffinity(0, sizeof two, &two);
            if (c.variable != nullptr)
                setenv(kThreadsVariable, c.variable, 1);
            else
                unsetenv(kThreadsVariable);
            if (c.chosen > 0 && !ThreadPool::setSharedThreadCount(c.chosen)) std::_Exit(100);
            if (processorsAvailable() != 2) std::_Exit(101);
            const int threads = ThreadPool::shared().threadCount();
            // Once started, the pool keeps its size.
            std::_Exit(ThreadPool::setSharedThreadCount(threads + 1) ? 102 : threads);
        };
        EXPECT_EXIT(sharedSize(), ::testing::ExitedWithCode(c.threads), "")
            << "variable " << (c.variable != nullptr ? c.variable : "unset") << ", chosen " << c.chosen;
    }
}

}  // namespace
}  // namespace towerloom
