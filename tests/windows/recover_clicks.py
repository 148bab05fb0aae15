#!/usr/bin/env python3
"""Recovers a killed editor's work the way a person does, by keys under X:
   recover_clicks.py PID PICTURES
PID is the editor that was just started (the Windows one under Wine). The
"Recover Unsaved Work" dialog must come up; Enter takes its default button,
Recover. The editor is then closed (Alt+F4) and its question "Save changes
to ...?" answered with its default, Save, as is any box after it, until the
editor has ended. Pictures of the screen go to PICTURES-N.png on the way."""
import os
import subprocess
import sys
import time


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def picture(prefix, n):
    subprocess.run(["import", "-window", "root", f"{prefix}-{n}.png"], capture_output=True)


def running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # An ended child not yet waited for.
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] not in "ZX"


def wait_for_window(name, seconds):
    end = time.time() + seconds
    while time.time() < end:
        found = xdotool("search", "--onlyvisible", "--name", name)
        if found:
            return found[-1]
        time.sleep(0.5)
    return None


def press(window, *keys):
    if window:
        xdotool("windowfocus", "--sync", window)
    xdotool("key", "--delay", "100", *keys)


def main():
    pid, prefix = int(sys.argv[1]), sys.argv[2]
    dialog = wait_for_window("^Recover Unsaved Work$", 180)
    picture(prefix, 1)
    if not dialog:
        print("the editor offered no recovery")
        return 1
    time.sleep(1)
    press(dialog, "Return")
    # The recovered document opens as unsaved changes.
    time.sleep(5)
    picture(prefix, 2)
    if wait_for_window("^Recover Unsaved Work$", 1):
        print("the recovery dialog did not close")
        return 1
    main_window = wait_for_window("ZelkaEditor", 30)
    press(main_window, "alt+F4")
    end = time.time() + 120
    n = 3
    while running(pid) and time.time() < end:
        time.sleep(2)
        picture(prefix, n)
        n += 1
        press(None, "Return")
    if running(pid):
        print("the editor did not end after Save")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
