# Run by Blender in background mode with the add-on io_scene_zelka found
# through BLENDER_USER_SCRIPTS (blender -b --factory-startup
# --python-exit-code 1 -P blender_addon.py -- CASE TOOL GAME [EDITS.json]):
# imports the Demo track through the add-on's operator, makes the edits the
# JSON file lists (as blender_roundtrip.py makes them) and writes the track
# back through the add-on's operator. CASE says what must happen:
#   edited     the write back succeeds;
#   unedited   nothing to write;
#   refused    the write back fails with the zelka program's message
#              (printed as "REFUSED: ...");
#   deleted    with "Remove deleted objects" on, the write back removes the
#              deleted placement, and the scene must be imported again;
#   changed    the keep file is changed on disk after the import: the write
#              back is refused as such, and goes ahead when forced;
#   plain      a scene not imported from a track, and a zelka program that
#              is not there: both refused, saying so;
#   parented   a new mesh put under the Objects group with Ctrl+P (which
#              keeps a parent inverse) is added where the user sees it;
#   installed  the add-on as a user installs it: from its zip with Install...
#              (Blender 3.x; EDITS.json names the zip), or already installed
#              as an extension (4.2 and later; EDITS.json is "extension"):
#              opens the track, writes a moved house back, and a second
#              import replaces the first.
import json
import os
import shutil
import sys

import addon_utils
import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zelka_glb import ident, vertex_records  # noqa: E402

args = sys.argv[sys.argv.index("--") + 1:]
case, tool, game = args[0], args[1], args[2]
edits = json.load(open(args[3])) if len(args) > 3 and case != "installed" else []
# The add-on's module: an extension's is in the package of its repository.
EXTENSION = case == "installed" and args[3] == "extension"
MODULE = "bl_ext.user_default.io_scene_zelka" if EXTENSION else "io_scene_zelka"


def fail(text):
    raise SystemExit("FAIL: " + text)


if not EXTENSION:
    bpy.ops.wm.read_factory_settings(use_empty=True)
if case != "installed":
    addon_utils.enable("io_scene_zelka", default_set=True)
    prefs = bpy.context.preferences.addons["io_scene_zelka"].preferences
    prefs.tool = tool
    prefs.game_folder = game


def refusal(call, must_contain):
    """The message of an operator that must fail."""
    try:
        call()
    except RuntimeError as e:
        text = str(e)
        for part in must_contain:
            if part not in text:
                fail("the message %r lacks %r" % (text, part))
        print("REFUSED: " + text.replace("Error: ", "").strip())
        return text
    fail("not refused: " + repr(call))


if case == "installed":
    if EXTENSION:
        # Installed and enabled by "blender --command extension install-file
        # -e", kept in the user's preferences; the start-up file's objects go.
        if MODULE not in bpy.context.preferences.addons:
            fail("the extension is not enabled: " + ", ".join(a.module for a in bpy.context.preferences.addons))
        for o in list(bpy.context.scene.objects):
            bpy.data.objects.remove(o)
    else:
        # As a user installs it: Preferences > Add-ons > Install... with the zip.
        bpy.ops.preferences.addon_install(filepath=args[3])
        addon_utils.enable(MODULE, default_set=True)
    prefs = bpy.context.preferences.addons[MODULE].preferences
    prefs.tool = tool
    prefs.game_folder = game
elif MODULE not in bpy.context.preferences.addons:
    fail("the add-on is not enabled")

if case == "plain":
    refusal(lambda: bpy.ops.export_scene.zelka_track(), ["not imported from a Zelka track"])
    prefs.tool = game + "/no-such-zelka"
    refusal(lambda: bpy.ops.import_scene.zelka_track(track="Demo"), ["was not found at", "Preferences"])
    sys.exit(0)

# By the big file's path for one case, by the track's name for the others.
if case == "edited":
    bpy.ops.import_scene.zelka_track(filepath=game + "/Data/BigFiles/Tracks/Demo.bfp")
else:
    bpy.ops.import_scene.zelka_track(track="Demo")
if bpy.context.scene.zelka_track.name != "Demo":
    fail("the scene does not remember its track")
first_import = {o.name for o in bpy.data.objects}
materials = len(bpy.data.materials)
# The groups are named after what their models hold.
for group in ("Scenery", "Road", "Objects", "Barriers", "Cones", "Walls", "Trees"):
    if group not in first_import:
        fail("no group %s: %s" % (group, sorted(o.name for o in bpy.data.objects if o.type == 'EMPTY')))


def import_again(removed):
    """A second import of the track replaces the first: the same scene,
    the track's own names, no material twice."""
    bpy.ops.import_scene.zelka_track(track="Demo")
    names = {o.name for o in bpy.data.objects}
    if len(bpy.data.scenes) != 1 or not names <= first_import or len(names) != len(first_import) - removed:
        fail("the second import did not replace the first: %d scenes, new names %s, %d objects for %d"
             % (len(bpy.data.scenes), sorted(names - first_import)[:5], len(names), len(first_import) - removed))
    if len(bpy.data.materials) != materials:
        fail("the second import has %d materials, the first %d" % (len(bpy.data.materials), materials))
    src = bpy.context.scene.zelka_track
    if src.needs_reimport or src.summary:
        fail("the second import keeps the first one's state")


for e in edits:
    kind = e["kind"]
    obj = bpy.data.objects.get(e.get("object", ""))
    if kind == "move-vertices":
        for vi, index in vertex_records(obj.data).items():
            if index in e["ids"]:
                for k in range(3):
                    obj.data.vertices[vi].co[k] += e["offset"][k]
    elif kind == "move-line-point":
        x, y = e["near"]
        found = [v for v in obj.data.vertices if abs(v.co[0] - x) < 0.01 and abs(v.co[2] - y) < 0.01]
        if len(found) != 1:
            fail("%d vertices of %s at %s" % (len(found), obj.name, e["near"]))
        for k in range(3):
            found[0].co[k] += e["offset"][k]
    elif kind == "delete-block":
        for o in [o for o in bpy.data.objects if ident(o).get("model") == e["model"]
                  and ident(o).get("block") == e["block"] and "sub" in ident(o)]:
            bpy.data.objects.remove(o)
    elif kind in ("move-block", "rotate-block"):
        for o in bpy.data.objects:
            z = ident(o)
            if z.get("model") == e["model"] and z.get("block") == e["block"] and "sub" in z:
                if kind == "move-block":
                    for k in range(3):
                        o.location[k] += e["offset"][k]
                else:
                    o.rotation_mode = 'XYZ'
                    o.rotation_euler[1] += e["angle"]
    else:
        fail("unknown edit " + kind)

if case == "parented":
    # A new mesh (a box with one of the house's materials) at the 3D
    # cursor, made a child of the Objects group with Ctrl+P, which keeps
    # the group's inverse: Rotation 0 and Scale 1 shown.
    house = next(o for o in bpy.data.objects if ident(o).get("model") == 2 and "sub" in ident(o))
    mesh = bpy.data.meshes.new("SHED")
    mesh.from_pydata([(x, y, z) for x in (0, 4) for y in (0, 3) for z in (0, 2)], [],
                     [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)])
    mesh.materials.append(house.data.materials[0])
    shed = bpy.data.objects.new("SHED", mesh)
    bpy.context.scene.collection.objects.link(shed)
    group = bpy.data.objects["Objects"]
    shed.location = (120, 80, 0)
    shed.parent = group
    shed.matrix_parent_inverse = group.matrix_world.inverted()
    if tuple(shed.rotation_euler) != (0, 0, 0) or tuple(shed.scale) != (1, 1, 1):
        fail("the new mesh is not as Ctrl+P leaves it")

src = bpy.context.scene.zelka_track
if case in ("edited", "unedited"):
    # "Check changes" tells without writing.
    before = [open(p, "rb").read() for p in (src.bigfile, src.keep)]
    bpy.ops.zelka.check_changes()
    want = "Changes a write back makes" if case == "edited" else "No changes"
    if src.summary_title != want or not src.summary.startswith("Demo.bfp:"):
        fail("Check changes says: %s %s" % (src.summary_title, src.summary))
    if [open(p, "rb").read() for p in (src.bigfile, src.keep)] != before:
        fail("Check changes wrote the files")
if case in ("edited", "unedited", "parented"):
    bpy.ops.export_scene.zelka_track()
    if case == "unedited" and src.summary_title != "Nothing to write":
        fail("an unedited scene wrote: " + src.summary_title)
    if case != "unedited" and src.summary_title != "Written back":
        fail("the write back says: %s %s" % (src.summary_title, src.summary))
    print("SUMMARY:\n" + src.summary)
elif case == "installed":
    house = [o for o in bpy.data.objects if ident(o).get("model") == 2 and ident(o).get("block") == 2
             and "sub" in ident(o)]
    for o in house:
        o.location[0] += 5
    bpy.ops.export_scene.zelka_track()
    if src.summary_title != "Written back" or "objects moved: HOUSE0" not in src.summary:
        fail("the installed add-on's write back says: %s %s" % (src.summary_title, src.summary))
    print("SUMMARY:\n" + src.summary)
    import_again(0)
elif case == "deleted":
    # Kept unless asked, and the summary says how to ask.
    bpy.ops.zelka.check_changes()
    if "tick \"Remove deleted objects\"" not in src.summary:
        fail("the summary does not point to Remove deleted objects: " + src.summary)
    src.delete_missing = True
    bpy.ops.export_scene.zelka_track()
    if src.summary_title != "Written back":
        fail("the write back says: " + src.summary_title)
    print("SUMMARY:\n" + src.summary)
    if not src.needs_reimport:
        fail("a write back that removed a placement does not ask for a new import")
    refusal(lambda: bpy.ops.export_scene.zelka_track(), ["Import the track again"])
    import_again(1)
elif case == "refused":
    refusal(lambda: bpy.ops.export_scene.zelka_track(), ["zelka refused the write back; nothing was written"])
    if src.summary_title != "Nothing written" or "rotated" not in src.summary:
        fail("the panel does not show the refusal: %s %s" % (src.summary_title, src.summary))
elif case == "changed":
    keep = src.keep
    shutil.copyfile(keep + ".changed", keep)
    refusal(lambda: bpy.ops.export_scene.zelka_track(),
            ["Demo_Keep.bfp changed on disk since this scene was imported", "Write back anyway"])
    if not src.changed_on_disk:
        fail("the panel does not offer to write back anyway")
    bpy.ops.export_scene.zelka_track(force=True)
    if src.changed_on_disk or src.summary_title != "Written back":
        fail("the forced write back says: " + src.summary_title)
    # The files written are the scene's own from now on: a second write
    # back has nothing to do and is not refused.
    bpy.ops.export_scene.zelka_track()
    if src.summary_title != "Nothing to write":
        fail("a second write back says: " + src.summary_title)
