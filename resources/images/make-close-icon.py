#!/usr/bin/env python3
"""Draws the dialogs' close mark, CloseIcon.png: 46 x 36 pixels, a dark grey cross with
soft (anti-aliased) edges on a transparent ground. Our own artwork; rerun to change it.

    python3 make-close-icon.py [OUTPUT.png]
"""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 46, 36
ARM = 7.5           # half the length of each stroke, in pixels
THICKNESS = 2.6     # stroke width
COLOUR = (0x33, 0x33, 0x33)
SAMPLES = 5         # supersampling per axis


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def coverage(x, y):
    cx, cy = WIDTH / 2.0, HEIGHT / 2.0
    strokes = [(cx - ARM, cy - ARM, cx + ARM, cy + ARM), (cx - ARM, cy + ARM, cx + ARM, cy - ARM)]
    inside = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            px = x + (i + 0.5) / SAMPLES
            py = y + (j + 0.5) / SAMPLES
            if any(distance_to_segment(px, py, *s) <= THICKNESS / 2.0 for s in strokes):
                inside += 1
    return inside / float(SAMPLES * SAMPLES)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)   # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "CloseIcon.png"
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            row += [*COLOUR, int(round(255 * coverage(x, y)))]
        rows.append(row)
    with open(output, "wb") as f:
        f.write(png(WIDTH, HEIGHT, rows))


if __name__ == "__main__":
    main()
