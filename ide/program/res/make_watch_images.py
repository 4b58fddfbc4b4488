#!/usr/bin/env python3
"""Draws the debug window's images as files next to this script:

  watch_line.bmp        16 x 16, a dotted horizontal line (sub-items of a watch)
  watch_glasses.bmp     16 x 16, a pair of glasses (a watch)
  watch_glasses_halt.bmp  the glasses with a red dot (a watch that halts the run)
  watch_split.cur       32 x 32 monochrome cursor: a vertical bar with arrows to both sides

The bitmaps use the 16 classic colours; white is mapped to the tree's background when they
are loaded. Run it again after changing a picture; the files are checked in."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, GREY, RED, WHITE, NAVY = 0, 8, 9, 15, 4


def write_bmp4(name, rows):
    """rows: 16 strings of colour indices (top row first)."""
    width, height = len(rows[0]), len(rows)
    stride = ((width * 4 + 31) // 32) * 4
    pixels = b""
    for row in reversed(rows):
        line = bytearray()
        for x in range(0, width, 2):
            line.append((row[x] << 4) | row[x + 1])
        pixels += bytes(line) + b"\0" * (stride - len(line))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in VGA)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + palette + pixels)


def blank():
    return [[WHITE] * 16 for _ in range(16)]


def line_image():
    img = blank()
    for x in range(1, 16, 2):
        img[8][x] = BLACK
    return img


def glasses_image(dot):
    img = blank()
    for cx in (4, 11):
        for y in range(5, 11):
            for x in range(cx - 3, cx + 4):
                edge = abs(x - cx) == 3 or y in (5, 10)
                img[y][x] = NAVY if edge else WHITE
    for x in range(7, 9):
        img[6][x] = NAVY
    img[4][0] = img[4][15] = NAVY
    if dot:
        for y in range(11, 16):
            for x in range(11, 16):
                if (x - 13) ** 2 + (y - 13) ** 2 <= 5:
                    img[y][x] = RED
    return img


def write_cursor(name):
    size = 32
    # 1 in the AND mask is transparent; the XOR mask draws black where the AND mask is 0.
    shape = [[False] * size for _ in range(size)]
    for y in range(6, 26):
        shape[y][15] = shape[y][16] = True
    for dx in range(0, 5):
        for y in range(16 - dx, 17 + dx):
            shape[y][6 + dx] = True
            shape[y][25 - dx] = True
    for x in range(6, 26):
        shape[16][x] = True
    xor = b""
    andm = b""
    for row in reversed(shape):
        xbits = 0
        abits = 0
        for x in range(size):
            xbits = (xbits << 1)
            abits = (abits << 1) | (0 if row[x] else 1)
        xor += struct.pack(">I", xbits)
        andm += struct.pack(">I", abits)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, len(xor) + len(andm), 0, 0, 2, 0)
    image = info + palette + xor + andm
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, 16, 16, len(image), 6 + 16)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(directory + entry + image)


write_bmp4("watch_line.bmp", line_image())
write_bmp4("watch_glasses.bmp", glasses_image(False))
write_bmp4("watch_glasses_halt.bmp", glasses_image(True))
write_cursor("watch_split.cur")
