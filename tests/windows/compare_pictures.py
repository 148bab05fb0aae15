#!/usr/bin/env python3
"""Compares the Windows editor's picture of a track with the Linux editor's:
   compare_pictures.py LINUX.png WINDOWS.png
Both must have the same size; the fonts and the window frames of the two
systems differ a little, so the pictures are compared by content: the share
of pixels that differ clearly must be small, and the Windows picture must
have drawn a scene (many colours), not an empty view."""
import subprocess
import sys


def read(path):
    """Width, height and RGB bytes of a picture (ImageMagick's convert)."""
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields, at = [], 0
    while len(fields) < 4:
        while ppm[at:at + 1].isspace():
            at += 1
        end = at
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, ppm[at + 1:at + 1 + width * height * 3]


def main():
    lw, lh, linux = read(sys.argv[1])
    ww, wh, windows = read(sys.argv[2])
    if (lw, lh) != (ww, wh):
        print(f"sizes differ: Linux {lw}x{lh}, Windows {ww}x{wh}")
        return 1
    differing = 0
    colours = set()
    for i in range(0, len(linux), 3):
        a, b = linux[i:i + 3], windows[i:i + 3]
        if max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2])) > 48:
            differing += 1
        if i % 30 == 0:
            colours.add(bytes(b))
    share = differing / (lw * lh)
    print(f"{lw}x{lh}: {share:.1%} of the pixels differ clearly, {len(colours)} colours sampled")
    if share > float(sys.argv[3] if len(sys.argv) > 3 else 0.10):
        return 1
    if len(colours) < 64:
        print("the Windows picture shows no scene")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
