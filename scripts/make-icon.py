#!/usr/bin/python3
"""Draws the program's icon: a drawing sheet with its title block in the lower right corner.
Writes src/win/blattkopf.ico with 16, 32 and 48 pixel images (32-bit, with alpha)."""
import struct
import sys
from pathlib import Path

PAPER = (255, 255, 255, 255)
FRAME = (40, 60, 110, 255)
BLOCK = (200, 30, 30, 255)
NONE = (0, 0, 0, 0)


def pixels(size):
    s = size / 48.0
    left, top, right, bottom = round(6 * s), round(3 * s), round(42 * s), round(45 * s)
    line = max(1, round(2 * s))
    block_left, block_top = round(22 * s), round(31 * s)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            c = NONE
            if left <= x < right and top <= y < bottom:
                c = PAPER
                on_frame = x < left + line or x >= right - line or y < top + line or y >= bottom - line
                in_block = block_left <= x < right and block_top <= y < bottom
                block_edge = in_block and (x < block_left + line or y < block_top + line or
                                           (y - block_top) % max(3, round(5 * s)) < line)
                if on_frame:
                    c = FRAME
                elif block_edge:
                    c = BLOCK
            row.append(c)
        rows.append(row)
    return rows


def dib(size):
    rows = pixels(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b''
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent / 'src/win/blattkopf.ico')
    sizes = [16, 32, 48]
    images = [dib(s) for s in sizes]
    data = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    out.write_bytes(data + b''.join(images))


main()
