#!/usr/bin/env python3
"""Draws the waveform view's zoom buttons, ZoomIn.png (a plus sign) and ZoomOut.png (a minus
sign), each in a square frame: 128 x 128 pixels, white strokes with soft (anti-aliased) edges
on a transparent ground, so the buttons' overlay colours tint them. Our own artwork; rerun to
change it. Rendering and the PNG writer are the main view pictures' (make-main-view-images.py).

    python3 make-zoom-images.py [OUTPUT_FOLDER]
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
module_location = importlib.util.spec_from_file_location("main_view_images", os.path.join(HERE, "make-main-view-images.py"))
drawing = importlib.util.module_from_spec(module_location)
module_location.loader.exec_module(drawing)

SIZE = 128
FRAME_INSET = 10.0      # distance of the frame's outer edge from the picture's edge
FRAME_WIDTH = 9.0
SIGN_ARM = 30.0         # half the length of each stroke of the sign
SIGN_WIDTH = 12.0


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


def zoom_picture(plus):
    covers = lambda px, py: drawing.WHITE if inside_frame(px, py) or inside_sign(px, py, plus) else None
    return drawing.png(SIZE, SIZE, drawing.render(SIZE, SIZE, covers))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else HERE
    for name, plus in (("ZoomIn.png", True), ("ZoomOut.png", False)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(zoom_picture(plus))


if __name__ == "__main__":
    main()
