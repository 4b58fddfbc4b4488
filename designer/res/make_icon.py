#!/usr/bin/env python3
"""Draws the designer's icon (program.ico next to this script) with the development
environment's icon writer (ide/program/res/make_icon.py): the same framed navy tile, with a
white M.

Run it again after changing the picture; the icon file is checked in."""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'ide_icon', os.path.join(HERE, '..', '..', 'ide', 'program', 'res', 'make_icon.py'))
ide = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(ide)

# The letter's strokes: two legs and the two slopes that meet in the middle.
LEFT_LEG, RIGHT_LEG = range(7, 10), range(22, 25)
TOP, BOTTOM, MIDDLE = 7, 24, 15.5


def pixel(x, y):
    """Colour index of a pixel, or None where the icon is transparent."""
    tile = ide_tile(x, y)
    if tile != ide.NAVY:
        return tile
    if TOP <= y <= BOTTOM and (x in LEFT_LEG or x in RIGHT_LEG):
        return ide.WHITE
    # The slopes run from the top of each leg down to the middle, two pixels thick.
    if TOP <= y <= TOP + 9 and abs(abs(x - MIDDLE) - (MIDDLE - 9 - (y - TOP))) <= 1:
        return ide.WHITE
    return ide.NAVY


def ide_tile(x, y):
    """The development environment's tile without its letter."""
    colour = original_pixel(x, y)
    return ide.NAVY if colour == ide.WHITE else colour


original_pixel = ide.pixel

if __name__ == "__main__":
    ide.HERE = HERE
    ide.pixel = pixel
    ide.main()
