#!/usr/bin/env python3
"""Draws the editor's background, EditorBackground.jpg: 1334 x 750 pixels, a dark
blue-grey ground with a soft diagonal light and a faint grid of lines. Our own artwork;
rerun to change it. Needs cjpeg (Debian package libjpeg-turbo-progs).

    python3 make-editor-background.py [OUTPUT.jpg]
"""
import math
import subprocess
import sys

WIDTH, HEIGHT = 1334, 750
GROUND = (22, 27, 36)
LIGHT = (58, 74, 96)
GRID = 46           # spacing of the faint lines, in pixels


def pixel(x, y):
    # A light that falls from the top left and fades towards the bottom right.
    u = (x / WIDTH) * 0.6 + (y / HEIGHT) * 0.4
    glow = math.exp(-((u - 0.25) ** 2) / 0.05)
    vignette = 1.0 - 0.35 * (((x - WIDTH / 2) / (WIDTH / 2)) ** 2 + ((y - HEIGHT / 2) / (HEIGHT / 2)) ** 2) / 2
    line = 1.06 if (x % GRID == 0 or y % GRID == 0) else 1.0
    return bytes(max(0, min(255, int((g + (l - g) * glow) * vignette * line))) for g, l in zip(GROUND, LIGHT))


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "EditorBackground.jpg"
    ppm = bytearray(b"P6 %d %d 255\n" % (WIDTH, HEIGHT))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            ppm += pixel(x, y)
    jpeg = subprocess.run(["cjpeg", "-quality", "85", "-optimize"], input=bytes(ppm), capture_output=True, check=True).stdout
    with open(output, "wb") as f:
        f.write(jpeg)


if __name__ == "__main__":
    main()
