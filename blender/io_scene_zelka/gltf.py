# Blender's own glTF import and export, called through their operators with
# the settings the round trip needs (only those the running version has).

import addon_utils
import bpy

from . import zelka_tool





def _operator(op):
    try:
        op.get_rna_type()
        return op
    except KeyError:
        pass
    # Blender ships the glTF add-on enabled; it may have been switched off.
    try:
        addon_utils.enable("io_scene_gltf2", default_set=False)
        op.get_rna_type()
        return op
    except Exception:
        raise zelka_tool.ZelkaError("Blender's glTF 2.0 add-on is not available: enable \"Import-Export: glTF 2.0 format\" "
                        "in Edit > Preferences > Add-ons")


def _available(op):
    options = {}
    for prop in op.get_rna_type().properties:
        if prop.identifier == "rna_type":
            continue
        enum = prop.type == 'ENUM' and not prop.is_enum_flag
        options[prop.identifier] = {item.identifier for item in prop.enum_items} if enum else None
    return options


def _run(op, what, **options):
    try:
        result = op(**options)
    except RuntimeError as e:
        # Blender's reports come as "Error: ..." lines.
        message = str(e).strip().replace("Error: ", "")
        raise zelka_tool.ZelkaError("Blender's glTF %s failed: %s" % (what, message))
    if 'FINISHED' not in result:
        raise zelka_tool.ZelkaError("Blender's glTF %s did not finish (%s)" % (what, ", ".join(sorted(result))))


def import_glb(path):
    op = _operator(bpy.ops.import_scene.gltf)
    options = zelka_tool.supported_options(zelka_tool.IMPORT_OPTIONS, _available(op))
    _run(op, "import", filepath=path, **options)


def export_glb(path):
    op = _operator(bpy.ops.export_scene.gltf)
    options = zelka_tool.supported_options(zelka_tool.EXPORT_OPTIONS, _available(op))
    _run(op, "export", filepath=path, **options)
