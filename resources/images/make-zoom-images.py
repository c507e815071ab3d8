#!/usr/bin/env python3
"""Draws the waveform view's zoom buttons, ZoomIn.png (a plus sign) and ZoomOut.png (a minus
sign), each in a square frame: 128 x 128 pixels, white strokes with soft (anti-aliased) edges
on a transparent ground, so the buttons' overlay colours tint them. Our own artwork; rerun to
change it.

    python3 make-zoom-images.py [OUTPUT_FOLDER]
"""
import os
import struct
import sys
import zlib

SIZE = 128
FRAME_INSET = 10.0      # distance of the frame's outer edge from the picture's edge
FRAME_WIDTH = 9.0
SIGN_ARM = 30.0         # half the length of each stroke of the sign
SIGN_WIDTH = 12.0
SAMPLES = 4             # supersampling per axis


def inside_frame(px, py):
    outer = FRAME_INSET <= px <= SIZE - FRAME_INSET and FRAME_INSET <= py <= SIZE - FRAME_INSET
    inner_edge = FRAME_INSET + FRAME_WIDTH
    inner = inner_edge < px < SIZE - inner_edge and inner_edge < py < SIZE - inner_edge
    return outer and not inner


def inside_sign(px, py, plus):
    c = SIZE / 2.0
    horizontal = abs(px - c) <= SIGN_ARM and abs(py - c) <= SIGN_WIDTH / 2.0
    vertical = abs(py - c) <= SIGN_ARM and abs(px - c) <= SIGN_WIDTH / 2.0
    return horizontal or (plus and vertical)


def coverage(x, y, plus):
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            px = x + (i + 0.5) / SAMPLES
            py = y + (j + 0.5) / SAMPLES
            if inside_frame(px, py) or inside_sign(px, py, plus):
                hits += 1
    return hits / float(SAMPLES * SAMPLES)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)   # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def draw(plus):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            row += [255, 255, 255, int(round(255 * coverage(x, y, plus)))]
        rows.append(row)
    return png(SIZE, SIZE, rows)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, plus in (("ZoomIn.png", True), ("ZoomOut.png", False)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(draw(plus))


if __name__ == "__main__":
    main()
