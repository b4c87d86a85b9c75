// The C interface of the runtime library (include/towerloom/towerloom.h): argument checks, the
// per-thread message of the last failure, and the one place where every exception stops.
#define TOWERLOOM_BUILDING_LIBRARY 1
#include "towerloom/towerloom.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "layers/AnchoredLayout.h"
#include "runtime/Handles.h"
#include "runtime/Streamer.h"
#include "serial/Version.h"

using towerloom::CellRegion;
using towerloom::RuntimePiece;
using towerloom::RuntimeScene;

// NOLINTBEGIN(readability-identifier-naming)
struct towerloom_streamer {
    // The handle is the only owner of its streamer. towerloom_streamer_create sets this before it
    // hands the handle out, so the calls below check the handle for NULL but not this pointer.
    std::unique_ptr<towerloom::Streamer> impl;
    std::string message;  // of the last failure event polled
};
// NOLINTEND(readability-identifier-naming)

namespace {

// A call that succeeds does not clear this, and neither does a poll that finds no event, so the
// text means something only right after a call on the same thread returned an error status.
thread_local std::string lastError;

// Hands `status` back so that a caller can record the message and leave in one return statement.
int failWith(int status, std::string message) {
    lastError = std::move(message);
    return status;
}

// Runs `body`; whatever it throws becomes a status and a message, never an exception for the caller.
template <typename Body>
int guarded(const Body& body) noexcept {
    // The order of the handlers matters: std::bad_alloc derives from std::exception, so the
    // handler below it would otherwise take it and report an internal error instead of a lack of
    // memory.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return failWith(TOWERLOOM_ERROR_MEMORY, "out of memory");
    } catch (const std::exception& e) {
        return failWith(TOWERLOOM_ERROR_INTERNAL, std::string("internal error: ") + e.what());
    } catch (...) {
        // Catches a thrown object that is no std::exception. There is no what() to quote, so the
        // message stays general.
        return failWith(TOWERLOOM_ERROR_INTERNAL, "internal error");
    }
}

// A rectangle of cells the interface accepts: x0 < x1, y0 < y1, at most `maxSide` cells each way
// (0: any), at most `maxCells` cells.
bool withinWorld(long long v) { return v > -TOWERLOOM_MAX_COORDINATE && v < TOWERLOOM_MAX_COORDINATE; }

// Half open: x0 = 2 and x1 = 5 name the three columns 2, 3 and 4. On false the message is already
// recorded and the status from failWith is dropped, so the caller itself returns
// TOWERLOOM_ERROR_ARGUMENT. `region` is filled in before the checks and is meant for use only
// after true.
bool checkCells(int storey, int x0, int y0, int x1, int y1, long long maxSide, long long maxCells, CellRegion& region) {
    region = {x0, y0, x1, y1};
    // The exclusive ends x1 and y1 must lie inside the bounds as well, so the last cell a call can
    // reach is one short of the largest coordinate accepted here.
    if (!withinWorld(storey) || !withinWorld(x0) || !withinWorld(y0) || !withinWorld(x1) || !withinWorld(y1)) {
        failWith(TOWERLOOM_ERROR_ARGUMENT, "storeys and cells lie within -" + std::to_string(TOWERLOOM_MAX_COORDINATE) +
                                               " .. " + std::to_string(TOWERLOOM_MAX_COORDINATE) + " (exclusive)");
        return false;
    }
    // Refuses reversed rectangles along with empty ones: x0 = 5 and x1 = 2 give a width of -3.
    // Past this point both sides are at least 1, so the cell count is positive.
    if (region.width() <= 0 || region.height() <= 0) {
        failWith(TOWERLOOM_ERROR_ARGUMENT, "the rectangle " + std::to_string(x0) + "," + std::to_string(y0) + " .. " +
                                               std::to_string(x1) + "," + std::to_string(y1) +
                                               " is empty: give x0 < x1 and y0 < y1");
        return false;
    }
    if (maxSide > 0 && (region.width() > maxSide || region.height() > maxSide)) {
        failWith(TOWERLOOM_ERROR_ARGUMENT, "a piece is at most " + std::to_string(maxSide) + " cells each way, not " +
                                               std::to_string(region.width()) + " x " +
                                               std::to_string(region.height()));
        return false;
    }
    // This is the limit that counts for towerloom_scene_cells, which passes no side limit. For a
    // piece the cap is the square of the side limit, so the check above has already decided.
    if (region.cellCount() > maxCells) {
        failWith(TOWERLOOM_ERROR_ARGUMENT, "the rectangle holds " + std::to_string(region.cellCount()) +
                                               " cells; one call takes at most " + std::to_string(maxCells));
        return false;
    }
    return true;
}

// nullArgument("scene") records "scene is NULL" and returns TOWERLOOM_ERROR_ARGUMENT.
int nullArgument(const char* what) { return failWith(TOWERLOOM_ERROR_ARGUMENT, std::string(what) + " is NULL"); }

}  // namespace

namespace {

// Shared by both ways of opening a scene; `load` fills the new scene or sets the error text and
// returns false. `*scene` is written only after a successful load, so on failure the caller's
// pointer keeps the value it had.
template <typename Load>
int openScene(towerloom_scene** scene, const Load& load) {
    return guarded([&]() -> int {
        // Not const here because the load has to change it. The handle stores it as a pointer to
        // const, so from then on the interface only reads the scene.
        auto opened = std::make_shared<RuntimeScene>();
        std::string error;
        if (!load(*opened, error)) return failWith(TOWERLOOM_ERROR_LOAD, error);
        *scene = new towerloom_scene{std::move(opened)};
        return TOWERLOOM_OK;
    });
}

}  // namespace

extern "C" {

// The number compiled into the library, which a program can compare with the macro in the header
// it was built against.
TOWERLOOM_API unsigned towerloom_version_number(void) { return TOWERLOOM_VERSION_NUMBER; }

TOWERLOOM_API const char* towerloom_version_string(void) {
    // Built once, on the first call; the language makes that safe when several threads arrive
    // together. The pointer returned stays valid until the program ends.
    static const std::string kText =
        std::to_string(TOWERLOOM_VERSION_MAJOR) + "." + std::to_string(TOWERLOOM_VERSION_MINOR) + "." +
        std::to_string(TOWERLOOM_VERSION_PATCH) + " (Towerloom " + towerloom::kVersionText + ")";
    return kText.c_str();
}

// Returns string literals, so the caller frees nothing and may keep the pointer. A status outside
// the list still gets a text, never NULL.
TOWERLOOM_API const char* towerloom_status_string(int status) {
    switch (status) {
        case TOWERLOOM_OK: return "ok";
        case TOWERLOOM_EMPTY: return "no event";
        case TOWERLOOM_ERROR_ARGUMENT: return "bad argument";
        case TOWERLOOM_ERROR_LOAD: return "the scene did not load";
        case TOWERLOOM_ERROR_MEMORY: return "out of memory";
        case TOWERLOOM_ERROR_BUFFER_TOO_SMALL: return "buffer too small";
        case TOWERLOOM_ERROR_INTERNAL: return "internal error";
        default: return "unknown status";
    }
}

// Points into this thread's own string: the next failure on the thread changes it, so a caller
// that needs the text for longer copies it.
TOWERLOOM_API const char* towerloom_errmsg(void) { return lastError.c_str(); }

// ---- scenes

TOWERLOOM_API int towerloom_scene_open_file(const char* path, towerloom_scene** scene) {
    if (scene == nullptr) return nullArgument("scene");
    if (path == nullptr) return nullArgument("path");
    // loadFile takes a std::string, so `path` is converted inside the lambda and thus under
    // guarded: running out of memory there becomes a status too.
    return openScene(scene, [path](RuntimeScene& s, std::string& error) { return s.loadFile(path, error); });
}

TOWERLOOM_API int towerloom_scene_open_memory(const void* data, size_t size, towerloom_scene** scene) {
    if (scene == nullptr) return nullArgument("scene");
    // An empty text may come as NULL; only a NULL that claims to have bytes is refused.
    if (data == nullptr && size > 0) return nullArgument("data");
    return openScene(scene, [data, size](RuntimeScene& s, std::string& error) {
        return s.loadText(static_cast<const char*>(data), size, error);
    });
}

// NULL is allowed, since delete does nothing with it.
TOWERLOOM_API void towerloom_scene_close(towerloom_scene* scene) { delete scene; }

// The text belongs to the scene and no call here changes it after loading, so the pointer is good
// for as long as the scene lives. A NULL scene gives an empty text and records no failure.
TOWERLOOM_API const char* towerloom_scene_warnings(const towerloom_scene* scene) {
    return scene != nullptr ? scene->impl->warnings().c_str() : "";
}

TOWERLOOM_API int towerloom_scene_start(const towerloom_scene* scene, int* x, int* y, int* storey) {
    if (scene == nullptr) return nullArgument("scene");
    // Each output is optional: a caller that wants only the storey passes NULL for the other two.
    if (x != nullptr) *x = scene->impl->startCellX();
    if (y != nullptr) *y = scene->impl->startCellY();
    if (storey != nullptr) *storey = scene->impl->startStorey();
    return TOWERLOOM_OK;
}

TOWERLOOM_API int towerloom_scene_cells(const towerloom_scene* scene, int storey, int x0, int y0, int x1, int y1,
                                        towerloom_cell* cells, size_t capacity) {
    if (scene == nullptr) return nullArgument("scene");
    if (cells == nullptr) return nullArgument("cells");
    CellRegion region;
    if (!checkCells(storey, x0, y0, x1, y1, 0, TOWERLOOM_MAX_LAYOUT_CELLS, region)) return TOWERLOOM_ERROR_ARGUMENT;
    // `capacity` counts cells, not bytes. The cast cannot wrap, because checkCells let only a
    // positive count through. Nothing is written to the buffer when it is too small.
    if (capacity < static_cast<size_t>(region.cellCount()))
        return failWith(TOWERLOOM_ERROR_BUFFER_TOO_SMALL, "the buffer holds " + std::to_string(capacity) +
                                                              " cells; the rectangle has " +
                                                              std::to_string(region.cellCount()));
    return guarded([&]() -> int {
        auto layout = std::make_unique<towerloom::RegionLayout>();
        towerloom::layOutAnchored(&scene->impl->manager(), region, storey, *layout);
        const int width = static_cast<int>(region.width());
        const int height = static_cast<int>(region.height());
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                const towerloom::RegionCell& c = layout->cell(i, j);
                // Row after row, without gaps, however large the buffer is. For the rectangle
                // 10,20 .. 13,22 the width is 3, so cell 11,21 has i = 1 and j = 1 and lands at
                // index 1 * 3 + 1 = 4.
                towerloom_cell& out = cells[static_cast<size_t>(j) * static_cast<size_t>(width) + i];
                out.kind = c.kind;
                out.links = c.links;
                out.size_x = c.sizeX;
                out.size_y = c.sizeY;
                out.size_z = c.sizeZ;
                out.owner_dx = c.ownerDx;
                out.owner_dy = c.ownerDy;
                // Set so that the caller's buffer keeps no leftover value in this field.
                out.reserved = 0;
                // Layer numbering starts again at 1 for each scene loaded, so an id names a layer
                // only within its own scene.
                out.layer = layout->layerIdAt(i, j);
                out.node_height = c.nodeHeight;
                out.bevel = c.bevel;
            }
        return TOWERLOOM_OK;
    });
}

// ---- pieces

TOWERLOOM_API int towerloom_piece_build(const towerloom_scene* scene, int storey, int x0, int y0, int x1, int y1,
                                        unsigned flags, int64_t timeMs, towerloom_piece** piece) {
    if (scene == nullptr) return nullArgument("scene");
    if (piece == nullptr) return nullArgument("piece");
    CellRegion region;
    if (!checkCells(storey, x0, y0, x1, y1, TOWERLOOM_MAX_PIECE_CELLS,
                    TOWERLOOM_MAX_PIECE_CELLS * TOWERLOOM_MAX_PIECE_CELLS, region))
        return TOWERLOOM_ERROR_ARGUMENT;
    // RuntimePiece::build relies on its caller for this check. The known flags add up to 31, so 33
    // leaves 33 & ~31 = 32 and is refused.
    if ((flags & ~towerloom::kPieceAllFlags) != 0)
        return failWith(TOWERLOOM_ERROR_ARGUMENT, "unknown piece flags " + std::to_string(flags));
    return guarded([&]() -> int {
        // Owned here until the build is done: if it throws, the half-built piece is freed and
        // `*piece` stays as it was.
        auto built = std::make_unique<towerloom_piece>();
        // timeMs goes only into the export request, for the car geometry. The placements that
        // towerloom_piece_car reads do not depend on it.
        built->impl.build(scene->impl->manager(), region, storey, flags, timeMs);
        *piece = built.release();
        return TOWERLOOM_OK;
    });
}

// Ends the life of everything the piece has lent out: mesh arrays, material names and navigation
// tile bytes.
TOWERLOOM_API void towerloom_piece_free(towerloom_piece* piece) { delete piece; }

TOWERLOOM_API void towerloom_piece_cells(const towerloom_piece* piece, int* storey, int* x0, int* y0, int* x1,
                                         int* y1) {
    if (piece == nullptr) return;
    const CellRegion& c = piece->impl.cells();
    if (storey != nullptr) *storey = piece->impl.storey();
    if (x0 != nullptr) *x0 = c.x0;
    if (y0 != nullptr) *y0 = c.y0;
    if (x1 != nullptr) *x1 = c.x1;
    if (y1 != nullptr) *y1 = c.y1;
}

// The first call computes the hash under a once_flag, so threads may ask together. A piece in the
// glTF frame had its hash taken before its points were turned, so the frame does not alter the
// result. 0 stands for a NULL piece.
TOWERLOOM_API uint64_t towerloom_piece_hash(const towerloom_piece* piece) {
    return piece != nullptr ? piece->impl.hash() : 0;
}

// A part the piece was built without and a part number outside 0 .. 2 both count 0, so a loop over
// the meshes needs no special case.
TOWERLOOM_API int towerloom_piece_mesh_count(const towerloom_piece* piece, int part) {
    if (piece == nullptr) return 0;
    const towerloom::ExportNode* node = piece->impl.part(part);
    return node != nullptr ? static_cast<int>(node->primitives.size()) : 0;
}

TOWERLOOM_API int towerloom_piece_mesh(const towerloom_piece* piece, int part, int index, towerloom_mesh* mesh) {
    if (piece == nullptr) return nullArgument("piece");
    if (mesh == nullptr) return nullArgument("mesh");
    const towerloom::ExportNode* node = piece->impl.part(part);
    // The order matters: the node is tested before its primitives are read, and a negative index
    // is caught before the cast to an unsigned type.
    if (node == nullptr || index < 0 || static_cast<size_t>(index) >= node->primitives.size())
        return failWith(TOWERLOOM_ERROR_ARGUMENT,
                        "the piece has no primitive " + std::to_string(index) + " in part " + std::to_string(part));
    const towerloom::ExportPrimitive& p = node->primitives[static_cast<size_t>(index)];
    mesh->material = p.material;
    mesh->vertex_count = static_cast<uint32_t>(p.vertexCount());
    mesh->index_count = static_cast<uint32_t>(p.indices.size());
    // These three are lent, not copied: they point into the piece and stay valid until it is
    // freed. Points and normals come as triples in the frame chosen at the build; with the glTF
    // flag the program's (1, 2, 3) reads (1, 3, -2).
    mesh->positions = p.positions.data();
    mesh->normals = p.normals.data();
    mesh->indices = p.indices.data();
    return TOWERLOOM_OK;
}

TOWERLOOM_API int towerloom_piece_material_count(const towerloom_piece* piece) {
    return piece != nullptr ? static_cast<int>(piece->impl.scene().materials.size()) : 0;
}

TOWERLOOM_API int towerloom_piece_material(const towerloom_piece* piece, int index, const char** name, float rgb[3]) {
    if (piece == nullptr) return nullArgument("piece");
    const auto& materials = piece->impl.scene().materials;
    if (index < 0 || static_cast<size_t>(index) >= materials.size())
        return failWith(TOWERLOOM_ERROR_ARGUMENT, "no material " + std::to_string(index));
    const towerloom::ExportMaterial& m = materials[static_cast<size_t>(index)];
    // The name is lent and lives as long as the piece, whereas the colour is copied into the
    // caller's array. Either output may be NULL.
    if (name != nullptr) *name = m.name.c_str();
    if (rgb != nullptr) std::memcpy(rgb, m.colour.data(), 3 * sizeof(float));
    return TOWERLOOM_OK;
}

TOWERLOOM_API size_t towerloom_piece_triangle_count(const towerloom_piece* piece) {
    return piece != nullptr ? piece->impl.scene().triangleCount() : 0;
}

// Placements are gathered only when the piece is built with the cars flag; without it the count is
// 0.
TOWERLOOM_API int towerloom_piece_car_count(const towerloom_piece* piece) {
    return piece != nullptr ? static_cast<int>(piece->impl.cars().size()) : 0;
}

TOWERLOOM_API int towerloom_piece_car(const towerloom_piece* piece, int index, int64_t timeMs, towerloom_car* car) {
    if (piece == nullptr) return nullArgument("piece");
    if (car == nullptr) return nullArgument("car");
    // carAt indexes the placements without a check of its own, so the index must be settled here.
    if (index < 0 || static_cast<size_t>(index) >= piece->impl.cars().size())
        return failWith(TOWERLOOM_ERROR_ARGUMENT, "the piece has no car " + std::to_string(index));
    // Sets up a fresh car from its placement and updates it to timeMs, leaving the piece
    // unchanged. Times may therefore be asked for in any order and from several threads.
    const towerloom::CarAtTime at = piece->impl.carAt(index, timeMs);
    *car = {at.position.x, at.position.y, at.position.z, at.size.x,        at.size.y,
            at.size.z,     at.angle,      at.homeZ,      at.atRest ? 1 : 0};
    return TOWERLOOM_OK;
}

TOWERLOOM_API int towerloom_piece_navmesh_tile(const towerloom_piece* piece, towerloom_navmesh_tile* tile) {
    if (piece == nullptr) return nullArgument("piece");
    if (tile == nullptr) return nullArgument("tile");
    // Tells a piece built without the flag, which is an error, from one with no walkable floor,
    // which succeeds with a tile of no bytes.
    if (!piece->impl.hasNavTile())
        return failWith(TOWERLOOM_ERROR_ARGUMENT, "the piece was built without TOWERLOOM_PIECE_NAVMESH");
    const towerloom::PieceNavTile& t = piece->impl.navTile();
    // An empty vector may return a non-null pointer from data(), so NULL is given explicitly. The
    // bytes are lent and go with the piece.
    tile->data = t.data.empty() ? nullptr : t.data.data();
    tile->size = t.data.size();
    std::memcpy(tile->origin, t.origin, sizeof tile->origin);
    tile->tile_width = t.tileWidth;
    tile->tile_height = t.tileHeight;
    tile->tile_x = t.tileX;
    tile->tile_y = t.tileY;
    tile->layer = t.layer;
    return TOWERLOOM_OK;
}

// ---- the streamer

TOWERLOOM_API int towerloom_streamer_create(const towerloom_scene* scene, const towerloom_streamer_options* options,
                                            towerloom_streamer** streamer) {
    if (scene == nullptr) return nullArgument("scene");
    if (streamer == nullptr) return nullArgument("streamer");
    towerloom::StreamerOptions o;
    if (options != nullptr) {
        // Zero keeps the default for the piece size and the workers. A negative value is not zero,
        // so it gets through to the range checks below and is refused there.
        if (options->piece_size != 0) o.pieceSize = options->piece_size;
        if (options->workers != 0) o.workers = options->workers;
        // From here on zero is a real value: no storeys below or above, no flags, time 0. The
        // defaults for these fields hold only when `options` is NULL.
        o.storeysBelow = options->storeys_below;
        o.storeysAbove = options->storeys_above;
        o.flags = options->flags;
        o.timeMs = options->time_ms;
    }
    if (o.pieceSize < 1 || o.pieceSize > TOWERLOOM_MAX_PIECE_CELLS)
        return failWith(TOWERLOOM_ERROR_ARGUMENT, "piece_size must be 1 .. " +
                                                      std::to_string(TOWERLOOM_MAX_PIECE_CELLS) + ", not " +
                                                      std::to_string(o.pieceSize));
    if (o.workers < 1 || o.workers > towerloom::kMaxStreamWorkers)
        return failWith(TOWERLOOM_ERROR_ARGUMENT, "workers must be 1 .. " +
                                                      std::to_string(towerloom::kMaxStreamWorkers) + ", not " +
                                                      std::to_string(o.workers));
    // The sum is widened first, because two large int values would overflow: 2147483647 twice
    // makes 4294967294 in long long. The negative test comes first so that one negative count
    // cannot offset the other.
    if (o.storeysBelow < 0 || o.storeysAbove < 0 ||
        o.storeysBelow + static_cast<long long>(o.storeysAbove) >= towerloom::kMaxStreamStoreys)
        return failWith(TOWERLOOM_ERROR_ARGUMENT, "storeys_below and storeys_above must be >= 0 with fewer than " +
                                                      std::to_string(towerloom::kMaxStreamStoreys) + " together");
    if ((o.flags & ~towerloom::kPieceAllFlags) != 0)
        return failWith(TOWERLOOM_ERROR_ARGUMENT, "unknown piece flags " + std::to_string(o.flags));
    return guarded([&]() -> int {
        auto made = std::make_unique<towerloom_streamer>();
        // Passes the shared pointer itself, not a reference to the handle, which is why the scene
        // handle may be closed while the streamer is in use.
        made->impl = std::make_unique<towerloom::Streamer>(scene->impl, o);
        *streamer = made.release();
        return TOWERLOOM_OK;
    });
}

TOWERLOOM_API void towerloom_streamer_free(towerloom_streamer* streamer) { delete streamer; }

TOWERLOOM_API int towerloom_streamer_set_viewer(towerloom_streamer* streamer, double x, double y, int storey,
                                                double radius) {
    if (streamer == nullptr) return nullArgument("streamer");
    // The radius test is written as a negated range on purpose: a NaN fails both comparisons and
    // is refused, whereas `radius < 0 || radius > max` would let it pass.
    if (!std::isfinite(x) || !std::isfinite(y) || !(radius >= 0.0 && radius <= towerloom::kMaxStreamRadius))
        return failWith(TOWERLOOM_ERROR_ARGUMENT, "the viewer needs a finite position and a radius of 0 .. 4096");
    if (!withinWorld(storey))
        return failWith(TOWERLOOM_ERROR_ARGUMENT, "the viewer's storey lies outside the world's bounds");
    // A radius within the general limit can still be too much for this streamer, since the number
    // of pieces wanted also depends on the piece size and storeys chosen at creation.
    if (!streamer->impl->acceptsRadius(radius))
        return failWith(TOWERLOOM_ERROR_ARGUMENT, "a radius of " + std::to_string(radius) +
                                                      " cells wants too many pieces of this size; stream larger "
                                                      "pieces or fewer storeys");
    return guarded([&]() -> int {
        streamer->impl->setViewer(x, y, storey, radius);
        return TOWERLOOM_OK;
    });
}

TOWERLOOM_API int towerloom_streamer_poll(towerloom_streamer* streamer, towerloom_stream_event* event) {
    if (streamer == nullptr) return nullArgument("streamer");
    if (event == nullptr) return nullArgument("event");
    return guarded([&]() -> int {
        towerloom::StreamEvent got;
        // No event is no failure: `*event`, the stored message and the thread's last error all
        // stay as they were.
        if (!streamer->impl->poll(got)) return TOWERLOOM_EMPTY;
        // `got` ends with this call, so its text is copied into the handle for event->message to
        // point at. The next event delivered overwrites it, whatever its kind, so a caller that
        // needs the text for longer copies it.
        streamer->message = got.message;
        event->kind = static_cast<int>(got.kind);
        event->storey = got.key.storey;
        event->x0 = got.cells.x0;
        event->y0 = got.cells.y0;
        event->x1 = got.cells.x1;
        event->y1 = got.cells.y1;
        event->piece = got.piece;
        event->message = got.kind == towerloom::StreamEventKind::Fail ? streamer->message.c_str() : nullptr;
        return TOWERLOOM_OK;
    });
}

TOWERLOOM_API int towerloom_streamer_stats(towerloom_streamer* streamer, towerloom_stream_stats* stats) {
    if (streamer == nullptr) return nullArgument("streamer");
    if (stats == nullptr) return nullArgument("stats");
    return guarded([&]() -> int {
        // A copy of the figures at one moment; the braces below fill the C struct by position, so
        // their order must match its declaration.
        const towerloom::StreamStats s = streamer->impl->stats();
        *stats = {s.held, s.queued, s.building, s.built, s.dropped, s.viewerPieceMissing ? 1 : 0};
        return TOWERLOOM_OK;
    });
}

}  // extern "C"
