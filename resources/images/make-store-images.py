#!/usr/bin/env python3
"""Draws the store page's pictures, shapes with soft (anti-aliased) edges on a transparent
ground. Our own artwork; rerun to change it. Rendering and the PNG writer are the main
view pictures' (make-main-view-images.py).

    StoreRefresh.png          60 x 60   a round arrow turning counter-clockwise, grey
    StoreRefreshOver.png      60 x 60   the same arrow on a light grey square (pointer over)
    StoreBadgeUpdate.png     256 x 256  two white curved arrows chasing each other on a
                                        dark disc: an update is on offer
    StoreBadgeInstalled.png  100 x 100  a white disc with a dark tick: installed
    StoreBadgeDownload.png   100 x 100  a white arrow pointing down into a tray on a dark
                                        disc: bought, ready to download

    python3 make-store-images.py [OUTPUT_FOLDER]
"""
import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
module_location = importlib.util.spec_from_file_location("main_view_images", os.path.join(HERE, "make-main-view-images.py"))
drawing = importlib.util.module_from_spec(module_location)
module_location.loader.exec_module(drawing)

WHITE = (0xFF, 0xFF, 0xFF)
GREY = (0x55, 0x55, 0x55)
LIGHT_GREY = (0xE4, 0xE4, 0xE4)
DARK = (0x2A, 0x2E, 0x33)


def arc(cx, cy, radius, start_degrees, end_degrees, steps=40):
    """Points along a circle from start to end, counter-clockwise on screen from three o'clock."""
    a0, a1 = math.radians(start_degrees), math.radians(end_degrees)
    return [(cx + radius * math.cos(a0 + (a1 - a0) * i / steps), cy - radius * math.sin(a0 + (a1 - a0) * i / steps))
            for i in range(steps + 1)]


def arrow_head(cx, cy, radius, end_degrees, half_width, counter_clockwise=True):
    """A triangle at the arc's end pointing along the way the arc runs."""
    a = math.radians(end_degrees)
    ex, ey = cx + radius * math.cos(a), cy - radius * math.sin(a)
    sign = 1.0 if counter_clockwise else -1.0
    tx, ty = -math.sin(a) * sign, -math.cos(a) * sign
    nx, ny = math.cos(a), -math.sin(a)
    tip = (ex + tx * half_width * 1.3, ey + ty * half_width * 1.3)
    return [tip, (ex + nx * half_width, ey + ny * half_width), (ex - nx * half_width, ey - ny * half_width)]


def refresh_picture(ground):
    size, c = 60, 30.0
    line, head = arc(c, c, 17.0, -40.0, 230.0), arrow_head(c, c, 17.0, 230.0, 8.0)

    def covers(px, py):
        if drawing.polyline_covers(px, py, line, 5.0) or drawing.inside_polygon(px, py, head):
            return GREY
        return ground

    return drawing.png(size, size, drawing.render(size, size, covers))


def update_badge():
    size, c, r = 256, 128.0, 66.0
    arcs = [arc(c, c, r, 20.0, 160.0), arc(c, c, r, 200.0, 340.0)]
    heads = [arrow_head(c, c, r, 160.0, 26.0), arrow_head(c, c, r, 340.0, 26.0)]

    def covers(px, py):
        if any(drawing.polyline_covers(px, py, a, 22.0) for a in arcs) or any(drawing.inside_polygon(px, py, h) for h in heads):
            return WHITE
        if math.hypot(px - c, py - c) <= 124.0:
            return DARK
        return None

    return drawing.png(size, size, drawing.render(size, size, covers))


def installed_badge():
    size, c = 100, 50.0
    tick = [(28.0, 52.0), (43.0, 67.0), (72.0, 36.0)]

    def covers(px, py):
        if math.hypot(px - c, py - c) > 48.0:
            return None
        return DARK if drawing.polyline_covers(px, py, tick, 10.0) else WHITE

    return drawing.png(size, size, drawing.render(size, size, covers))


def download_badge():
    size, c = 100, 50.0
    shaft = [(50.0, 20.0), (50.0, 52.0)]
    head = [(50.0, 66.0), (34.0, 46.0), (66.0, 46.0)]
    tray = [(26.0, 60.0), (26.0, 76.0), (74.0, 76.0), (74.0, 60.0)]

    def covers(px, py):
        if math.hypot(px - c, py - c) > 48.0:
            return None
        if drawing.polyline_covers(px, py, shaft, 10.0) or drawing.inside_polygon(px, py, head) \
                or drawing.polyline_covers(px, py, tray, 7.0):
            return WHITE
        return DARK

    return drawing.png(size, size, drawing.render(size, size, covers))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else HERE
    pictures = {
        "StoreRefresh.png": lambda: refresh_picture(None),
        "StoreRefreshOver.png": lambda: refresh_picture(LIGHT_GREY),
        "StoreBadgeUpdate.png": update_badge,
        "StoreBadgeInstalled.png": installed_badge,
        "StoreBadgeDownload.png": download_badge,
    }
    for name, make in pictures.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
