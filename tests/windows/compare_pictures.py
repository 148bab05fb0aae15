#!/usr/bin/env python3
"""Compares the Windows editor's picture of a track with the Linux editor's:
   compare_pictures.py LINUX.png WINDOWS.png
Both must have the same size. The fonts, toolbars and window frames of the
two systems differ a little, which moves what is below them by a few
pixels; so the pictures are compared by content, at a quarter of their size:
a pixel of the Windows picture matches when the Linux picture has its colour
within a few pixels of the same place. Nearly all must match, and the
Windows picture must have drawn a scene (many colours), not an empty view."""
import subprocess
import sys


SHIFT = 4  # pixels at a quarter of the size


def read(path, *options):
    """Width, height and RGB bytes of a picture (ImageMagick's convert)."""
    ppm = subprocess.run(["convert", path, *options, "-depth", "8", "ppm:-"], check=True,
                         capture_output=True).stdout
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
    colours = {bytes(windows[i:i + 3]) for i in range(0, len(windows), 30)}
    sw, sh, small_linux = read(sys.argv[1], "-scale", "25%")
    _, _, small_windows = read(sys.argv[2], "-scale", "25%")
    differing = 0
    for y in range(sh):
        for x in range(sw):
            at = (y * sw + x) * 3
            w = small_windows[at:at + 3]
            best = 255
            for yy in range(max(0, y - SHIFT), min(sh, y + SHIFT + 1)):
                row = yy * sw
                for xx in range(max(0, x - SHIFT), min(sw, x + SHIFT + 1)):
                    o = (row + xx) * 3
                    d = max(abs(w[0] - small_linux[o]), abs(w[1] - small_linux[o + 1]),
                            abs(w[2] - small_linux[o + 2]))
                    if d < best:
                        best = d
                        if d <= 40:
                            break
                if best <= 40:
                    break
            if best > 40:
                differing += 1
    share = differing / (sw * sh)
    print(f"{lw}x{lh}: {share:.1%} of the pixels have no match near their place, {len(colours)} colours sampled")
    if share > float(sys.argv[3] if len(sys.argv) > 3 else 0.03):
        return 1
    # Green is the colour of the scene's lines (the icons have a little of
    # it, the window frames none): an empty 3D view has most of it missing.
    def green(rgb):
        return sum(1 for i in range(0, len(rgb), 3) if rgb[i + 1] > rgb[i] + 50 and rgb[i + 1] > rgb[i + 2] + 50)
    gl, gw = green(linux), green(windows)
    print(f"green pixels (the scene's lines): Linux {gl}, Windows {gw}")
    if not 0.8 * gl <= gw <= 1.25 * gl:
        print("the Windows picture does not draw what the Linux one draws")
        return 1
    if len(colours) < 64:
        print("the Windows picture shows no scene")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
