# Blender 3.4 glTF import settings for a track exported by ZelkaEditor. Copy
# this file to ~/.config/blender/3.4/scripts/presets/operator/import_scene.gltf/
# and pick "ZelkaEditor" in the Operator Presets of File > Import > glTF 2.0.
import bpy
op = bpy.context.active_operator

# Debian's Blender 3.4 fails with the default shading ("Normals").
op.import_shading = 'FLAT'
# Corners at one position become one vertex, so that they move together.
op.merge_vertices = True
op.import_pack_images = True
