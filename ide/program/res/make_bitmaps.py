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

# A 3 x 5 pixel font for the program's name on the start-up picture.
FONT = {
    'L': ["100", "100", "100", "100", "111"], 'O': ["010", "101", "101", "101", "010"],
    'Q': ["010", "101", "101", "110", "011"], 'T': ["111", "010", "010", "010", "010"],
}

# The colours of the pictograms by their letters; '.' is transparent (the button's face).
PIXEL = {'k': BLACK, 'w': WHITE, 'g': GREY, 'l': LIGHTGREY, 'r': RED, 'y': YELLOW, 'o': OLIVE,
         'b': BLUE, 'n': NAVY, 'G': GREEN, 'd': DARKGREEN, 'c': CYAN}
TRANSPARENT = '.'
# Drawn in black on the disabled strip (outlines and shapes without one); the fills become its
# light grey.
DARK = {BLACK, DARKGREEN, GREY, RED, BLUE}

# The pictures of the tool-bar strip in strip order, 16 x 16, a character a pixel: what each
# command does (12 to 14 are used by no button and stay empty).
STRIP = [
    ('new', [  # 0: a blank page with a folded corner
        "................",
        "..kkkkkkkkk.....",
        "..kwwwwwwwkk....",
        "..kwwwwwwwklk...",
        "..kwwwwwwwkwlk..",
        "..kwwwwwwwkkkkk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kkkkkkkkkkkkk.",
        "................"]),
    ('open', [  # 1: an opened folder
        "................",
        "................",
        "................",
        ".kkkk...........",
        "kooook..........",
        "koooookkkkkkk...",
        "koooooooooooook.",
        "koookkkkkkkkkkkk",
        "kookyyyyyyyyyyyk",
        "kookyyyyyyyyyyk.",
        "kokyyyyyyyyyyyk.",
        "kokyyyyyyyyyyk..",
        "kkyyyyyyyyyyyk..",
        "kkkkkkkkkkkkk...",
        "................",
        "................"]),
    ('save', [  # 2: a disk
        "................",
        ".kkkkkkkkkkkkkk.",
        ".knkwwwwwwwwknk.",
        ".knkwwwwwwwwknk.",
        ".knkwkkkkkkwknk.",
        ".knkwwwwwwwwknk.",
        ".knkwkkkkkkwknk.",
        ".knkwwwwwwwwknk.",
        ".knnkkkkkkkknnk.",
        ".knnnnnnnnnnnnk.",
        ".knnkkkkkkkknnk.",
        ".knnklllkkllknk.",
        ".knnklllkkllknk.",
        ".knnklllkkllknk.",
        ".kkkkkkkkkkkkkk.",
        "................"]),
    ('save_all', [  # 3: two disks
        "kkkkkkkkkk......",
        "knkwwwwknk......",
        "knkwkkwknk......",
        "knkwwwwknk......",
        "knnkkkkknk......",
        "knnnnnnnnk......",
        "knnkkkkkkkkkkk..",
        "knnkknkwwwwknk..",
        "kkkkknkwkkwknk..",
        "....knkwwwwknk..",
        "....knnkkkknnk..",
        "....knnnnnnnnk..",
        "....knkllkllnk..",
        "....knkllkllnk..",
        "....kkkkkkkkkk..",
        "................"]),
    ('copy_graphic', [  # 4: a picture: sky, sun and a green hill
        "................",
        "kkkkkkkkkkkkkkkk",
        "kcccccccccccccck",
        "kcccccccccyyyyck",
        "kccccccccyyyyyyk",
        "kcccccccccyyyyck",
        "kcccccccccccccck",
        "kcccccdcccccccck",
        "kccccdddccccccdk",
        "kcccdddddccccddk",
        "kcdddddddddcdddk",
        "kddddddddddddddk",
        "kddddddddddddddk",
        "kkkkkkkkkkkkkkkk",
        "................",
        "................"]),
    ('delete', [  # 5: a red cross
        "................",
        "................",
        "..rr........rr..",
        "..rrr......rrr..",
        "...rrr....rrr...",
        "....rrr..rrr....",
        ".....rrrrrr.....",
        "......rrrr......",
        "......rrrr......",
        ".....rrrrrr.....",
        "....rrr..rrr....",
        "...rrr....rrr...",
        "..rrr......rrr..",
        "..rr........rr..",
        "................",
        "................"]),
    ('component', [  # 6: a component with its pins
        "................",
        "................",
        "...kkkkkkkkkk...",
        "...kwwwwwwwwk...",
        "kkkkwnnnnnnwkkkk",
        "...kwnwwwwnwk...",
        "...kwnwwwwnwk...",
        "kkkkwnwwwwnwkkkk",
        "...kwnwwwwnwk...",
        "...kwnwwwwnwk...",
        "kkkkwnnnnnnwkkkk",
        "...kwwwwwwwwk...",
        "...kkkkkkkkkk...",
        "................",
        "................",
        "................"]),
    ('input', [  # 7: an arrow into a pin
        "................",
        "................",
        "................",
        "..........k.....",
        "..........kk....",
        "..........kwk...",
        ".ddddddddkkwwk..",
        ".ddddddddkkwwwk.",
        ".ddddddddkkwwk..",
        "..........kwk...",
        "..........kk....",
        "..........k.....",
        "................",
        "................",
        "................",
        "................"]),
    ('output', [  # 8: a pin with an arrow out of it
        "................",
        "................",
        "................",
        "...k............",
        "...kk...........",
        "...kwk..........",
        "...kwwkbbbbbbbb.",
        "...kwwwkbbbbbbb.",
        "...kwwkbbbbbbbb.",
        "...kwk..........",
        "...kk...........",
        "...k............",
        "................",
        "................",
        "................",
        "................"]),
    ('diagram', [  # 9: two components joined by a wire
        "................",
        "kkkkk...........",
        "knnnk...........",
        "knnnkkkkkkk.....",
        "knnnk.....k.....",
        "kkkkk.....k.....",
        "..........k.....",
        "..........k.....",
        "..........kkkkkk",
        "...........kdddk",
        "...........kdddk",
        "...........kdddk",
        "...........kkkkk",
        "................",
        "................",
        "................"]),
    ('user_interface', [  # 10: a window with a field and a button
        "kkkkkkkkkkkkkkkk",
        "knnnnnnnnnnnnnnk",
        "knnnnnnnnnnnnnnk",
        "kkkkkkkkkkkkkkkk",
        "kllllllllllllllk",
        "klkkkkkkkkkkkklk",
        "klkwwwwwwwwwwklk",
        "klkkkkkkkkkkkklk",
        "kllllllllllllllk",
        "kllwwwwwwwkllllk",
        "kllwlllllgkllllk",
        "kllkkkkkkkkllllk",
        "kllllllllllllllk",
        "kkkkkkkkkkkkkkkk",
        "................",
        "................"]),
    ('continue', [  # 11: go on: a bar and a triangle
        "................",
        "................",
        "...kk.k.........",
        "...kk.kk........",
        "...kk.kGk.......",
        "...kk.kGGk......",
        "...kk.kGGGk.....",
        "...kk.kGGGGk....",
        "...kk.kGGGGk....",
        "...kk.kGGGk.....",
        "...kk.kGGk......",
        "...kk.kGk.......",
        "...kk.kk........",
        "...kk.k.........",
        "................",
        "................"]),
    ('unused', ["." * 16] * 16),  # 12
    ('unused', ["." * 16] * 16),  # 13
    ('unused', ["." * 16] * 16),  # 14
    ('help', [  # 15: a question mark in a blue circle
        "................",
        ".....kkkkkk.....",
        "...kkbbbbbbkk...",
        "..kbbbwwwwbbbk..",
        "..kbbwwbbwwbbk..",
        ".kbbbbbbbwwbbbk.",
        ".kbbbbbbwwbbbbk.",
        ".kbbbbbwwbbbbbk.",
        ".kbbbbbwwbbbbbk.",
        ".kbbbbbbbbbbbbk.",
        "..kbbbbwwbbbbk..",
        "..kbbbbwwbbbbk..",
        "...kkbbbbbbkk...",
        ".....kkkkkk.....",
        "................",
        "................"]),
    ('cut', [  # 16: scissors
        "................",
        "...k.......k....",
        "...kk.....kk....",
        "....k.....k.....",
        "....kk...kk.....",
        ".....k...k......",
        ".....kk.kk......",
        "......kkk.......",
        ".......k........",
        ".....rr.rr......",
        "...rrr...rrr....",
        "..r..r...r..r...",
        "..r..r...r..r...",
        "..r..r...r..r...",
        "...rr.....rr....",
        "................"]),
    ('copy', [  # 17: two pages
        "kkkkkkk.........",
        "kwwwwwkk........",
        "kwkkkwkwk.......",
        "kwwwwwkkkk......",
        "kwkkkkkkkkkkk...",
        "kwwwwkwwwwwkkk..",
        "kwkkkkwkkkwkwkk.",
        "kwwwwkwwwwwkkkk.",
        "kkkkkkwkkkkkkwk.",
        ".....kwwwwwwwwk.",
        ".....kwkkkkkkwk.",
        ".....kwwwwwwwwk.",
        ".....kwkkkkkkwk.",
        ".....kwwwwwwwwk.",
        ".....kkkkkkkkkk.",
        "................"]),
    ('paste', [  # 18: a page on a clipboard
        ".....kkkkk......",
        ".kkkkglllgkkkk..",
        "kooookkkkkoooook",
        "kooooooooooooook",
        "kooooooooooooook",
        "koookkkkkkkkkkkk",
        "koookwwwwwwwwwwk",
        "koookwkkkkkkkkwk",
        "koookwwwwwwwwwwk",
        "koookwkkkkkkkkwk",
        "koookwwwwwwwwwwk",
        "koookwkkkkkkwwwk",
        "koookwwwwwwwwwwk",
        "kkkkkwwwwwwwwwwk",
        "....kkkkkkkkkkkk",
        "................"]),
    ('run', [  # 19: the run: a green triangle
        "................",
        "...kk...........",
        "...kGk..........",
        "...kGGk.........",
        "...kGGGk........",
        "...kGGGGk.......",
        "...kGGGGGk......",
        "...kGGGGGGk.....",
        "...kGGGGGGk.....",
        "...kGGGGGk......",
        "...kGGGGk.......",
        "...kGGGk........",
        "...kGGk.........",
        "...kGk..........",
        "...kk...........",
        "................"]),
    ('print', [  # 20: a printer with a page
        "................",
        ".....kkkkkkk....",
        ".....kwwwwwk....",
        ".....kwkkkwk....",
        ".....kwwwwwk....",
        "...kkkkkkkkkkk..",
        "..kllllllllllgk.",
        ".kkkkkkkkkkkkkgk",
        ".kllllllllldlkgk",
        ".kggggggggggggkk",
        ".kkkkkkkkkkkkkkk",
        "..kwwwwwwwwwk...",
        "..kwkkkkkkkwk...",
        "..kwwwwwwwwwk...",
        "..kkkkkkkkkkk...",
        "................"]),
]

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


def write(name, data, folder=HERE):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def strip(disabled):
    top_down = [[LIGHTGREY] * (SIZE * len(STRIP)) for _ in range(SIZE)]
    mask = [[1] * (SIZE * len(STRIP)) for _ in range(SIZE)]
    for index, (_, rows) in enumerate(STRIP):
        assert len(rows) == SIZE and all(len(row) == SIZE for row in rows), STRIP[index][0]
        left = index * SIZE
        for y, row in enumerate(rows):
            for x, pixel in enumerate(row):
                if pixel == TRANSPARENT:
                    continue
                colour = PIXEL[pixel]
                if disabled:
                    colour = BLACK if colour in DARK else LIGHTGREY
                top_down[y][left + x] = colour
                mask[y][left + x] = 0
    return list(reversed(top_down)), list(reversed(mask))


def splash(colours, word="TOLQ", font=FONT, ramp=lambda i: (0, 0, 96 + i * 2), dark=NAVY, light=BLUE):
    """A start-up picture: a gradient of 64 entries of `ramp` from palette entry 16 on (two
    colours of the classic palette with 16 colours) and `word` in large white letters of `font`."""
    width, height = 523, 410
    rows = []
    for y in range(height):
        if colours == 256:
            row = [16 + (y * 64) // height] * width
        else:
            row = [dark if y < height * 2 // 3 else light] * width
        rows.append(row)
    letter_width = len(next(iter(font.values()))[0])
    scale = 12
    left = (width - (len(word) * (letter_width + 1) - 1) * scale) // 2
    for n, letter in enumerate(word):
        for y, line in enumerate(font[letter]):
            for x, bit in enumerate(line):
                if bit == '1':
                    for dy in range(scale):
                        for dx in range(scale):
                            rows[60 + y * scale + dy][left + (n * (letter_width + 1) + x) * scale + dx] = WHITE
    if colours == 256:
        palette = VGA + [ramp(i) for i in range(64)]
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
