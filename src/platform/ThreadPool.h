// ThreadPool: a fixed set of worker threads, started once and reused, that split a range of
// work items (rows of a picture) among themselves and the calling thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace towerloom {

// The environment variable that sets how many threads the shared pool runs (caller included).
inline constexpr const char* kThreadsVariable = "TOWERLOOM_THREADS";
constexpr int kMaxThreads = 1024;  // the most threads a pool is asked for

// How many processors this process may run on (its affinity mask, as `taskset` or a container's
// CPU set leave it), at least 1; the machine's count when the mask cannot be read.
int processorsAvailable();
// A thread count as text: a whole number from 1 to kMaxThreads, nothing else (no sign, no spaces).
std::optional<int> parseThreadCount(std::string_view text);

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

    // The process-wide pool for the preview fills, started on first use with sharedThreadCount()
    // threads (caller included).
    static ThreadPool& shared();
    // The threads of the shared pool: those set by setSharedThreadCount, else kThreadsVariable's
    // value when it holds a valid count, else processorsAvailable().
    static int sharedThreadCount();
    // Sets the shared pool's threads (1 to kMaxThreads; 1 runs everything on the caller). Only
    // before its first use: later calls change nothing, and false says so.
    static bool setSharedThreadCount(int threads);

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
