#!/usr/bin/env python3
"""Draws the tool-bar strips, their masks and the start-up pictures of the development
environment as BMP files next to this script:

  toolbar_strip.bmp      21 images of 16 x 16, 16 colours (light grey background)
  toolbar_disabled.bmp   the same shapes in black on light grey (mapped to system colours)
  toolbar_mask.bmp       monochrome, white where the strip is transparent
  toolbar_mask_dis.bmp   the mask of the disabled strip
  splash16.bmp           start-up picture, 16 colours
  splash256.bmp          start-up picture, 256 colours

Run it again after changing a picture; the BMP files are checked in."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The 16 colours of the classic palette.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DARKRED, DARKGREEN, OLIVE, NAVY, PURPLE, TEAL, LIGHTGREY, GREY, RED, GREEN, YELLOW, BLUE, \
    MAGENTA, CYAN, WHITE = range(16)

# A 3 x 5 pixel font for the letters on the buttons.
FONT = {
    'A': ["010", "101", "111", "101", "101"], 'B': ["110", "101", "110", "101", "110"],
    'D': ["110", "101", "101", "101", "110"], 'E': ["111", "100", "110", "100", "111"],
    'G': ["011", "100", "101", "101", "011"], 'H': ["101", "101", "111", "101", "101"],
    'K': ["101", "110", "100", "110", "101"], 'L': ["100", "100", "100", "100", "111"],
    'M': ["101", "111", "111", "101", "101"], 'N': ["101", "111", "111", "111", "101"],
    'O': ["010", "101", "101", "101", "010"], 'Q': ["010", "101", "101", "110", "011"],
    'R': ["110", "101", "110", "101", "101"], 'S': ["011", "100", "010", "001", "110"],
    'T': ["111", "010", "010", "010", "010"], 'U': ["101", "101", "101", "101", "111"],
    'V': ["101", "101", "101", "101", "010"], 'W': ["101", "101", "111", "111", "101"],
    'X': ["101", "101", "010", "101", "101"], '?': ["110", "001", "010", "000", "010"],
    '>': ["100", "110", "111", "110", "100"],
}

# One image per strip position: letter and colour (12 to 14 are not used by any button).
STRIP = [('N', NAVY), ('O', OLIVE), ('S', NAVY), ('A', NAVY), ('G', TEAL), ('X', RED), ('M', DARKGREEN),
         ('E', DARKGREEN), ('A', DARKRED), ('W', PURPLE), ('B', PURPLE), ('>', DARKGREEN), ('Q', GREY),
         ('Q', GREY), ('Q', GREY), ('?', BLUE), ('U', RED), ('K', NAVY), ('V', OLIVE), ('L', PURPLE),
         ('D', BLACK)]
SIZE = 16


def bmp(width, height, bits, palette, rows):
    """rows: bottom-up list of lists of palette indexes."""
    stride = ((width * bits + 31) // 32) * 4
    pixels = bytearray()
    for row in rows:
        line = bytearray(stride)
        for x, value in enumerate(row):
            if bits == 8:
                line[x] = value
            elif bits == 4:
                line[x // 2] |= value << (4 if x % 2 == 0 else 0)
            else:
                if value:
                    line[x // 8] |= 0x80 >> (x % 8)
        pixels += line
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       len(palette), 0)
    return header + info + table + pixels


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def glyph_pixels(letter):
    """The pixels of the letter scaled by two, centred in a 16 x 16 cell (top-down)."""
    cells = set()
    for y, line in enumerate(FONT[letter]):
        for x, bit in enumerate(line):
            if bit == '1':
                for dy in range(2):
                    for dx in range(2):
                        cells.add((5 + 2 * x + dx, 3 + 2 * y + dy))
    return cells


def strip(disabled):
    top_down = [[LIGHTGREY] * (SIZE * len(STRIP)) for _ in range(SIZE)]
    mask = [[1] * (SIZE * len(STRIP)) for _ in range(SIZE)]
    for index, (letter, colour) in enumerate(STRIP):
        left = index * SIZE
        frame = {(x, y) for x in range(2, 14) for y in range(1, 15) if x in (2, 13) or y in (1, 14)}
        for (x, y) in frame | glyph_pixels(letter):
            top_down[y][left + x] = BLACK if disabled else (GREY if (x, y) in frame else colour)
            mask[y][left + x] = 0
        if not disabled:  # a white page behind the letter
            for y in range(2, 14):
                for x in range(3, 13):
                    if top_down[y][left + x] == LIGHTGREY:
                        top_down[y][left + x] = WHITE
                        mask[y][left + x] = 0
    return list(reversed(top_down)), list(reversed(mask))


def splash(colours):
    width, height = 523, 410
    rows = []
    for y in range(height):
        if colours == 256:
            row = [16 + (y * 64) // height] * width  # a blue gradient from entry 16 on
        else:
            row = [NAVY if y < height * 2 // 3 else BLUE] * width
        rows.append(row)
    # The program's name in large letters, white on the background.
    scale = 12
    left = (width - (4 * 4 - 1) * scale) // 2
    for n, letter in enumerate("TOLQ"):
        for y, line in enumerate(FONT[letter]):
            for x, bit in enumerate(line):
                if bit == '1':
                    for dy in range(scale):
                        for dx in range(scale):
                            rows[60 + y * scale + dy][left + (n * 4 + x) * scale + dx] = WHITE
    if colours == 256:
        palette = VGA + [(0, 0, 96 + i * 2) for i in range(64)]
        palette += [(0, 0, 0)] * (256 - len(palette))
        return bmp(width, height, 8, palette, list(reversed(rows)))
    return bmp(width, height, 4, VGA, list(reversed(rows)))


# The structure tree's item images: invisible object, component with a diagram, elementary
# component, component that may not be opened; each also marked (a red frame).
TREE = [('tree_invisible', GREY), ('tree_subdiagram', NAVY), ('tree_elementary', DARKGREEN),
        ('tree_noopen', OLIVE)]


def tree_image(colour, marked):
    top_down = [[WHITE] * SIZE for _ in range(SIZE)]
    for y in range(3, 13):
        for x in range(3, 13):
            top_down[y][x] = colour
    if marked:
        for y in range(SIZE):
            for x in range(SIZE):
                if x in (0, 1, 14, 15) or y in (0, 1, 14, 15):
                    top_down[y][x] = RED
    return bmp(SIZE, SIZE, 4, VGA, list(reversed(top_down)))


def main():
    mono = [(0, 0, 0), (255, 255, 255)]
    for disabled, picture, mask_name in ((False, 'toolbar_strip.bmp', 'toolbar_mask.bmp'),
                                         (True, 'toolbar_disabled.bmp', 'toolbar_mask_dis.bmp')):
        rows, mask = strip(disabled)
        write(picture, bmp(SIZE * len(STRIP), SIZE, 4, VGA, rows))
        write(mask_name, bmp(SIZE * len(STRIP), SIZE, 1, mono, mask))
    write('splash16.bmp', splash(16))
    write('splash256.bmp', splash(256))
    for name, colour in TREE:
        write(name + '.bmp', tree_image(colour, False))
        write(name + '_marked.bmp', tree_image(colour, True))


if __name__ == '__main__':
    main()
