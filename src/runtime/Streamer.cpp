#include "runtime/Streamer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace towerloom {

namespace {

// The workers give way to the host's frame thread (Linux gives each thread its own nice value).
constexpr int kWorkerNice = 5;

// A worker is a batch thread: when the host wakes it (a new viewer, a lock handed over) it waits
// for the host's time slice instead of taking over the host's processor at once, as a woken
// normal thread may; it still gets its fair share of the processors.
void becomeBackgroundThread() {
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNice);
}

long long floorIndex(double v, int size) { return static_cast<long long>(std::floor(v / size)); }

}  // namespace

Streamer::Streamer(std::shared_ptr<const RuntimeScene> scene, const StreamerOptions& options)
    : scene_(std::move(scene)), options_(options) {
    for (int k = 0; k < options_.workers; ++k) workers_.emplace_back([this] { workerLoop(); });
}

Streamer::~Streamer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

CellRegion Streamer::cellsOf(const StreamKey& key) const {
    const int size = options_.pieceSize;
    return {key.px * size, key.py * size, key.px * size + size, key.py * size + size};
}

double Streamer::distanceTo(const StreamKey& key, double x, double y) const {
    const CellRegion cells = cellsOf(key);
    const double dx = std::max({static_cast<double>(cells.x0) - x, 0.0, x - static_cast<double>(cells.x1)});
    const double dy = std::max({static_cast<double>(cells.y0) - y, 0.0, y - static_cast<double>(cells.y1)});
    return std::sqrt(dx * dx + dy * dy);
}

bool Streamer::acceptsRadius(double radius) const {
    const double side = 2.0 * std::ceil((radius + 0.5 * options_.pieceSize) / options_.pieceSize) + 2.0;
    const double storeys = 1.0 + options_.storeysBelow + options_.storeysAbove;
    return side * side * storeys <= static_cast<double>(kMaxStreamPieces);
}

void Streamer::setViewer(double x, double y, int storey, double radius) {
    const int size = options_.pieceSize;
    const double keep = radius + 0.5 * size;
    // Pieces stay within the world's cells: the viewer is clamped well inside them. Cell c covers
    // c - 0.5 .. c + 0.5: shifted by half a cell, the pieces' cells cover px * size .. (px + 1) * size.
    const double limit = 9.0e8;
    x = std::clamp(x, -limit, limit) + 0.5;
    y = std::clamp(y, -limit, limit) + 0.5;
    const long long maxIndex = static_cast<long long>(limit / size) - 2;
    const auto index = [&](double v) { return std::clamp(floorIndex(v, size), -maxIndex, maxIndex); };
    const long long px0 = index(x - keep), px1 = index(x + keep);
    const long long py0 = index(y - keep), py1 = index(y + keep);
    const int firstStorey = storey - options_.storeysBelow;
    const int lastStorey = storey + options_.storeysAbove;

    std::unique_lock<std::mutex> lock(mutex_);
    hasViewer_ = true;
    viewerKey_ = {storey, static_cast<int>(index(x)), static_cast<int>(index(y))};
    // What is held and no longer kept goes; what is kept gets its new distance.
    for (auto it = entries_.begin(); it != entries_.end();) {
        const StreamKey& key = it->first;
        Entry& entry = it->second;
        const double distance = distanceTo(key, x, y);
        const bool inStoreys = key.storey >= firstStorey && key.storey <= lastStorey;
        const bool kept = inStoreys && distance <= (entry.state == State::Queued ? radius : keep);
        entry.distance = distance;
        entry.storeyOffset = std::abs(key.storey - storey);
        if (kept) {
            entry.wanted = true;
            ++it;
            continue;
        }
        switch (entry.state) {
            case State::Building:
                entry.wanted = false;
                ++it;
                continue;
            case State::Announced:
                // Erased when its drop is polled, unless it is wanted again before that.
                if (entry.wanted) drops_.push_back(key);
                entry.wanted = false;
                ++it;
                continue;
            case State::Ready:
            case State::Failed:
                loads_.erase(std::remove(loads_.begin(), loads_.end(), key), loads_.end());
                if (entry.piece) release(std::move(entry.piece));
                break;
            case State::Queued: break;
        }
        it = entries_.erase(it);
    }
    for (int s = firstStorey; s <= lastStorey; ++s)
        for (long long px = px0; px <= px1; ++px)
            for (long long py = py0; py <= py1; ++py) {
                const StreamKey key{s, static_cast<int>(px), static_cast<int>(py)};
                const double distance = distanceTo(key, x, y);
                if (distance > radius) continue;
                auto [it, added] = entries_.try_emplace(key);
                if (added) {
                    it->second.distance = distance;
                    it->second.storeyOffset = std::abs(s - storey);
                }
            }
    queue_.clear();
    for (const auto& [key, entry] : entries_)
        if (entry.state == State::Queued) queue_.push_back(key);
    // Farthest first, so the nearest is at the back; the viewer's own storey before the others.
    std::sort(queue_.begin(), queue_.end(), [this](const StreamKey& a, const StreamKey& b) {
        const Entry& ea = entries_.at(a);
        const Entry& eb = entries_.at(b);
        return std::tie(ea.storeyOffset, ea.distance, a) > std::tie(eb.storeyOffset, eb.distance, b);
    });
    const bool work = !queue_.empty() || !released_.empty();
    lock.unlock();
    if (work) wake_.notify_all();
}

void Streamer::release(std::unique_ptr<towerloom_piece> piece) { released_.push_back(std::move(piece)); }

bool Streamer::poll(StreamEvent& event) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The pieces of the drops polled before are the host's no longer: a worker frees them.
    const bool releasing = !dropped_.empty();
    for (auto& piece : dropped_) release(std::move(piece));
    dropped_.clear();
    if (releasing) wake_.notify_one();
    while (!drops_.empty()) {
        const StreamKey key = drops_.front();
        drops_.pop_front();
        auto it = entries_.find(key);
        if (it == entries_.end() || it->second.state != State::Announced) continue;
        if (it->second.wanted) continue;  // wanted again before the host heard of the drop: keep it
        event = {StreamEventKind::Drop, key, cellsOf(key), it->second.piece.get(), std::string()};
        dropped_.push_back(std::move(it->second.piece));
        entries_.erase(it);
        ++droppedCount_;
        return true;
    }
    while (!loads_.empty()) {
        const StreamKey key = loads_.front();
        loads_.pop_front();
        auto it = entries_.find(key);
        if (it == entries_.end()) continue;
        Entry& entry = it->second;
        if (entry.state == State::Failed) {
            lastMessage_ = entry.failure;
            event = {StreamEventKind::Fail, key, cellsOf(key), nullptr, lastMessage_};
            return true;
        }
        if (entry.state != State::Ready) continue;
        entry.state = State::Announced;
        event = {StreamEventKind::Load, key, cellsOf(key), entry.piece.get(), std::string()};
        return true;
    }
    return false;
}

StreamStats Streamer::stats() const {
    std::lock_guard<std::mutex> lock(mutex_);
    StreamStats stats;
    for (const auto& [key, entry] : entries_) {
        if (entry.state == State::Ready || entry.state == State::Announced) ++stats.held;
        if (entry.state == State::Queued) ++stats.queued;
    }
    stats.building = building_;
    stats.built = built_;
    stats.dropped = droppedCount_;
    if (hasViewer_) {
        auto it = entries_.find(viewerKey_);
        stats.viewerPieceMissing =
            it == entries_.end() || !(it->second.state == State::Ready || it->second.state == State::Announced);
    }
    return stats;
}

void Streamer::workerLoop() {
    becomeBackgroundThread();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !released_.empty(); });
        if (stopping_) return;
        if (!released_.empty()) {
            std::vector<std::unique_ptr<towerloom_piece>> freed = std::move(released_);
            released_.clear();
            lock.unlock();
            freed.clear();
            lock.lock();
            continue;
        }
        const StreamKey key = queue_.back();
        queue_.pop_back();
        auto it = entries_.find(key);
        if (it == entries_.end() || it->second.state != State::Queued) continue;
        it->second.state = State::Building;
        ++building_;
        lock.unlock();

        auto piece = std::make_unique<towerloom_piece>();
        std::string failure;
        try {
            piece->impl.build(scene_->manager(), cellsOf(key), key.storey, options_.flags, options_.timeMs);
        } catch (const std::bad_alloc&) {
            failure = "out of memory while building the piece";
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "the piece could not be built";
        }

        lock.lock();
        --building_;
        it = entries_.find(key);
        if (it == entries_.end()) continue;  // cannot happen: a building entry stays until here
        Entry& entry = it->second;
        if (!entry.wanted) {
            entries_.erase(it);
            lock.unlock();
            piece.reset();  // freed outside the lock
            lock.lock();
            continue;
        }
        if (failure.empty()) {
            entry.state = State::Ready;
            entry.piece = std::move(piece);
            ++built_;
        } else {
            entry.state = State::Failed;
            entry.failure = failure;
        }
        loads_.push_back(key);
    }
}

}  // namespace towerloom
