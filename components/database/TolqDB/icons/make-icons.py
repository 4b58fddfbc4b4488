#!/usr/bin/env python3
"""Draws the navigator's button icons: 32 x 32 pixels in the 16 standard colours (the
"previous" icon also 16 x 16), a dark glyph on a transparent ground. Run in this folder."""
import struct

BLACK, NAVY, RED = 0, 4, 1   # indices into the palette below
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def triangle(left, right, apex_left):
    """A triangle pointing left (apex at `left`) or right, 8..24 high, between left and right."""
    def inside(x, y, n):
        s = n / 32
        x0, x1 = left * s, right * s
        if not x0 <= x <= x1:
            return False
        t = (x - x0) / (x1 - x0) if apex_left else (x1 - x) / (x1 - x0)
        half = t * 8 * s
        return abs(y + 0.5 - 16 * s) <= half
    return inside


def bar(left, right):
    return lambda x, y, n: left * n / 32 <= x < right * n / 32 and 8 * n / 32 <= y < 24 * n / 32


def union(*shapes):
    return lambda x, y, n: any(shape(x, y, n) for shape in shapes)


def cross(x, y, n):
    return 6 <= x <= 25 and 6 <= y <= 25 and (abs(x - y) <= 2 or abs(x + y - 31) <= 2)


def ring(x, y, n):
    d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
    return 6 <= d <= 10


def star(x, y, n):
    return 6 <= x <= 25 and 6 <= y <= 25 and (abs(x - 15.5) <= 1.5 or abs(y - 15.5) <= 1.5 or abs(x - y) <= 1 or
                                              abs(x + y - 31) <= 1)


def back_arrow(x, y, n):
    return triangle(4, 14, True)(x, y, n) or (14 <= x <= 27 and 13 <= y <= 18)


ICONS = {
    'Verwerfen.ico': (back_arrow, NAVY, [32]),
    'Loeschen.ico': (cross, RED, [32]),
    'Erster.ico': (union(bar(6, 9), triangle(9, 25, True)), NAVY, [32]),
    'Letzter.ico': (union(triangle(7, 23, False), bar(23, 26)), NAVY, [32]),
    'Naechster.ico': (triangle(10, 22, False), NAVY, [32]),
    'Neu.ico': (star, BLACK, [32]),
    'Vorheriger.ico': (triangle(10, 22, True), NAVY, [32, 16]),
    'Speichern.ico': (ring, BLACK, [32]),
}


def image(shape, colour, n):
    row_bytes = n // 2
    mask_row = ((n + 31) // 32) * 4
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    pixels, mask = b'', b''
    for y in reversed(range(n)):
        row = bytearray(row_bytes)
        bits = bytearray(mask_row)
        for x in range(n):
            on = shape(x * 32 // n, y * 32 // n, 32)
            if on:
                row[x // 2] |= colour << (4 if x % 2 == 0 else 0)
            else:
                bits[x // 8] |= 0x80 >> (x % 8)
        pixels += bytes(row)
        mask += bytes(bits)
    return header + palette + pixels + mask


for name, (shape, colour, sizes) in ICONS.items():
    images = [image(shape, colour, n) for n in sizes]
    offset = 6 + 16 * len(images)
    out = struct.pack('<HHH', 0, 1, len(images))
    for n, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', n, n, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(name, 'wb') as f:
        f.write(out + b''.join(images))
