# Blender glTF export settings for bringing a track's models back into
# ZelkaEditor (zelka import-gltf, File > Import glTF). Copy this file to
# ~/.config/blender/VERSION/scripts/presets/operator/export_scene.gltf/ (on
# Windows %APPDATA%\Blender Foundation\Blender\VERSION\scripts\presets\
# operator\export_scene.gltf\; VERSION as 3.4 or 4.3) and pick "ZelkaEditor"
# in the Operator Presets of File > Export > glTF 2.0.
import bpy
op = bpy.context.active_operator

settings = {
    "export_format": 'GLB',
    # The ids the import finds objects, meshes and the source files by.
    "export_extras": True,
    # The keep file's lines are loose edges.
    "use_mesh_edges": True,
    "use_mesh_vertices": False,
    "export_yup": True,
    "export_draco_mesh_compression_enable": False,
    # Normals would split vertices at every flat face.
    "export_normals": False,
    "export_tangents": False,
    # Both UV maps: the U/Vs and the vertex ids.
    "export_texcoords": True,
    "export_materials": 'EXPORT',
    # No vertex colours: export_colors up to Blender 4.1,
    # export_vertex_color from 4.2.
    "export_colors": False,
    "export_vertex_color": 'NONE',
    "export_attributes": False,
    "export_apply": False,
    "use_selection": False,
    "use_visible": False,
    "use_renderable": False,
    "use_active_collection": False,
    "export_cameras": False,
    "export_lights": False,
    "export_animations": False,
    "export_skins": False,
    "export_morph": False,
}
# Only the settings this Blender's exporter has.
for name, value in settings.items():
    if hasattr(op, name):
        setattr(op, name, value)
