#!/usr/bin/env python3
"""Writes the web-server monitor's heartbeat frames into share/etc:
tws0.bmp to tws13.bmp, 40 x 40, a red heart on cyan (0, 255, 255), which
the monitor replaces by its background colour. The heart swells over the
first frames and settles back over the rest, one beat per 14 frames. Run
it again after changing a frame here: `tools/heart-icons.py share/etc`."""
import math
import os
import struct
import sys

SIZE = 40
CYAN = (0, 255, 255)
RED = (200, 0, 0)
DARK = (110, 0, 0)
# The heart's scale in each frame: a quick swell, then a slow release.
SCALES = [0.70, 0.82, 0.94, 1.00, 0.94, 0.86, 0.80, 0.76, 0.73, 0.71, 0.70, 0.70, 0.70, 0.70]


def write_bmp(path, pixels):
    """A 24-bit BMP of rows of (r, g, b), the top row first."""
    h, w = len(pixels), len(pixels[0])
    pad = (4 - (w * 3) % 4) % 4
    body = b""
    for row in reversed(pixels):
        body += b"".join(struct.pack("BBB", b, g, r) for r, g, b in row) + b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def inside(x, y):
    """The classic heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, y up."""
    q = x * x + y * y - 1.0
    return q * q * q - x * x * y * y * y <= 0.0


def frame(scale):
    pixels = []
    for row in range(SIZE):
        line = []
        for col in range(SIZE):
            # Centre the curve (it spans about -1.15..1.15 in x and -1..1.25 in y).
            x = (col + 0.5 - SIZE / 2) / (SIZE * 0.4 * scale / 1.15)
            y = (SIZE / 2 - (row + 0.5)) / (SIZE * 0.4 * scale / 1.15) + 0.1
            if inside(x, y):
                edge = not all(inside(x + dx, y + dy) for dx, dy in ((0.12, 0), (-0.12, 0), (0, 0.12), (0, -0.12)))
                line.append(DARK if edge else RED)
            else:
                line.append(CYAN)
        pixels.append(line)
    return pixels


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "share/etc"
    for i, scale in enumerate(SCALES):
        write_bmp(os.path.join(folder, "tws%d.bmp" % i), frame(scale))


if __name__ == "__main__":
    main()
