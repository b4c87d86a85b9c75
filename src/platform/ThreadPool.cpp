/*
 * Spreads a range of items over waiting threads and the caller. run() publishes a job under mutex_
 * and bumps generation_; the woken workers and the caller then claim bands from nextBand_ until it
 * reaches count_. Each worker lowers busy_ when it finds no more bands, and run() returns once
 * busy_ is 0.
 */
#include "platform/ThreadPool.h"

#include <algorithm>

namespace towerloom {

ThreadPool::ThreadPool(int workers) {
    for (int n = 0; n < workers; ++n) workers_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under mutex_, so a worker between testing the condition and going to sleep cannot
        // miss the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

ThreadPool& ThreadPool::shared() {
    // hardware_concurrency() may return 0; the max turns that into 1, hence no workers. With 8
    // hardware threads there are 7 workers.
    static ThreadPool pool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) - 1);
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
        // Only a pointer is kept: the caller's body outlives the job because run() waits for the
        // workers.
        body_ = &body;
        count_ = count;
        // Several bands per thread, so that a thread slowed by other work on the machine does
        // not hold the others back.
        bandSize_ = std::max(1, count / (threadCount() * 4));
        nextBand_ = 0;
        // Counts every worker, even one that wakes too late to get a band, so none can still be in
        // this job when the next is published.
        busy_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    takeBands();
    std::unique_lock<std::mutex> lock(mutex_);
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
            // 100 items on 4 threads make bands of 100 / 16 = 6; the last is cut to 96..100.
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
            // Comparing generations catches a job published before this wait began and ignores
            // spurious wake-ups.
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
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
