// One opened scene used from several threads at once: pieces and cells built concurrently give
// what one thread gives. ./test runs these under ThreadSanitizer too (filter RuntimeThreads*).
#include <atomic>
#include <thread>

#include "runtime/runtime_fixtures.h"

using namespace runtime_test;

namespace {

// The storey and low corner of a 16 x 16 piece. The far corner is not stored: both build calls
// take it as x0 + 16, y0 + 16, so they must agree on that size.
struct PieceAt {
    int storey, x0, y0;
};

// Eight pieces: storeys 0 and 1, with corners at -16 and 0 on both axes, which together cover -16
// to 16. An index into this list is what ties a hash in `got` to its partner in `expected`.
std::vector<PieceAt> someWork() {
    std::vector<PieceAt> work;
    for (int storey = 0; storey <= 1; ++storey)
        for (int x = -16; x <= 0; x += 16)
            for (int y = -16; y <= 0; y += 16) work.push_back({storey, x, y});
    return work;
}

// The expected hashes and the threads' builds have to ask for the same parts, or equal hashes
// would mean nothing.
constexpr unsigned kFlags = TOWERLOOM_PIECE_CARS | TOWERLOOM_PIECE_COLLISION | TOWERLOOM_PIECE_NAVMESH;

}  // namespace

TEST(RuntimeThreads, OneSceneBuildsTheSamePiecesOnEveryThread) {
    ScenePtr scene = openScene("shaft_tower.xml");
    const std::vector<PieceAt> work = someWork();
    // Built on this thread before any other starts, as the reference for the concurrent builds.
    std::vector<uint64_t> expected;
    for (const PieceAt& p : work)
        expected.push_back(
            towerloom_piece_hash(buildPiece(scene.get(), p.storey, p.x0, p.y0, p.x0 + 16, p.y0 + 16, kFlags).get()));
    constexpr int kThreads = 4;
    // Sized before the threads start: each one writes its own row, so no lock is needed and no
    // vector grows under another thread.
    std::vector<std::vector<uint64_t>> got(kThreads, std::vector<uint64_t>(work.size()));
    // 40 x 40 cells hold the window from -20 to 20 on both axes that scene_cells is asked for
    // below.
    std::vector<std::vector<towerloom_cell>> cells(kThreads, std::vector<towerloom_cell>(40 * 40));
    // Threads count their failures here, and the main thread asserts on the sum after the joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread takes the pieces in another order, so different pieces overlap in time.
            for (size_t n = 0; n < work.size(); ++n) {
                // With 8 pieces, even threads walk forward from 0 (t = 0) or 6 (t = 2); odd ones
                // walk backward from 4 (t = 1) or 6 (t = 3). A rotation, reversed or not, still
                // visits each index once, so every slot of got[t] gets its turn.
                const size_t turned = (n + 3 * t) % work.size();
                const size_t k = t % 2 == 0 ? turned : work.size() - 1 - turned;
                const PieceAt& p = work[k];
                towerloom_piece* piece = nullptr;
                if (towerloom_piece_build(scene.get(), p.storey, p.x0, p.y0, p.x0 + 16, p.y0 + 16, kFlags, 0, &piece) !=
                    TOWERLOOM_OK) {
                    // The slot keeps its initial 0, so the comparison with `expected` also points
                    // at the thread.
                    ++failures;
                    continue;
                }
                got[t][k] = towerloom_piece_hash(piece);
                towerloom_piece_free(piece);
            }
            // Even threads read storey 0 and odd ones storey 1, which is why the buffers of
            // threads 0 and 2 can be compared at the end.
            if (towerloom_scene_cells(scene.get(), t % 2, -20, -20, 20, 20, cells[t].data(), cells[t].size()) !=
                TOWERLOOM_OK)
                ++failures;
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], expected) << "thread " << t;
    EXPECT_EQ(0, std::memcmp(cells[0].data(), cells[2].data(), cells[0].size() * sizeof(towerloom_cell)));
}

// A piece is immutable: many threads read one piece's hash (computed on first use) and meshes.
TEST(RuntimeThreads, OnePieceIsReadFromManyThreads) {
    ScenePtr scene = openScene("junction_maze.xml");
    PiecePtr piece = buildPiece(scene.get(), 0, 0, 0, 24, 24, TOWERLOOM_PIECE_COLLISION);
    std::vector<uint64_t> hashes(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < hashes.size(); ++t)
        threads.emplace_back([&, t] {
            hashes[t] = towerloom_piece_hash(piece.get());
            // Each thread fills a mesh of its own; the piece is the shared object.
            towerloom_mesh mesh{};
            for (int k = 0; k < towerloom_piece_mesh_count(piece.get(), TOWERLOOM_PART_STOREY); ++k)
                towerloom_piece_mesh(piece.get(), TOWERLOOM_PART_STOREY, k, &mesh);
        });
    for (std::thread& thread : threads) thread.join();
    for (uint64_t h : hashes) EXPECT_EQ(h, hashes[0]);
}

// Scenes opened on several threads at once, while a streamer of another scene works.
TEST(RuntimeThreads, OpensAndAStreamerRunSideBySide) {
    ScenePtr streamed = openScene("blocks_between_rooms.xml");
    towerloom_streamer_options options{};
    options.workers = 2;
    options.flags = TOWERLOOM_PIECE_COLLISION;
    towerloom_streamer* made = nullptr;
    ASSERT_EQ(towerloom_streamer_create(streamed.get(), &options, &made), TOWERLOOM_OK);
    StreamerPtr streamer(made);
    // The fatal assertions come before the first thread starts: returning early with a joinable
    // std::thread would terminate the program.
    ASSERT_EQ(towerloom_streamer_set_viewer(streamer.get(), 0, 0, 0, 24), TOWERLOOM_OK);
    // A thread that cannot open or build leaves its 0 here. Slot 0 is checked against 0 and the
    // others against slot 0, so a failure in any thread shows.
    std::vector<uint64_t> hashes(3);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < hashes.size(); ++t)
        threads.emplace_back([&, t] {
            towerloom_scene* scene = nullptr;
            if (towerloom_scene_open_file(scenePath("shaft_tower.xml").c_str(), &scene) != TOWERLOOM_OK) return;
            towerloom_piece* piece = nullptr;
            if (towerloom_piece_build(scene, 0, 0, 0, 12, 12, TOWERLOOM_PIECE_CARS, 0, &piece) == TOWERLOOM_OK)
                hashes[t] = towerloom_piece_hash(piece);
            towerloom_piece_free(piece);
            towerloom_scene_close(scene);
        });
    // The host goes on polling while the others work; the scene handle may go before the streamer.
    streamed.reset();
    int loads = 0;
    // Stops at four loads, or after 2000 frames of at least 5 ms, about 10 seconds, so a stalled
    // streamer fails the test instead of hanging it.
    for (int frame = 0; frame < 2000 && loads < 4; ++frame) {
        towerloom_stream_event event{};
        // Empties the queue each frame; the comparison adds 1 for a load and 0 for other kinds of
        // event.
        while (towerloom_streamer_poll(streamer.get(), &event) == TOWERLOOM_OK)
            loads += event.kind == TOWERLOOM_EVENT_LOAD;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_GE(loads, 4);
    EXPECT_NE(hashes[0], 0u);
    for (uint64_t h : hashes) EXPECT_EQ(h, hashes[0]);
}
