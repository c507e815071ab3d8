#!/usr/bin/env python3
"""Draws the preset editor's undo and redo buttons, Undo.png (a round arrow turning
counter-clockwise) and Redo.png (its mirror image, clockwise): 60 x 60 pixels, dark grey
strokes with soft (anti-aliased) edges on a transparent ground, for the editor's white
screen. Our own artwork; rerun to change it. Rendering and the PNG writer are the main
view pictures' (make-main-view-images.py).

    python3 make-undo-redo-images.py [OUTPUT_FOLDER]
"""
import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
module_location = importlib.util.spec_from_file_location("main_view_images", os.path.join(HERE, "make-main-view-images.py"))
drawing = importlib.util.module_from_spec(module_location)
module_location.loader.exec_module(drawing)

SIZE = 60
INK = (0x33, 0x33, 0x33)
RADIUS = 18.0           # of the arc's centre line
STROKE = 6.0
ARC_FROM = math.radians(-60.0)   # the arc runs from here to ARC_TO, counter-clockwise from three o'clock
ARC_TO = math.radians(200.0)
HEAD = 9.0              # half the width of the arrow head


def arc_points(steps=48):
    c = SIZE / 2.0
    points = []
    for i in range(steps + 1):
        a = ARC_FROM + (ARC_TO - ARC_FROM) * i / steps
        points.append((c + RADIUS * math.cos(a), c - RADIUS * math.sin(a)))
    return points


def head_points():
    """A triangle at the arc's end, pointing along the direction of travel."""
    c = SIZE / 2.0
    ex, ey = c + RADIUS * math.cos(ARC_TO), c - RADIUS * math.sin(ARC_TO)
    # The direction of travel (counter-clockwise on screen) at the end.
    tx, ty = -math.sin(ARC_TO), -math.cos(ARC_TO)
    nx, ny = math.cos(ARC_TO), -math.sin(ARC_TO)
    tip = (ex + tx * HEAD * 1.2, ey + ty * HEAD * 1.2)
    return [tip, (ex + nx * HEAD, ey + ny * HEAD), (ex - nx * HEAD, ey - ny * HEAD)]


def arrow_picture(mirrored):
    arc, head = arc_points(), head_points()

    def covers(px, py):
        x = SIZE - px if mirrored else px
        if drawing.polyline_covers(x, py, arc, STROKE) or drawing.inside_polygon(x, py, head):
            return INK
        return None

    return drawing.png(SIZE, SIZE, drawing.render(SIZE, SIZE, covers))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else HERE
    for name, mirrored in (("Undo.png", False), ("Redo.png", True)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(arrow_picture(mirrored))


if __name__ == "__main__":
    main()
