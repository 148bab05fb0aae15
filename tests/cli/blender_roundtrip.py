# Run by Blender in background mode (blender -b --factory-startup
# --python-exit-code 1 -P blender_roundtrip.py -- IN.glb OUT.glb [EDITS.json]):
# imports a track's glTF export with the settings the user guide gives,
# makes the edits the JSON file lists, and exports it again with the guide's
# settings: for the export the operator preset the package installs
# (packaging/blender/export_scene.gltf/ZelkaEditor.py).
import json
import os
import sys

import math

import bmesh
import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zelka_glb import ident, vertex_ids  # noqa: E402

args = sys.argv[sys.argv.index("--") + 1:]
src, dst = args[0], args[1]
edits = json.load(open(args[2])) if len(args) > 2 else []

PRESETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "blender")


def preset(operator):
    """The settings of an operator preset file, as keyword arguments."""
    class Settings:
        def __getattr__(self, name):  # the preset sets what the operator has
            return None
    op = Settings()
    source = open(os.path.join(PRESETS, operator, "ZelkaEditor.py")).read()
    exec(source.replace("op = bpy.context.active_operator", ""), {"bpy": bpy, "op": op})
    # Only the settings this Blender's operator has, as the add-on does
    # (Blender 4.x has no export_colors, for one).
    group, name = operator.split(".")
    props = getattr(getattr(bpy.ops, group), name).get_rna_type().properties
    settings = {}
    for key, value in vars(op).items():
        if key not in props.keys():
            continue
        prop = props[key]
        if prop.type == 'ENUM' and not prop.is_enum_flag and value not in {i.identifier for i in prop.enum_items}:
            continue
        settings[key] = value
    return settings


bpy.ops.wm.read_factory_settings(use_empty=True)
# Blender 3.4's glTF import has no presets: the guide's two settings.
bpy.ops.import_scene.gltf(filepath=src, import_shading='FLAT', merge_vertices=True)


def find(name):
    for obj in bpy.data.objects:
        if obj.name == name:
            return obj
    raise SystemExit("no object " + name)


for e in edits:
    kind = e["kind"]
    obj = find(e["object"]) if "object" in e else None
    if kind == "move-vertices":
        ids = vertex_ids(obj.data)
        for vi, (index, _) in ids.items():
            if index in e["ids"]:
                co = obj.data.vertices[vi].co
                for k in range(3):
                    co[k] += e["offset"][k]
    elif kind == "move-line-point":
        # The vertex of a keep line at the game's (x, y): Blender's local
        # (x, -height, y).
        x, y = e["near"]
        found = [v for v in obj.data.vertices if abs(v.co[0] - x) < 0.01 and abs(v.co[2] - y) < 0.01]
        if len(found) != 1:
            raise SystemExit("%d vertices of %s at %s" % (len(found), obj.name, e["near"]))
        for k in range(3):
            found[0].co[k] += e["offset"][k]
    elif kind == "set-uv":
        ids = vertex_ids(obj.data)
        layer = obj.data.uv_layers[0].data
        for loop in obj.data.loops:
            if ids[loop.vertex_index][0] == e["id"]:
                layer[loop.index].uv = e["uv"]
    elif kind == "subdivide-edge":
        bm = bmesh.new()
        bm.from_mesh(obj.data)
        bm.edges.ensure_lookup_table()
        # The edge between the vertices of those record indices (Blender
        # versions number a mesh's edges otherwise).
        ids = vertex_ids(obj.data)
        ends = {v for v, (record, key) in ids.items() if record in e["edge"]}
        edge = [edge for edge in bm.edges if {v.index for v in edge.verts} == ends]
        if len(edge) != 1:
            raise SystemExit("no edge between vertices %s of %s" % (e["edge"], obj.name))
        made = bmesh.ops.subdivide_edges(bm, edges=edge, cuts=1)
        # The faces it splits triangulated here, by their shape: Blender
        # versions triangulate them otherwise on export.
        middle = [g for g in made["geom_inner"] + made["geom_split"] if isinstance(g, bmesh.types.BMVert)]
        faces = {f for v in middle for f in v.link_faces}
        bmesh.ops.triangulate(bm, faces=list(faces), quad_method='BEAUTY', ngon_method='BEAUTY')
        bm.to_mesh(obj.data)
        bm.free()
    elif kind in ("delete-face", "extrude-face"):
        bm = bmesh.new()
        bm.from_mesh(obj.data)
        bm.faces.ensure_lookup_table()
        face = bm.faces[e["face"]]
        if kind == "delete-face":
            bmesh.ops.delete(bm, geom=[face], context='FACES_ONLY')
        else:
            made = bmesh.ops.extrude_face_region(bm, geom=[face])
            moved = [g for g in made["geom"] if isinstance(g, bmesh.types.BMVert)]
            bmesh.ops.translate(bm, vec=e["offset"], verts=moved)
        bm.to_mesh(obj.data)
        bm.free()
    elif kind in ("flip-face", "set-material"):
        bm = bmesh.new()
        bm.from_mesh(obj.data)
        bm.faces.ensure_lookup_table()
        face = bm.faces[e["face"]]
        if kind == "flip-face":
            bmesh.ops.reverse_faces(bm, faces=[face])
        else:
            # A material of the track that the object does not use yet.
            material = bpy.data.materials[e["material"]]
            if material.name not in obj.data.materials:
                obj.data.materials.append(material)
            face.material_index = list(obj.data.materials).index(material)
        bm.to_mesh(obj.data)
        bm.free()
    elif kind == "rotate-object":
        obj.rotation_mode = 'XYZ'
        obj.rotation_euler[1] += math.radians(e["degrees"])
    elif kind == "clear-rotation":
        obj.rotation_mode = 'QUATERNION'
        obj.rotation_quaternion = (1, 0, 0, 0)
    elif kind == "rotate-mesh":
        # Edit Mode's turn of the mesh (about Blender's local y, the game's
        # height).
        from mathutils import Matrix
        obj.data.transform(Matrix.Rotation(math.radians(e["degrees"]), 4, 'Y'))
        obj.data.update()
    elif kind == "separate":
        # Edit Mode, the listed faces ("all": every face) selected, Mesh >
        # Separate > Selection (P).
        for o in bpy.data.objects:
            o.select_set(o == obj)
        bpy.context.view_layer.objects.active = obj
        for p in obj.data.polygons:
            p.select = e["faces"] == "all" or p.index in e["faces"]
        for edge in obj.data.edges:
            edge.select = False
        for v in obj.data.vertices:
            v.select = False
        for p in obj.data.polygons:
            if p.select:
                for vi in p.vertices:
                    obj.data.vertices[vi].select = True
        bpy.ops.object.mode_set(mode='EDIT')
        bpy.ops.mesh.select_mode(type='FACE')
        bpy.ops.mesh.separate(type='SELECTED')
        bpy.ops.object.mode_set(mode='OBJECT')
    elif kind == "move-object":
        # Object Mode, G: the object moved by the offset (Blender's axes).
        for k in range(3):
            obj.location[k] += e["offset"][k]
    elif kind == "export":
        # An export on the way, with some of the guide's settings changed
        # and, for Limit to Selected Objects, the objects to select.
        blocks = [tuple(b) for b in e.get("select_blocks", [])]
        for o in bpy.data.objects:
            z = ident(o)
            o.select_set(o.name in e.get("select", []) or (z.get("model"), z.get("block")) in blocks)
        bpy.ops.export_scene.gltf(filepath=e["path"], **dict(preset("export_scene.gltf"), **e.get("options", {})))
    elif kind == "move-block":
        for o in bpy.data.objects:
            z = ident(o)
            if z.get("model") == e["model"] and z.get("block") == e["block"] and "sub" in z:
                for k in range(3):
                    o.location[k] += e["offset"][k]
    elif kind in ("duplicate", "delete-block"):
        # Shift+D (a mesh of its own) or Alt+D ("linked": the same mesh) of
        # the object of a block, moved by the offset; or the object deleted.
        found = [o for o in bpy.data.objects
                 if ident(o).get("model") == e["model"] and ident(o).get("block") == e["block"]
                 and "sub" in ident(o)]
        if len(found) != 1:
            raise SystemExit("%d objects of block %s" % (len(found), e["block"]))
        if kind == "delete-block":
            bpy.data.objects.remove(found[0])
            continue
        copy = found[0].copy()
        if not e.get("linked"):
            copy.data = found[0].data.copy()
        for collection in found[0].users_collection:
            collection.objects.link(copy)
        for k in range(3):
            copy.location[k] += e["offset"][k]
    elif kind == "new-cube":
        # A cube made anew (Add > Mesh > Cube, with its UVs) under a group
        # (none: in the scene, as Blender's start-up cube), at a place in the
        # game's units, with a material: one of the track's, or a new one.
        group = find(e["group"]) if e.get("group") else None
        bm = bmesh.new()
        bm.loops.layers.uv.new("UVMap")
        bmesh.ops.create_cube(bm, size=e["size"], calc_uvs=True)
        mesh = bpy.data.meshes.new(e["name"])
        bm.to_mesh(mesh)
        bm.free()
        material = bpy.data.materials.get(e["material"]) or bpy.data.materials.new(e["material"])
        mesh.materials.append(material)
        cube = bpy.data.objects.new(e["name"], mesh)
        for collection in group.users_collection if group else [bpy.context.scene.collection]:
            collection.objects.link(cube)
        cube.parent = group
        cube.location = e["location"]
    else:
        raise SystemExit("unknown edit " + kind)

bpy.ops.export_scene.gltf(filepath=dst, **preset("export_scene.gltf"))
