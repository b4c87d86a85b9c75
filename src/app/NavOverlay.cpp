/*
 * Passes reachability builds from the thread that polls the overlay to one worker thread, and
 * brings their results back. Two one-place slots under a single mutex carry the traffic: a waiting
 * job goes in and a finished result comes out. Each job is stamped with a sequence number that
 * returns on its result, and the overlay uses it to refuse results from before it was last hidden.
 */
#include "app/NavOverlay.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <utility>

namespace towerloom {

namespace {
constexpr int kWorkerNice = 5;
}

NavOverlayWorker::NavOverlayWorker(NavOverlayBuild build) : build_(std::move(build)) {}

// The flag is set under the mutex, so the worker cannot test its wait condition, miss the change
// and then sleep through the notification.
NavOverlayWorker::~NavOverlayWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        waiting_.reset();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void NavOverlayWorker::post(NavOverlayJob job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_ = std::move(job);
        // A thread started here blocks on the mutex until this scope ends. It then finds the job
        // through the wait condition, even if the notification came too early.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void NavOverlayWorker::drop() {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.reset();
    finished_.reset();
    ready_.store(false, std::memory_order_release);
}

std::optional<NavOverlayResult> NavOverlayWorker::take() {
    if (!ready_.load(std::memory_order_acquire)) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<NavOverlayResult> out = std::move(finished_);
    // Moving from an optional leaves it engaged, so it has to be emptied explicitly.
    finished_.reset();
    ready_.store(false, std::memory_order_release);
    return out;
}

void NavOverlayWorker::run() {
    // Below the frame thread: on a machine with few cores the frames keep their pace and the
    // reach arrives a little later instead. (Linux gives each thread its own nice value.)
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNice);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
        if (stopping_) return;
        NavOverlayJob job = std::move(*waiting_);
        waiting_.reset();
        // The lock is released for the build, so posting, dropping and taking do not wait for it.
        lock.unlock();
        NavOverlayResult result = build_ ? build_(job) : NavOverlayResult{};
        result.sequence = job.sequence;
        result.structure = job.structure;
        lock.lock();
        // Results arrive in the order their jobs were posted, so the newest replaces any untaken one.
        finished_ = std::move(result);
        ready_.store(true, std::memory_order_release);
    }
}

NavOverlay::NavOverlay(NavOverlayBuild build) : worker_(std::move(build)) {}

void NavOverlay::toggle() {
    shown_ = !shown_;
    if (shown_) return;
    asked_ = false;
    scene_.reset();
    result_.reset();
    worker_.drop();
    // A build in progress escapes the drop. If job 7 is running when the overlay is hidden, its
    // result is below 8 and is refused, while the next job posted is number 8.
    acceptFrom_ = posted_ + 1;
}

void NavOverlay::post(const Vector3d& start) {
    NavOverlayJob job;
    job.sequence = ++posted_;
    job.structure = structure_;
    job.scene = scene_;
    job.start = start;
    start_ = start;
    asked_ = true;
    worker_.post(std::move(job));
}

bool NavOverlay::update(std::uint64_t structure, const Vector3d& start,
                        const std::function<std::shared_ptr<const NavOverlayScene>()>& makeScene) {
    if (!shown_) return false;
    if (!asked_ || structure != structure_) {
        structure_ = structure;
        scene_ = makeScene ? makeScene() : nullptr;
        // Later moves are measured from the start of the last job, not of the last tick, so small
        // steps add up: three of 0.004 make 0.012 and pass the 0.01 threshold.
        post(start);
    } else if (std::fabs(start.x - start_.x) > kNavOverlayStartStep ||
               std::fabs(start.y - start_.y) > kNavOverlayStartStep ||
               std::fabs(start.z - start_.z) > kNavOverlayStartStep) {
        post(start);
    }
    std::optional<NavOverlayResult> arrived = worker_.take();
    if (!arrived || arrived->sequence < acceptFrom_) return false;
    if (result_ && arrived->sequence <= result_->sequence) return false;
    result_ = std::move(arrived);
    return true;
}

}  // namespace towerloom
