# What a scene remembers of the track it was imported from.

import bpy
from bpy.props import BoolProperty, PointerProperty, StringProperty


class ZelkaTrackSource(bpy.types.PropertyGroup):
    name: StringProperty(name="Track")
    bigfile: StringProperty(name="Big file", subtype='FILE_PATH',
                            description="The track's big file, written back in place")
    keep: StringProperty(name="Keep file", subtype='FILE_PATH',
                         description="The track's keep file, written back in place (empty: not loaded)")
    # Digests of the files as they were exported for this scene: a file
    # changed on disk since then is not overwritten without asking.
    bigfile_digest: StringProperty()
    keep_digest: StringProperty()
    # The last summary of the zelka program, one line per change.
    summary: StringProperty()
    summary_title: StringProperty()
    # The last write back was refused because the files changed on disk.
    changed_on_disk: BoolProperty()
    # A write back added vertices: their ids are only in the game's files.
    delete_missing: BoolProperty(
        name="Remove deleted objects",
        description="Objects deleted in this scene are removed from the track when it is written back "
                    "(off: they are kept in the track and named in the summary)")
    needs_reimport: BoolProperty()

    def remembered_digests(self):
        return {"bigfile": self.bigfile_digest, "keep": self.keep_digest}


def source(scene):
    """The scene's track, None when it was not imported from one."""
    src = getattr(scene, "zelka_track", None)
    return src if src is not None and src.bigfile else None


def register():
    bpy.utils.register_class(ZelkaTrackSource)
    bpy.types.Scene.zelka_track = PointerProperty(type=ZelkaTrackSource)


def unregister():
    del bpy.types.Scene.zelka_track
    bpy.utils.unregister_class(ZelkaTrackSource)
