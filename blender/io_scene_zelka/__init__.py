# SPDX-License-Identifier: GPL-3.0-or-later
# Zelka Track: opens a track of the Zelka racing game in Blender and writes
# the edits back into the game's files, with ZelkaEditor's zelka program
# doing the reading and writing (through Blender's glTF import and export).

bl_info = {
    "name": "Zelka Track",
    "author": "ZelkaEditor developers",
    "version": (0, 1, 0),
    "blender": (3, 4, 0),
    "location": "File > Import > Zelka Track (.bfp), File > Export > Zelka Track (write back), "
                "3D View > Sidebar > Zelka",
    "description": "Open a Zelka track (big file, keep file, textures) and write the edits back into the game",
    "category": "Import-Export",
    "license": "SPDX:GPL-3.0-or-later",
}

if "bpy" in locals():
    import importlib
    for module in (zelka_tool, feedback, preferences, properties, gltf, import_track, write_back, panel):  # noqa: F821
        importlib.reload(module)
else:
    from . import zelka_tool, feedback, preferences, properties, gltf, import_track, write_back, panel

import bpy

_modules = (preferences, properties, import_track, write_back, panel)


def menu_import(self, context):
    self.layout.operator(import_track.ImportZelkaTrack.bl_idname, text="Zelka Track (.bfp)")


def menu_export(self, context):
    self.layout.operator(write_back.WriteBackZelkaTrack.bl_idname, text="Zelka Track (write back)")


def register():
    for module in _modules:
        module.register()
    bpy.types.TOPBAR_MT_file_import.append(menu_import)
    bpy.types.TOPBAR_MT_file_export.append(menu_export)


def unregister():
    bpy.types.TOPBAR_MT_file_export.remove(menu_export)
    bpy.types.TOPBAR_MT_file_import.remove(menu_import)
    for module in reversed(_modules):
        module.unregister()
    write_back.forget_pending()
