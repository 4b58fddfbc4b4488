#!/usr/bin/env python3
"""Draws the designer's start-up pictures as BMP files next to this script, in the shape of the
development environment's (ide/program/res/make_bitmaps.py, whose writer it uses):

  Splash256.bmp   start-up picture, 256 colours (a green gradient)
  Splash16.bmp    start-up picture, 16 colours
  ClassBox.bmp    class tree image of a standard base class: a component box with pins
  ClassShapes.bmp class tree image of a user class: the box's three shapes alone

The version text is drawn into the lower part at start. Run it again after changing a picture;
the BMP files are checked in."""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'ide_bitmaps', os.path.join(HERE, '..', '..', 'ide', 'program', 'res', 'make_bitmaps.py'))
ide = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(ide)

# A 5 x 5 pixel font for the designer's name.
FONT = {
    'M': ["10001", "11011", "10101", "10001", "10001"], 'O': ["01110", "10001", "10001", "10001", "01110"],
    'D': ["11110", "10001", "10001", "10001", "11110"], 'A': ["01110", "10001", "11111", "10001", "10001"],
    'N': ["10001", "11001", "10101", "10011", "10001"],
}


# The class tree's images, 16 x 16, a character a pixel ('.' light grey, the window colour).
CLASS_SHAPES = [
    "................",
    "................",
    "................",
    "................",
    "....bbb..rrr....",
    "....bbb..rrr....",
    "....bbb..rrr....",
    "................",
    "......GGGG......",
    "......GGGG......",
    "......GGGG......",
    "................",
    "................",
    "................",
    "................",
    "................",
]
CLASS_BOX = [
    "................",
    "................",
    "..kkkkkkkkkkkk..",
    "..kyyyyyyyyyyk..",
    "kkkybbbyyrrryk..",
    "..kybbbyyrrrykkk",
    "kkkybbbyyrrryk..",
    "..kyyyyyyyyyyk..",
    "kkkyyyGGGGyyykkk",
    "..kyyyGGGGyyyk..",
    "..kyyyGGGGyyyk..",
    "..kyyyyyyyyyyk..",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
    "................",
]
CLASS_COLOURS = {'.': ide.LIGHTGREY, 'k': ide.BLACK, 'y': ide.YELLOW, 'b': ide.BLUE, 'r': ide.RED,
                 'G': ide.GREEN}


def class_image(rows):
    assert len(rows) == ide.SIZE and all(len(row) == ide.SIZE for row in rows)
    top_down = [[CLASS_COLOURS[pixel] for pixel in row] for row in rows]
    return ide.bmp(ide.SIZE, ide.SIZE, 4, ide.VGA, list(reversed(top_down)))


def main():
    ide.write('ClassBox.bmp', class_image(CLASS_BOX), folder=HERE)
    ide.write('ClassShapes.bmp', class_image(CLASS_SHAPES), folder=HERE)
    for colours, name in ((256, 'Splash256.bmp'), (16, 'Splash16.bmp')):
        picture = ide.splash(colours, word='MODAN', font=FONT, ramp=lambda i: (0, 64 + i, 32 + i),
                             dark=ide.DARKGREEN, light=ide.TEAL)
        ide.write(name, picture, folder=HERE)


if __name__ == '__main__':
    main()
