#!/usr/bin/env python3
"""Writes the model editor's small pictures into share/etc: the port icons
(m_por000.bmp to m_por050.bmp, a square 10 x 10, a wide 14 x 10 and a tall
10 x 14 one per layer type), the parameter status images (m_prmred.gif,
m_prmgre.gif, m_prmyel.gif, m_prmins.gif, 12 x 12 on cyan, which the editor
replaces by the control colour) and the combo box's button (m_combo_out.bmp,
m_combo_in.bmp, m_combo_dark.bmp, 14 x 23).

Port icons are white (the editor paints the white in the port's state
colour) with a dark mark for the layer type. Run it again after changing a
picture here: `tools/editor-icons.py share/etc`."""
import struct
import sys

# 3 x 5 marks, rows from the top.
MARKS = {
    "F": ["111", "100", "110", "100", "100"],
    "I": ["111", "010", "010", "010", "111"],
    "V": ["101", "101", "101", "101", "010"],
    "T": ["111", "010", "010", "010", "010"],
    "P": ["110", "101", "110", "100", "100"],
    "L": ["100", "100", "100", "100", "111"],
    "A": ["010", "101", "111", "101", "101"],
    "U": ["101", "101", "101", "101", "111"],
    "C": ["011", "100", "100", "100", "011"],
    "?": ["110", "001", "010", "000", "010"],
    "B": ["110", "101", "110", "101", "110"],
    "X": ["101", "101", "010", "101", "101"],
    "Y": ["101", "101", "010", "010", "010"],
    "G": ["011", "100", "101", "101", "011"],
    "R": ["110", "101", "110", "101", "101"],
    "S": ["011", "100", "010", "001", "110"],
    "O": ["010", "101", "101", "101", "010"],
}

# Layer type rows: the mark and the three icon numbers (square, wide, tall).
PORTS = [
    ("F", 0, 1, 2), ("I", 3, 4, 5), ("T", 42, 43, 44), ("P", 39, 40, 41), ("L", 48, 49, 50),
    ("A", 46, 47, None), ("V", 6, 7, 8), ("U", 9, 10, 11), ("C", 12, 13, 14), ("?", 15, 16, 17),
    ("B", 18, 19, 20), ("X", 21, 22, 23), ("Y", 24, 25, 26), ("G", 27, 28, 29), ("R", 38, 36, 37),
    ("S", 30, 31, 32), ("O", 33, 34, 35),
]
SIZES = [(10, 10), (14, 10), (10, 14)]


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


def write_gif(path, pixels, palette):
    """A GIF of palette indices, coded without compression: a clear code
    before the code table would grow, so every code stays 9 bits."""
    h, w = len(pixels), len(pixels[0])
    colours = palette + [(0, 0, 0)] * (256 - len(palette))
    out = b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0)
    out += b"".join(struct.pack("BBB", *c) for c in colours)
    out += b"," + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x08"
    codes = [256]
    run = 0
    for row in pixels:
        for index in row:
            codes.append(index)
            run += 1
            if run == 254:
                codes.append(256)
                run = 0
    codes.append(257)
    bits, nbits, data = 0, 0, bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += 9
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes([len(chunk)]) + bytes(chunk)
    out += b"\x00;"
    with open(path, "wb") as f:
        f.write(out)


def port_icon(mark, w, h):
    white, ink = (255, 255, 255), (40, 40, 40)
    pixels = [[white] * w for _ in range(h)]
    x0, y0 = (w - 3) // 2, (h - 5) // 2
    for j, line in enumerate(MARKS[mark]):
        for i, bit in enumerate(line):
            if bit == "1":
                pixels[y0 + j][x0 + i] = ink
    return pixels


def status_image(fill_index):
    # Index 0 cyan (the background the editor replaces), 1 the fill, 2 a dark rim.
    pixels = []
    for y in range(12):
        row = []
        for x in range(12):
            d = (x - 5.5) ** 2 + (y - 5.5) ** 2
            row.append(fill_index if d <= 16 else 2 if d <= 25 else 0)
        pixels.append(row)
    return pixels


def combo_button(pressed, dark):
    face = (190, 190, 190)
    light, shadow = ((120, 120, 120), (250, 250, 250)) if pressed else ((250, 250, 250), (120, 120, 120))
    arrow = (150, 150, 150) if dark else (0, 0, 0)
    pixels = [[face] * 14 for _ in range(23)]
    for x in range(14):
        pixels[0][x], pixels[22][x] = light, shadow
    for y in range(23):
        pixels[y][0], pixels[y][13] = light, shadow
    shift = 1 if pressed else 0
    for k, half in enumerate([4, 3, 2, 1, 0]):
        for x in range(7 - half - 1, 7 + half):
            pixels[9 + k + shift][x + shift] = arrow
    return pixels


def main(folder):
    for mark, *numbers in PORTS:
        for (w, h), n in zip(SIZES, numbers):
            if n is not None:
                write_bmp(f"{folder}/m_por{n:03d}.bmp", port_icon(mark, w, h))
    fills = {"red": (220, 0, 0), "gre": (0, 190, 0), "yel": (230, 210, 0), "ins": (160, 160, 160)}
    for name, fill in fills.items():
        write_gif(f"{folder}/m_prm{name}.gif", status_image(1), [(0, 255, 255), fill, (60, 60, 60)])
    write_bmp(f"{folder}/m_combo_out.bmp", combo_button(False, False))
    write_bmp(f"{folder}/m_combo_in.bmp", combo_button(True, False))
    write_bmp(f"{folder}/m_combo_dark.bmp", combo_button(False, True))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "share/etc")
