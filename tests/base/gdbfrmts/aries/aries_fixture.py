# Writes small Aries images from the published layout, apart from the reader under test: a 512-byte little-endian
# header and the pixels. Pixel x of line y is (x + 5 y) for 16-bit files, that modulo 256 for 8-bit ones.
# Usage: aries_fixture.py OUT key=value... ("extra" bytes are appended after the pixels)
import struct
import sys

opts = {"bytes": "1", "lines": "6", "pixels": "8", "zone": "0", "east": "0", "north": "0", "extra": "0"}
for arg in sys.argv[2:]:
    k, v = arg.split("=", 1)
    opts[k] = v
b, lines, pixels = int(opts["bytes"]), int(opts["lines"]), int(opts["pixels"])
h = bytearray(512)
h[6] = b
struct.pack_into("<iiii", h, 8, lines, pixels, 0, 0)
struct.pack_into("<ii", h, 44, int(opts["east"]), int(opts["north"]))
struct.pack_into("<h", h, 52, int(opts["zone"]))
data = bytearray()
for y in range(lines):
    for x in range(pixels):
        v = x + 5 * y
        data += bytes([v % 256]) if b == 1 else struct.pack("<H", v)
with open(sys.argv[1], "wb") as f:
    f.write(bytes(h) + bytes(data) + bytes(int(opts["extra"])))
