# File > Import > Zelka Track (.bfp): the zelka program exports the track as
# glTF, Blender's glTF import brings it in with the round trip's settings,
# and the scene remembers the files it came from.

import os
import shutil
import tempfile
import time

import bpy
from bpy.props import BoolProperty, EnumProperty, StringProperty
from bpy_extras.io_utils import ImportHelper

from . import feedback, gltf, preferences, properties, zelka_tool

# Blender needs the texts of a dynamic list kept alive while it shows them.
_track_items = []
# The list's first entry: no track by name, the file chosen. (A name that no
# track has: "<" is not allowed in Windows file names.)
CHOSEN_FILE = "<file>"


def _tracks(self, context):
    global _track_items
    folder = preferences.game_folder(context)
    items = [(CHOSEN_FILE, "(the chosen file)", "Open the big file chosen in the file browser")]
    for name in zelka_tool.track_names(folder):
        items.append((name, name, "Track %s of the game folder %s" % (name, folder)))
    _track_items = items
    return items


def _earlier_import(bigfile):
    """The scene that an earlier import of the big file made, None when
    there is none."""
    want = os.path.normcase(os.path.abspath(bigfile))
    for scene in bpy.data.scenes:
        src = properties.source(scene)
        if src is not None and os.path.normcase(os.path.abspath(bpy.path.abspath(src.bigfile))) == want:
            return scene
    return None


def _clear(scene):
    """Removes what an earlier import brought into scene: its objects, and
    the meshes, materials and images that nothing else uses, so that the
    new import's names are the track's again (not HOUSE0.001, Objects.001)."""
    objects = [o for o in scene.objects if len(o.users_scene) <= 1]
    meshes = {o.data for o in objects if o.data is not None}
    materials = {m for mesh in meshes for m in getattr(mesh, "materials", ()) if m is not None}
    images = {n.image for m in materials if m.node_tree for n in m.node_tree.nodes if getattr(n, "image", None)}
    collections = [c for c in scene.collection.children_recursive if c.users <= 1] \
        if hasattr(scene.collection, "children_recursive") else []
    bpy.data.batch_remove(objects)
    for kind in (meshes, materials, images):
        bpy.data.batch_remove([d for d in kind if d.users == 0])
    bpy.data.batch_remove([c for c in collections if not c.all_objects])


def _scene_for(context, files):
    """The scene to import into, made the window's: the one of an earlier
    import of the track, emptied; else the current one when it is empty;
    else a new one named after the track. Whether an earlier import was
    replaced."""
    earlier = _earlier_import(files.bigfile)
    if earlier is not None and earlier != context.scene and context.window is None:
        raise zelka_tool.ZelkaError("The track was imported into the scene \"%s\" before: make it the current "
                                    "scene to import the track again" % earlier.name)
    if earlier is not None:
        _clear(earlier)
        scene = earlier
    elif not context.scene.objects:
        scene = context.scene
    elif context.window is None:
        raise zelka_tool.ZelkaError("The scene already holds objects: import the track into an empty scene")
    else:
        scene = bpy.data.scenes.new(files.name)
    if context.window is not None and context.window.scene != scene:
        context.window.scene = scene
    return scene, earlier is not None


def _show_everything(context):
    # The tracks are a few thousand units across: further than Blender's
    # views draw by default.
    screen = context.screen
    for area in screen.areas if screen else []:
        if area.type != 'VIEW_3D':
            continue
        for space in area.spaces:
            if space.type == 'VIEW_3D':
                space.clip_end = max(space.clip_end, 20000.0)
        region = next((r for r in area.regions if r.type == 'WINDOW'), None)
        if region is not None and hasattr(context, "temp_override"):
            try:
                with context.temp_override(area=area, region=region):
                    bpy.ops.view3d.view_all()
            except RuntimeError:
                pass


class ImportZelkaTrack(bpy.types.Operator, ImportHelper):
    """Open a track of the Zelka game (big file, keep file and textures) for editing"""
    bl_idname = "import_scene.zelka_track"
    bl_label = "Import Zelka Track"
    bl_options = {'REGISTER', 'UNDO'}

    filename_ext = ".bfp"
    filter_glob: StringProperty(default="*.bfp;*.BFP;*.Bfp", options={'HIDDEN'})
    track: EnumProperty(name="Track", items=_tracks,
                        description="A track of the game folder (set in the add-on's preferences) by name")
    load_textures: BoolProperty(name="Load textures", default=True,
                                description="Draw the models with the images of the track's texture archive")
    load_keep: BoolProperty(name="Load keep data", default=True,
                            description="Bring in the keep file's physical mesh, AI, pit lane and boundary lines")

    def invoke(self, context, event):
        folder = preferences.game_folder(context)
        if folder and not self.filepath:
            tracks = zelka_tool.tracks_folder(folder)
            if os.path.isdir(tracks):
                self.filepath = os.path.join(tracks, "")
        return ImportHelper.invoke(self, context, event)

    def draw(self, context):
        layout = self.layout
        layout.prop(self, "track")
        layout.prop(self, "load_textures")
        layout.prop(self, "load_keep")

    def execute(self, context):
        try:
            return self._import(context)
        except zelka_tool.ZelkaError as e:
            self.report({'ERROR'}, str(e))
            return {'CANCELLED'}

    def _files(self, context):
        if self.track and self.track != CHOSEN_FILE:
            folder = preferences.game_folder(context)
            return zelka_tool.track_files_by_name(folder, self.track)
        if not self.filepath or os.path.isdir(self.filepath):
            raise zelka_tool.ZelkaError("Choose a track's big file (.bfp), or a track of the game folder by name")
        return zelka_tool.track_files_for(self.filepath)

    def _import(self, context):
        tool = zelka_tool.find_tool(preferences.tool_setting(context))
        if not tool:
            raise zelka_tool.ZelkaError(preferences.tool_not_found_message(preferences.tool_setting(context)))
        files = self._files(context)
        if not os.path.isfile(files.bigfile):
            raise zelka_tool.ZelkaError("The track's big file %s does not exist" % files.bigfile)
        keep = files.keep if self.load_keep and os.path.isfile(files.keep) else ""
        archive = files.archive if self.load_textures and os.path.isfile(files.archive) else ""
        if self.load_keep and not keep:
            self.report({'WARNING'}, "No keep file at %s: the physical mesh and lines are not loaded" % files.keep)
        if self.load_textures and not archive:
            self.report({'WARNING'}, "No texture archive at %s: the models are drawn in their colours"
                        % files.archive)

        folder = tempfile.mkdtemp(prefix="zelka-")
        try:
            glb = os.path.join(folder, files.name + ".glb")
            with feedback.Progress(context, "Import " + files.name, 2) as progress:
                progress.step("zelka exports the track")
                started = time.perf_counter()
                try:
                    result = zelka_tool.run_tool(zelka_tool.export_command(tool, files.bigfile, glb, keep, archive))
                except OSError as e:
                    raise zelka_tool.ZelkaError("Could not run %s: %s" % (tool, e))
                tool_time = time.perf_counter() - started
                if not result.ok:
                    raise zelka_tool.ZelkaError("zelka could not export %s: %s" % (files.bigfile,
                                                                                   result.error_text()))
                for line in result.warnings():
                    self.report({'WARNING'}, line)
                progress.step("Blender's glTF import")
                started = time.perf_counter()
                scene, replaced = _scene_for(context, files)
                gltf.import_glb(glb)
                blender_time = time.perf_counter() - started
        finally:
            shutil.rmtree(folder, ignore_errors=True)

        src = scene.zelka_track
        src.name = files.name
        src.bigfile = files.bigfile
        src.keep = keep
        src.bigfile_digest = result.summary.get("bigfile", {}).get("digest", "")
        src.keep_digest = result.summary.get("keep", {}).get("digest", "") if keep else ""
        src.summary = ""
        src.summary_title = ""
        src.changed_on_disk = False
        src.needs_reimport = False
        _show_everything(context)
        if replaced:
            self.report({'INFO'}, "The earlier import of %s in the scene \"%s\" was replaced (Ctrl+Z brings it back)"
                        % (files.name, scene.name))
        s = result.summary.get("summary", {})
        self.report({'INFO'}, "Opened %s: %d models placed %d times%s (zelka %.1f s, Blender %.1f s)" % (
            files.name, s.get("meshes", 0), s.get("placements", 0),
            ", keep data" if keep else "", tool_time, blender_time))
        return {'FINISHED'}


def register():
    bpy.utils.register_class(ImportZelkaTrack)


def unregister():
    bpy.utils.unregister_class(ImportZelkaTrack)
