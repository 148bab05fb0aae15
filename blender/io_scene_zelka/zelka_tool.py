# The parts of the add-on that need no Blender: finding the zelka tool, the
# game folder and a track's files; the tool's command lines; running it and
# reading its --json summaries. Plain Python, so that python3 alone tests it.

import json
import ntpath
import os
import posixpath
import subprocess
import sys
import textwrap
from collections import namedtuple

IS_WINDOWS = sys.platform.startswith("win")

# Where the editor keeps its settings (QSettings of "RuvedAdoravAdozavud",
# "ZelkaEditor"): the game folder is "ZelkaLocation" of "Preferences".
SETTINGS_ORGANIZATION = "RuvedAdoravAdozavud"
SETTINGS_APPLICATION = "ZelkaEditor"
SETTINGS_SECTION = "Preferences"
SETTINGS_KEY = "ZelkaLocation"
# The game's own machine-wide record of where it is installed: the path of a
# file in the game folder.
MACHINE_ORGANIZATION = "Quillfern"
MACHINE_APPLICATION = "Zelka"
MACHINE_KEY = "GameDirectory"

BACKUP_FOLDER = "ZelkaEditor Backups"


class ZelkaError(Exception):
    """A failure to tell the user as it is."""


def _path_module(windows):
    return ntpath if windows else posixpath


def tool_name(windows=IS_WINDOWS):
    return "zelka.exe" if windows else "zelka"


def find_tool(configured="", windows=IS_WINDOWS, search_path=None, isfile=os.path.isfile, isdir=os.path.isdir):
    """The zelka program: the one configured (the program, or a folder
    holding it), else the one on the search path (PATH unless search_path is
    given). None when there is none."""
    paths = _path_module(windows)
    name = tool_name(windows)
    configured = (configured or "").strip()
    if configured:
        configured = paths.expanduser(configured)
        if isdir(configured):
            configured = paths.join(configured, name)
        return configured if isfile(configured) else None
    if search_path is None:
        search_path = os.environ.get("PATH", "")
    for folder in search_path.split(";" if windows else ":"):
        folder = folder.strip().strip('"') if windows else folder
        candidate = paths.join(folder, name)
        if folder and isfile(candidate):
            return candidate
    return None


# The add-on as the Add-ons list names it: with its category up to Blender
# 4.1, by its name alone from 4.2 on (an extension or not).
LISTED_NAME_LEGACY = "Import-Export: Zelka Track"
LISTED_NAME = "Zelka Track"


def listed_name(version):
    """The add-on's name in Preferences > Add-ons of Blender version (a
    tuple)."""
    return LISTED_NAME if tuple(version) >= (4, 2, 0) else LISTED_NAME_LEGACY


def tool_not_found_message(configured="", addon_name=LISTED_NAME_LEGACY):
    configured = (configured or "").strip()
    where = ("Edit > Preferences > Add-ons > %s > "
             "\"zelka program\"" % addon_name)
    if configured:
        return "The zelka program was not found at %s: choose %s in %s" % (configured, tool_name(), where)
    return ("The zelka program (%s) is not on the search path (PATH): choose it in %s"
            % (tool_name(), where))


# The editor's settings file (QSettings' INI format).

def _ini_unescape(text):
    """A value as QSettings writes it: quoted when it must be, with C-like
    escapes (\\x for a character by its code, written by older Qt)."""
    text = text.strip()
    if text.startswith("@@"):
        text = text[1:]
    out = []
    quoted = False
    i = 0
    simple = {"\\": "\\", '"': '"', "'": "'", "n": "\n", "t": "\t", "r": "\r",
              "a": "\a", "b": "\b", "f": "\f", "v": "\v", "0": "\0", "?": "?", ";": ";", ",": ","}
    kept = 0  # what a closing quote protects from the trimming at the end
    while i < len(text):
        c = text[i]
        if c == '"':
            quoted = not quoted
            kept = len(out)
        elif c == "\\" and i + 1 < len(text):
            e = text[i + 1]
            if e == "x":
                j = i + 2
                while j < len(text) and j < i + 6 and text[j] in "0123456789abcdefABCDEF":
                    j += 1
                if j > i + 2:
                    out.append(chr(int(text[i + 2:j], 16)))
                i = j
                continue
            out.append(simple.get(e, e))
            i += 1
        elif c == ";" and not quoted:
            break
        else:
            out.append(c)
        i += 1
    return "".join(out[:kept]) + "".join(out[kept:]).rstrip()


def read_ini_value(text, section, key):
    """The value of key in [section] of an INI text as QSettings writes it;
    None when it is not there."""
    current = None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
            continue
        if current != section or "=" not in line:
            continue
        name, value = line.split("=", 1)
        if name.strip() == key:
            return _ini_unescape(value)
    return None


def _cut_at_last_separator(value, windows):
    """The folder of the path value (the machine-wide record names a file)."""
    at = value.rfind("\\")
    if not windows:
        at = max(at, value.rfind("/"))
    return value[:at] if at >= 0 else ""


def _read_file(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return None


def _read_registry(root_name, key, value):
    """A string value of the Windows registry, None when there is none."""
    try:
        import winreg
    except ImportError:
        return None
    root = getattr(winreg, root_name)
    views = [0]
    if root_name == "HKEY_LOCAL_MACHINE":
        # The game is a 32-bit program: its machine-wide key may be in the
        # 32-bit view of the registry.
        views = [winreg.KEY_WOW64_64KEY, winreg.KEY_WOW64_32KEY]
    for view in views:
        try:
            with winreg.OpenKey(root, key, 0, winreg.KEY_READ | view) as k:
                data, kind = winreg.QueryValueEx(k, value)
                if kind in (winreg.REG_SZ, winreg.REG_EXPAND_SZ) and data:
                    return data
        except OSError:
            continue
    return None


def editor_game_folder(windows=IS_WINDOWS, environ=None, read_file=_read_file, read_registry=_read_registry):
    """The game folder as the editor finds it: the one set in the editor,
    else the game's machine-wide record. "" when neither is set."""
    if windows:
        stored = read_registry("HKEY_CURRENT_USER", "Software\\%s\\%s\\%s" % (
            SETTINGS_ORGANIZATION, SETTINGS_APPLICATION, SETTINGS_SECTION), SETTINGS_KEY)
        if stored:
            return stored
        machine = read_registry("HKEY_LOCAL_MACHINE", "SOFTWARE\\%s\\%s" % (
            MACHINE_ORGANIZATION, MACHINE_APPLICATION), MACHINE_KEY)
        return _cut_at_last_separator(machine, True) if machine else ""
    environ = os.environ if environ is None else environ
    home = environ.get("HOME") or os.path.expanduser("~")
    config = environ.get("XDG_CONFIG_HOME") or posixpath.join(home, ".config")
    text = read_file(posixpath.join(config, SETTINGS_ORGANIZATION, SETTINGS_APPLICATION + ".conf"))
    stored = read_ini_value(text, SETTINGS_SECTION, SETTINGS_KEY) if text else None
    if stored:
        return stored
    for folder in (environ.get("XDG_CONFIG_DIRS") or "/etc/xdg").split(":"):
        text = read_file(posixpath.join(folder, MACHINE_ORGANIZATION, MACHINE_APPLICATION + ".conf"))
        machine = read_ini_value(text, "General", MACHINE_KEY) if text else None
        if machine:
            return _cut_at_last_separator(machine, False)
    return ""


# A track's files, found as the editor finds them.

TrackFiles = namedtuple("TrackFiles", "name bigfile keep archive")


def resolve(path):
    """path, or where it is when its folders differ in letter case (a game
    folder copied from Windows); path unchanged when nothing matches."""
    if not path or os.path.exists(path):
        return path
    drive, rest = os.path.splitdrive(path)
    parts = [p for p in rest.replace("\\", "/").split("/") if p]
    built = drive + ("/" if rest.startswith(("/", "\\")) else "")
    for part in parts:
        exact = os.path.join(built, part) if built else part
        if os.path.exists(exact):
            built = exact
            continue
        try:
            names = os.listdir(built or ".")
        except OSError:
            return path
        match = [n for n in names if n.lower() == part.lower()]
        if not match:
            return path
        built = os.path.join(built, match[0]) if built else match[0]
    return built


def _game_path(game_folder, *parts):
    return resolve(os.path.join(game_folder, *parts))


def tracks_folder(game_folder):
    return _game_path(game_folder, "Data", "BigFiles", "Tracks")


def track_names(game_folder):
    """Names of the tracks of a game folder (its big files), sorted."""
    try:
        files = os.listdir(tracks_folder(game_folder)) if game_folder else []
    except OSError:
        return []
    return sorted(f[:-4] for f in files if f.lower().endswith(".bfp") and len(f) > 4)


def track_files_by_name(game_folder, name):
    """The files of track name in a game folder: Data/BigFiles/Tracks/NAME.bfp,
    Data/BigFiles/Data/NAME_Keep.bfp and Data/BFAs/NAME.bfa."""
    return TrackFiles(name,
                      _game_path(game_folder, "Data", "BigFiles", "Tracks", name + ".bfp"),
                      _game_path(game_folder, "Data", "BigFiles", "Data", name + "_Keep.bfp"),
                      _game_path(game_folder, "Data", "BFAs", name + ".bfa"))


def is_keep_file(path):
    return "_keep" in os.path.basename(path).lower()


def track_files_for(path):
    """The files of the track whose big file (or keep file) is path: in a
    game folder those of its track; elsewhere NAME_Keep.bfp and NAME.bfa
    beside it."""
    folder, file = os.path.split(os.path.abspath(path))
    stem = os.path.splitext(file)[0]
    if is_keep_file(file):
        at = stem.lower().rfind("_keep")
        stem = stem[:at]
    up = folder
    for want in ("data" if is_keep_file(file) else "tracks", "bigfiles", "data"):
        up, part = os.path.split(up)
        if part.lower() != want:
            up = None
            break
    if up:
        return track_files_by_name(up, stem)
    if is_keep_file(file):
        return TrackFiles(stem, resolve(os.path.join(folder, stem + ".bfp")), os.path.abspath(path),
                          resolve(os.path.join(folder, stem + ".bfa")))
    return TrackFiles(stem, os.path.abspath(path), resolve(os.path.join(folder, stem + "_Keep.bfp")),
                      resolve(os.path.join(folder, stem + ".bfa")))


# The tool's command lines: argument lists, never a shell string, so that
# spaces, quotes and any letters in paths reach the tool as they are.

def _argument(path, windows):
    """A path as an argument: never one that the tool would take for an
    option."""
    paths = _path_module(windows)
    return path if paths.isabs(path) else paths.join(paths.curdir, path)


def export_command(tool, bigfile, glb, keep=None, archive=None, windows=IS_WINDOWS):
    args = [tool, "export-gltf", _argument(bigfile, windows), _argument(glb, windows)]
    if archive:
        args += ["--textures", _argument(archive, windows)]
    if keep:
        args += ["--keep", _argument(keep, windows)]
    return args + ["--json"]


def write_back_command(tool, bigfile, glb, keep=None, dry_run=False, force=False, delete_missing=False,
                       windows=IS_WINDOWS):
    args = [tool, "import-gltf", _argument(bigfile, windows), _argument(glb, windows), "--in-place"]
    if keep:
        args += ["--keep", _argument(keep, windows)]
    if dry_run:
        args.append("--dry-run")
    if force:
        args.append("--force")
    if delete_missing:
        args.append("--delete-missing")
    return args + ["--json"]


# Running the tool and reading what it says.

class ToolResult:
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.summary = parse_json_output(stdout)

    @property
    def ok(self):
        return self.returncode == 0 and bool(self.summary) and self.summary.get("ok") is True

    def error_text(self):
        """What went wrong, as the tool said it."""
        if self.summary and self.summary.get("error"):
            return self.summary["error"]
        errors = [line[len("error: "):] for line in self.stderr.splitlines() if line.startswith("error: ")]
        if errors:
            return "; ".join(errors)
        if self.returncode == 2:
            return ("the zelka program does not understand this command (an older version?): %s"
                    % self.stderr.strip().splitlines()[0] if self.stderr.strip() else "usage error")
        text = self.stderr.strip() or self.stdout.strip()
        return text or "zelka ended with exit code %d" % self.returncode

    def warnings(self):
        return [line for line in self.stderr.splitlines() if line.startswith("warning: ")]


def parse_json_output(stdout):
    """The JSON object the tool printed with --json (the last line that is
    one), None when there is none."""
    for line in reversed(stdout.splitlines()):
        line = line.strip()
        if line.startswith("{"):
            try:
                value = json.loads(line)
            except ValueError:
                return None
            return value if isinstance(value, dict) else None
    return None


def run_tool(args, runner=subprocess.run):
    """Runs the tool; a ToolResult. OSError when it cannot be started."""
    options = {}
    if IS_WINDOWS:
        # No console window flashing up over Blender's.
        options["creationflags"] = getattr(subprocess, "CREATE_NO_WINDOW", 0)
    done = runner(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options)
    return ToolResult(done.returncode, done.stdout.decode("utf-8", "replace"),
                      done.stderr.decode("utf-8", "replace"))


def changed_on_disk(remembered, summary):
    """Names of the files whose digest now differs from the one remembered
    at the import (remembered: {"bigfile": digest, "keep": digest})."""
    names = []
    for role in ("bigfile", "keep"):
        now = (summary or {}).get(role) or {}
        before = remembered.get(role)
        if before and now.get("digest") and now["digest"] != before:
            names.append(now.get("name") or role)
    return names


# Told under a summary that names objects deleted in Blender and kept.
DELETION_HINT = ("  to remove them from the track: tick \"Remove deleted objects\" in the Zelka panel "
                 "(3D View > Sidebar > Zelka) and write back again")


def summary_lines(summary, deleting=False):
    """The tool's summary, one line per change; where it keeps objects
    deleted in Blender (deleting: whether "Remove deleted objects" was on),
    how to remove them."""
    lines = list((summary or {}).get("lines") or [])
    missing = ((summary or {}).get("summary") or {}).get("objectsMissing")
    if missing and not deleting:
        at = next((i + 1 for i, line in enumerate(lines) if "deleted in Blender?" in line
                   and not line.lstrip().startswith("lines ")), len(lines))
        lines.insert(at, DELETION_HINT)
    return lines


def wrapped(text, width):
    """text as lines of at most width characters (where words allow),
    each line's indent kept on the lines it wraps into."""
    out = []
    width = max(int(width), 16)
    for line in text.splitlines():
        indent = line[:len(line) - len(line.lstrip())]
        out += textwrap.wrap(line, width, subsequent_indent=indent + "  ", break_on_hyphens=False) or [""]
    return out


def has_changes(summary):
    s = (summary or {}).get("summary") or {}
    return bool(s.get("trackChanged") or s.get("keepChanged"))


def adds_vertices(summary):
    """Whether a write back added vertices, placements or objects, or removed
    placements: the ids of the game's files then no longer match the scene
    it came from (a copy would be added again, a block number would name
    another placement)."""
    s = (summary or {}).get("summary") or {}
    return ((s.get("verticesAdded") or 0) > 0 or bool(s.get("placementsAdded"))
            or bool(s.get("objectsAdded")) or bool(s.get("placementsRemoved")))


# The settings of Blender's glTF operators that the round trip needs; an
# operator gets only those its version has (supported_options).

IMPORT_OPTIONS = {
    # Corners at one position are one vertex, and move together.
    "merge_vertices": True,
    # Debian's Blender 3.4 fails with the default "Use Normal Data".
    "import_shading": "FLAT",
}

EXPORT_OPTIONS = {
    "export_format": "GLB",
    # The ids the tool finds objects, meshes and the source files by.
    "export_extras": True,
    "export_yup": True,
    # The keep file's lines are loose edges.
    "use_mesh_edges": True,
    "use_mesh_vertices": False,
    "export_draco_mesh_compression_enable": False,
    # Normals would split vertices at every flat face.
    "export_normals": False,
    "export_tangents": False,
    # Both UV maps: the U/Vs and the vertex ids.
    "export_texcoords": True,
    "export_materials": "EXPORT",
    # The tool reads no images back: leaving them out saves time.
    "export_image_format": "NONE",
    "export_colors": False,
    "export_vertex_color": "NONE",
    "export_attributes": False,
    "export_apply": False,
    "use_selection": False,
    "use_visible": False,
    "use_renderable": False,
    "use_active_collection": False,
    "use_active_scene": True,
    "export_cameras": False,
    "export_lights": False,
    "export_animations": False,
    "export_skins": False,
    "export_morph": False,
    "export_gpu_instances": False,
}


def supported_options(wanted, available):
    """wanted, less the options the running operator does not have.
    available: {option name: the values a choice takes, or None for any}."""
    options = {}
    for name, value in wanted.items():
        if name not in available:
            continue
        choices = available[name]
        if choices is not None and value not in choices:
            continue
        options[name] = value
    return options
