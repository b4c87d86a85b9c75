/*
 * Splits a range of items into bands that the workers and the calling thread claim one after
 * another under a mutex. A run publishes the job, bumps the generation to wake the workers, takes
 * bands itself and then sleeps until the last worker has checked out. The shared pool is built on
 * first use, and its size is fixed from then on.
 */
#include "platform/ThreadPool.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace towerloom {
namespace {

std::mutex sharedMutex;
int chosenThreads = 0;  // set by setSharedThreadCount; 0: none chosen
bool sharedStarted = false;

}  // namespace

int processorsAvailable() {
    // A mask of the default size holds 1024 processors; larger machines need a larger one.
    for (int processors = CPU_SETSIZE; processors <= (1 << 20); processors *= 2) {
        cpu_set_t* mask = CPU_ALLOC(processors);
        if (mask == nullptr) break;
        const size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, mask);
        const bool read = sched_getaffinity(0, size, mask) == 0;
        const int count = read ? CPU_COUNT_S(size, mask) : 0;
        // errno is looked at before CPU_FREE can change it. EINVAL means the mask is smaller than
        // the kernel's, so the loop tries again with twice the size.
        const bool tooSmall = !read && errno == EINVAL;
        CPU_FREE(mask);
        if (read && count > 0) return count;
        if (!tooSmall) break;
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::optional<int> parseThreadCount(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is no digit, so the end check is what rejects
    // trailing text: "8x" yields 8 but stops at the x.
    if (text.empty() || text.front() == '-' || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    if (value < 1 || value > kMaxThreads) return std::nullopt;
    return value;
}

ThreadPool::ThreadPool(int workers) {
    for (int n = 0; n < workers; ++n) workers_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so that a worker cannot miss it between testing its wait condition
        // and falling asleep.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

namespace {

// The count without a chosen one: the variable's, else the processors this process may use.
int unchosenThreadCount() {
    if (const char* text = std::getenv(kThreadsVariable)) {
        if (const std::optional<int> threads = parseThreadCount(text)) return *threads;
    }
    return std::min(processorsAvailable(), kMaxThreads);
}

}  // namespace

int ThreadPool::sharedThreadCount() {
    {
        std::lock_guard<std::mutex> lock(sharedMutex);
        if (chosenThreads > 0) return chosenThreads;
    }
    return unchosenThreadCount();
}

bool ThreadPool::setSharedThreadCount(int threads) {
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (sharedStarted || threads < 1 || threads > kMaxThreads) return false;
    chosenThreads = threads;
    return true;
}

ThreadPool& ThreadPool::shared() {
    static ThreadPool pool([] {
        int chosen = 0;
        {
            std::lock_guard<std::mutex> lock(sharedMutex);
            sharedStarted = true;  // no count may be chosen once the pool starts with this one
            chosen = chosenThreads;
        }
        // The thread that calls run is one of those counted: a count of 8 starts 7 workers, and 1
        // starts none.
        return (chosen > 0 ? chosen : unchosenThreadCount()) - 1;
    }());
    return pool;
}

void ThreadPool::run(int count, const Body& body) {
    if (count <= 0) return;
    if (workers_.empty() || count == 1) {
        body(0, count);
        return;
    }
    std::lock_guard<std::mutex> one(runMutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        body_ = &body;
        count_ = count;
        // Several bands per thread, so that a thread slowed by other work on the machine does
        // not hold the others back.
        bandSize_ = std::max(1, count / (threadCount() * 4));
        nextBand_ = 0;
        // Each worker checks out of each job, even one that wakes too late to find a band, so the
        // count starts at the full number of workers.
        busy_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    takeBands();
    std::unique_lock<std::mutex> lock(mutex_);
    // Waiting for the workers, not just for the last band, keeps `body` alive and the job fields
    // unchanged while a worker may still read them.
    finished_.wait(lock, [this] { return busy_ == 0; });
    body_ = nullptr;
}

void ThreadPool::takeBands() {
    for (;;) {
        int begin, end;
        const Body* body;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (nextBand_ >= count_) return;
            begin = nextBand_;
            // The last band is cut at count_: 100 items on 4 threads give bands of 100 / 16 = 6,
            // so sixteen bands cover 96 items and a seventeenth takes the remaining 4.
            end = std::min(count_, begin + bandSize_);
            nextBand_ = end;
            body = body_;
        }
        (*body)(begin, end);
    }
}

void ThreadPool::workerLoop() {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            // No generation is skipped, because the next job is published only after this worker
            // has lowered busy_.
            seen = generation_;
        }
        takeBands();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        finished_.notify_one();
    }
}

}  // namespace towerloom
