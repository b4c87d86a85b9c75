// Streamer: the pieces of the endless world around a moving viewer, built by worker threads
// nearest first while the host goes on with its frames. The host sets the viewer each frame and
// polls what is ready and what to drop; no call of the host waits for a build, only for the short
// bookkeeping under the streamer's lock. The pieces held stay within the viewer's radius (and half
// a piece beyond it, so a viewer pacing on a border does not drop and build the same piece over
// and over): memory is bounded by the radius.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "runtime/Handles.h"

namespace towerloom {

class RuntimeScene;

struct StreamerOptions {
    int pieceSize = 16;  // 1 .. kMaxPieceSide
    int storeysBelow = 0;
    int storeysAbove = 0;
    int workers = 2;  // 1 .. kMaxStreamWorkers
    unsigned flags = 0;
    std::int64_t timeMs = 0;
};

constexpr int kMaxStreamWorkers = 64;
constexpr double kMaxStreamRadius = 4096.0;
constexpr int kMaxStreamStoreys = 64;            // storeys streamed above and below together
constexpr long long kMaxStreamPieces = 1 << 16;  // pieces a viewer may want at once

// A piece of the streamer's grid: cells px * size .. (px + 1) * size - 1 (likewise y) of `storey`.
struct StreamKey {
    int storey = 0;
    int px = 0, py = 0;
    bool operator<(const StreamKey& other) const {
        return std::tie(storey, px, py) < std::tie(other.storey, other.px, other.py);
    }
    bool operator==(const StreamKey& other) const { return storey == other.storey && px == other.px && py == other.py; }
};

enum class StreamEventKind { Load = 1, Drop = 2, Fail = 3 };

struct StreamEvent {
    StreamEventKind kind = StreamEventKind::Load;
    StreamKey key;
    CellRegion cells;
    const towerloom_piece* piece = nullptr;
    std::string message;
};

struct StreamStats {
    int held = 0;
    int queued = 0;
    int building = 0;
    std::int64_t built = 0;
    std::int64_t dropped = 0;
    bool viewerPieceMissing = false;
};

class Streamer {
public:
    // `scene` stays alive as long as the streamer. The options must be in range (the C interface checks).
    Streamer(std::shared_ptr<const RuntimeScene> scene, const StreamerOptions& options);
    ~Streamer();  // stops the workers after the pieces they are building
    Streamer(const Streamer&) = delete;
    Streamer& operator=(const Streamer&) = delete;

    // False when `radius` would want more than kMaxStreamPieces pieces of this size and storeys.
    bool acceptsRadius(double radius) const;
    void setViewer(double x, double y, int storey, double radius);
    // The next event (drops first, then loads and failures as they were built); false when none.
    bool poll(StreamEvent& event);
    StreamStats stats() const;

    CellRegion cellsOf(const StreamKey& key) const;

private:
    enum class State { Queued, Building, Ready, Announced, Failed };
    struct Entry {
        State state = State::Queued;
        bool wanted = true;     // false: a piece being built that is dropped when it is done
        double distance = 0.0;  // from the viewer to the piece's cells, cells
        int storeyOffset = 0;   // storeys from the viewer's
        std::unique_ptr<towerloom_piece> piece;
        std::string failure;
    };

    void workerLoop();
    void release(std::unique_ptr<towerloom_piece> piece);  // under the lock
    double distanceTo(const StreamKey& key, double x, double y) const;

    std::shared_ptr<const RuntimeScene> scene_;
    StreamerOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<StreamKey, Entry> entries_;
    std::vector<StreamKey> queue_;  // queued keys, farthest first: the workers take from the back
    std::deque<StreamKey> drops_;   // announced pieces no longer wanted
    std::deque<StreamKey> loads_;   // built pieces (or failures) not announced yet
    std::vector<std::unique_ptr<towerloom_piece>> dropped_;  // handed out in a drop: released at the next poll
    // Pieces no longer held, freed by a worker outside the lock: the host never frees a piece,
    // whose memory a worker's allocator may be busy with.
    std::vector<std::unique_ptr<towerloom_piece>> released_;
    std::string lastMessage_;
    int building_ = 0;
    std::int64_t built_ = 0;
    std::int64_t droppedCount_ = 0;
    bool hasViewer_ = false;
    StreamKey viewerKey_;
    std::vector<std::thread> workers_;
};

}  // namespace towerloom
