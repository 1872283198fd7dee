#!/usr/bin/env python3
"""Writes the Windows icon of the magazine (an .ico with 16, 32 and 48 pixel
images) from the pixel picture below: a "v" of shaded blocks in the VGA reds and
yellow over a grey bar of half blocks, as the magazine's own screens are drawn.

    make_icon.py OUT.ico

The same picture always gives the same bytes."""

import struct
import sys

# One character a pixel, 16 x 16. The colours are VGA text colours.
PICTURE = [
    '................',
    '.RR.........RR..',
    '.rRR.......RRr..',
    '.rRR.......RRr..',
    '..rRR.....RRr...',
    '..rRY.....YRr...',
    '...rRY...YRr....',
    '...rRYY.YYRr....',
    '....rRYYYRr.....',
    '....rRYWYRr.....',
    '.....rRYRr......',
    '.....rRRRr......',
    '......rRr.......',
    '................',
    '.gggggggggggggg.',
    '..ssssssssssss..',
]

COLOURS = {
    '.': (0x00, 0x00, 0x00, 0x00),  # transparent
    'r': (0xAA, 0x00, 0x00, 0xFF),  # red
    'R': (0xFF, 0x55, 0x55, 0xFF),  # light red
    'Y': (0xFF, 0xFF, 0x55, 0xFF),  # yellow
    'W': (0xFF, 0xFF, 0xFF, 0xFF),  # white
    'g': (0xAA, 0xAA, 0xAA, 0xFF),  # light grey
    's': (0x55, 0x55, 0x55, 0xFF),  # dark grey
}


def image(scale):
    """The picture at scale times its size, as the icon's 32-bit DIB: a header,
    the BGRA rows from the bottom up, and the 1-bit mask (all shown: the alpha
    channel decides)."""
    size = 16 * scale
    rows = []
    for y in range(size - 1, -1, -1):
        line = PICTURE[y // scale]
        row = bytearray()
        for x in range(size):
            r, g, b, a = COLOURS[line[x // scale]]
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0,
                         size * size * 4 + len(mask), 0, 0, 0, 0)
    return size, header + b''.join(rows) + mask


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    images = [image(scale) for scale in (1, 2, 3)]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(argv[1], 'wb') as f:
        f.write(out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
