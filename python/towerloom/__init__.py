"""Towerloom scenes in Python: the runtime library libtowerloom over ctypes.

Open a scene, read a region's cells as a numpy structured array, build a piece and read its
meshes as numpy arrays, and stream the pieces around a moving viewer::

    import towerloom
    scene = towerloom.Scene.open("tower.xml")
    cells = scene.cells(storey=0, x0=-16, y0=-16, x1=16, y1=16)   # shape (32, 32), [y, x]
    piece = scene.piece(storey=0, x0=0, y0=0, x1=16, y1=16, collision=True)
    for mesh in piece.meshes():                                    # positions (n, 3), indices (m, 3)
        print(mesh.material, mesh.positions.shape, mesh.indices.shape)
    with scene.streamer(piece_size=16, workers=2) as streamer:
        streamer.set_viewer(0.0, 0.0, storey=0, radius=40.0)
        for event in streamer.poll():
            print(event.kind, event.cells)

The library is looked for as $TOWERLOOM_LIBRARY, else libtowerloom.so.1 on the loader's path.
Errors raise towerloom.Error with the library's message. Frames, units and threads are those of
towerloom(3): one cell is one unit, z up (glTF: y up with gltf=True).
"""

import ctypes
import os
from dataclasses import dataclass

import numpy as np

__all__ = ["Error", "Scene", "Piece", "Mesh", "Car", "Streamer", "StreamEvent", "library_version", "CELL_DTYPE"]

OK, EMPTY = 0, 1
PIECE_CARS, PIECE_COLLISION, PIECE_NAVMESH, PIECE_RIDES, PIECE_GLTF_FRAME = 1, 2, 4, 8, 16
PART_STOREY, PART_CARS, PART_COLLISION = 0, 1, 2
CELL_EMPTY, CELL_NODE, CELL_BLOCK, CELL_SHAFT, CELL_COVERED = 0, 1, 2, 3, 4
EVENT_LOAD, EVENT_DROP, EVENT_FAIL = 1, 2, 3
_EVENT_NAMES = {EVENT_LOAD: "load", EVENT_DROP: "drop", EVENT_FAIL: "fail"}

# towerloom_cell, 20 bytes: the dtype of Scene.cells.
CELL_DTYPE = np.dtype([("kind", "u1"), ("links", "u1"), ("size_x", "u1"), ("size_y", "u1"), ("size_z", "u1"),
                       ("owner_dx", "i1"), ("owner_dy", "i1"), ("reserved", "u1"), ("layer", "<i4"),
                       ("node_height", "<f4"), ("bevel", "<f4")])


class Error(Exception):
    """A call of the library failed; the text is its message (towerloom_errmsg)."""


class _Mesh(ctypes.Structure):
    _fields_ = [("material", ctypes.c_int), ("vertex_count", ctypes.c_uint32), ("index_count", ctypes.c_uint32),
                ("positions", ctypes.POINTER(ctypes.c_float)), ("normals", ctypes.POINTER(ctypes.c_float)),
                ("indices", ctypes.POINTER(ctypes.c_uint32))]


class _Car(ctypes.Structure):
    _fields_ = [(n, ctypes.c_float) for n in ("x", "y", "z", "width", "depth", "height", "angle", "home_z")] + \
               [("at_rest", ctypes.c_int)]


class _NavTile(ctypes.Structure):
    _fields_ = [("data", ctypes.POINTER(ctypes.c_ubyte)), ("size", ctypes.c_size_t), ("origin", ctypes.c_float * 3),
                ("tile_width", ctypes.c_float), ("tile_height", ctypes.c_float), ("tile_x", ctypes.c_int),
                ("tile_y", ctypes.c_int), ("layer", ctypes.c_int)]


class _StreamerOptions(ctypes.Structure):
    _fields_ = [("piece_size", ctypes.c_int), ("storeys_below", ctypes.c_int), ("storeys_above", ctypes.c_int),
                ("workers", ctypes.c_int), ("flags", ctypes.c_uint), ("time_ms", ctypes.c_int64)]


class _Event(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("storey", ctypes.c_int), ("x0", ctypes.c_int), ("y0", ctypes.c_int),
                ("x1", ctypes.c_int), ("y1", ctypes.c_int), ("piece", ctypes.c_void_p), ("message", ctypes.c_char_p)]


class _Stats(ctypes.Structure):
    _fields_ = [("held", ctypes.c_int), ("queued", ctypes.c_int), ("building", ctypes.c_int),
                ("built", ctypes.c_int64), ("dropped", ctypes.c_int64), ("viewer_piece_missing", ctypes.c_int)]


def _load():
    lib = ctypes.CDLL(os.environ.get("TOWERLOOM_LIBRARY") or "libtowerloom.so.1")
    P, I, U, D, SZ, I64 = ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_double, ctypes.c_size_t, ctypes.c_int64
    signatures = {
        "towerloom_version_number": (U, []),
        "towerloom_version_string": (ctypes.c_char_p, []),
        "towerloom_errmsg": (ctypes.c_char_p, []),
        "towerloom_scene_open_file": (I, [ctypes.c_char_p, ctypes.POINTER(P)]),
        "towerloom_scene_open_memory": (I, [ctypes.c_char_p, SZ, ctypes.POINTER(P)]),
        "towerloom_scene_close": (None, [P]),
        "towerloom_scene_warnings": (ctypes.c_char_p, [P]),
        "towerloom_scene_start": (I, [P, ctypes.POINTER(I), ctypes.POINTER(I), ctypes.POINTER(I)]),
        "towerloom_scene_cells": (I, [P, I, I, I, I, I, P, SZ]),
        "towerloom_piece_build": (I, [P, I, I, I, I, I, U, I64, ctypes.POINTER(P)]),
        "towerloom_piece_free": (None, [P]),
        "towerloom_piece_hash": (ctypes.c_uint64, [P]),
        "towerloom_piece_mesh_count": (I, [P, I]),
        "towerloom_piece_mesh": (I, [P, I, I, ctypes.POINTER(_Mesh)]),
        "towerloom_piece_material_count": (I, [P]),
        "towerloom_piece_material": (I, [P, I, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_float)]),
        "towerloom_piece_triangle_count": (SZ, [P]),
        "towerloom_piece_car_count": (I, [P]),
        "towerloom_piece_car": (I, [P, I, I64, ctypes.POINTER(_Car)]),
        "towerloom_piece_navmesh_tile": (I, [P, ctypes.POINTER(_NavTile)]),
        "towerloom_streamer_create": (I, [P, ctypes.POINTER(_StreamerOptions), ctypes.POINTER(P)]),
        "towerloom_streamer_free": (None, [P]),
        "towerloom_streamer_set_viewer": (I, [P, D, D, I, D]),
        "towerloom_streamer_poll": (I, [P, ctypes.POINTER(_Event)]),
        "towerloom_streamer_stats": (I, [P, ctypes.POINTER(_Stats)]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(lib, name)
        function.restype = result
        function.argtypes = arguments
    return lib


_lib = _load()


def _check(status):
    if status < 0:
        raise Error(_lib.towerloom_errmsg().decode("utf-8", "replace"))
    return status


def library_version():
    """The loaded library's version text, "1.0.0 (Towerloom 1.88)"."""
    return _lib.towerloom_version_string().decode()


@dataclass
class Mesh:
    """Triangles of one material: positions and normals (n, 3) float32, indices (m, 3) uint32."""
    part: int
    material: int
    positions: np.ndarray
    normals: np.ndarray
    indices: np.ndarray


@dataclass
class Car:
    x: float
    y: float
    z: float
    width: float
    depth: float
    height: float
    angle: float
    home_z: float
    at_rest: bool


class _Handle:
    """A handle of the library, freed once: by close(), at the end of a `with`, or when collected."""

    _free = None  # name of the library's function that frees the handle
    _handle = None
    _owned = True

    def close(self):
        if self._handle and self._owned:
            getattr(_lib, self._free)(self._handle)
        self._handle = None

    def __del__(self):
        self.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Piece(_Handle):
    """A built piece. Its arrays are copies: they outlive the piece."""

    _free = "towerloom_piece_free"

    def __init__(self, handle, owned=True):
        self._handle = handle
        self._owned = owned

    @property
    def hash(self):
        """The 64-bit geometry hash, as towerloom-cli hash prints it (an int)."""
        return _lib.towerloom_piece_hash(self._handle)

    @property
    def triangle_count(self):
        return _lib.towerloom_piece_triangle_count(self._handle)

    def materials(self):
        """[(name, (r, g, b))] in material order, colours linear 0..1."""
        out = []
        for k in range(_lib.towerloom_piece_material_count(self._handle)):
            name = ctypes.c_char_p()
            rgb = (ctypes.c_float * 3)()
            _check(_lib.towerloom_piece_material(self._handle, k, ctypes.byref(name), rgb))
            out.append((name.value.decode(), tuple(rgb)))
        return out

    def meshes(self, parts=(PART_STOREY, PART_CARS, PART_COLLISION)):
        """Every primitive of the given parts as a Mesh, in order."""
        out = []
        for part in parts:
            for k in range(_lib.towerloom_piece_mesh_count(self._handle, part)):
                m = _Mesh()
                _check(_lib.towerloom_piece_mesh(self._handle, part, k, ctypes.byref(m)))
                n, i = m.vertex_count, m.index_count

                def array(pointer, count, dtype):
                    if count == 0:
                        return np.zeros(0, dtype)
                    return np.ctypeslib.as_array(pointer, shape=(count,)).astype(dtype, copy=True)

                out.append(Mesh(part, m.material, array(m.positions, 3 * n, np.float32).reshape(n, 3),
                                array(m.normals, 3 * n, np.float32).reshape(n, 3),
                                array(m.indices, i, np.uint32).reshape(i // 3, 3)))
        return out

    def cars(self, time_ms=0):
        """Where each car stands at running time time_ms."""
        out = []
        for k in range(_lib.towerloom_piece_car_count(self._handle)):
            c = _Car()
            _check(_lib.towerloom_piece_car(self._handle, k, int(time_ms), ctypes.byref(c)))
            out.append(Car(c.x, c.y, c.z, c.width, c.depth, c.height, c.angle, c.home_z, bool(c.at_rest)))
        return out

    def navmesh_tile(self):
        """The Detour tile's bytes (b"" for a piece without walkable floor)."""
        t = _NavTile()
        _check(_lib.towerloom_piece_navmesh_tile(self._handle, ctypes.byref(t)))
        return ctypes.string_at(t.data, t.size) if t.size else b""


@dataclass
class StreamEvent:
    kind: str            # "load", "drop" or "fail"
    storey: int
    cells: tuple         # (x0, y0, x1, y1)
    piece: Piece = None  # load and drop: the streamer's piece (valid until the poll after its drop)
    message: str = None  # fail: why


class Streamer(_Handle):
    """Worker threads that build the pieces around a viewer (towerloom_streamer_*)."""

    _free = "towerloom_streamer_free"

    def __init__(self, scene, piece_size=16, workers=2, storeys_below=0, storeys_above=0, collision=False,
                 cars=False, navmesh=False, gltf=False, time_ms=0):
        options = _StreamerOptions(piece_size, storeys_below, storeys_above, workers,
                                   _flags(cars, collision, navmesh, gltf), int(time_ms))
        handle = ctypes.c_void_p()
        _check(_lib.towerloom_streamer_create(scene._handle, ctypes.byref(options), ctypes.byref(handle)))
        self._handle = handle

    def set_viewer(self, x, y, storey=0, radius=32.0):
        _check(_lib.towerloom_streamer_set_viewer(self._handle, float(x), float(y), int(storey), float(radius)))

    def poll(self):
        """Every event there is now (never waits for a build)."""
        events = []
        e = _Event()
        while _check(_lib.towerloom_streamer_poll(self._handle, ctypes.byref(e))) == OK:
            piece = Piece(ctypes.c_void_p(e.piece), owned=False) if e.piece else None
            message = e.message.decode() if e.message else None
            events.append(StreamEvent(_EVENT_NAMES[e.kind], e.storey, (e.x0, e.y0, e.x1, e.y1), piece, message))
        return events

    def stats(self):
        s = _Stats()
        _check(_lib.towerloom_streamer_stats(self._handle, ctypes.byref(s)))
        return {name: getattr(s, name) for name, _ in _Stats._fields_}


def _flags(cars, collision, navmesh, gltf, rides=False):
    return (PIECE_CARS if cars else 0) | (PIECE_COLLISION if collision else 0) | \
        (PIECE_NAVMESH if navmesh else 0) | (PIECE_RIDES if rides else 0) | (PIECE_GLTF_FRAME if gltf else 0)


class Scene(_Handle):
    """An opened scene; immutable, usable from any number of threads."""

    _free = "towerloom_scene_close"

    def __init__(self, handle):
        self._handle = handle

    @classmethod
    def open(cls, path):
        handle = ctypes.c_void_p()
        _check(_lib.towerloom_scene_open_file(os.fsencode(path), ctypes.byref(handle)))
        return cls(handle)

    @classmethod
    def from_text(cls, text):
        data = text.encode() if isinstance(text, str) else bytes(text)
        handle = ctypes.c_void_p()
        _check(_lib.towerloom_scene_open_memory(data, len(data), ctypes.byref(handle)))
        return cls(handle)


    @property
    def warnings(self):
        return _lib.towerloom_scene_warnings(self._handle).decode()

    def start(self):
        """(x, y, storey) where the scene's character stands."""
        x, y, s = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        _check(_lib.towerloom_scene_start(self._handle, ctypes.byref(x), ctypes.byref(y), ctypes.byref(s)))
        return x.value, y.value, s.value

    def cells(self, storey, x0, y0, x1, y1):
        """The anchored layout's cells as a structured array of CELL_DTYPE, shape (y1 - y0, x1 - x0): [y, x]."""
        w, h = x1 - x0, y1 - y0
        if w <= 0 or h <= 0:
            raise Error(f"the rectangle {x0},{y0} .. {x1},{y1} is empty: give x0 < x1 and y0 < y1")
        out = np.zeros((h, w), dtype=CELL_DTYPE)
        _check(_lib.towerloom_scene_cells(self._handle, storey, x0, y0, x1, y1, out.ctypes.data, out.size))
        return out

    def piece(self, storey, x0, y0, x1, y1, cars=False, collision=False, navmesh=False, rides=False, gltf=False,
              time_ms=0):
        handle = ctypes.c_void_p()
        _check(_lib.towerloom_piece_build(self._handle, storey, x0, y0, x1, y1,
                                          _flags(cars, collision, navmesh, gltf, rides), int(time_ms),
                                          ctypes.byref(handle)))
        return Piece(handle)

    def streamer(self, **options):
        return Streamer(self, **options)
