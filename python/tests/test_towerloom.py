"""The towerloom module as a Python user drives it: scenes, cells as numpy arrays, meshes,
cars, navigation tiles and a streamer walked along a path."""

import os
import subprocess
import time

import numpy as np
import pytest

import towerloom

SCENES = os.environ.get("TOWERLOOM_SCENES", os.path.join(os.path.dirname(__file__), "..", "..", "scenes"))


def scene_path(name):
    return os.path.join(SCENES, name)


@pytest.fixture(scope="module")
def tower():
    with towerloom.Scene.open(scene_path("shaft_tower.xml")) as scene:
        yield scene


def test_open_refuses_with_the_window_s_message(tmp_path):
    with pytest.raises(towerloom.Error, match=r"^XML reading failed: File is malformed\.$"):
        towerloom.Scene.from_text("no scene at all")
    missing = tmp_path / "missing.xml"
    with pytest.raises(towerloom.Error, match=r"^XML reading failed: Cannot open .*missing\.xml: no such file or directory\.$"):
        towerloom.Scene.open(missing)
    assert towerloom.library_version().startswith("1.0.0 (Towerloom ")


def test_cells_are_a_numpy_array_indexed_y_then_x(tower):
    cells = tower.cells(0, -10, -6, 14, 10)
    assert cells.shape == (16, 24) and cells.dtype == towerloom.CELL_DTYPE
    # Each row of a larger rectangle holds the same cells at the same places.
    wider = tower.cells(0, -12, -6, 14, 12)
    assert np.array_equal(wider[0:16, 2:26]["kind"], cells["kind"])
    shafts = cells["kind"] == towerloom.CELL_SHAFT
    assert shafts.any()
    assert (cells["layer"][cells["kind"] == towerloom.CELL_EMPTY] == -1).all()
    with pytest.raises(towerloom.Error, match="empty"):
        tower.cells(0, 3, 0, 3, 4)


def test_a_piece_s_meshes_and_frames(tower):
    with tower.piece(0, -8, -8, 12, 12, collision=True, cars=True) as piece, \
            tower.piece(0, -8, -8, 12, 12, collision=True, cars=True, gltf=True) as gltf:
        meshes = piece.meshes()
        assert sum(len(m.indices) for m in meshes) == piece.triangle_count > 0
        assert {m.part for m in meshes} == {towerloom.PART_STOREY, towerloom.PART_CARS, towerloom.PART_COLLISION}
        for m, g in zip(meshes, gltf.meshes()):
            assert m.positions.dtype == np.float32 and m.indices.max() < len(m.positions)
            assert np.array_equal(g.positions, m.positions[:, [0, 2, 1]] * np.array([1, 1, -1], np.float32))
        assert piece.hash == gltf.hash
        names = [name for name, _ in piece.materials()]
        assert names[-1] == "collision"
        cars = piece.cars(time_ms=5000)
        assert cars and all(c.at_rest for c in cars)


def test_the_hash_is_the_command_line_s():
    cli = os.environ.get("TOWERLOOM_CLI")
    if not cli:
        pytest.skip("TOWERLOOM_CLI names no towerloom-cli")
    out = subprocess.run([cli, "hash", scene_path("junction_maze.xml"), "--region", "0,0,16,16", "--size", "16",
                          "--storeys", "1"], check=True, capture_output=True, text=True).stdout.split()
    with towerloom.Scene.open(scene_path("junction_maze.xml")) as scene, scene.piece(1, 0, 0, 16, 16) as piece:
        assert out[0] == "0,0,16,16" and int(out[2], 16) == piece.hash


def test_navigation_tile_bytes(tower):
    with tower.piece(0, 0, 0, 16, 16, navmesh=True) as piece:
        tile = piece.navmesh_tile()
        assert tile[:4] == b"VAND"  # Detour's magic, little-endian


def test_stream_along_a_path(tower):
    loaded, dropped, held = set(), 0, set()
    with tower.streamer(piece_size=8, workers=2) as streamer:
        for step in range(12):
            streamer.set_viewer(step * 6.0, 0.0, storey=0, radius=12.0)
            for _ in range(500):
                stats = streamer.stats()
                events = streamer.poll()
                for event in events:
                    assert event.kind in ("load", "drop"), event.message
                    if event.kind == "load":
                        loaded.add(event.cells)
                        held.add(event.cells)
                        assert event.piece.triangle_count >= 0
                    else:
                        held.discard(event.cells)
                        dropped += 1
                if stats["queued"] == 0 and stats["building"] == 0 and not events:
                    break
                time.sleep(0.002)
            # The piece under the viewer is there once the streamer is done.
            assert streamer.stats()["viewer_piece_missing"] == 0
    assert len(loaded) > 10 and dropped > 5
    assert len(held) <= 16
