#!/usr/bin/env python3
"""Draws the file browser's row pictures, black shapes with soft (anti-aliased) edges on a
transparent ground, 100 x 100 each. Our own artwork; rerun to change them. The shapes and
the PNG writer are the main view's (make-main-view-images.py).

    BrowserStarSolid.png     the favourite mark: a solid black star
    BrowserStarOutline.png   not a favourite: a white star with a black outline
    BrowserRowMenu.png       the row's menu button: three black dots in a row
    BrowserNewFolder.png     the new-folder button: a black folder with a plus sign
    BrowserMenuBars.png      the browser's menu button: three black horizontal bars

    python3 make-file-browser-images.py [OUTPUT_FOLDER]
"""
import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("main_view_images", os.path.join(HERE, "make-main-view-images.py"))
shapes = importlib.util.module_from_spec(spec)
spec.loader.exec_module(shapes)

SIZE = 100
BLACK = (0x00, 0x00, 0x00)
WHITE = (0xFF, 0xFF, 0xFF)


def star(filled):
    points = shapes.star_points(50.0, 53.0, 46.0, 19.0)

    def covers(px, py):
        if shapes.polyline_covers(px, py, points, 7.0, closed=True):
            return BLACK
        if shapes.inside_polygon(px, py, points):
            return BLACK if filled else WHITE
        return None

    return SIZE, SIZE, covers


def ellipsis():
    centres = [(22.0, 50.0), (50.0, 50.0), (78.0, 50.0)]
    radius = 8.5
    return SIZE, SIZE, lambda px, py: BLACK if any(math.hypot(px - x, py - y) <= radius for x, y in centres) else None


def new_folder():
    # A folder body with a tab on its upper left, and a plus cut out of the body.
    body = [(8.0, 30.0), (40.0, 30.0), (46.0, 22.0), (92.0, 22.0), (92.0, 84.0), (8.0, 84.0)]
    tab = [(8.0, 18.0), (34.0, 18.0), (40.0, 26.0), (8.0, 26.0)]

    def covers(px, py):
        in_plus = (abs(px - 50.0) <= 4.5 and abs(py - 55.0) <= 18.0) or (abs(py - 55.0) <= 4.5 and abs(px - 50.0) <= 18.0)
        if shapes.inside_polygon(px, py, body) and not in_plus:
            return BLACK
        if shapes.inside_polygon(px, py, tab):
            return BLACK
        return None

    return SIZE, SIZE, covers


def menu_bars():
    def covers(px, py):
        for y in (26.0, 50.0, 74.0):
            if shapes.distance_to_segment(px, py, 16.0, y, 84.0, y) <= 6.0:
                return BLACK
        return None

    return SIZE, SIZE, covers


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else HERE
    pictures = {
        "BrowserStarSolid.png": star(True),
        "BrowserStarOutline.png": star(False),
        "BrowserRowMenu.png": ellipsis(),
        "BrowserNewFolder.png": new_folder(),
        "BrowserMenuBars.png": menu_bars(),
    }
    for name, (w, h, covers) in pictures.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(shapes.png(w, h, shapes.render(w, h, covers)))


if __name__ == "__main__":
    main()
