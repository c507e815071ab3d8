#!/usr/bin/env python3
"""Draws the file browser's row pictures, black shapes with soft (anti-aliased) edges on a
transparent ground, 100 x 100 each. Our own artwork; rerun to change them. The shapes and
the PNG writer are the main view's (make-main-view-images.py).

    BrowserStarSolid.png     the favourite mark: a solid black star
    BrowserStarOutline.png   not a favourite: a white star with a black outline
    BrowserRowMenu.png       the row's menu button: three black dots in a row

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


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else HERE
    pictures = {
        "BrowserStarSolid.png": star(True),
        "BrowserStarOutline.png": star(False),
        "BrowserRowMenu.png": ellipsis(),
    }
    for name, (w, h, covers) in pictures.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(shapes.png(w, h, shapes.render(w, h, covers)))


if __name__ == "__main__":
    main()
