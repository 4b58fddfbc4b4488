#!/usr/bin/env python3
"""Writes apstub.ico: the stub's program icon with two images.

32 x 32 pixels in 16 colours, every pixel index 15 (white): its 512 pixel bytes are 0xFF,
the one such run in the stub, where the application builder paints the diagram's symbol.
48 x 48 pixels in 256 colours: white is index 0, so that it holds no run of 0xFF bytes.
"""
import struct

ICON_COLOURS = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def header(size, bits, colours):
    return struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bits, 0, 0, 0, 0, colours, 0)


def table(colours):
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in colours)


def mask(size):
    stride = ((size + 31) // 32) * 4
    return bytes(stride * size)


def small_image():
    return header(32, 4, 16) + table(ICON_COLOURS) + b'\xff' * (32 * 16) + mask(32)


def large_image():
    colours = [(255, 255, 255), (0, 0, 128), (192, 192, 192)] + [(0, 0, 0)] * 253
    pixels = bytearray(48 * 48)
    for y in range(48):
        for x in range(48):
            edge = x in (4, 43) or y in (4, 43)
            inside = 4 < x < 43 and 4 < y < 43
            pixels[y * 48 + x] = 1 if edge else (2 if inside and (x + y) % 8 == 0 else 0)
    return header(48, 8, 256) + table(colours) + bytes(pixels) + mask(48)


def main():
    images = [(32, 16, 4, small_image()), (48, 0, 8, large_image())]
    offset = 6 + 16 * len(images)
    directory = struct.pack('<HHH', 0, 1, len(images))
    data = b''
    for size, colours, bits, image in images:
        directory += struct.pack('<BBBBHHII', size, size, colours, 0, 1, bits, len(image), offset + len(data))
        data += image
    with open('apstub.ico', 'wb') as out:
        out.write(directory + data)


if __name__ == '__main__':
    main()
