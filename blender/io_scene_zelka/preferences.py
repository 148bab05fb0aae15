# The add-on's preferences: where the zelka program and the game folder are.

import bpy
from bpy.props import StringProperty

from . import zelka_tool


class ZelkaPreferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    tool: StringProperty(
        name="zelka program",
        description="The zelka program of ZelkaEditor (%s); empty: the one on the search path (PATH)"
                    % zelka_tool.tool_name(),
        subtype='FILE_PATH',
    )
    game_folder: StringProperty(
        name="Game folder",
        description="The folder the game is installed in; empty: the one set in ZelkaEditor",
        subtype='DIR_PATH',
    )

    def draw(self, context):
        layout = self.layout
        layout.prop(self, "tool")
        found = zelka_tool.find_tool(bpy.path.abspath(self.tool))
        layout.label(text="Using: " + found if found else tool_not_found_message(self.tool),
                     icon='CHECKMARK' if found else 'ERROR')
        layout.prop(self, "game_folder")
        if not self.game_folder:
            editor = zelka_tool.editor_game_folder()
            layout.label(text="ZelkaEditor's game folder: " + editor if editor
                         else "No game folder is set in ZelkaEditor: choose one here to pick tracks by name")


def tool_not_found_message(configured):
    """zelka_tool's message, naming the add-on as this Blender lists it."""
    return zelka_tool.tool_not_found_message(configured, zelka_tool.listed_name(bpy.app.version))


def get(context=None):
    context = context or bpy.context
    addon = context.preferences.addons.get(__package__)
    return addon.preferences if addon else None


def tool_setting(context=None):
    prefs = get(context)
    return bpy.path.abspath(prefs.tool) if prefs and prefs.tool else ""


def game_folder(context=None):
    prefs = get(context)
    if prefs and prefs.game_folder:
        return bpy.path.abspath(prefs.game_folder).rstrip("/\\") or prefs.game_folder
    return zelka_tool.editor_game_folder()


def register():
    bpy.utils.register_class(ZelkaPreferences)


def unregister():
    bpy.utils.unregister_class(ZelkaPreferences)
