# Blender 3.4 glTF export settings for bringing a track's models back into
# ZelkaEditor (zelka import-gltf, File > Import glTF). Copy this file to
# ~/.config/blender/3.4/scripts/presets/operator/export_scene.gltf/ (on
# Windows %APPDATA%\Blender Foundation\Blender\3.4\scripts\presets\operator\
# export_scene.gltf\) and pick "ZelkaEditor" in the Operator Presets of
# File > Export > glTF 2.0.
import bpy
op = bpy.context.active_operator

op.export_format = 'GLB'
# The ids the import finds objects, meshes and the source files by.
op.export_extras = True
# The keep file's lines are loose edges.
op.use_mesh_edges = True
op.use_mesh_vertices = False
op.export_yup = True
op.export_draco_mesh_compression_enable = False
# Normals would split vertices at every flat face.
op.export_normals = False
op.export_tangents = False
# Both UV maps: the U/Vs and the vertex ids.
op.export_texcoords = True
op.export_materials = 'EXPORT'
op.export_colors = False
op.export_attributes = False
op.export_apply = False
op.use_selection = False
op.use_visible = False
op.use_renderable = False
op.use_active_collection = False
op.export_cameras = False
op.export_lights = False
op.export_animations = False
op.export_skins = False
op.export_morph = False
