#!/usr/bin/env python3
"""Writes a 24-bit BMP file of vertical stripes, for the window tests.

  bmp.py PATH WIDTH HEIGHT RRGGBB [RRGGBB ...]

The stripes share the width equally, left to right, in the colours given.
Standard library only.
"""

import struct
import sys


def write(path, width, height, colours):
    row_size = (width * 3 + 3) & ~3
    rows = []
    for _ in range(height):
        row = bytearray()
        for x in range(width):
            red, green, blue = colours[x * len(colours) // width]
            row += bytes((blue, green, red))
        row += bytes(row_size - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)  # bottom-up: every row is alike
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    colours = [(int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16)) for c in argv[4:]]
    write(argv[1], int(argv[2]), int(argv[3]), colours)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
