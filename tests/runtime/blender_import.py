# Run by tests/runtime/blender.sh inside Blender: blender -b --factory-startup --python THIS -- SCENE
# Registers the add-on, imports a region through its operator (File > Import) and checks the
# objects and triangles against the library's own counts.
import sys

import bpy

sys.path.insert(0, sys.argv[sys.argv.index("--") + 2])  # the add-on's folder
import towerloom
import towerloom_import

scene_path = sys.argv[sys.argv.index("--") + 1]
towerloom_import.register()
for obj in list(bpy.data.objects):
    bpy.data.objects.remove(obj)
result = bpy.ops.import_scene.towerloom(filepath=scene_path, x0=-16, y0=-16, x1=16, y1=8, first_storey=0,
                                        last_storey=1, piece_size=16)
assert result == {"FINISHED"}, result
assert hasattr(bpy.types, "IMPORT_SCENE_OT_towerloom")
# The entry in File > Import.
assert towerloom_import._menu in getattr(bpy.types.TOPBAR_MT_file_import.draw, "_draw_funcs", [])

expected = {}
with towerloom.Scene.open(scene_path) as scene:
    for storey in (0, 1):
        for px in (-16, 0):
            for py in (-16, 0):
                cells = (px, py, px + 16, min(py + 16, 8))
                with scene.piece(storey, *cells) as piece:
                    triangles = sum(len(m.indices) for m in piece.meshes((towerloom.PART_STOREY,)))
                    materials = {piece.materials()[m.material][0] for m in piece.meshes((towerloom.PART_STOREY,))}
                if triangles:
                    expected[f"storey {storey} cells {cells[0]},{cells[1]}..{cells[2]},{cells[3]}"] = (triangles,
                                                                                                       materials)
objects = {obj.name: obj for obj in bpy.data.objects if obj.type == "MESH"}
assert set(objects) == set(expected), (sorted(objects), sorted(expected))
for name, (triangles, materials) in expected.items():
    mesh = objects[name].data
    assert len(mesh.polygons) == triangles, (name, len(mesh.polygons), triangles)
    assert all(len(p.vertices) == 3 for p in mesh.polygons)
    assert {m.name for m in mesh.materials} == materials, name
print(f"blender import: {len(objects)} objects, {sum(t for t, _ in expected.values())} triangles as the library counts")
