# Writes small CoastWatch image maps from the published layout, apart from the reader under test: 512 big-endian
# 16-bit header words, then the pixels plain or line by line delta-compressed. Pixel x of line y is
# 100 y + 3 x - 40 (y % 3) x; compressed values are deltas from the one before (across lines too) where they fit,
# else absolute.
# Usage: coastwatch_fixture.py OUT key=value...
import struct
import sys

opts = {"pixels": "9", "lines": "12", "compression": "1", "product": "201", "resolution": "2"}
for arg in sys.argv[2:]:
    k, v = arg.split("=", 1)
    opts[k] = v
pixels, lines, comp = int(opts["pixels"]), int(opts["lines"]), int(opts["compression"])
words = [0] * 512
words[1], words[2], words[3] = 0, int(opts["resolution"]), 1
words[17], words[18] = pixels, lines
words[24], words[39], words[50] = int(opts["product"]), comp, 1
out = bytearray(struct.pack(">512h", *words))


def value(x, y):
    return 100 * y + 3 * x - 40 * (y % 3) * x


running = 0
for y in range(lines):
    row = [value(x, y) for x in range(pixels)]
    if comp not in (1, 2):
        out += struct.pack(">%dh" % pixels, *row)
        continue
    for v in row:
        d = v - running
        if -63 <= d <= 63:
            out.append((64 | -d) if d < 0 else d)
        else:
            m = abs(v)
            out += bytes([0x80 | (8 if v < 0 else 0) | (m >> 8), m & 255])
        running = v
with open(sys.argv[1], "wb") as f:
    f.write(out)
