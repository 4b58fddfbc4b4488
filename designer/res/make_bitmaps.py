#!/usr/bin/env python3
"""Draws the designer's start-up pictures as BMP files next to this script, in the shape of the
development environment's (ide/program/res/make_bitmaps.py, whose writer it uses):

  Splash256.bmp   start-up picture, 256 colours (a green gradient)
  Splash16.bmp    start-up picture, 16 colours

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


def main():
    for colours, name in ((256, 'Splash256.bmp'), (16, 'Splash16.bmp')):
        picture = ide.splash(colours, word='MODAN', font=FONT, ramp=lambda i: (0, 64 + i, 32 + i),
                             dark=ide.DARKGREEN, light=ide.TEAL)
        ide.write(name, picture, folder=HERE)


if __name__ == '__main__':
    main()
