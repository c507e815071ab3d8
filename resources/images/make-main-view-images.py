#!/usr/bin/env python3
"""Draws the main view's pictures, all white (or pale) shapes with soft (anti-aliased)
edges on a transparent ground. Our own artwork; rerun to change them.

    ChevronLeft.png, ChevronRight.png   45 x 84   the preset-name box's arrows
    StarFilled.png, StarOutline.png     100 x 100 the favourite mark, set and unset
    Logo.png                            60 x 57   the top bar's logo mark: a ring around
                                                  two strings meeting at the bottom

    python3 make-main-view-images.py [OUTPUT_FOLDER]
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 4         # supersampling per axis
WHITE = (0xFF, 0xFF, 0xFF)


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def inside_polygon(px, py, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def polyline_covers(px, py, points, thickness, closed=False):
    pairs = list(zip(points, points[1:]))
    if closed:
        pairs.append((points[-1], points[0]))
    return any(distance_to_segment(px, py, a[0], a[1], b[0], b[1]) <= thickness / 2.0 for a, b in pairs)


def render(width, height, covers):
    """Rows of RGBA bytes; covers(px, py) returns the colour at a sample point or None."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            hits = []
            for i in range(SAMPLES):
                for j in range(SAMPLES):
                    colour = covers(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
                    if colour is not None:
                        hits.append(colour)
            if hits:
                rgb = [int(round(sum(c[k] for c in hits) / len(hits))) for k in range(3)]
            else:
                rgb = [0, 0, 0]
            row += [*rgb, int(round(255 * len(hits) / float(SAMPLES * SAMPLES)))]
        rows.append(row)
    return rows


def png(width, height, rows, rgb=False):
    """The rows as a PNG: 8-bit RGBA, or 8-bit RGB when rgb is set."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2 if rgb else 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def chevron(pointing_left):
    w, h, thickness = 45, 84, 9.0
    tip, back = (8.0, 42.0), 36.0
    points = [(back, 6.0), tip, (back, 78.0)]
    if not pointing_left:
        points = [(w - x, y) for x, y in points]
    return w, h, lambda px, py: WHITE if polyline_covers(px, py, points, thickness) else None


def star_points(cx, cy, outer, inner):
    points = []
    for k in range(10):
        radius = outer if k % 2 == 0 else inner
        angle = -math.pi / 2 + k * math.pi / 5
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points


def star(filled):
    size = 100
    points = star_points(50.0, 53.0, 46.0, 19.0)
    if filled:
        return size, size, lambda px, py: WHITE if inside_polygon(px, py, points) else None
    return size, size, lambda px, py: WHITE if polyline_covers(px, py, points, 7.0, closed=True) else None


def logo():
    w, h = 60, 57
    cx, cy, radius, ring = 30.0, 28.5, 25.5, 4.0
    left = [(17.0, 13.0), (30.0, 44.0)]
    right = [(43.0, 13.0), (30.0, 44.0)]
    middle = [(30.0, 12.0), (30.0, 31.0)]

    def covers(px, py):
        if abs(math.hypot(px - cx, py - cy) - radius) <= ring / 2.0:
            return WHITE
        if polyline_covers(px, py, left, 4.5) or polyline_covers(px, py, right, 4.5):
            return WHITE
        if polyline_covers(px, py, middle, 2.5):
            return (0xD8, 0xE6, 0xF0)
        return None

    return w, h, covers


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    pictures = {
        "ChevronLeft.png": chevron(True),
        "ChevronRight.png": chevron(False),
        "StarFilled.png": star(True),
        "StarOutline.png": star(False),
        "Logo.png": logo(),
    }
    for name, (w, h, covers) in pictures.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(w, h, render(w, h, covers)))


if __name__ == "__main__":
    main()
