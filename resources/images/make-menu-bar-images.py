#!/usr/bin/env python3
"""Draws the menu bars' pictures with the main view's drawing helpers: white shapes with
soft (anti-aliased) edges. Our own artwork; rerun to change them.

    ChevronDown.png   100 x 100   the drop-down mark of the menu bars' buttons (RGBA)
    TableView.png      60 x 60    the sample bar's table-view button: a ruled grid with a
                                  letter in a box at its corner (RGBA)
    MapperView.png     60 x 60    the sample bar's mapper-view button: the letters "SM"
                                  above a strip of piano keys, on the bar's grey (RGB)

    python3 make-menu-bar-images.py [OUTPUT_FOLDER]
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("main_view_images", os.path.join(HERE, "make-main-view-images.py"))
drawing = importlib.util.module_from_spec(spec)
spec.loader.exec_module(drawing)

BAR_GREY = (0x39, 0x39, 0x39)
DARK = (0x20, 0x20, 0x20)


def down_chevron():
    size, thickness = 100, 16.0
    points = [(18.0, 34.0), (50.0, 66.0), (82.0, 34.0)]
    return size, size, lambda px, py: drawing.WHITE if drawing.polyline_covers(px, py, points, thickness) else None


def table_view():
    """Five ruled rows under a header row, split into two columns; the first header cell
    is a box holding the letter "A"."""
    size, thickness = 60, 3.0
    left, top, right, bottom = 6.0, 6.0, 54.0, 54.0
    rules = [[(left, y), (right, y)] for y in (top, 18.0, 27.0, 36.0, 45.0, bottom)]
    rules += [[(left, top), (left, bottom)], [(right, top), (right, bottom)], [(22.0, top), (22.0, bottom)]]
    letter = [(9.5, 16.0), (14.0, 8.5), (18.5, 16.0)]
    bar = [(11.5, 13.0), (16.5, 13.0)]

    def covers(px, py):
        if any(drawing.polyline_covers(px, py, line, thickness) for line in rules):
            return drawing.WHITE
        if drawing.polyline_covers(px, py, letter, 2.0) or drawing.polyline_covers(px, py, bar, 2.0):
            return drawing.WHITE
        return None

    return size, size, covers


def mapper_view():
    """"SM" in strokes over an octave of keys: seven white keys with five black ones."""
    size, stroke = 60, 4.0
    s_letter = [(26.0, 9.0), (14.0, 9.0), (11.0, 12.0), (11.0, 16.0), (14.0, 19.0),
                (23.0, 19.0), (26.0, 22.0), (26.0, 26.0), (23.0, 29.0), (11.0, 29.0)]
    m_letter = [(33.0, 29.0), (33.0, 9.0), (41.0, 21.0), (49.0, 9.0), (49.0, 29.0)]
    keys_top, keys_bottom, keys_left, key_width = 36.0, 54.0, 4.0, 52.0 / 7.0
    black_keys = (1, 2, 4, 5, 6)   # the white keys a black key sits left of

    def covers(px, py):
        if drawing.polyline_covers(px, py, s_letter, stroke) or drawing.polyline_covers(px, py, m_letter, stroke):
            return drawing.WHITE
        if keys_top <= py <= keys_bottom and keys_left <= px <= keys_left + 7 * key_width:
            for k in black_keys:
                centre = keys_left + k * key_width
                if abs(px - centre) <= key_width * 0.3 and py <= keys_top + 11.0:
                    return DARK
            offset = (px - keys_left) % key_width
            return DARK if offset < 0.9 else drawing.WHITE
        return None

    return size, size, covers


def flatten(rows, ground):
    """RGBA rows laid over an opaque ground, as RGB rows."""
    flat = []
    for row in rows:
        out = []
        for i in range(0, len(row), 4):
            alpha = row[i + 3] / 255.0
            out += [int(round(row[i + k] * alpha + ground[k] * (1.0 - alpha))) for k in range(3)]
        flat.append(out)
    return flat


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else HERE

    for name, picture in (("ChevronDown.png", down_chevron), ("TableView.png", table_view)):
        w, h, covers = picture()
        with open(os.path.join(folder, name), "wb") as f:
            f.write(drawing.png(w, h, drawing.render(w, h, covers)))

    w, h, covers = mapper_view()
    with open(os.path.join(folder, "MapperView.png"), "wb") as f:
        f.write(drawing.png(w, h, flatten(drawing.render(w, h, covers), BAR_GREY), rgb=True))


if __name__ == "__main__":
    main()
