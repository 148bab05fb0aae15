#!/usr/bin/env python3
"""Counts the text drawn in a dialog's edit fields:
   field_text.py PLAIN.png DIALOG.png
PLAIN is the main window's picture, DIALOG the same window with a dialog
drawn over it. The dialog is where the two differ throughout; within it, the pixels of
text in an edit field are dark pixels with the field's white on all sides
(labels stand on the dialog's grey; buttons, white under Wine, are
narrower than the fields). Prints
the count: a field that draws no text (Wine without fonts) gives none."""
import sys

from compare_pictures import read

WHITE = 255  # an edit field's background (a button's face is never quite white)
DARK = 110
REACH = 6  # pixels to every side in which the field's white must show
FIELD = 120  # the least width of an edit field (buttons are narrower)


def main():
    pw, ph, plain = read(sys.argv[1])
    dw, dh, dialog = read(sys.argv[2])
    if (pw, ph) != (dw, dh):
        print(f"sizes differ: {pw}x{ph} and {dw}x{dh}")
        return 1
    # The dialog is where nearly every pixel differs: rows with a long run
    # of differing pixels, and within them the columns that differ in most
    # of those rows. (Elsewhere only a little changes: the menus greyed
    # while the dialog is open, a blinking cursor.)
    def differs(x, y):
        at = (y * dw + x) * 3
        return max(abs(plain[at + i] - dialog[at + i]) for i in range(3)) > 30

    def longest_run(y):
        # The longest stretch of the row that differs, gaps of a few pixels
        # (a field's white over the view's white) bridged.
        best = run = gap = 0
        for x in range(dw):
            if differs(x, y):
                run += gap + 1
                gap = 0
            elif run and gap < 8:
                gap += 1
            else:
                run = gap = 0
            best = max(best, run)
        return best

    rows = [y for y in range(dh) if longest_run(y) >= 100]
    if not rows:
        print("no dialog in the picture", file=sys.stderr)
        print(0)
        return 0
    cols = [x for x in range(dw) if sum(1 for y in rows if differs(x, y)) >= len(rows) // 2]
    if not cols:
        print("no dialog in the picture", file=sys.stderr)
        print(0)
        return 0
    x0, x1, y0, y1 = min(cols), max(cols), min(rows), max(rows)
    if x1 - x0 > dw * 6 // 10:
        # The window itself changed between the two pictures (its views
        # placed otherwise): the dialog cannot be told from it.
        print(f"no dialog to be told in the picture ({x0},{y0} to {x1},{y1} differ)", file=sys.stderr)
        return 3

    def pixel(x, y):
        at = (y * dw + x) * 3
        return dialog[at], dialog[at + 1], dialog[at + 2]

    def white(x, y):
        return 0 <= x < dw and 0 <= y < dh and min(pixel(x, y)) >= WHITE

    # The dialog's face: its most common colour.
    counts = {}
    for y in range(y0, y1 + 1, 3):
        for x in range(x0, x1 + 1, 3):
            counts[pixel(x, y)] = counts.get(pixel(x, y), 0) + 1
    face = max(counts, key=counts.get)

    def inside(x, y):
        # Anything but the dialog's face: a field or button with its frame.
        return max(abs(a - b) for a, b in zip(pixel(x, y), face)) > 6

    def field_width(x, y):
        left = x
        while left > x0 and inside(left - 1, y):
            left -= 1
        right = x
        while right < x1 and inside(right + 1, y):
            right += 1
        return right - left + 1

    count = 0
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if max(pixel(x, y)) > DARK:
                continue
            left = any(white(x - d, y) for d in range(1, REACH + 1))
            right = any(white(x + d, y) for d in range(1, REACH + 1))
            up = any(white(x, y - d) for d in range(1, REACH + 1))
            down = any(white(x, y + d) for d in range(1, REACH + 1))
            if left and right and up and down and field_width(x, y) >= FIELD:
                count += 1
    print(f"dialog at {x0},{y0} to {x1},{y1}: {count} pixels of text in its edit fields", file=sys.stderr)
    print(count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
