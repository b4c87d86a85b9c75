// The streamer as a host drives it: nearest pieces first, drops as the viewer walks away, memory
// bounded by the radius, and no call waiting for a build.
#include <chrono>
#include <cmath>
#include <map>
#include <thread>
#include <tuple>

#include "runtime/runtime_fixtures.h"

using namespace runtime_test;

namespace {

using Key = std::tuple<int, int, int>;  // storey, x0, y0

StreamerPtr makeStreamer(const towerloom_scene* scene, int pieceSize, int workers, unsigned flags = 0) {
    towerloom_streamer_options options{};
    options.piece_size = pieceSize;
    options.workers = workers;
    options.flags = flags;
    towerloom_streamer* streamer = nullptr;
    EXPECT_EQ(towerloom_streamer_create(scene, &options, &streamer), TOWERLOOM_OK) << towerloom_errmsg();
    return StreamerPtr(streamer);
}

// What the host shows: pieces loaded and not dropped, with the order they came in.
struct Host {
    std::map<Key, const towerloom_piece*> shown;
    std::vector<Key> loadOrder;
    int drops = 0;
    int failures = 0;

    void pollAll(towerloom_streamer* streamer) {
        towerloom_stream_event event{};
        while (towerloom_streamer_poll(streamer, &event) == TOWERLOOM_OK) {
            const Key key{event.storey, event.x0, event.y0};
            if (event.kind == TOWERLOOM_EVENT_LOAD) {
                EXPECT_EQ(shown.count(key), 0u) << "loaded twice";
                shown[key] = event.piece;
                loadOrder.push_back(key);
            } else if (event.kind == TOWERLOOM_EVENT_DROP) {
                EXPECT_EQ(shown.count(key), 1u) << "dropped what was never loaded";
                EXPECT_EQ(shown[key], event.piece);
                shown.erase(key);
                ++drops;
            } else {
                ++failures;
            }
        }
    }
    // Polls until the streamer has nothing left to build.
    void settle(towerloom_streamer* streamer) {
        for (int k = 0; k < 4000; ++k) {
            pollAll(streamer);
            towerloom_stream_stats stats{};
            towerloom_streamer_stats(streamer, &stats);
            if (stats.queued == 0 && stats.building == 0) {
                pollAll(streamer);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the streamer did not settle";
    }
};

double distanceToPiece(const Key& key, int size, double x, double y) {
    // Cell c covers c - 0.5 .. c + 0.5.
    const double x0 = std::get<1>(key) - 0.5, y0 = std::get<2>(key) - 0.5;
    const double dx = std::max({x0 - x, 0.0, x - (x0 + size)});
    const double dy = std::max({y0 - y, 0.0, y - (y0 + size)});
    return std::hypot(dx, dy);
}

}  // namespace

TEST(RuntimeStreamer, LoadsEveryPieceInTheRadiusNearestFirst) {
    ScenePtr scene = openScene("junction_maze.xml");
    StreamerPtr streamer = makeStreamer(scene.get(), 8, 1);
    Host host;
    ASSERT_EQ(towerloom_streamer_set_viewer(streamer.get(), 3.5, 4.5, 1, 20.0), TOWERLOOM_OK);
    host.settle(streamer.get());
    // Exactly the pieces that come within the radius, each once, on the viewer's storey.
    int wanted = 0;
    for (int px = -5; px <= 5; ++px)
        for (int py = -5; py <= 5; ++py) {
            const Key key{1, px * 8, py * 8};
            const bool near = distanceToPiece(key, 8, 3.5, 4.5) <= 20.0;
            wanted += near;
            EXPECT_EQ(host.shown.count(key), near ? 1u : 0u) << px << "," << py;
        }
    EXPECT_EQ(static_cast<int>(host.shown.size()), wanted);
    // One worker takes them nearest first.
    for (size_t k = 1; k < host.loadOrder.size(); ++k)
        EXPECT_LE(distanceToPiece(host.loadOrder[k - 1], 8, 3.5, 4.5), distanceToPiece(host.loadOrder[k], 8, 3.5, 4.5));
    EXPECT_EQ(std::get<1>(host.loadOrder.front()), 0);
    // The streamer's pieces are the library's pieces.
    const towerloom_piece* first = host.shown.at(Key{1, 0, 0});
    EXPECT_EQ(towerloom_piece_hash(first), towerloom_piece_hash(buildPiece(scene.get(), 1, 0, 0, 8, 8, 0).get()));
}

TEST(RuntimeStreamer, WalkingDropsWhatIsBehindAndMemoryStaysBounded) {
    ScenePtr scene = openScene("shaft_tower.xml");
    StreamerPtr streamer = makeStreamer(scene.get(), 8, 2, TOWERLOOM_PIECE_COLLISION);
    Host host;
    const double radius = 16.0;
    size_t most = 0;
    for (int step = 0; step <= 30; ++step) {
        const double x = step * 4.0;
        ASSERT_EQ(towerloom_streamer_set_viewer(streamer.get(), x, 0.0, 0, radius), TOWERLOOM_OK);
        host.settle(streamer.get());
        most = std::max(most, host.shown.size());
        towerloom_stream_stats stats{};
        towerloom_streamer_stats(streamer.get(), &stats);
        EXPECT_EQ(stats.viewer_piece_missing, 0);
        EXPECT_EQ(stats.held, static_cast<int>(host.shown.size()));
        // Every piece shown lies within the radius and half a piece.
        for (const auto& [key, piece] : host.shown) EXPECT_LE(distanceToPiece(key, 8, x, 0.0), radius + 4.0);
    }
    EXPECT_GT(host.drops, 20);
    EXPECT_LE(most, 40u);  // a circle of radius 20 holds at most 7 x 7 pieces of 8
    EXPECT_EQ(host.failures, 0);
}

TEST(RuntimeStreamer, TheHostNeverWaitsForABuild) {
    ScenePtr scene = openScene("shaft_tower.xml");
    StreamerPtr streamer = makeStreamer(scene.get(), 28, 1, TOWERLOOM_PIECE_NAVMESH | TOWERLOOM_PIECE_COLLISION);
    Host host;
    double worst = 0.0;
    const auto timed = [&](const auto& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        worst = std::max(worst,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    };
    for (int frame = 0; frame < 60; ++frame) {
        timed([&] { towerloom_streamer_set_viewer(streamer.get(), frame * 2.0, 0, 0, 60.0); });
        timed([&] { host.pollAll(streamer.get()); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A piece with its navigation tile takes tens of milliseconds; no call of the host did.
    EXPECT_LT(worst, 10.0);
    // Freeing it with work queued and a build running finishes that build and returns.
    streamer.reset();
}

TEST(RuntimeStreamer, RefusesBadOptionsAndViewers) {
    ScenePtr scene = openScene("junction_maze.xml");
    towerloom_streamer* streamer = nullptr;
    struct Case {
        int pieceSize, workers, below;
        unsigned flags;
    };
    for (const Case& c : std::vector<Case>{{31, 1, 0, 0}, {-1, 1, 0, 0}, {8, 65, 0, 0}, {8, 1, -1, 0}, {8, 1, 0, 64}}) {
        towerloom_streamer_options options{};
        options.piece_size = c.pieceSize;
        options.workers = c.workers;
        options.storeys_below = c.below;
        options.flags = c.flags;
        EXPECT_EQ(towerloom_streamer_create(scene.get(), &options, &streamer), TOWERLOOM_ERROR_ARGUMENT);
        EXPECT_EQ(streamer, nullptr);
    }
    StreamerPtr made = makeStreamer(scene.get(), 1, 1);
    EXPECT_EQ(towerloom_streamer_set_viewer(made.get(), NAN, 0, 0, 10), TOWERLOOM_ERROR_ARGUMENT);
    EXPECT_EQ(towerloom_streamer_set_viewer(made.get(), 0, 0, 0, -1), TOWERLOOM_ERROR_ARGUMENT);
    // Pieces of one cell in a radius of 1000 are too many to track.
    EXPECT_EQ(towerloom_streamer_set_viewer(made.get(), 0, 0, 0, 1000), TOWERLOOM_ERROR_ARGUMENT);
    towerloom_stream_event event{};
    EXPECT_EQ(towerloom_streamer_poll(made.get(), &event), TOWERLOOM_EMPTY);
}
