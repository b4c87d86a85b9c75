// What the runtime library's tests share: scenes opened through the C interface, pieces owned
// by a unique_ptr, and the paths of the example scenes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "towerloom/towerloom.h"

namespace runtime_test {

// The deleters hold no state; unique_ptr calls them only for a non-null pointer, so an empty owner
// makes no library call.
struct SceneCloser {
    void operator()(towerloom_scene* scene) const { towerloom_scene_close(scene); }
};
struct PieceFreer {
    void operator()(towerloom_piece* piece) const { towerloom_piece_free(piece); }
};
struct StreamerFreer {
    void operator()(towerloom_streamer* streamer) const { towerloom_streamer_free(streamer); }
};
using ScenePtr = std::unique_ptr<towerloom_scene, SceneCloser>;
using PiecePtr = std::unique_ptr<towerloom_piece, PieceFreer>;
using StreamerPtr = std::unique_ptr<towerloom_streamer, StreamerFreer>;

// TOWERLOOM_SCENES has to be defined as a string when the tests are compiled.
inline std::string scenePath(const std::string& name) { return std::string(TOWERLOOM_SCENES) + "/" + name; }
// The list is built on the first call and lives until the program ends, so the reference stays
// valid.
inline const std::vector<std::string>& exampleScenes() {
    static const std::vector<std::string> kScenes{"shaft_tower.xml", "junction_maze.xml", "blocks_between_rooms.xml"};
    return kScenes;
}

// EXPECT is used because gtest's ASSERT macros can't return from a function with a result. A
// failed open is therefore reported here but the test goes on, with an empty pointer.
inline ScenePtr openScene(const std::string& name) {
    towerloom_scene* scene = nullptr;
    const int status = towerloom_scene_open_file(scenePath(name).c_str(), &scene);
    EXPECT_EQ(status, TOWERLOOM_OK) << towerloom_errmsg();
    return ScenePtr(scene);
}

// The scene is only borrowed, while the returned piece belongs to the caller. A temporary result
// is freed at the end of the expression that made it.
inline PiecePtr buildPiece(const towerloom_scene* scene, int storey, int x0, int y0, int x1, int y1, unsigned flags,
                           int64_t timeMs = 0) {
    towerloom_piece* piece = nullptr;
    const int status = towerloom_piece_build(scene, storey, x0, y0, x1, y1, flags, timeMs, &piece);
    EXPECT_EQ(status, TOWERLOOM_OK) << towerloom_errmsg();
    return PiecePtr(piece);
}

}  // namespace runtime_test
