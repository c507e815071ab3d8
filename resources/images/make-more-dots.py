#!/usr/bin/env python3
"""Draws the store detail dialog's "more" menu button, MoreDots.png: 100 x 100 pixels,
three grey dots in a row across the middle, with soft (anti-aliased) edges on a
transparent ground. Our own artwork; rerun to change it. Rendering and the PNG writer
are the main view pictures' (make-main-view-images.py).

    python3 make-more-dots.py [OUTPUT.png]
"""
import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
module_location = importlib.util.spec_from_file_location("main_view_images", os.path.join(HERE, "make-main-view-images.py"))
drawing = importlib.util.module_from_spec(module_location)
module_location.loader.exec_module(drawing)

SIZE = 100
RADIUS = 9.0            # of each dot
SPACING = 28.0          # between dot centres
GREY = (0x80, 0x80, 0x80)


def covers(px, py):
    c = SIZE / 2.0
    for i in (-1, 0, 1):
        if math.hypot(px - (c + i * SPACING), py - c) <= RADIUS:
            return GREY
    return None


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "MoreDots.png")
    with open(output, "wb") as f:
        f.write(drawing.png(SIZE, SIZE, drawing.render(SIZE, SIZE, covers)))


if __name__ == "__main__":
    main()
