# File > Export > Zelka Track (write back), and "Check changes": Blender's
# glTF export of the scene, then the zelka program's dry run, whose summary
# the user reads; on confirmation the program writes the track's files in
# place (as one set, only the files that change, each with a backup).

import atexit
import os
import shutil
import tempfile
import time

import bpy
from bpy.props import BoolProperty

from . import feedback, gltf, preferences, properties, zelka_tool
from .zelka_tool import ZelkaError

# Exports waiting for the user's answer (Prepared), by scene.
_pending = {}


def forget_pending(key=None):
    for k in list(_pending) if key is None else [key]:
        entry = _pending.pop(k, None)
        if entry:
            entry.discard()


# An export whose dialog was closed without an answer goes when Blender ends.
atexit.register(forget_pending)


class Prepared:
    """The scene exported and the changes worked out, nothing written yet."""

    def __init__(self, folder, glb, result, blender_time, tool_time):
        self.folder = folder
        self.glb = glb
        self.result = result
        self.blender_time = blender_time
        self.tool_time = tool_time

    def discard(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def _paths(src):
    bigfile = bpy.path.abspath(src.bigfile)
    keep = bpy.path.abspath(src.keep) if src.keep else ""
    return bigfile, keep


def _tool(context):
    tool = zelka_tool.find_tool(preferences.tool_setting(context))
    if not tool:
        raise ZelkaError(preferences.tool_not_found_message(preferences.tool_setting(context)))
    return tool


def _run(args):
    try:
        return zelka_tool.run_tool(args)
    except OSError as e:
        raise ZelkaError("Could not run %s: %s" % (args[0], e))


# What "Write back anyway" does, as the panel says it.
CHANGED_ON_DISK_HELP = (
    "The track's files changed on disk since the import. \"Write back anyway\" writes this scene's edits into the "
    "files as they are now: whatever this scene has elsewhere than the files goes where the scene has it, also "
    "what was moved in the files since the import; what was added to them (an inserted AI section) stays. Or "
    "import the track again.")


def _show_summary(src, title, result):
    src.summary_title = title
    src.summary = "\n".join(zelka_tool.summary_lines(result.summary, src.delete_missing))
    redraw_panels()


def redraw_panels():
    """The sidebars show the new summary at once, not at the next event."""
    for window in bpy.context.window_manager.windows:
        for area in window.screen.areas:
            if area.type == 'VIEW_3D':
                area.tag_redraw()


def prepare(context, force=False, progress=None):
    """Exports the scene and lets zelka work out the changes (a dry run);
    progress (feedback.Progress) is told each step."""
    scene = context.scene
    src = properties.source(scene)
    if src is None:
        raise ZelkaError("This scene was not imported from a Zelka track: open the track with File > Import > "
                         "Zelka Track (.bfp), edit it, then write it back")
    if src.needs_reimport:
        raise ZelkaError("The last write back added or removed vertices or placements in %s: their ids are in "
                         "the game's files now, not in this scene. Import the track again (File > Import > Zelka Track) before writing "
                         "back again" % src.name)
    tool = _tool(context)
    bigfile, keep = _paths(src)
    for path, what in ((bigfile, "big file"), (keep, "keep file")):
        if path and not os.path.isfile(path):
            raise ZelkaError("The track's %s is no longer at %s (moved or deleted?): set where it is now in the "
                             "Zelka panel (3D View > Sidebar > Zelka), or import the track again" % (what, path))
    folder = tempfile.mkdtemp(prefix="zelka-")
    try:
        glb = os.path.join(folder, (src.name or "track") + ".glb")
        started = time.perf_counter()
        if progress:
            progress.step("Blender's glTF export of the scene")
        gltf.export_glb(glb)
        blender_time = time.perf_counter() - started
        started = time.perf_counter()
        if progress:
            progress.step("zelka works out the changes")
        result = _run(zelka_tool.write_back_command(tool, bigfile, glb, keep, dry_run=True, force=force,
                                                    delete_missing=src.delete_missing))
        tool_time = time.perf_counter() - started
        if not result.ok:
            changed = zelka_tool.changed_on_disk(src.remembered_digests(), result.summary)
            if changed and not force:
                src.changed_on_disk = True
                redraw_panels()
                raise ZelkaError(
                    "%s changed on disk since this scene was imported (%s). Nothing was written. "
                    "To write back anyway, press \"Write back anyway\" in the Zelka panel (3D View > Sidebar > "
                    "Zelka): this scene's edits then go into the files as they are now; whatever the scene has "
                    "elsewhere than the files goes where the scene has it (also what was moved in the files since "
                    "the import), what was added to them (an inserted AI section) stays, and the summary names "
                    "the objects set back. Or import the track again"
                    % (" and ".join(changed), "its digest differs" if len(changed) == 1 else "their digests differ"))
            raise ZelkaError("zelka refused the write back; nothing was written: " + _without_glb(result.error_text(), glb))
    except Exception:
        shutil.rmtree(folder, ignore_errors=True)
        raise
    src.changed_on_disk = False
    return Prepared(folder, glb, result, blender_time, tool_time)


def _without_glb(text, glb):
    """A message of zelka without the name of the temporary glTF file it
    starts with."""
    return text[len(glb) + 2:] if text.startswith(glb + ": ") else text


def _remember_written(scene, src, summary):
    """The files as they are now (written, or found as the scene has them)
    are the scene's sources from now on: the digests the next export
    carries are theirs."""
    identity = scene.get("zelka")
    for role, attr in (("bigfile", "bigfile_digest"), ("keep", "keep_digest")):
        entry = summary.get(role) or {}
        digest = entry.get("newDigest") if entry.get("written") else entry.get("digest")
        if not digest:
            continue
        setattr(src, attr, digest)
        try:
            identity[role]["digest"] = digest
        except (KeyError, TypeError):
            pass


def write(context, prepared, force=False, progress=None):
    """Lets zelka write the prepared export into the track's files; the
    summary of what was written."""
    scene = context.scene
    src = properties.source(scene)
    bigfile, keep = _paths(src)
    tool = _tool(context)
    if progress:
        progress.step("zelka writes the track's files")
    result = _run(zelka_tool.write_back_command(tool, bigfile, prepared.glb, keep, force=force,
                                                delete_missing=src.delete_missing))
    if not result.ok:
        raise ZelkaError("zelka could not write the track back: " + _without_glb(result.error_text(), prepared.glb))
    _remember_written(scene, src, result.summary)
    if zelka_tool.adds_vertices(result.summary):
        src.needs_reimport = True
    return result


def _refused(op, context, error):
    """A failure in the Info editor and in the panel."""
    op.report({'ERROR'}, str(error))
    src = properties.source(context.scene)
    if src is not None:
        src.summary_title = "Nothing written"
        src.summary = str(error)
        redraw_panels()
    return {'CANCELLED'}


def _report_lines(op, context, result):
    src = properties.source(context.scene)
    for line in zelka_tool.summary_lines(result.summary, bool(src and src.delete_missing)):
        op.report({'INFO'}, line)


# The question's width in pixels; from Blender 4.1 on it can name its
# buttons ("Write back" and Cancel), before it has OK alone.
DIALOG_WIDTH = 640
_DIALOG_BUTTONS = bpy.app.version >= (4, 1, 0)


class WriteBackZelkaTrack(bpy.types.Operator):
    """Write the edits of this scene back into the track's files in the game (with backups)"""
    bl_idname = "export_scene.zelka_track"
    bl_label = "Write Back Zelka Track"
    bl_options = {'REGISTER'}

    force: BoolProperty(
        name="Write back anyway",
        description="Write even when the track's files changed on disk since the import: whatever this "
                    "scene has elsewhere than the files goes where the scene has it; what was added to the files "
                    "since stays",
        options={'SKIP_SAVE'},
    )

    def invoke(self, context, event):
        key = context.scene.as_pointer()
        forget_pending(key)
        try:
            with feedback.Progress(context, "Write back", 2) as progress:
                prepared = prepare(context, self.force, progress)
        except ZelkaError as e:
            return _refused(self, context, e)
        src = properties.source(context.scene)
        # Not "to write": the user may still close the question.
        _show_summary(src, "Changes found, not written yet", prepared.result)
        _report_lines(self, context, prepared.result)
        if not zelka_tool.has_changes(prepared.result.summary):
            prepared.discard()
            src.summary_title = "Nothing to write"
            self.report({'INFO'}, "No changes to write back: the track's files are left as they are")
            return {'FINISHED'}
        _pending[key] = prepared
        wm = context.window_manager
        if _DIALOG_BUTTONS:
            return wm.invoke_props_dialog(self, width=DIALOG_WIDTH, title="Write Back Zelka Track",
                                          confirm_text="Write back")
        return wm.invoke_props_dialog(self, width=DIALOG_WIDTH)

    def draw(self, context):
        src = properties.source(context.scene)
        width = feedback.characters(context, DIALOG_WIDTH)
        col = self.layout.column(align=True)
        col.label(text="Write these changes into the track's files?", icon='QUESTION')
        feedback.draw_lines(col, src.summary if src else "", width)
        col.separator()
        col.label(text="The files replaced are kept in \"%s\" beside them." % zelka_tool.BACKUP_FOLDER)
        if _DIALOG_BUTTONS:
            col.label(text="\"Write back\" writes them; Cancel (or Esc) writes nothing.")
        else:
            col.label(text="OK writes them; Esc (or moving the mouse away from this window) writes nothing.")

    def cancel(self, context):
        # The question closed without an answer.
        forget_pending(context.scene.as_pointer())
        src = properties.source(context.scene)
        if src is not None:
            src.summary_title = "Not written: the write back was cancelled"
            redraw_panels()

    def execute(self, context):
        key = context.scene.as_pointer()
        prepared = _pending.pop(key, None)
        try:
            with feedback.Progress(context, "Write back", 1 if prepared else 3) as progress:
                if prepared is None:
                    # Run without the dialog (a script): everything at once.
                    prepared = prepare(context, self.force, progress)
                    _report_lines(self, context, prepared.result)
                    if not zelka_tool.has_changes(prepared.result.summary):
                        src = properties.source(context.scene)
                        _show_summary(src, "Nothing to write", prepared.result)
                        self.report({'INFO'}, "No changes to write back: the track's files are left as they are")
                        return {'FINISHED'}
                started = time.perf_counter()
                result = write(context, prepared, self.force, progress)
                write_time = time.perf_counter() - started
        except ZelkaError as e:
            return _refused(self, context, e)
        finally:
            if prepared is not None:
                prepared.discard()
        src = properties.source(context.scene)
        _show_summary(src, "Written back", result)
        for role in ("bigfile", "keep"):
            entry = result.summary.get(role) or {}
            if entry.get("written"):
                self.report({'INFO'}, "Saved %s (the file as it was: %s)" % (entry.get("target"), entry.get("backup")))
        if src.needs_reimport:
            self.report({'WARNING'}, "Vertices or placements were added or removed: import the track again "
                                     "before the next write back")
        self.report({'INFO'}, "Written back (Blender's export %.1f s, zelka %.1f s + %.1f s)"
                    % (prepared.blender_time, prepared.tool_time, write_time))
        return {'FINISHED'}


class CheckZelkaChanges(bpy.types.Operator):
    """Show what a write back would change in the track's files (nothing is written)"""
    bl_idname = "zelka.check_changes"
    bl_label = "Check changes"
    bl_options = {'REGISTER'}

    def execute(self, context):
        try:
            with feedback.Progress(context, "Check changes", 2) as progress:
                prepared = prepare(context, progress=progress)
        except ZelkaError as e:
            return _refused(self, context, e)
        prepared.discard()
        src = properties.source(context.scene)
        has = zelka_tool.has_changes(prepared.result.summary)
        _show_summary(src, "Changes a write back makes" if has else "No changes", prepared.result)
        _report_lines(self, context, prepared.result)
        self.report({'INFO'}, "Checked (Blender's export %.1f s, zelka %.1f s)"
                    % (prepared.blender_time, prepared.tool_time))
        return {'FINISHED'}


_classes = (WriteBackZelkaTrack, CheckZelkaChanges)


def register():
    for cls in _classes:
        bpy.utils.register_class(cls)


def unregister():
    for cls in reversed(_classes):
        bpy.utils.unregister_class(cls)
