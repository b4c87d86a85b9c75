// ThreadPool: a fixed set of worker threads, started once and reused, that split a range of
// work items (rows of a picture) among themselves and the calling thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace towerloom {

class ThreadPool {
public:
    using Body = std::function<void(int begin, int end)>;  // handles items [begin, end); must not throw

    explicit ThreadPool(int workers);  // threads besides the caller; 0 runs everything on the caller
    ~ThreadPool();                     // finishes no new work; joins the workers
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Runs body over [0, count) in consecutive bands, on the workers and the calling thread, and
    // returns when every band is done. One run at a time (further callers wait); never call from a body.
    void run(int count, const Body& body);

    int threadCount() const { return static_cast<int>(workers_.size()) + 1; }  // including the caller

    // The process-wide pool for the preview fills: one worker per further hardware thread.
    static ThreadPool& shared();

private:
    void workerLoop();
    void takeBands();  // claims and runs bands of the current job until none is left

    std::vector<std::thread> workers_;
    std::mutex runMutex_;  // serialises run()
    std::mutex mutex_;     // guards the job fields below
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::uint64_t generation_ = 0;  // bumped for every job; workers wait for a new one
    bool stopping_ = false;
    const Body* body_ = nullptr;  // the current job
    int count_ = 0;
    int bandSize_ = 1;
    int nextBand_ = 0;  // first item not yet claimed
    int busy_ = 0;      // workers still inside the current job
};

}  // namespace towerloom
