#!/usr/bin/env python3
"""Writes the start-up image share/etc/briselsplash.bmp: the word "Brisel"
in white on a blue gradient, 200 x 64 pixels, 24 bits, uncompressed.

    tools/splash/briselsplash.py [output path]
"""
import struct
import sys

WIDTH, HEIGHT, SCALE = 200, 64, 4

# 5 x 7 glyphs, top row first.
GLYPHS = {
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    "s": ["00000", "00000", "01111", "10000", "01110", "00001", "11110"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
    "l": ["01100", "00100", "00100", "00100", "00100", "00100", "01110"],
}


def pixels(word):
    """Rows of (red, green, blue), top row first."""
    rows = []
    for y in range(HEIGHT):
        shade = y * 96 // (HEIGHT - 1)
        rows.append([(16, 40 + shade // 2, 96 + shade)] * WIDTH)
    for x in range(WIDTH):  # a thin frame
        rows[0][x] = rows[HEIGHT - 1][x] = (200, 210, 230)
    for y in range(HEIGHT):
        rows[y][0] = rows[y][WIDTH - 1] = (200, 210, 230)
    advance = 6 * SCALE
    left = (WIDTH - len(word) * advance + SCALE) // 2
    top = (HEIGHT - 7 * SCALE) // 2
    for n, letter in enumerate(word):
        for gy, line in enumerate(GLYPHS[letter]):
            for gx, bit in enumerate(line):
                if bit != "1":
                    continue
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        rows[top + gy * SCALE + dy][left + n * advance + gx * SCALE + dx] = (255, 255, 255)
    return rows


def bmp(rows):
    row_size = (WIDTH * 3 + 3) // 4 * 4
    data = bytearray()
    for row in reversed(rows):  # bottom line first
        line = bytearray()
        for red, green, blue in row:
            line += bytes((blue, green, red))
        data += line + bytes(row_size - len(line))
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "share/etc/briselsplash.bmp"
    with open(path, "wb") as out:
        out.write(bmp(pixels("Brisel")))


if __name__ == "__main__":
    main()
