// The C interface as a game uses it: opening scenes (and the load's refusals with the window's
// texts), cells, pieces and their meshes, frames, cars and navigation tiles.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "runtime/runtime_fixtures.h"

using namespace runtime_test;

namespace {

// The stream opens in binary so every byte comes through unchanged. A path that can't be opened
// gives an empty string and no error, so a wrong scene name shows up only in the load that
// follows.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both optional parts are on because the mesh test expects at least one mesh in each of the
// storey, car and collision parts.
constexpr unsigned kAllParts = TOWERLOOM_PIECE_CARS | TOWERLOOM_PIECE_COLLISION;

}  // namespace

// The macros are compiled in from the header while the calls answer from the library, so a header
// and library of different versions disagree here.
TEST(RuntimeVersion, MacrosAgreeWithTheLibrary) {
    EXPECT_EQ(towerloom_version_number(), static_cast<unsigned>(TOWERLOOM_VERSION_NUMBER));
    // rfind with start position 0 can match only at the very beginning, so the result 0 means the
    // string has this prefix. What follows the prefix is left open.
    EXPECT_EQ(std::string(towerloom_version_string()).rfind("1.0.0 (Towerloom ", 0), 0u) << towerloom_version_string();
    EXPECT_STREQ(towerloom_status_string(TOWERLOOM_ERROR_BUFFER_TOO_SMALL), "buffer too small");
}

// Every refusal of the window's load, from a file and from memory, with the window's own text.
TEST(RuntimeOpen, RefusesWhatTheWindowRefusesWithItsMessages) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // This valid scene is used only for the null out-pointer call at the end, so that call can't
    // be refused because of its text.
    const std::string good = readFile(scenePath("junction_maze.xml"));
    const std::vector<Case> cases{
        {"not XML", "this is no scene", "XML reading failed: File is malformed."},
        {"empty", "", "XML reading failed: File is malformed. The file is empty."},
        {"no World", "<VezezArevor MajorVersion=\"1\" MinorVersion=\"88\"><LayerManager/></VezezArevor>",
         "XML reading failed: One or more XML elements are missing."},
        {"too old", "<VezezArevor MajorVersion=\"-1\" MinorVersion=\"5\"><World/><LayerManager/></VezezArevor>",
         "This XML file was saved by a very old version of Towerloom. Aborting operation."},
    };
    // mkdtemp overwrites the X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/towerloom-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        towerloom_scene* scene = nullptr;
        EXPECT_EQ(towerloom_scene_open_memory(c.text.data(), c.text.size(), &scene), TOWERLOOM_ERROR_LOAD);
        EXPECT_EQ(scene, nullptr);
        // The message is copied at once, because the file open below sets another one and both are
        // needed for the comparison.
        const std::string fromMemory = towerloom_errmsg();
        EXPECT_EQ(fromMemory, c.message);
        // The same text from a file, after its path.
        const std::string path = std::string(folder) + "/scene.xml";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the library opens it.
        std::ofstream(path, std::ios::binary) << c.text;
        EXPECT_EQ(towerloom_scene_open_file(path.c_str(), &scene), TOWERLOOM_ERROR_LOAD);
        EXPECT_EQ(towerloom_errmsg(), path + ": " + fromMemory);
        // The folder must be empty again by the end, since rmdir refuses one that still holds a
        // file.
        std::remove(path.c_str());
    }
    towerloom_scene* scene = nullptr;
    // Here the folder itself is passed as the scene. Unlike the parse errors above, this message
    // names the path after the reason.
    EXPECT_EQ(towerloom_scene_open_file(folder, &scene), TOWERLOOM_ERROR_LOAD);
    EXPECT_EQ(towerloom_errmsg(),
              "XML reading failed: Not a regular file (a folder, a named pipe or a device): " + std::string(folder));
    const std::string missing = std::string(folder) + "/missing.xml";
    EXPECT_EQ(towerloom_scene_open_file(missing.c_str(), &scene), TOWERLOOM_ERROR_LOAD);
    EXPECT_EQ(towerloom_errmsg(), "XML reading failed: Cannot open " + missing + ": no such file or directory.");
    // Null pointers get the argument status and not the load status, so a caller can tell its own
    // mistake from a bad scene.
    EXPECT_EQ(towerloom_scene_open_file(nullptr, &scene), TOWERLOOM_ERROR_ARGUMENT);
    EXPECT_EQ(towerloom_scene_open_memory(good.data(), good.size(), nullptr), TOWERLOOM_ERROR_ARGUMENT);
    rmdir(folder);
}

// The two scenes are compared first cell by cell and then through the hash of one built piece,
// which also covers the cars and collision shapes.
TEST(RuntimeOpen, MemoryAndFileGiveTheSameStructure) {
    const std::string text = readFile(scenePath("shaft_tower.xml"));
    towerloom_scene* fromMemory = nullptr;
    ASSERT_EQ(towerloom_scene_open_memory(text.data(), text.size(), &fromMemory), TOWERLOOM_OK) << towerloom_errmsg();
    ScenePtr memory(fromMemory);
    ScenePtr file = openScene("shaft_tower.xml");
    // Opened twice in one process: layer ids count from 1 in each, so cells name the same layers.
    std::vector<towerloom_cell> a(20 * 20), b(20 * 20);
    // The upper bounds are exclusive: -10 to 10 is 20 cells a side, 400 in all, which is the size
    // of both buffers.
    ASSERT_EQ(towerloom_scene_cells(memory.get(), 0, -10, -10, 10, 10, a.data(), a.size()), TOWERLOOM_OK);
    ASSERT_EQ(towerloom_scene_cells(file.get(), 0, -10, -10, 10, 10, b.data(), b.size()), TOWERLOOM_OK);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(towerloom_cell)), 0);
    // Each temporary piece lives until the end of the whole expression, so the raw pointer from
    // get() stays valid during the hash call.
    EXPECT_EQ(towerloom_piece_hash(buildPiece(memory.get(), 0, 0, 0, 16, 16, kAllParts).get()),
              towerloom_piece_hash(buildPiece(file.get(), 0, 0, 0, 16, 16, kAllParts).get()));
    // The 99s show whether the call wrote its results: left untouched they would add up to 297,
    // well over the limit below.
    int x = 99, y = 99, storey = 99;
    EXPECT_EQ(towerloom_scene_start(file.get(), &x, &y, &storey), TOWERLOOM_OK);
    EXPECT_LT(std::abs(x) + std::abs(y) + std::abs(storey), 99);
}

TEST(RuntimeCells, FeaturesAreWholeAndBuffersAreChecked) {
    ScenePtr scene = openScene("blocks_between_rooms.xml");
    // The window is 32 by 28 cells, 896 in all, and starts at negative coordinates that are no
    // round numbers.
    const int x0 = -13, y0 = -7, x1 = 19, y1 = 21, w = x1 - x0, h = y1 - y0;
    std::vector<towerloom_cell> cells(static_cast<size_t>(w * h));
    // One element short, 895 for 896 cells, must be refused. The refused calls come before the
    // good one, so the cells examined below are from the good call.
    EXPECT_EQ(towerloom_scene_cells(scene.get(), 1, x0, y0, x1, y1, cells.data(), cells.size() - 1),
              TOWERLOOM_ERROR_BUFFER_TOO_SMALL);
    // With x0 equal to x1 the rectangle is empty, which counts as a bad argument and not as a
    // request for zero cells.
    EXPECT_EQ(towerloom_scene_cells(scene.get(), 1, 3, 0, 3, 5, cells.data(), cells.size()), TOWERLOOM_ERROR_ARGUMENT);
    ASSERT_EQ(towerloom_scene_cells(scene.get(), 1, x0, y0, x1, y1, cells.data(), cells.size()), TOWERLOOM_OK);
    int features = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // The buffer is row by row with x running fastest: element j * w + i is cell (x0 + i,
            // y0 + j).
            const towerloom_cell& c = cells[static_cast<size_t>(j * w + i)];
            ASSERT_LE(c.kind, TOWERLOOM_CELL_COVERED);
            // Checked in both directions: an empty cell has layer -1, and no other kind of cell
            // does.
            EXPECT_EQ(c.layer == -1, c.kind == TOWERLOOM_CELL_EMPTY) << i << "," << j;
            if (c.kind != TOWERLOOM_CELL_COVERED) {
                // The bitwise OR is 0 only if both offsets are 0, so one comparison covers the
                // pair.
                EXPECT_EQ(c.owner_dx | c.owner_dy, 0);
                features += c.kind != TOWERLOOM_CELL_EMPTY;
                continue;
            }
            // A covered cell points at its feature's centre, placed by the same layer.
            const int ci = i + c.owner_dx, cj = j + c.owner_dy;
            // A feature cut by the window's edge can have its centre outside. In column 0 an
            // owner_dx of -1 gives ci = -1, which has no element to look up.
            if (ci < 0 || ci >= w || cj < 0 || cj >= h) continue;
            const towerloom_cell& centre = cells[static_cast<size_t>(cj * w + ci)];
            // One step must reach the owner, never another covered cell. An empty cell here would
            // fail the next check, as its layer is -1.
            EXPECT_NE(centre.kind, TOWERLOOM_CELL_COVERED);
            EXPECT_EQ(centre.layer, c.layer);
        }
    // Without this a scene that placed nothing would pass the loop with no feature ever examined.
    EXPECT_GT(features, 10);
}

// Parts, materials and frames of a piece: what a game uploads to its renderer and physics.
TEST(RuntimePiece, MeshesFramesAndHash) {
    ScenePtr scene = openScene("shaft_tower.xml");
    // The same cells are built twice, differing only in the frame flag, so meshes can be compared
    // vertex by vertex.
    PiecePtr program = buildPiece(scene.get(), 0, -8, -8, 12, 12, kAllParts);
    PiecePtr gltf = buildPiece(scene.get(), 0, -8, -8, 12, 12, kAllParts | TOWERLOOM_PIECE_GLTF_FRAME);
    size_t triangles = 0;
    for (int part : {TOWERLOOM_PART_STOREY, TOWERLOOM_PART_CARS, TOWERLOOM_PART_COLLISION}) {
        const int count = towerloom_piece_mesh_count(program.get(), part);
        ASSERT_EQ(count, towerloom_piece_mesh_count(gltf.get(), part));
        EXPECT_GT(count, 0) << "part " << part;
        for (int k = 0; k < count; ++k) {
            towerloom_mesh a{}, b{};
            ASSERT_EQ(towerloom_piece_mesh(program.get(), part, k, &a), TOWERLOOM_OK);
            ASSERT_EQ(towerloom_piece_mesh(gltf.get(), part, k, &b), TOWERLOOM_OK);
            // Equal counts must hold before the loop below, which reads both position arrays with
            // one index.
            ASSERT_EQ(a.vertex_count, b.vertex_count);
            ASSERT_EQ(a.index_count % 3, 0u);
            triangles += a.index_count / 3;
            EXPECT_GE(a.material, 0);
            EXPECT_LT(a.material, towerloom_piece_material_count(program.get()));
            for (uint32_t v = 0; v < a.vertex_count; ++v) {
                // (x, y, z) of the program is (x, z, -y) in glTF.
                ASSERT_EQ(b.positions[3 * v], a.positions[3 * v]);
                // For example, (1, 2, 3) becomes (1, 3, -2): height moves to the second place and
                // the old y is negated into the third.
                ASSERT_EQ(b.positions[3 * v + 1], a.positions[3 * v + 2]);
                ASSERT_EQ(b.positions[3 * v + 2], -a.positions[3 * v + 1]);
                ASSERT_EQ(b.normals[3 * v + 1], a.normals[3 * v + 2]);
            }
            for (uint32_t i = 0; i < a.index_count; ++i) ASSERT_LT(a.indices[i], a.vertex_count);
        }
    }
    // The piece's own count is the sum over all three parts, so collision triangles are included
    // in it.
    EXPECT_EQ(triangles, towerloom_piece_triangle_count(program.get()));
    // The hash is of the geometry, whatever frame it is handed out in, and tells pieces apart.
    EXPECT_EQ(towerloom_piece_hash(program.get()), towerloom_piece_hash(gltf.get()));
    // Leaving out the cars and collision shapes changes the hash, so hashes compare only between
    // pieces built with the same parts.
    EXPECT_NE(towerloom_piece_hash(program.get()),
              towerloom_piece_hash(buildPiece(scene.get(), 0, -8, -8, 12, 12, 0).get()));
    EXPECT_NE(towerloom_piece_hash(program.get()),
              towerloom_piece_hash(buildPiece(scene.get(), 1, -8, -8, 12, 12, kAllParts).get()));
    const char* name = nullptr;
    float rgb[3] = {-1, -1, -1};
    const int materials = towerloom_piece_material_count(program.get());
    // Valid indices run from 0 to materials - 1. In a piece with collision shapes the last
    // material is theirs, and one index further is refused below.
    ASSERT_EQ(towerloom_piece_material(program.get(), materials - 1, &name, rgb), TOWERLOOM_OK);
    EXPECT_STREQ(name, "collision");
    EXPECT_EQ(towerloom_piece_material(program.get(), materials, &name, rgb), TOWERLOOM_ERROR_ARGUMENT);
    int storey = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The cell rectangle comes back in the program's coordinates even from the glTF piece; only
    // the meshes change frame.
    towerloom_piece_cells(gltf.get(), &storey, &x0, &y0, &x1, &y1);
    EXPECT_EQ((std::vector<int>{storey, x0, y0, x1, y1}), (std::vector<int>{0, -8, -8, 12, 12}));
}

TEST(RuntimePiece, RefusesBadRectanglesAndFlags) {
    ScenePtr scene = openScene("junction_maze.xml");
    struct Case {
        int x0, y0, x1, y1;
        unsigned flags;
    };
    // In order, the cases are an empty width, a negative height, a side of 31 cells, flag value 32
    // and an edge at the coordinate limit itself.
    const int far = TOWERLOOM_MAX_COORDINATE;
    for (const Case& c : std::vector<Case>{
             {0, 0, 0, 4, 0}, {0, 0, 4, -1, 0}, {0, 0, 31, 4, 0}, {0, 0, 4, 4, 32}, {far - 4, 0, far, 4, 0}}) {
        towerloom_piece* piece = nullptr;
        EXPECT_EQ(towerloom_piece_build(scene.get(), 0, c.x0, c.y0, c.x1, c.y1, c.flags, 0, &piece),
                  TOWERLOOM_ERROR_ARGUMENT);
        EXPECT_EQ(piece, nullptr);
        EXPECT_STRNE(towerloom_errmsg(), "");
    }
    // The last cells of the world are cells like any other.
    PiecePtr last = buildPiece(scene.get(), 1 - far, far - 31, 1 - far, far - 1, 29 - far, 0);
    EXPECT_NE(last, nullptr);
    towerloom_mesh mesh{};
    // The piece was built with no flags and has no car meshes, so even index 0 is out of range.
    EXPECT_EQ(towerloom_piece_mesh(last.get(), TOWERLOOM_PART_CARS, 0, &mesh), TOWERLOOM_ERROR_ARGUMENT);
}

// Cars ride one storey per 10 s and rest at their home floor in the middle of the cycle.
TEST(RuntimePiece, CarsStandWhereTheTimeSays) {
    ScenePtr scene = openScene("shaft_tower.xml");
    PiecePtr piece = buildPiece(scene.get(), 2, -14, -14, 14, 14, TOWERLOOM_PIECE_CARS);
    const int cars = towerloom_piece_car_count(piece.get());
    ASSERT_GT(cars, 0);
    for (int k = 0; k < cars; ++k) {
        towerloom_car rest{}, start{}, later{};
        ASSERT_EQ(towerloom_piece_car(piece.get(), k, 5000, &rest), TOWERLOOM_OK);
        ASSERT_EQ(towerloom_piece_car(piece.get(), k, 0, &start), TOWERLOOM_OK);
        // 75000 ms is seven full cycles after 5000 ms. The height is compared exactly below, so
        // whole cycles must add no rounding error.
        ASSERT_EQ(towerloom_piece_car(piece.get(), k, 10000 * 7 + 5000, &later), TOWERLOOM_OK);
        EXPECT_EQ(rest.at_rest, 1);
        EXPECT_EQ(start.at_rest, 0);
        EXPECT_FLOAT_EQ(rest.home_z, 4.0f);
        EXPECT_NEAR(rest.z, rest.home_z, 1e-3);
        // Half a cycle before its rest the car is half a storey lower: on storey 2 it starts at
        // 3.0 and rests at 4.0.
        EXPECT_NEAR(start.z, rest.home_z - 1.0f, 1e-3);
        EXPECT_EQ(later.z, rest.z);
        EXPECT_GE(rest.x, -14.0f);
        EXPECT_LT(rest.x, 14.0f);
        EXPECT_GT(rest.width * rest.depth * rest.height, 0.0f);
    }
    towerloom_car car{};
    EXPECT_EQ(towerloom_piece_car(piece.get(), cars, 0, &car), TOWERLOOM_ERROR_ARGUMENT);
    // Without the cars flag a piece has none.
    EXPECT_EQ(towerloom_piece_car_count(buildPiece(scene.get(), 2, -14, -14, 14, 14, 0).get()), 0);
}

TEST(RuntimePiece, NavigationTilesShareOneGrid) {
    ScenePtr scene = openScene("junction_maze.xml");
    std::set<std::pair<int, int>> places;
    std::set<std::vector<float>> grids;
    // The four pieces are the 16-cell squares that meet at cell (0, 0), so negative tile places
    // are covered too.
    for (int px = -1; px <= 0; ++px)
        for (int py = -1; py <= 0; ++py) {
            PiecePtr piece = buildPiece(scene.get(), 0, px * 16, py * 16, px * 16 + 16, py * 16 + 16,
                                        TOWERLOOM_PIECE_NAVMESH | TOWERLOOM_PIECE_RIDES);
            towerloom_navmesh_tile tile{};
            ASSERT_EQ(towerloom_piece_navmesh_tile(piece.get(), &tile), TOWERLOOM_OK);
            ASSERT_GT(tile.size, 12u);
            int magic = 0;
            // The tile is raw bytes, so the number is copied out and not read through a cast
            // pointer, which would need aligned data.
            std::memcpy(&magic, tile.data, sizeof magic);
            EXPECT_EQ(magic, 'D' << 24 | 'N' << 16 | 'A' << 8 | 'V');  // Detour's DT_NAVMESH_MAGIC
            EXPECT_EQ(tile.tile_width, 16.0f);
            EXPECT_EQ(tile.tile_height, 16.0f);
            // The set compares the floats exactly, so origins that differed by mere rounding would
            // count as separate grids and fail the check for one.
            grids.insert({tile.origin[0], tile.origin[1], tile.origin[2]});
            places.insert({tile.tile_x, tile.tile_y});
        }
    EXPECT_EQ(grids.size(), 1u);
    EXPECT_EQ(places.size(), 4u);  // four pieces, four places of one grid
    towerloom_navmesh_tile tile{};
    // A piece built without the navmesh flag has no tile to give, and asking for it is an argument
    // error.
    EXPECT_EQ(towerloom_piece_navmesh_tile(buildPiece(scene.get(), 0, 0, 0, 4, 4, 0).get(), &tile),
              TOWERLOOM_ERROR_ARGUMENT);
}
