/*
 * towerloom.h: the Towerloom runtime library (libtowerloom), its whole C interface.
 *
 * A game links libtowerloom to generate, inside the game, exactly the endless structure a
 * designer made in Towerloom: every cell of every storey is one pure function of the scene, the
 * storey and the cell, so a piece built here is the piece `towerloom-cli export --region` bakes,
 * byte for byte (the geometry hash below proves it), and pieces built by any thread, process or
 * machine fit together.
 *
 * CONVENTIONS (they hold for every declaration below)
 *
 *   Status.  Every call that can fail returns an int status: TOWERLOOM_OK (0) on success, a
 *   negative TOWERLOOM_ERROR_* code on failure. After a failure towerloom_errmsg() gives one
 *   readable line saying why, for the calling thread; a failed call leaves its outputs as they
 *   were (handles stay NULL) and changes nothing else.
 *
 *   No exceptions, no C++ types.  Nothing thrown inside the library crosses this interface: an
 *   allocation failure or any other fault becomes TOWERLOOM_ERROR_MEMORY or
 *   TOWERLOOM_ERROR_INTERNAL with its message. Only C types appear here, so the header is usable
 *   from C (C99), C++ and any FFI (Python's ctypes, C#, Rust, Lua ...).
 *
 *   Ownership.  Handles (towerloom_scene, towerloom_piece, towerloom_streamer) are opaque; each is
 *   made by one call and freed by its own free/close call, which accepts NULL. Buffers are either
 *   the caller's (the caller passes a pointer and a capacity) or the handle's (a pointer valid
 *   until the handle is freed, stated per call). The library never frees a caller's memory.
 *
 *   Threads.  A towerloom_scene is immutable once opened: every call taking a const scene may run
 *   on any number of threads at once. A towerloom_piece is immutable once built: its getters may
 *   run on any threads at once. A towerloom_streamer has one host: calls on one streamer must not
 *   overlap (call it from one thread, or lock around it); its worker threads are its own. Handles
 *   may be freed only when no other call is using them. towerloom_errmsg() is per thread.
 *
 *   Units and frames.  One cell is one unit (a metre in glTF terms). The program's frame has x
 *   and y on the storey's plane (cell (x, y) is centred on the point (x, y): it covers x - 0.5 ..
 *   x + 0.5, y - 0.5 .. y + 0.5) and z up; storey s has its floor at z = 2 s. The glTF frame is the one the exported files use: y up, (x, y, z) of the
 *   program becomes (x, z, -y). Times are milliseconds of the structure's running time (the cars
 *   climb one storey per 10 000 ms).
 *
 *   Cells and pieces.  A rectangle of cells is given by its lower corner (x0, y0), inclusive,
 *   and upper corner (x1, y1), exclusive, in world cell coordinates: x0 < x1, y0 < y1, all
 *   within -TOWERLOOM_MAX_COORDINATE .. TOWERLOOM_MAX_COORDINATE (exclusive), as storeys are too:
 *   the command line's bounds. A piece is at most TOWERLOOM_MAX_PIECE_CELLS cells each way.
 *
 *   Versions.  The macros give the version this header belongs to, towerloom_version_number()
 *   the version of the library loaded; a program may check that their majors agree. The shared
 *   library's SONAME is libtowerloom.so.TOWERLOOM_SONAME_VERSION; it changes only on a break of
 *   this interface.
 */
#ifndef TOWERLOOM_H
#define TOWERLOOM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) && defined(TOWERLOOM_BUILDING_LIBRARY)
#define TOWERLOOM_API __attribute__((visibility("default")))
#else
#define TOWERLOOM_API
#endif

#define TOWERLOOM_MAX_COORDINATE 1000000000

/* ---- versions ---------------------------------------------------------------------------- */

#define TOWERLOOM_VERSION_MAJOR 1
#define TOWERLOOM_VERSION_MINOR 0
#define TOWERLOOM_VERSION_PATCH 0
/* MAJOR * 10000 + MINOR * 100 + PATCH: 10000 for 1.0.0. */
#define TOWERLOOM_VERSION_NUMBER \
    (TOWERLOOM_VERSION_MAJOR * 10000 + TOWERLOOM_VERSION_MINOR * 100 + TOWERLOOM_VERSION_PATCH)
#define TOWERLOOM_SONAME_VERSION 1

/* The version of the library loaded, as TOWERLOOM_VERSION_NUMBER gives it. Any thread. */
TOWERLOOM_API unsigned towerloom_version_number(void);
/* The same as text, "1.0.0 (Towerloom 1.88)": a static string, never freed. Any thread. */
TOWERLOOM_API const char* towerloom_version_string(void);

/* ---- status ------------------------------------------------------------------------------ */

enum {
    TOWERLOOM_OK = 0,
    TOWERLOOM_EMPTY = 1,                  /* not a failure: towerloom_streamer_poll has no event */
    TOWERLOOM_ERROR_ARGUMENT = -1,        /* a NULL handle or pointer, a bad rectangle, flag or size */
    TOWERLOOM_ERROR_LOAD = -2,            /* the scene did not load; the message says why */
    TOWERLOOM_ERROR_MEMORY = -3,          /* an allocation failed */
    TOWERLOOM_ERROR_BUFFER_TOO_SMALL = -4, /* the caller's buffer holds fewer items than needed */
    TOWERLOOM_ERROR_INTERNAL = -5         /* anything else that went wrong inside */
};

/* A static description of `status` ("ok", "bad argument", ...), never NULL. Any thread. */
TOWERLOOM_API const char* towerloom_status_string(int status);

/* The message of the last call on the calling thread that failed, as one line without a final
 * newline ("" when none failed yet). The string belongs to the library and stays valid until the
 * next failing call on the same thread. Scene load failures give the very texts the Towerloom
 * window shows ("XML reading failed: File is malformed."). */
TOWERLOOM_API const char* towerloom_errmsg(void);

/* ---- scenes ------------------------------------------------------------------------------ */

typedef struct towerloom_scene towerloom_scene;

/* Opens the scene file at `path` (a Towerloom .xml scene) with the checks of the window's load:
 * a file that cannot be opened, a folder, pipe or device, a malformed or too large file, a
 * missing root, World or LayerManager element, a too old version or input layers nested too
 * deep are refused with TOWERLOOM_ERROR_LOAD and the window's message. A file of another 1.x
 * version loads with a warning (towerloom_scene_warnings). On success *scene is a new handle the
 * caller frees with towerloom_scene_close. Any thread; opens may run concurrently. */
TOWERLOOM_API int towerloom_scene_open_file(const char* path, towerloom_scene** scene);

/* The same from `size` bytes of scene text at `data` (copied; the caller keeps its buffer). */
TOWERLOOM_API int towerloom_scene_open_memory(const void* data, size_t size, towerloom_scene** scene);

/* Frees the scene. Pieces built from it stay valid (they hold what they need); a streamer keeps
 * the scene's contents alive until it is freed itself. NULL does nothing. Call it only when no
 * other call is using this handle. */
TOWERLOOM_API void towerloom_scene_close(towerloom_scene* scene);

/* The version warnings of the load, lines joined by '\n', or "" when it had none. Owned by the
 * scene, valid until it is closed. Any thread. */
TOWERLOOM_API const char* towerloom_scene_warnings(const towerloom_scene* scene);

/* Where the scene's walking character stands: its cell (x, y) and storey. Any of the outputs may
 * be NULL. Any thread. */
TOWERLOOM_API int towerloom_scene_start(const towerloom_scene* scene, int* x, int* y, int* storey);

/* ---- cells of the anchored layout -------------------------------------------------------- */

enum {
    TOWERLOOM_CELL_EMPTY = 0,
    TOWERLOOM_CELL_NODE = 1,    /* a room or junction node */
    TOWERLOOM_CELL_BLOCK = 2,   /* a plain block */
    TOWERLOOM_CELL_SHAFT = 3,   /* an elevator shaft */
    TOWERLOOM_CELL_COVERED = 4  /* inside a larger feature, not its centre: owner_dx, owner_dy point there */
};

/* Link bits of towerloom_cell.links: linked towards the neighbour in that direction. */
#define TOWERLOOM_LINK_PLUS_Y 1u
#define TOWERLOOM_LINK_PLUS_X 2u
#define TOWERLOOM_LINK_MINUS_Y 4u
#define TOWERLOOM_LINK_MINUS_X 8u

/* One cell of a storey's layout, 20 bytes, no padding between members. */
typedef struct towerloom_cell {
    uint8_t kind;        /* TOWERLOOM_CELL_* */
    uint8_t links;       /* TOWERLOOM_LINK_* bits */
    uint8_t size_x;      /* extent of the cell's feature: cells along x, y; storeys along z */
    uint8_t size_y;
    uint8_t size_z;
    int8_t owner_dx;     /* the feature's centre cell is (x + owner_dx, y + owner_dy) */
    int8_t owner_dy;
    uint8_t reserved;    /* 0 */
    int32_t layer;       /* id of the base layer that placed the feature, -1 for an empty cell */
    float node_height;   /* the feature's node height (units), as the layer set it at its centre */
    float bevel;         /* the feature's bevel, likewise */
} towerloom_cell;

/* The anchored layout of `storey` over the cells x0 .. x1-1, y0 .. y1-1 into the caller's `cells`,
 * row by row: cell (x, y) at cells[(y - y0) * (x1 - x0) + (x - x0)]. `capacity` is the number of
 * towerloom_cell the buffer holds; fewer than the rectangle's cells is
 * TOWERLOOM_ERROR_BUFFER_TOO_SMALL. At most TOWERLOOM_MAX_LAYOUT_CELLS cells per call. The cells
 * are the same whatever rectangle they are asked with. Any thread, concurrently. */
#define TOWERLOOM_MAX_LAYOUT_CELLS (1 << 24)
TOWERLOOM_API int towerloom_scene_cells(const towerloom_scene* scene, int storey, int x0, int y0, int x1, int y1,
                                        towerloom_cell* cells, size_t capacity);

/* ---- pieces ------------------------------------------------------------------------------ */

typedef struct towerloom_piece towerloom_piece;

#define TOWERLOOM_MAX_PIECE_CELLS 30

/* What a piece holds beside its storey's geometry (flags of towerloom_piece_build). */
#define TOWERLOOM_PIECE_CARS 1u        /* the "cars" part: the cars' bodies at the build's time */
#define TOWERLOOM_PIECE_COLLISION 2u   /* the "collision" part: every collision shape */
#define TOWERLOOM_PIECE_NAVMESH 4u     /* the piece's Detour navigation tile */
#define TOWERLOOM_PIECE_RIDES 8u       /* with NAVMESH: the cars' rides to the storey above as links */
#define TOWERLOOM_PIECE_GLTF_FRAME 16u /* positions and normals in the glTF frame, not the program's */

/* Builds the piece of the cells x0 .. x1-1, y0 .. y1-1 (1 .. TOWERLOOM_MAX_PIECE_CELLS each way)
 * of `storey`: its geometry as `towerloom-cli export --region` builds a piece of those cells
 * (with --cars and --collision as the flags say, the cars standing where they are at `time_ms`;
 * the command line uses 0), the cars' placements, and with TOWERLOOM_PIECE_NAVMESH its Detour
 * tile. A feature belongs to the piece that holds its centre cell; a door or corridor at the
 * piece's border is built on both sides, so pieces side by side are the region built whole.
 * On success *piece is a new handle freed with towerloom_piece_free. Takes milliseconds (more with
 * a navigation tile): call it off the frame, or let a streamer do it. Any thread, concurrently. */
TOWERLOOM_API int towerloom_piece_build(const towerloom_scene* scene, int storey, int x0, int y0, int x1, int y1,
                                        unsigned flags, int64_t time_ms, towerloom_piece** piece);

/* Frees the piece and every buffer it handed out. NULL does nothing. */
TOWERLOOM_API void towerloom_piece_free(towerloom_piece* piece);

/* Where the piece lies: its storey and cells as built; any output may be NULL. Any thread. */
TOWERLOOM_API void towerloom_piece_cells(const towerloom_piece* piece, int* storey, int* x0, int* y0, int* x1,
                                         int* y1);

/* The 64-bit hash of the piece's geometry, the value `towerloom-cli hash` prints for the same
 * piece and flags: FNV-1a (64-bit) over, for every part in the order storey, cars, collision that
 * the flags hold, its name and a 0 byte, then for every primitive with triangles: the material,
 * vertex and index counts as uint32, the positions and normals as float32 and the indices as
 * uint32, little-endian, in the program's frame whatever frame the piece was built in. Any two
 * producers that build the same piece get the same value. Any thread. */
TOWERLOOM_API uint64_t towerloom_piece_hash(const towerloom_piece* piece);

/* The parts of a piece. */
enum {
    TOWERLOOM_PART_STOREY = 0,    /* the storey's floors, walls, roofs, shafts */
    TOWERLOOM_PART_CARS = 1,      /* with TOWERLOOM_PIECE_CARS */
    TOWERLOOM_PART_COLLISION = 2  /* with TOWERLOOM_PIECE_COLLISION: each shape as two triangles */
};

/* One primitive: triangles of one material. The arrays belong to the piece. */
typedef struct towerloom_mesh {
    int material;              /* index for towerloom_piece_material */
    uint32_t vertex_count;
    uint32_t index_count;      /* three per triangle, counter-clockwise seen from the front */
    const float* positions;    /* x, y, z per vertex, in the piece's frame, units */
    const float* normals;      /* unit x, y, z per vertex, same frame */
    const uint32_t* indices;   /* into the vertices */
} towerloom_mesh;

/* The number of primitives of `part` (0 for a part the piece was not built with). Any thread. */
TOWERLOOM_API int towerloom_piece_mesh_count(const towerloom_piece* piece, int part);

/* Primitive `index` (0 .. mesh_count - 1) of `part` into *mesh; its arrays stay valid until the
 * piece is freed. The program culls no face: show both sides. Any thread. */
TOWERLOOM_API int towerloom_piece_mesh(const towerloom_piece* piece, int part, int index, towerloom_mesh* mesh);

/* The number of materials a primitive may refer to (the same for every piece). Any thread. */
TOWERLOOM_API int towerloom_piece_material_count(const towerloom_piece* piece);

/* Material `index`: its name ("colour_8c8c8c", "collision"; owned by the piece) and its colour,
 * linear red, green, blue in 0 .. 1. `name` or `rgb` may be NULL. Any thread. */
TOWERLOOM_API int towerloom_piece_material(const towerloom_piece* piece, int index, const char** name, float rgb[3]);

/* Triangles of the piece's parts together. Any thread. */
TOWERLOOM_API size_t towerloom_piece_triangle_count(const towerloom_piece* piece);

/* ---- cars -------------------------------------------------------------------------------- */

/* An elevator car at one moment, in the program's frame. */
typedef struct towerloom_car {
    float x, y, z;           /* centre of the car's floor, units; z = its home floor 2 s, plus the ride */
    float width, depth, height;
    float angle;             /* rotation about z, degrees */
    float home_z;            /* z of the floor it rests at in the middle of each cycle */
    int at_rest;             /* 1 while it stands still at a floor (its open side lets a walker in) */
} towerloom_car;

/* The number of cars of the piece (they are built by the piece that holds their shaft). */
TOWERLOOM_API int towerloom_piece_car_count(const towerloom_piece* piece);

/* Car `index` where it stands at running time `time_ms` (any time; a pure function of it), into
 * *car. Any thread. */
TOWERLOOM_API int towerloom_piece_car(const towerloom_piece* piece, int index, int64_t time_ms, towerloom_car* car);

/* ---- navigation -------------------------------------------------------------------------- */

/* Where a navigation tile goes in a Detour dtNavMesh: dtNavMeshParams of the mesh every tile of
 * the same piece size shares (orig, tile_width, tile_height; the grid's tile (0, 0) is the piece
 * of cells 0 .. w-1, 0 .. h-1) and the tile's own place. Mesh space is the glTF frame. */
typedef struct towerloom_navmesh_tile {
    const unsigned char* data; /* dtCreateNavMeshData's bytes, owned by the piece; NULL with no floor */
    size_t size;               /* bytes; 0 when the piece has no walkable floor */
    float origin[3];           /* dtNavMeshParams.orig */
    float tile_width;          /* dtNavMeshParams.tileWidth: the piece's width in cells */
    float tile_height;         /* dtNavMeshParams.tileHeight: the piece's height in cells */
    int tile_x, tile_y, layer; /* the tile's place: x0 / width, y0 / height (floored) and its storey */
} towerloom_navmesh_tile;

/* The piece's tile (built with TOWERLOOM_PIECE_NAVMESH; else TOWERLOOM_ERROR_ARGUMENT), for
 * dtNavMesh::addTile with DT_TILE_FREE_DATA unset (the bytes stay the piece's; copy them for
 * Detour to own). Any thread. */
TOWERLOOM_API int towerloom_piece_navmesh_tile(const towerloom_piece* piece, towerloom_navmesh_tile* tile);

/* ---- the streamer ------------------------------------------------------------------------ */

typedef struct towerloom_streamer towerloom_streamer;

/* How a streamer works; zero-initialise, then set what differs from the defaults. */
typedef struct towerloom_streamer_options {
    int piece_size;        /* cells each way of the world-aligned pieces (cells k*size .. (k+1)*size-1);
                              0: 16; 1 .. TOWERLOOM_MAX_PIECE_CELLS */
    int storeys_below;     /* storeys streamed below and above the viewer's (0, 0: its storey only) */
    int storeys_above;
    int workers;           /* worker threads; 0: 2 */
    unsigned flags;        /* TOWERLOOM_PIECE_* for every piece it builds */
    int64_t time_ms;       /* the time the cars' bodies are built at (cars move by towerloom_piece_car) */
} towerloom_streamer_options;

/* A new streamer over `scene` (the streamer keeps the scene's contents alive; the scene handle
 * may be closed before it) with `options` (NULL: all defaults). Its workers start at once and wait
 * for a viewer. Freed with towerloom_streamer_free. */
TOWERLOOM_API int towerloom_streamer_create(const towerloom_scene* scene, const towerloom_streamer_options* options,
                                            towerloom_streamer** streamer);

/* Stops the workers (a piece being built is finished first, so this may wait for it) and frees
 * every piece the streamer holds. NULL does nothing. */
TOWERLOOM_API void towerloom_streamer_free(towerloom_streamer* streamer);

/* Sets the viewer: at the point (x, y) of the program's frame (units: cells) on `storey`, wanting
 * every piece whose cells come within `radius` units of it (0 .. 4096), on the storeys the options
 * stream around `storey`; far more pieces than 65536 is refused (TOWERLOOM_ERROR_ARGUMENT). Call it every frame; it never waits for a build: it only
 * re-sorts the wanted pieces, nearest first, for the workers. Pieces no longer wanted are
 * dropped (towerloom_streamer_poll tells). The pieces held stay within radius + half a piece of
 * the viewer (so a viewer pacing on a border does not drop and rebuild a piece over and over):
 * memory is bounded by the radius. */
TOWERLOOM_API int towerloom_streamer_set_viewer(towerloom_streamer* streamer, double x, double y, int storey,
                                                double radius);

/* What happened to a piece. */
enum {
    TOWERLOOM_EVENT_LOAD = 1,  /* a piece is built: show it */
    TOWERLOOM_EVENT_DROP = 2,  /* a piece announced by a LOAD is no longer wanted: stop using it */
    TOWERLOOM_EVENT_FAIL = 3   /* a piece could not be built (message in `message`); it is not retried */
};

typedef struct towerloom_stream_event {
    int kind;                       /* TOWERLOOM_EVENT_* */
    int storey, x0, y0, x1, y1;     /* the piece's cells */
    const towerloom_piece* piece;   /* LOAD and DROP: the piece, owned by the streamer; valid from its
                                       LOAD until the poll after its DROP */
    const char* message;            /* FAIL: why, valid until the next poll; else NULL */
} towerloom_stream_event;

/* Takes the next event into *event and returns TOWERLOOM_OK, or returns TOWERLOOM_EMPTY when there
 * is none now. Never waits for a build. Drops come before loads, loads nearest first. */
TOWERLOOM_API int towerloom_streamer_poll(towerloom_streamer* streamer, towerloom_stream_event* event);

/* Counters of a streamer. */
typedef struct towerloom_stream_stats {
    int held;           /* pieces built and kept (announced or waiting to be) */
    int queued;         /* wanted pieces not yet built */
    int building;       /* pieces the workers are building now */
    int64_t built;      /* pieces built since creation */
    int64_t dropped;    /* pieces dropped since creation */
    int viewer_piece_missing; /* 1 when the piece under the viewer (its storey) is not built yet */
} towerloom_stream_stats;

TOWERLOOM_API int towerloom_streamer_stats(towerloom_streamer* streamer, towerloom_stream_stats* stats);

#ifdef __cplusplus
}
#endif

#endif /* TOWERLOOM_H */
