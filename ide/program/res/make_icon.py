#!/usr/bin/env python3
"""Draws the program's icon (program.ico next to this script): 32 x 32 pixels in 16 colours,
a navy tile with a white T framed in light grey, the corners transparent.

Run it again after changing the picture; the icon file is checked in."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32

# The 16 colours of the classic palette.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, NAVY, LIGHTGREY, WHITE = 0, 4, 7, 15


def pixel(x, y):
    """Colour index of a pixel, or None where the icon is transparent."""
    corner = min(x, SIZE - 1 - x) + min(y, SIZE - 1 - y)
    if corner < 3:
        return None
    if x in (1, SIZE - 2) or y in (1, SIZE - 2) or corner < 4:
        return LIGHTGREY
    if x in (0, SIZE - 1) or y in (0, SIZE - 1):
        return BLACK
    if 7 <= y <= 10 and 6 <= x <= 25:
        return WHITE
    if 11 <= y <= 25 and 14 <= x <= 17:
        return WHITE
    return NAVY


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in VGA)
    image = b""
    for row in reversed(rows):  # bottom-up
        indices = [c if c is not None else BLACK for c in row]
        image += bytes((indices[i] << 4) | indices[i + 1] for i in range(0, SIZE, 2))
    mask = b""
    for row in reversed(rows):
        bits = 0
        for x, c in enumerate(row):
            if c is None:
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(image) + len(mask), 0, 0, 16, 0)
    data = header + colours + image + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(data), 22)
    with open(os.path.join(HERE, "program.ico"), "wb") as out:
        out.write(directory + data)


if __name__ == "__main__":
    main()
