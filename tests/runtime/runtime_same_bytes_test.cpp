// A piece from the library is the piece `towerloom-cli export --region` bakes: the library's hash
// of every piece equals what `towerloom-cli hash` prints for the pieces of the same bake, on every
// example scene (storeys below and above 0, cars and collision shapes included).
#ifdef TOWERLOOM_CLI

#include <cstdio>
#include <sstream>

#include "runtime/runtime_fixtures.h"

using namespace runtime_test;

TEST(RuntimeSameBytes, EveryPieceHashesAsTheCommandLineBakesIt) {
    for (const std::string& name : exampleScenes()) {
        SCOPED_TRACE(name);
        ScenePtr scene = openScene(name);
        const std::string command = std::string(TOWERLOOM_CLI) + " hash " + scenePath(name) +
                                    " --region -30,-17,26,25 --size 28 --storeys -1..2 --cars --collision";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[256];
        int pieces = 0;
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0, storey = 0;
            unsigned long long hash = 0;
            size_t triangles = 0;
            ASSERT_EQ(std::sscanf(line, "%d,%d,%d,%d %d %llx %zu", &x0, &y0, &x1, &y1, &storey, &hash, &triangles), 7)
                << line;
            PiecePtr piece =
                buildPiece(scene.get(), storey, x0, y0, x1, y1, TOWERLOOM_PIECE_CARS | TOWERLOOM_PIECE_COLLISION);
            EXPECT_EQ(towerloom_piece_hash(piece.get()), hash) << line;
            EXPECT_EQ(towerloom_piece_triangle_count(piece.get()), triangles) << line;
            ++pieces;
        }
        EXPECT_EQ(pclose(pipe), 0) << command;
        EXPECT_EQ(pieces, 3 * 2 * 4) << command;  // 56 x 42 cells from -32: 3 x 2 pieces of 28, 4 storeys
    }
}

#endif
