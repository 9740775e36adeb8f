#!/usr/bin/env python3
"""Writes the representation editor's small pictures into share/etc: the
clipboard entries of its menus (cv_cut.bmp, cv_copy.bmp, cv_paste.bmp,
16 x 16), the sort marks of its table's headings (cv_sort_up.bmp,
cv_sort_down.bmp, 9 x 6) and the mark of a style without parts
(cv_flag.bmp, 12 x 12). Their background is cyan, which the program
replaces by the colour they are shown on. Run it again after changing a
picture here: `tools/style-editor-icons.py share/etc`."""
import importlib.util
import os
import sys

_spec = importlib.util.spec_from_file_location(
    "editor_icons", os.path.join(os.path.dirname(os.path.abspath(__file__)), "editor-icons.py"))
_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_icons)

CYAN = (0, 255, 255)
COLOURS = {".": CYAN, "k": (0, 0, 0), "w": (255, 255, 255), "r": (220, 0, 0), "b": (150, 100, 40),
           "g": (128, 128, 128)}

CUT = [
    "................",
    "...k.......k....",
    "...k.......k....",
    "....k.....k.....",
    "....k.....k.....",
    ".....k...k......",
    "......k.k.......",
    ".......k........",
    "......k.k.......",
    "...kkk...kkk....",
    "..k..k...k..k...",
    "..k..k...k..k...",
    "..k..k...k..k...",
    "...kk.....kk....",
    "................",
    "................",
]
COPY = [
    "................",
    ".kkkkkkk........",
    ".kwwwwwk........",
    ".kwkkkwk........",
    ".kwwwwwkkkkkkk..",
    ".kwkkkwkwwwwwkk.",
    ".kwwwwwkwkkkwkwk",
    ".kwkkkwkwwwwwkkk",
    ".kwwwwwkwkkkkwwk",
    ".kkkkkkkwwwwwwwk",
    "........wkkkkkwk",
    "........kwwwwwwk",
    "........kwkkkkwk",
    "........kwwwwwwk",
    "........kkkkkkkk",
    "................",
]
PASTE = [
    "................",
    ".....kkkkk......",
    "..bbbkwwwkbbb...",
    "..bbkkkkkkkbb...",
    "..bbbbbbbbbbb...",
    "..bbbbkkkkkkkkk.",
    "..bbbbkwwwwwwwk.",
    "..bbbbkwkkkkkwk.",
    "..bbbbkwwwwwwwk.",
    "..bbbbkwkkkkkwk.",
    "..bbbbkwwwwwwwk.",
    "..bbbbkwkkkkwwk.",
    "..bbbbkwwwwwwwk.",
    "..bbbbkkkkkkkkk.",
    "................",
    "................",
]
SORT_UP = [
    "....k....",
    "...kkk...",
    "..kkkkk..",
    ".kkkkkkk.",
    "kkkkkkkkk",
    ".........",
]
FLAG = [
    "............",
    ".krrrrrrr...",
    ".krrrrrrrr..",
    ".krrrrrrrrr.",
    ".krrrrrrrr..",
    ".krrrrrrr...",
    ".k..........",
    ".k..........",
    ".k..........",
    ".k..........",
    "kkk.........",
    "............",
]


def picture(rows):
    return [[COLOURS[c] for c in row] for row in rows]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "share/etc"
    _icons.write_bmp(f"{folder}/cv_cut.bmp", picture(CUT))
    _icons.write_bmp(f"{folder}/cv_copy.bmp", picture(COPY))
    _icons.write_bmp(f"{folder}/cv_paste.bmp", picture(PASTE))
    _icons.write_bmp(f"{folder}/cv_sort_up.bmp", picture(SORT_UP))
    _icons.write_bmp(f"{folder}/cv_sort_down.bmp", picture(list(reversed(SORT_UP[:5])) + [SORT_UP[5]]))
    _icons.write_bmp(f"{folder}/cv_flag.bmp", picture(FLAG))


if __name__ == "__main__":
    main()
