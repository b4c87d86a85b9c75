"""Blender add-on "Import Towerloom scene" (File > Import > Towerloom scene (.xml)).

Brings storeys of a region of a Towerloom scene into Blender as meshes with their materials,
built by the runtime library through the towerloom Python module (no glTF file in between).
One object per storey and piece ("storey 2 cells 0,0..16,16"), one material per colour of the
program; Blender's frame is the program's (z up, one cell = one metre).

Install: Edit > Preferences > Add-ons > Install, pick this file (the Debian package puts it in
/usr/share/towerloom/blender/), or run Blender with it: blender --python towerloom_import.py.
The towerloom module must be importable (the package installs it for Debian's Python).
"""

bl_info = {
    "name": "Import Towerloom scene",
    "author": "Towerloom developers",
    "version": (1, 0, 0),
    "blender": (3, 4, 0),
    "location": "File > Import > Towerloom scene (.xml)",
    "description": "Storeys of a region of a Towerloom scene as meshes with their materials",
    "category": "Import-Export",
}

import bpy
from bpy.props import BoolProperty, IntProperty, StringProperty
from bpy_extras.io_utils import ImportHelper

import towerloom


def _material(name, rgb):
    material = bpy.data.materials.get(name)
    if material is None:
        material = bpy.data.materials.new(name)
        material.diffuse_color = (rgb[0], rgb[1], rgb[2], 1.0)
        material.use_nodes = True
        bsdf = material.node_tree.nodes.get("Principled BSDF")
        if bsdf is not None:
            bsdf.inputs["Base Color"].default_value = (rgb[0], rgb[1], rgb[2], 1.0)
        material.use_backface_culling = False  # the program culls no face
    return material


def import_region(path, x0, y0, x1, y1, first_storey, last_storey, piece_size=16, collision=False,
                  collection=None):
    """Imports storeys first..last of the cells x0..x1-1, y0..y1-1; returns the objects made."""
    collection = collection or bpy.context.scene.collection
    made = []
    with towerloom.Scene.open(path) as scene:
        for storey in range(first_storey, last_storey + 1):
            for px in range(x0, x1, piece_size):
                for py in range(y0, y1, piece_size):
                    cells = (px, py, min(px + piece_size, x1), min(py + piece_size, y1))
                    with scene.piece(storey, *cells, collision=collision) as piece:
                        obj = _piece_object(piece, f"storey {storey} cells {cells[0]},{cells[1]}..{cells[2]},{cells[3]}",
                                            collision)
                    if obj is not None:
                        collection.objects.link(obj)
                        made.append(obj)
    return made


def _piece_object(piece, name, collision):
    parts = (towerloom.PART_STOREY, towerloom.PART_COLLISION) if collision else (towerloom.PART_STOREY,)
    meshes = [m for m in piece.meshes(parts) if len(m.indices)]
    if not meshes:
        return None
    materials = piece.materials()
    vertices, faces, face_materials, slots = [], [], [], []
    for m in meshes:
        if m.material not in slots:
            slots.append(m.material)
        base = len(vertices)
        vertices.extend(map(tuple, m.positions.tolist()))
        faces.extend(tuple(int(i) + base for i in tri) for tri in m.indices.tolist())
        face_materials.extend([slots.index(m.material)] * len(m.indices))
    data = bpy.data.meshes.new(name)
    data.from_pydata(vertices, [], faces)
    for k in slots:
        data.materials.append(_material(*materials[k]))
    data.polygons.foreach_set("material_index", face_materials)
    data.validate(clean_customdata=False)
    data.update()
    return bpy.data.objects.new(name, data)


class ImportTowerloomScene(bpy.types.Operator, ImportHelper):
    """Import storeys of a region of a Towerloom scene as meshes"""
    bl_idname = "import_scene.towerloom"
    bl_label = "Import Towerloom scene"
    bl_options = {"REGISTER", "UNDO"}

    filename_ext = ".xml"
    filter_glob: StringProperty(default="*.xml", options={"HIDDEN"})
    x0: IntProperty(name="From x", default=-16)
    y0: IntProperty(name="From y", default=-16)
    x1: IntProperty(name="To x (exclusive)", default=16)
    y1: IntProperty(name="To y (exclusive)", default=16)
    first_storey: IntProperty(name="First storey", default=0)
    last_storey: IntProperty(name="Last storey", default=0)
    piece_size: IntProperty(name="Piece size", default=16, min=1, max=30)
    collision: BoolProperty(name="Collision shapes", default=False)

    def execute(self, context):
        if self.x1 <= self.x0 or self.y1 <= self.y0 or self.last_storey < self.first_storey:
            self.report({"ERROR"}, "Give a region with From below To and storeys from low to high")
            return {"CANCELLED"}
        try:
            made = import_region(self.filepath, self.x0, self.y0, self.x1, self.y1, self.first_storey,
                                 self.last_storey, self.piece_size, self.collision, context.collection)
        except towerloom.Error as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        self.report({"INFO"}, f"Imported {len(made)} pieces")
        return {"FINISHED"}


def _menu(self, context):
    self.layout.operator(ImportTowerloomScene.bl_idname, text="Towerloom scene (.xml)")


def register():
    bpy.utils.register_class(ImportTowerloomScene)
    bpy.types.TOPBAR_MT_file_import.append(_menu)


def unregister():
    bpy.types.TOPBAR_MT_file_import.remove(_menu)
    bpy.utils.unregister_class(ImportTowerloomScene)


if __name__ == "__main__":
    register()
