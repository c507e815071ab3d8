#!/usr/bin/env python3
"""Draws the menu bars' pictures with the main view's drawing helpers: white shapes with
soft (anti-aliased) edges on a transparent ground. Our own artwork; rerun to change them.

    ChevronDown.png   100 x 100   the drop-down mark of the menu bars' buttons

    python3 make-menu-bar-images.py [OUTPUT_FOLDER]
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("main_view_images", os.path.join(HERE, "make-main-view-images.py"))
drawing = importlib.util.module_from_spec(spec)
spec.loader.exec_module(drawing)


def down_chevron():
    size, thickness = 100, 16.0
    points = [(18.0, 34.0), (50.0, 66.0), (82.0, 34.0)]
    return size, size, lambda px, py: drawing.WHITE if drawing.polyline_covers(px, py, points, thickness) else None


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else HERE
    w, h, covers = down_chevron()
    with open(os.path.join(folder, "ChevronDown.png"), "wb") as f:
        f.write(drawing.png(w, h, drawing.render(w, h, covers)))


if __name__ == "__main__":
    main()
