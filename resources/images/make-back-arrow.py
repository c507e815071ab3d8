#!/usr/bin/env python3
"""Draws the library screen's back button, BackArrow.png: 46 x 36 pixels, a dark grey
arrow pointing left made of dots, with soft (anti-aliased) edges on a transparent ground.
Our own artwork; rerun to change it.

    python3 make-back-arrow.py [OUTPUT.png]
"""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 46, 36
RADIUS = 1.6        # of each dot
STEP = 4.5          # between dot centres along a stroke
COLOUR = (0x33, 0x33, 0x33)
SAMPLES = 5         # supersampling per axis


def dots():
    cy = HEIGHT / 2.0
    tip = (10.0, cy)
    centres = []
    # The shaft, from the tip to the right.
    x = tip[0]
    while x <= WIDTH - 10:
        centres.append((x, cy))
        x += STEP
    # The two barbs, up and down from the tip at 45 degrees.
    for sign in (-1, 1):
        for i in range(1, 4):
            d = i * STEP / math.sqrt(2)
            centres.append((tip[0] + d, cy + sign * d))
    return centres


def coverage(x, y, centres):
    inside = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            px = x + (i + 0.5) / SAMPLES
            py = y + (j + 0.5) / SAMPLES
            if any(math.hypot(px - cx, py - cy) <= RADIUS for cx, cy in centres):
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
    output = sys.argv[1] if len(sys.argv) > 1 else "BackArrow.png"
    centres = dots()
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            row += [*COLOUR, int(round(255 * coverage(x, y, centres)))]
        rows.append(row)
    with open(output, "wb") as f:
        f.write(png(WIDTH, HEIGHT, rows))


if __name__ == "__main__":
    main()
