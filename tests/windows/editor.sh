#!/usr/bin/env bash
# The Windows editor under Wine, beside the Linux editor on the same track:
#   tests/windows/editor.sh LINUX_BUILD WINDOWS_BUILD
# Needs an X display (xvfb-run) with OpenGL. Each check prints "ok: ..." or
# "FAILED: ..."; the script exits non-zero when one failed.
#  1. The settings come from the registry: the game folder from the game's
#     machine-wide key (in the 32-bit view, where the game's setup writes
#     it), the autosave period from the editor's own key.
#  2. A start on the Demo track with textures and --screenshot: the picture
#     has the Linux editor's size, and its 3D view draws the same track.
#     The same start with the point editor open (--command 32780): its edit
#     fields show their text as the Linux editor's do.
#  3. Save Track (--save-track) after an edit writes the same bytes as the
#     Linux editor, and keeps a backup of the file it replaced.
#  4. An edit autosaved by an editor that is then killed is offered at the
#     next start and, recovered with a click and saved, gives the same bytes.
set -uo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$windows/wine-run
editor_exe=$windows/src/app/zelka-editor.exe
zelka_exe=$windows/src/cli/zelka.exe
editor_linux=$linux/src/app/zelka-editor
# Wine hands the environment on to Windows programs: the Windows editor
# takes its own (windows) platform, not the one set for the Linux tests.
unset QT_QPA_PLATFORM
export WINEPREFIX
WINEPREFIX=$(sed -n "s/^WINEPREFIX='\(.*\)'$/\1/p" "$wine_run")

failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# A folder with spaces and letters beyond ASCII, as Windows users have them.
work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k >/dev/null 2>&1 || true' EXIT
base="$work/Zelka Spiele Ünë"
mkdir -p "$base"
# The Linux editor with settings and data of its own (no window geometry
# or unsaved work of other runs).
linux_editor() {
  XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb timeout 120 "$editor_linux" "$@" \
    >/dev/null 2>&1
}
# The Windows form of a Linux path (Wine's Z: drive).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The editor's per-user data in the Wine prefix, and its registry keys.
user_key='HKCU\Software\RuvedAdoravAdozavud\ZelkaEditor'
machine_key='HKLM\SOFTWARE\Quillfern\Zelka'
reg() { "$wine_run" reg "$@" >/dev/null 2>&1; }
recovery_root() { find "$WINEPREFIX/drive_c/users" -type d -path '*RuvedAdoravAdozavud/ZelkaEditor/recovery' 2>/dev/null | head -1; }
manifests() { local r; r=$(recovery_root); [ -n "$r" ] && find "$r" -name 'manifest*' 2>/dev/null; }

"$wine_run" "$zelka_exe" synth "$(winpath "$base/game")" >/dev/null || { fail "zelka.exe synth"; exit 1; }
game="$base/game"
keep=Data/BigFiles/Data/Demo_Keep.bfp
track=Data/BigFiles/Tracks/Demo.bfp

# --- 1 and 2: settings from the registry, and the picture -----------------
reg delete "$user_key" /f
# Where the game's (32-bit) setup writes it: the registry's 32-bit view.
reg add "$machine_key" /v GameDirectory /t REG_SZ /d "$(winpath "$game")\\" /reg:32 /f
reg add "$user_key\\Preferences" /v AutosaveSeconds /t REG_DWORD /d 1 /f
# Wine's own visual style, as a desktop's Wine has it: a prefix made
# without a display may come up with none (classic frames), which the
# picture comparison would take for a difference of the editor's.
theme_key='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
reg add "$theme_key" /v ThemeActive /t REG_SZ /d 1 /f
reg add "$theme_key" /v DllName /t REG_SZ /d 'C:\windows\resources\themes\light\light.msstyles' /f
reg add "$theme_key" /v ColorName /t REG_SZ /d Blue /f
reg add "$theme_key" /v SizeName /t REG_SZ /d NormalSize /f

linux_editor --game-dir "$game" --open-track Demo --load-textures --screenshot "$work/linux.png"
# No --game-dir: the game's own key names the folder.
timeout 300 "$wine_run" "$editor_exe" --open-track Demo --load-textures \
  --screenshot "$(winpath "$work/windows.png")" >/dev/null 2>&1
if [ ! -s "$work/windows.png" ]; then
  fail "zelka-editor.exe --screenshot wrote no picture"
else
  cp "$work/windows.png" "$windows/editor-windows.png"
  cp "$work/linux.png" "$windows/editor-linux.png"
  if python3 "$here/compare_pictures.py" "$work/linux.png" "$work/windows.png"; then
    ok "the Windows editor shows the Demo track as the Linux editor does (game folder from $machine_key)"
  else
    fail "the Windows editor's picture differs from the Linux editor's"
  fi
fi

# --- 2b: a dialog's edit fields show their text ------------------------------
# The point editor of the look point ("0" in X, Y and Z) over the same start:
# an edit field that draws no text (Wine without fonts) fails here.
linux_editor --game-dir "$game" --open-track Demo --load-textures --command 32780 \
  --screenshot "$work/linux-dialog.png"
timeout 300 "$wine_run" "$editor_exe" --open-track Demo --load-textures --command 32780 \
  --screenshot "$(winpath "$work/windows-dialog.png")" >/dev/null 2>&1
if [ ! -s "$work/windows-dialog.png" ] || [ ! -s "$work/linux-dialog.png" ]; then
  fail "no picture of the point editor (--command 32780)"
else
  cp "$work/windows-dialog.png" "$windows/editor-windows-dialog.png"
  text_linux=$(python3 "$here/field_text.py" "$work/linux.png" "$work/linux-dialog.png" 2>/dev/null)
  text_windows=$(python3 "$here/field_text.py" "$work/windows.png" "$work/windows-dialog.png" 2>"$work/field.log")
  located=$?
  if [ "$located" -eq 3 ]; then
    echo "skipped: the point editor's fields ($(cat "$work/field.log"); picture in $windows)"
  elif [ "${text_linux:-0}" -eq 0 ]; then
    fail "the check sees no text in the Linux editor's point editor"
  elif [ "${text_windows:-0}" -lt $((text_linux / 3)) ]; then
    fail "the Windows editor's edit fields draw no text (${text_windows:-0} pixels, Linux $text_linux)"
  else
    ok "the point editor's fields show their text ($text_windows pixels, Linux $text_linux)"
  fi
fi

# --- 3: Save Track ----------------------------------------------------------
cp -r "$game" "$work/linux-game"
cp -r "$game" "$base/save-game"
linux_editor --game-dir "$work/linux-game" --open-track Demo --command 32841 --save-track Demo \
  --screenshot "$work/linux-save.png"
timeout 300 "$wine_run" "$editor_exe" --game-dir "$(winpath "$base/save-game")" --open-track Demo \
  --command 32841 --save-track Demo --screenshot "$(winpath "$work/windows-save.png")" >/dev/null 2>&1
backup="$base/save-game/Data/BigFiles/Data/ZelkaEditor Backups/Demo_Keep.bfp.1.bak"
if cmp -s "$game/$keep" "$work/linux-game/$keep"; then
  fail "the Linux editor's Save Track changed nothing"
elif ! cmp -s "$work/linux-game/$keep" "$base/save-game/$keep" ||
  ! cmp -s "$work/linux-game/$track" "$base/save-game/$track"; then
  fail "Save Track of the Windows editor wrote other bytes than the Linux editor's"
elif ! cmp -s "$backup" "$game/$keep"; then
  fail "Save Track of the Windows editor kept no backup ($backup)"
else
  ok "Save Track writes the Linux editor's bytes and keeps a backup"
fi

# --- 4: recovery after a kill ------------------------------------------------
cp -r "$game" "$base/recover-game"
rm -rf "$(recovery_root)"
"$wine_run" "$editor_exe" --game-dir "$(winpath "$base/recover-game")" --open-track Demo \
  --command 32841 >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  [ -n "$(manifests)" ] && break
  sleep 0.1
done
if [ -z "$(manifests)" ]; then
  fail "no autosave within a minute (autosave period from $user_key\\Preferences)"
  kill -9 "$pid" 2>/dev/null
else
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  ok "the edit was autosaved (period from the registry), the editor killed"
  # Paths in the system's form: the recovery data names the track's files
  # with '\' only.
  slashed=$(manifests | while IFS= read -r m; do grep -aE '^(dir|file)=' "$m"; done | grep -a '[A-Za-z]:.*/')
  if [ -n "$slashed" ]; then
    fail "the recovery data names paths with '/': $slashed"
  else
    ok "the recovery data names its paths with '\\'"
  fi
  # The next start offers the edit; Recover, then close the editor and
  # answer Yes to saving the recovered track.
  "$wine_run" "$editor_exe" --game-dir "$(winpath "$base/recover-game")" >/dev/null 2>&1 &
  pid=$!
  if python3 "$here/recover_clicks.py" "$pid" "$work/recover"; then
    if cmp -s "$work/linux-game/$keep" "$base/recover-game/$keep"; then
      ok "the killed editor's edit is recovered and saved"
    else
      fail "the recovered and saved keep file differs from the Linux editor's save"
    fi
    # The recent files (registry and menu) show the track with '\' only.
    recent=$("$wine_run" reg query "$user_key\\Recent File List" 2>/dev/null | tr -d '\r' | grep -a REG_SZ)
    if [ -z "$recent" ]; then
      fail "no recent file after the recovered track was saved"
    elif grep -aq '/' <<<"$recent"; then
      fail "recent files with '/': $recent"
    else
      ok "recent files in the system's form: $(head -1 <<<"$recent" | sed 's/^ *//')"
    fi
  else
    fail "recovering the killed editor's edit (pictures in $work/recover*)"
    cp "$work"/recover*.png "$windows/" 2>/dev/null
  fi
  kill -9 "$pid" 2>/dev/null
fi

[ "$failures" -eq 0 ]
