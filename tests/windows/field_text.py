#!/usr/bin/env python3
"""Counts the text drawn in a dialog's edit fields:
   field_text.py PLAIN.png DIALOG.png
PLAIN is the main window's picture, DIALOG the same window with a dialog
drawn over it. The dialog is where the two differ; within it, the pixels of
text in an edit field are dark pixels with the field's white on all sides
(labels and buttons stand on the dialog's grey, which is not white). Prints
the count: a field that draws no text (Wine without fonts) gives none."""
import sys

from compare_pictures import read

WHITE = 255  # an edit field's background (a button's face is never quite white)
DARK = 110
REACH = 6  # pixels to every side in which the field's white must show


def main():
    pw, ph, plain = read(sys.argv[1])
    dw, dh, dialog = read(sys.argv[2])
    if (pw, ph) != (dw, dh):
        print(f"sizes differ: {pw}x{ph} and {dw}x{dh}")
        return 1
    # The rows and columns where the dialog is.
    xs, ys = [], []
    for y in range(dh):
        row = y * dw * 3
        for x in range(0, dw, 2):
            at = row + x * 3
            if max(abs(plain[at + i] - dialog[at + i]) for i in range(3)) > 60:
                xs.append(x)
                ys.append(y)
    if not xs:
        print("no dialog in the picture")
        print(0)
        return 0
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)

    def pixel(x, y):
        at = (y * dw + x) * 3
        return dialog[at], dialog[at + 1], dialog[at + 2]

    def white(x, y):
        return 0 <= x < dw and min(pixel(x, y)) >= WHITE

    count = 0
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if max(pixel(x, y)) > DARK:
                continue
            left = any(white(x - d, y) for d in range(1, REACH + 1))
            right = any(white(x + d, y) for d in range(1, REACH + 1))
            up = any(white(x, y - d) for d in range(1, REACH + 1))
            down = any(white(x, y + d) for d in range(1, REACH + 1))
            if left and right and up and down:
                count += 1
    print(f"dialog at {x0},{y0} to {x1},{y1}: {count} pixels of text in its edit fields", file=sys.stderr)
    print(count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
