# The add-on's plain parts (blender/io_scene_zelka/zelka_tool.py) with
# python3 alone: finding the zelka program and the game folder, a track's
# files, the command lines for Linux and Windows paths, and reading the
# program's --json output (from the real program when its path is given:
# zelka_tool_test.py [ZELKA [RUNNER]], RUNNER running a Windows ZELKA under
# Wine).
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "blender", "io_scene_zelka"))
sys.dont_write_bytecode = True  # the source tree stays clean
import zelka_tool as zt  # noqa: E402

ZELKA = None


class FindTool(unittest.TestCase):
    def test_where_the_program_is_found(self):
        linux = {"/opt/zelka/bin/zelka", "/usr/bin/zelka"}
        windows = {"C:\\Program Files\\Zelka Ünë\\zelka.exe", "D:\\Tools\\zelka.exe"}
        folders = {"/opt/zelka/bin", "C:\\Program Files\\Zelka Ünë"}
        cases = [
            # configured, windows, search path, found
            ("/opt/zelka/bin/zelka", False, "", "/opt/zelka/bin/zelka"),
            ("/opt/zelka/bin", False, "", "/opt/zelka/bin/zelka"),
            (" /opt/zelka/bin/zelka ", False, "", "/opt/zelka/bin/zelka"),
            ("/opt/zelka/zelka", False, "/usr/bin", None),  # a wrong setting is not overridden
            ("", False, "/usr/local/bin:/usr/bin", "/usr/bin/zelka"),
            ("", False, "/usr/local/bin", None),
            ("C:\\Program Files\\Zelka Ünë\\zelka.exe", True, "", "C:\\Program Files\\Zelka Ünë\\zelka.exe"),
            ("C:\\Program Files\\Zelka Ünë", True, "", "C:\\Program Files\\Zelka Ünë\\zelka.exe"),
            ("", True, "C:\\Windows;\"D:\\Tools\"", "D:\\Tools\\zelka.exe"),
            ("", True, "C:\\Windows", None),
        ]
        for configured, win, path, want in cases:
            with self.subTest(configured=configured, path=path):
                files = windows if win else linux
                found = zt.find_tool(configured, windows=win, search_path=path,
                                     isfile=files.__contains__, isdir=folders.__contains__)
                self.assertEqual(found, want)

    def test_not_found_says_where_to_set_it(self):
        self.assertIn("Preferences > Add-ons", zt.tool_not_found_message(""))
        self.assertIn("PATH", zt.tool_not_found_message(""))
        self.assertIn("/no/zelka", zt.tool_not_found_message("/no/zelka"))
        # The add-on as each Blender lists it under Preferences > Add-ons.
        for version, name in (((3, 4, 1), "Import-Export: Zelka Track"), ((4, 1, 0), "Import-Export: Zelka Track"),
                              ((4, 2, 0), "Zelka Track"), ((5, 2, 2), "Zelka Track")):
            with self.subTest(version=version):
                self.assertEqual(zt.listed_name(version), name)
                self.assertIn("Add-ons > %s > " % name, zt.tool_not_found_message("", zt.listed_name(version)))


class GameFolder(unittest.TestCase):
    def test_settings_file_values(self):
        text = "\n".join([
            "[Settings]", "ZelkaLocation=/wrong/section",
            "[Preferences]", "Other=1",
            "ZelkaLocation=\"/home/a b/Zelka, \\xe9t\\xe9 \\\"q\\\" ;x\\\\y\\tz\"",
            "[Folders]", "x=2",
        ])
        cases = [
            ("Preferences", "ZelkaLocation", "/home/a b/Zelka, été \"q\" ;x\\y\tz"),
            ("Preferences", "Other", "1"),
            ("Settings", "ZelkaLocation", "/wrong/section"),
            ("Preferences", "Missing", None),
            ("Nowhere", "x", None),
        ]
        for section, key, want in cases:
            with self.subTest(section=section, key=key):
                self.assertEqual(zt.read_ini_value(text, section, key), want)
        self.assertEqual(zt.read_ini_value("[General]\nGameDirectory=C:\\\\Games\\\\Zelka\\\\zelka.exe\n",
                                           "General", "GameDirectory"), "C:\\Games\\Zelka\\zelka.exe")
        self.assertEqual(zt.read_ini_value("[P]\nk=Ünë/Straße ; a comment\n", "P", "k"), "Ünë/Straße")

    def test_linux_editor_setting_then_machine_record(self):
        user = "/home/u/.config/RuvedAdoravAdozavud/ZelkaEditor.conf"
        xdg = "/x/cfg/RuvedAdoravAdozavud/ZelkaEditor.conf"
        machine = "/etc/xdg/Quillfern/Zelka.conf"
        cases = [
            ({user: "[Preferences]\nZelkaLocation=/games/Zelka Ünë\n"}, {}, "/games/Zelka Ünë"),
            ({xdg: "[Preferences]\nZelkaLocation=/x/zelka\n"}, {"XDG_CONFIG_HOME": "/x/cfg"}, "/x/zelka"),
            ({user: "[Preferences]\nZelkaLocation=\n", machine: "[General]\nGameDirectory=/opt/zelka/zelka.exe\n"},
             {}, "/opt/zelka"),
            ({}, {}, ""),
        ]
        for files, env, want in cases:
            with self.subTest(env=env, files=sorted(files)):
                environ = dict({"HOME": "/home/u"}, **env)
                self.assertEqual(zt.editor_game_folder(windows=False, environ=environ, read_file=files.get), want)

    def test_windows_registry(self):
        user = ("HKEY_CURRENT_USER", "Software\\RuvedAdoravAdozavud\\ZelkaEditor\\Preferences", "ZelkaLocation")
        machine = ("HKEY_LOCAL_MACHINE", "SOFTWARE\\Quillfern\\Zelka", "GameDirectory")
        cases = [
            ({user: "D:\\Spiele\\Zelka Ünë", machine: "C:\\Zelka\\zelka.exe"}, "D:\\Spiele\\Zelka Ünë"),
            ({machine: "C:\\Program Files (x86)\\Zelka\\zelka.exe"}, "C:\\Program Files (x86)\\Zelka"),
            ({}, ""),
        ]
        for values, want in cases:
            with self.subTest(values=values):
                got = zt.editor_game_folder(windows=True, read_registry=lambda *k: values.get(k))
                self.assertEqual(got, want)


class TrackFiles(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        # A game folder copied from Windows: folders in other letter case.
        self.game = os.path.join(self.dir, "Zelka Ünë")
        for f in ("data/bigfiles/TRACKS/Demo.bfp", "data/bigfiles/TRACKS/Hill Climb.BFP",
                  "data/bigfiles/TRACKS/notes.txt", "data/bigfiles/data/Demo_Keep.bfp", "data/bfas/Demo.bfa",
                  "elsewhere/Mine.bfp", "elsewhere/Mine_Keep.bfp"):
            path = os.path.join(self.game, f)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "wb").close()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def at(self, path):
        return os.path.join(self.game, path)

    def test_by_name_as_the_editor_finds_them(self):
        self.assertEqual(zt.track_names(self.game), ["Demo", "Hill Climb"])
        self.assertEqual(zt.track_names(self.at("nothing")), [])
        files = zt.track_files_by_name(self.game, "Demo")
        self.assertEqual(files, zt.TrackFiles("Demo", self.at("data/bigfiles/TRACKS/Demo.bfp"),
                                              self.at("data/bigfiles/data/Demo_Keep.bfp"),
                                              self.at("data/bfas/Demo.bfa")))

    def test_by_a_chosen_file(self):
        demo = zt.track_files_by_name(self.game, "Demo")
        cases = [
            (self.at("data/bigfiles/TRACKS/Demo.bfp"), demo),
            (self.at("data/bigfiles/data/Demo_Keep.bfp"), demo),
            (self.at("elsewhere/Mine.bfp"),
             zt.TrackFiles("Mine", self.at("elsewhere/Mine.bfp"), self.at("elsewhere/Mine_Keep.bfp"),
                           self.at("elsewhere/Mine.bfa"))),
        ]
        for chosen, want in cases:
            with self.subTest(chosen=chosen):
                self.assertEqual(zt.track_files_for(chosen), want)


class CommandLines(unittest.TestCase):
    def test_argument_lists_for_linux_and_windows_paths(self):
        win_track = "C:\\Spiele\\Zelka Rennen Ünë\\Data\\BigFiles\\Tracks\\Dämo.bfp"
        win_keep = "C:\\Spiele\\Zelka Rennen Ünë\\Data\\BigFiles\\Data\\Dämo_Keep.bfp"
        win_glb = "C:\\Users\\Jörg\\AppData\\Local\\Temp\\zelka-x1\\Dämo.glb"
        cases = [
            (zt.export_command("/usr/bin/zelka", "/g/Zelka Ünë/Demo.bfp", "/tmp/z/Demo.glb",
                               keep="/g/Zelka Ünë/Demo_Keep.bfp", archive="/g/a b/Demo.bfa", windows=False),
             ["/usr/bin/zelka", "export-gltf", "/g/Zelka Ünë/Demo.bfp", "/tmp/z/Demo.glb",
              "--textures", "/g/a b/Demo.bfa", "--keep", "/g/Zelka Ünë/Demo_Keep.bfp", "--json"]),
            (zt.export_command("zelka", "-odd.bfp", "/tmp/z/o.glb", windows=False),
             ["zelka", "export-gltf", "./-odd.bfp", "/tmp/z/o.glb", "--json"]),
            (zt.write_back_command("D:\\Zelka Tool\\zelka.exe", win_track, win_glb, keep=win_keep, dry_run=True,
                                   windows=True),
             ["D:\\Zelka Tool\\zelka.exe", "import-gltf", win_track, win_glb, "--in-place", "--keep", win_keep,
              "--dry-run", "--json"]),
            (zt.write_back_command("zelka.exe", "\\\\server\\share\\T.bfp", "-x.glb", force=True, windows=True),
             ["zelka.exe", "import-gltf", "\\\\server\\share\\T.bfp", ".\\-x.glb", "--in-place", "--force",
              "--json"]),
            (zt.write_back_command("/usr/bin/zelka", "/g/T.bfp", "/tmp/e.glb", delete_missing=True, windows=False),
             ["/usr/bin/zelka", "import-gltf", "/g/T.bfp", "/tmp/e.glb", "--in-place", "--delete-missing",
              "--json"]),
        ]
        for got, want in cases:
            with self.subTest(want=want):
                self.assertEqual(got, want)

    def test_a_write_back_that_changes_ids_asks_for_a_new_import(self):
        cases = [
            ({}, False),
            ({"verticesAdded": 0, "placementsAdded": [], "placementsRemoved": []}, False),
            ({"verticesAdded": 3}, True),
            ({"placementsAdded": ["Objects/HOUSE0 at (300, 396, -1)"]}, True),
            ({"objectsAdded": ["Objects/SHED (14 vertices, 12 faces, new block 4)"]}, True),
            ({"placementsRemoved": ["Objects/HOUSE0 (block 2)"]}, True),
        ]
        for summary, want in cases:
            with self.subTest(summary=summary):
                self.assertEqual(zt.adds_vertices({"summary": summary}), want)

    def test_arguments_reach_the_program_as_they_are(self):
        # A stand-in for zelka that prints the arguments it got.
        odd = ["/tmp/a b/it's \"quoted\" $HOME `x` ; & | Ünë.bfp", "--json"]
        result = zt.run_tool([sys.executable, "-c",
                              "import json, sys; print(json.dumps({'ok': True, 'args': sys.argv[1:]}))"] + odd)
        self.assertTrue(result.ok)
        self.assertEqual(result.summary["args"], odd)


class ReadingOutput(unittest.TestCase):
    def test_results(self):
        refusal = {"ok": False, "error": "Objects/HOUSE0 was rotated or scaled",
                   "bigfile": {"name": "Demo.bfp", "digest": "fnv1a64:1:2"}}
        cases = [
            # exit code, stdout, stderr, ok, error text
            (0, '{"ok": true, "lines": ["Demo.bfp: no changes"]}\n', "", True, None),
            (0, 'noise\n{"ok": true}\n', "warning: x\n", True, None),
            (1, json.dumps(refusal) + "\n", "error: Objects/HOUSE0 was rotated or scaled\n", False,
             "Objects/HOUSE0 was rotated or scaled"),
            (1, "", "warning: w\nerror: cannot read Demo.bfp\n", False, "cannot read Demo.bfp"),
            (2, "", "zelka: unknown option --in-place\nusage:\n", False,
             "the zelka program does not understand this command (an older version?): "
             "zelka: unknown option --in-place"),
            (0, "{broken\n", "", False, "{broken"),
            (139, "", "", False, "zelka ended with exit code 139"),
        ]
        for code, out, err, ok, error in cases:
            with self.subTest(out=out, err=err):
                r = zt.ToolResult(code, out, err)
                self.assertEqual(r.ok, ok)
                if error is not None:
                    self.assertEqual(r.error_text(), error)

    def test_files_changed_on_disk(self):
        now = {"bigfile": {"name": "Demo.bfp", "digest": "A2"}, "keep": {"name": "Demo_Keep.bfp", "digest": "K1"}}
        cases = [
            ({"bigfile": "A1", "keep": "K1"}, ["Demo.bfp"]),
            ({"bigfile": "A2", "keep": "K1"}, []),
            ({"bigfile": "A1", "keep": "K0"}, ["Demo.bfp", "Demo_Keep.bfp"]),
            ({"bigfile": "", "keep": ""}, []),
        ]
        for remembered, want in cases:
            with self.subTest(remembered=remembered):
                self.assertEqual(zt.changed_on_disk(remembered, now), want)
        self.assertEqual(zt.changed_on_disk({"bigfile": "A1"}, None), [])

    def test_deleted_objects_kept_say_how_to_remove_them(self):
        lines = ["Demo.bfp:", "  vertices moved: 0",
                 "  not in the glTF (deleted in Blender?), kept as they are: Objects/HOUSE0 (block 2)",
                 "Demo_Keep.bfp: no changes",
                 "  lines not in the glTF (deleted in Blender?), kept as they are: Racing Line"]
        hinted = lines[:3] + [zt.DELETION_HINT] + lines[3:]
        cases = [
            # objects missing, "Remove deleted objects" on, lines
            (["Objects/HOUSE0 (block 2)"], False, hinted),
            (["Objects/HOUSE0 (block 2)"], True, lines),
            ([], False, lines),
        ]
        for missing, deleting, want in cases:
            with self.subTest(missing=missing, deleting=deleting):
                summary = {"lines": lines, "summary": {"objectsMissing": missing}}
                self.assertEqual(zt.summary_lines(summary, deleting), want)
        self.assertIn("\"Remove deleted objects\"", zt.DELETION_HINT)

    def test_long_lines_wrap_keeping_their_indent(self):
        text = "Demo.bfp:\n  objects moved: " + ", ".join("HOUSE0.%03d (Objects/HOUSE0, block %d)" % (k, k)
                                                          for k in range(1, 4))
        got = zt.wrapped(text, 40)
        self.assertEqual(got[0], "Demo.bfp:")
        self.assertTrue(all(len(line) <= 40 for line in got), got)
        self.assertTrue(all(line.startswith("    ") for line in got[2:]), got)
        self.assertEqual(" ".join(line.strip() for line in got[1:]), text.splitlines()[1].strip())
        self.assertEqual(zt.wrapped("a\n\nb", 40), ["a", "", "b"])

    def test_only_options_the_operator_has(self):
        available = {"export_format": {"GLB", "GLTF_SEPARATE"}, "export_extras": None, "export_yup": None,
                     "export_vertex_color": {"MATERIAL", "ACTIVE"}}
        got = zt.supported_options(zt.EXPORT_OPTIONS, available)
        self.assertEqual(got, {"export_format": "GLB", "export_extras": True, "export_yup": True})


class RealTool(unittest.TestCase):
    """The program's --json output read back, with paths of the system the
    program is built for: a Windows zelka.exe runs under Wine (given as
    ZELKA_TEST_RUNNER) and gets Windows paths (drive letter, spaces,
    letters beyond ASCII)."""

    def setUp(self):
        self.tool = os.environ.get("ZELKA_TEST_TOOL")
        if not self.tool:
            self.skipTest("needs the zelka program")
        self.runner = os.environ.get("ZELKA_TEST_RUNNER")
        self.windows = bool(self.runner)
        self.dir = tempfile.mkdtemp()
        self.game = os.path.join(self.dir, "Zelka Spiele Ünë")
        subprocess.run(self.command([self.tool, "synth", self.path(self.game)]), check=True,
                       stdout=subprocess.DEVNULL)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, path):
        """path as the program's system writes it (Wine shows / as Z:)."""
        return "Z:" + path.replace("/", "\\") if self.windows else path

    def command(self, args):
        return ([self.runner] if self.runner else []) + args

    def run_tool(self, args):
        return zt.run_tool(self.command(args))

    def test_export_and_dry_run_summaries(self):
        data = os.path.join(self.game, "Data")
        if not self.windows:
            # A folder whose name is not UTF-8 (Linux allows any bytes).
            odd = os.path.join(self.game, os.fsdecode(b"Zelka \xff \xc3\xbc"))
            os.rename(data, odd)
            data = odd
        track = self.path(os.path.join(data, "BigFiles", "Tracks", "Demo.bfp"))
        keep = self.path(os.path.join(data, "BigFiles", "Data", "Demo_Keep.bfp"))
        glb = self.path(os.path.join(self.dir, "Demo.glb"))
        exported = self.run_tool(zt.export_command(self.tool, track, glb, keep=keep, windows=self.windows))
        self.assertTrue(exported.ok, exported.stderr)
        self.assertEqual(exported.summary["summary"]["meshes"], 8)
        self.assertEqual(exported.summary["bigfile"]["name"], "Demo.bfp")
        if self.windows:
            self.assertEqual(exported.summary["bigfile"]["path"], track)
        else:
            self.assertTrue(exported.summary["bigfile"]["path"].endswith(
                "Zelka \ufffd \u00fc/BigFiles/Tracks/Demo.bfp"))
        digests = {role: exported.summary[role]["digest"] for role in ("bigfile", "keep")}
        checked = self.run_tool(zt.write_back_command(self.tool, track, glb, keep=keep, dry_run=True,
                                                      windows=self.windows))
        self.assertTrue(checked.ok, checked.stderr)
        self.assertTrue(checked.summary["dryRun"])
        self.assertEqual(zt.summary_lines(checked.summary), ["Demo.bfp: no changes", "Demo_Keep.bfp: no changes"])
        self.assertFalse(zt.has_changes(checked.summary))
        self.assertEqual(zt.changed_on_disk(digests, checked.summary), [])
        # The keep file changed on disk: the refusal carries the digests.
        keep_file = os.path.join(data, "BigFiles", "Data", "Demo_Keep.bfp")
        with open(keep_file, "ab") as f:
            f.write(b"\0")
        refused = self.run_tool(zt.write_back_command(self.tool, track, glb, keep=keep, windows=self.windows))
        self.assertFalse(refused.ok)
        self.assertIn("digest differs", refused.error_text())
        self.assertEqual(zt.changed_on_disk(digests, refused.summary), ["Demo_Keep.bfp"])
        self.assertFalse(os.path.exists(os.path.join(data, "BigFiles", "Data", zt.BACKUP_FOLDER)))


if __name__ == "__main__":
    # zelka_tool_test.py [ZELKA [RUNNER]]
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        os.environ["ZELKA_TEST_TOOL"] = os.path.abspath(sys.argv.pop(1))
        if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
            os.environ["ZELKA_TEST_RUNNER"] = sys.argv.pop(1)
    unittest.main()
