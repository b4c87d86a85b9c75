# Blender's own glTF importer (run headless: blender -b --python blender_check.py -- FILE.glb) reads
# an export whole: every node with its name and extras, the cars' ride animation, every triangle.
# Prints one line and exits 1 on a difference from what the file's own JSON says.
import json
import struct
import sys

import numpy

numpy.bool = bool  # Blender 3.4's importer still uses the alias numpy removed

import bpy  # noqa: E402


def file_json(path):
    with open(path, 'rb') as f:
        data = f.read()
    length, _ = struct.unpack_from('<II', data, 12)
    return json.loads(data[20:20 + length])


path = sys.argv[sys.argv.index('--') + 1]
doc = file_json(path)
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=path)
problems = []

names = {o.name for o in bpy.data.objects}
for node in doc['nodes']:
    if node['name'] not in names:
        problems.append('node %r missing' % node['name'])
for node in doc['nodes']:
    extras = node.get('extras', {})
    obj = bpy.data.objects.get(node['name'])
    if obj is not None and 'storey' in extras and obj.get('storey') != extras['storey']:
        problems.append('extras of %r not read' % node['name'])

expected = 0
for node in doc['nodes']:
    if 'mesh' in node:
        for p in doc['meshes'][node['mesh']]['primitives']:
            expected += doc['accessors'][p['indices']]['count'] // 3
got = sum(len(p.vertices) - 2 for o in bpy.data.objects if o.type == 'MESH' for p in o.data.polygons)
if got != expected:
    problems.append('%d triangles read, %d in the file' % (got, expected))

if doc.get('animations'):
    if not bpy.data.actions:
        problems.append('the ride animation was not read')
    else:
        cars = bpy.data.objects.get('cars')
        fcurves = [fc for a in bpy.data.actions for fc in a.fcurves if fc.data_path == 'location']
        heights = [k.co[1] for fc in fcurves if fc.array_index == 2 for k in fc.keyframe_points]
        if cars is None or not heights or max(heights) - min(heights) < 1.9:
            problems.append('the ride does not climb a storey: %s' % (heights[:4],))

print('blender: ' + ('; '.join(problems[:5]) if problems else 'ok %d triangles' % got))
sys.exit(1 if problems else 0)
