# What the add-on shows while it works and after: the progress of a long
# import or write back, and texts wrapped to the width they are drawn at.

import bpy

from . import zelka_tool


def _redraw():
    """Draws the windows now: Blender draws only between operators, and a
    write back of a large track takes several seconds."""
    if bpy.app.background:
        return
    try:
        bpy.ops.wm.redraw_timer(type='DRAW_WIN_SWAP', iterations=1)
    except (RuntimeError, AttributeError):
        pass


class Progress:
    """Says which step of a long task runs: in the status bar, and as the
    count on the mouse pointer (Blender's progress cursor).

        with Progress(context, "Writing back Demo", 3) as progress:
            progress.step("Blender's glTF export of the scene")
    """

    def __init__(self, context, title, steps):
        self.title = title
        self.steps = steps
        self.done = 0
        self.wm = context.window_manager
        self.workspace = getattr(context, "workspace", None)

    def __enter__(self):
        if not bpy.app.background:
            self.wm.progress_begin(0, self.steps)
        return self

    def step(self, text):
        if bpy.app.background:
            return
        self.wm.progress_update(self.done)
        self.done += 1
        if self.workspace is not None:
            self.workspace.status_text_set("%s (%d of %d): %s..." % (self.title, self.done, self.steps, text))
        _redraw()

    def __exit__(self, *exc):
        if bpy.app.background:
            return False
        self.wm.progress_end()
        if self.workspace is not None:
            self.workspace.status_text_set(None)
        return False


def characters(context, width=None):
    """How many characters of a label fit in width pixels (the region's
    when None), at the interface's scale."""
    if width is None:
        region = getattr(context, "region", None)
        width = region.width if region is not None else 300
    scale = context.preferences.system.ui_scale if context.preferences else 1.0
    # About 7 pixels a character at scale 1, less the panel's margins.
    return int((width - 30 * scale) / (7 * scale))


def draw_lines(layout, text, count, icon='NONE'):
    """text as labels, its lines wrapped at count characters; icon on the
    first."""
    col = layout.column(align=True)
    for i, line in enumerate(zelka_tool.wrapped(text, count)):
        col.label(text=line, icon=icon if i == 0 else 'NONE')
    return col
