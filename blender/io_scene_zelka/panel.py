# The Zelka panel in the 3D view's sidebar: which track the scene came from,
# "Check changes", "Write back", and the zelka program's last summary.

import bpy

from . import feedback, import_track, properties, write_back


class VIEW3D_PT_zelka_track(bpy.types.Panel):
    bl_space_type = 'VIEW_3D'
    bl_region_type = 'UI'
    bl_category = "Zelka"
    bl_label = "Zelka Track"

    def draw(self, context):
        layout = self.layout
        width = feedback.characters(context)
        src = properties.source(context.scene)
        if src is None:
            feedback.draw_lines(layout, "This scene was not imported from a track.", width)
            layout.operator(import_track.ImportZelkaTrack.bl_idname, text="Import Zelka Track...", icon='IMPORT')
            return
        layout.label(text="Track: " + src.name, icon='AUTO')
        col = layout.column(align=True)
        col.prop(src, "bigfile")
        if src.keep:
            col.prop(src, "keep")
        layout.prop(src, "delete_missing")
        col = layout.column(align=True)
        col.operator(write_back.CheckZelkaChanges.bl_idname, text="Check changes", icon='VIEWZOOM')
        col.operator(write_back.WriteBackZelkaTrack.bl_idname, text="Write back", icon='EXPORT')
        if src.changed_on_disk:
            box = layout.box()
            feedback.draw_lines(box, write_back.CHANGED_ON_DISK_HELP, width - 2, icon='ERROR')
            op = box.operator(write_back.WriteBackZelkaTrack.bl_idname, text="Write back anyway")
            op.force = True
        if src.needs_reimport:
            box = layout.box()
            feedback.draw_lines(box, "Objects or vertices were added or removed: import the track again.", width - 2,
                                icon='ERROR')
            box.operator(import_track.ImportZelkaTrack.bl_idname, text="Import Zelka Track...", icon='IMPORT')
        if src.summary_title or src.summary:
            box = layout.box()
            box.label(text=src.summary_title or "Last summary")
            feedback.draw_lines(box, src.summary, width - 2)


def register():
    bpy.utils.register_class(VIEW3D_PT_zelka_track)


def unregister():
    bpy.utils.unregister_class(VIEW3D_PT_zelka_track)
