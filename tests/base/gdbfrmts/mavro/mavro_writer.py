# Writes small map files (header, vector, raster and database component
# files) from the format's tables alone, in either byte order, so that the
# library's reader is checked against files it did not make itself.
#
#   mavro_writer.py BASE little|big [option ...]
#
# Options:
#   cluts=A,B,...      colour tables in slots 1, 2, ... with these names
#   palette=R,G,B/...  the colour tables' entries (one red entry when absent)
#   clutmodel=N        the colour tables' colour model (3 when absent)
#   dbviews=A,-B,C     a DBView chain; a leading "-" marks a deleted one
#   lines=L:+,-        level L gets line elements, "+" live, "-" deleted
#   levelname=L:NAME   name 0 of level L
#   noviewext          the view slot extension address is 0
#   levels=N           the header's number of levels
#   noraster           no raster file
#   description=TEXT   the map description
#   hugedbview         the first DBView claims 2**31 - 1 words
#   cycledbview        the last DBView links back to the first
#   cyclelevel=L       level L's element chain links back to its start
#   lineindex=N        a chain of N line index segments
#   cycleindex         the last line index segment links back to the first
#   textindex=N        a chain of N text index segments
#   pointindex=N       a chain of N point index segments
#   line=L:X,Y,...     a 2D line element (style 1) on level L; likewise
#   polygon=, line3= (x, y, z triples), point=L:X,Y, point3=L:X,Y,Z and
#   text=L:TEXT; elements join their level's chain in the order given
#   attrline=L:T:B/P,..  a 2-point line whose attribute blocks total T words
#                      and hold blocks of type B with payload P words
#   badcount=L:N       a 2D line claiming N points that holds two
#   recno=N            the record number of the elements (7 when absent)
#   cover=K,N,SIZE,PIXELS[,MUL,DIV,OFF]/ITEMS/ITEMS...
#                      cover N of kind K with values of SIZE bytes, one
#                      line per ITEMS (comma-separated coded items, bytes
#                      for SIZE 1), line 1 first
#   norefdir           the raster file has no reference-cover directory
#   proj=CODE,DATUM,ZONE,FN  the projection group (and parameter 3, the
#                      scale factor x 10^9, 999600000)
#   vextent=X0,Y0,X1,Y1 / rextent=... the vector and raster extents
#   unitsize=N         unit size A (map units per ground unit x 1000)
#   table=K:L          table kind K of level L with the fields TAGID (binary
#                      4) and NAME (character 5) and records 1 live (42,
#                      "ALPHA"), 2 free and 3 deleted (7, "GONE")
#   extrafield=NAME    the tables get one more character field of width 4
#                      (its value "XY") of that name
#   tlut=NAME:N        lookup table in slot 1 with N entries (code i,
#                      value 100 i, label "L<i>")
#   covername=L:P:S    the polygon- and surface-cover names of level L
import struct
import sys


class Component:
    MAGIC = {1: 1, 2: 1001, 3: 2001, 4: 3000}
    EXT = {1: ".hdr", 2: ".vfl", 3: ".rfl", 4: ".dfl"}

    def __init__(self, kind, order):
        self.kind = kind
        self.o = "<" if order == "little" else ">"
        self.words = bytearray(512)  # the 256-word header region
        self.kind_header = bytearray(2 * 224)

    def end(self):
        return len(self.words) // 2 + 1

    def seg(self, type_, data, level=0, link=0, long_length=False, length=None):
        address = self.end()
        header_words = 7 if long_length else 6
        if length is None:
            length = header_words + len(data) // 2
        h = struct.pack(self.o + "hh", type_, level)
        h += struct.pack(self.o + ("i" if long_length else "h"), length)
        h += struct.pack(self.o + "ih", link, 1)
        self.words += h + data
        return address

    def patch(self, address, offset_bytes, fmt, *values):
        at = 2 * (address - 1) + offset_bytes
        packed = struct.pack(self.o + fmt, *values)
        self.words[at:at + len(packed)] = packed

    def write(self, base):
        first_free = self.end()
        self.words += struct.pack(self.o + "h", -1)
        common = struct.pack(self.o + "hhhihhhhhhi", self.MAGIC[self.kind], 0, 256, -1, 1, 2, 2, 1, self.kind, -1,
                             first_free)
        common += b"01-Jan-2026 " + b"02-Jan-2026 " + struct.pack(self.o + "h", 5)
        block = common + bytes(self.kind_header)
        self.words[0:len(block)] = block
        with open(base + self.EXT[self.kind], "wb") as f:
            f.write(self.words)


def text(s, n):
    return s.encode("latin-1")[:n].ljust(n, b" ")


def main():
    base, order = sys.argv[1], sys.argv[2]
    opts = {}
    for a in sys.argv[3:]:
        k, _, v = a.partition("=")
        opts.setdefault(k, []).append(v)
    o = "<" if order == "little" else ">"
    p = lambda fmt, *v: struct.pack(o + fmt, *v)

    # ---- header file ----
    hdr = Component(1, order)
    map_data = bytearray(2 * 203)
    map_data[2:18] = p("iiii", 10, 20, 1000, 2000)
    map_data[22:24] = b"MM"
    map_data[24:28] = p("i", 1500)
    map_data[32:36] = p("i", 1)
    map_data[72:76] = p("i", 32)  # zone
    if "proj" in opts:
        code, datum, zone, fn = (int(x) for x in opts["proj"][0].split(","))
        map_data[32:56] = p("iiiiii", code, datum, 0, 0, 999600000, 0)
        map_data[64:76] = p("iii", fn, 500000, zone)
    if "vextent" in opts:
        map_data[2:18] = p("iiii", *(int(x) for x in opts["vextent"][0].split(",")))
    if "rextent" in opts:
        map_data[112:128] = p("iiii", *(int(x) for x in opts["rextent"][0].split(",")))
    if "unitsize" in opts:
        map_data[24:28] = p("i", int(opts["unitsize"][0]))
    map_data[130:134] = b"TEXT"
    map_data[376:378] = b"KM"
    map_seg = hdr.seg(3, bytes(map_data))
    names = {}
    for v in opts.get("levelname", []):
        level, _, name = v.partition(":")
        names[int(level)] = name
    cover_names = {}
    for v in opts.get("covername", []):
        level, polygon_cover, surface_cover = v.split(":")
        cover_names[int(level)] = (polygon_cover, surface_cover)
    level_addresses = []
    for level in range(1, 65):
        polygon_cover, surface_cover = cover_names.get(level, ("", ""))
        rec = text(names.get(level, "LEVEL%02d" % level), 8) + bytes(8) + text(surface_cover, 8)
        rec += text(polygon_cover, 8) + bytes(8) + p("h", 1) + bytes(2 * 24)
        level_addresses.append(hdr.seg(5, rec))
    level_table = hdr.seg(4, bytes(40) + b"".join(p("i", a) for a in level_addresses))
    view_index = hdr.seg(14, bytes(2 * 52))
    view_ext = 0 if "noviewext" in opts else hdr.seg(17, p("i", 84) + bytes(4 * 84))
    font = hdr.seg(7, text("FONTABLE", 128) + bytes(40) + p("h", 2) + bytes(256))
    clut_slots = []
    for name in (opts["cluts"][0].split(",") if "cluts" in opts else []):
        entries = [[int(x) for x in e.split(",")] for e in opts.get("palette", ["255,0,0"])[0].split("/")]
        model = int(opts.get("clutmodel", ["3"])[0])
        clut = text(name, 8) + p("h", model) + bytes(40) + p("h", len(entries))
        clut += b"".join(p("hhh", *e) for e in entries)
        clut_slots.append(hdr.seg(13, clut))
    clut_slots += [0] * (16 - len(clut_slots))
    heads = b""
    for which, key, words in ((0, "lineindex", 14), (1, "textindex", 21), (2, "pointindex", 23)):
        chain = []
        for i in range(int(opts.get(key, ["0"])[0])):
            at = hdr.seg(10 + which, p("hhh", i, 0, 0) + bytes(2 * (words - 3)))
            if chain:
                hdr.patch(chain[-1], 6, "i", at)
            chain.append(at)
        if which == 0 and "cycleindex" in opts and chain:
            hdr.patch(chain[-1], 6, "i", chain[0])
        heads += p("hi", len(chain), chain[0] if chain else 0)
    tlut_slot = 0
    for v in opts.get("tlut", []):
        name, n = v.split(":")
        entries = b"".join(p("h", i) + text("%d" % (100 * i), 14) + text("L%d" % i, 24) for i in range(int(n)))
        tlut_slot = hdr.seg(15, text(name, 8) + bytes(40) + p("h", int(n)) + entries)
    ga = heads + bytes(40) + p("h", 16) + b"".join(p("i", a) for a in clut_slots) + p("h", 16)
    ga += p("i", tlut_slot) + bytes(60)
    ga_seg = hdr.seg(8, ga)
    tlut_ext = hdr.seg(18, p("i", 84) + bytes(4 * 84))
    clut_ext = hdr.seg(19, p("i", 84) + bytes(4 * 84))
    description = opts.get("description", [""])[0]
    desc = hdr.seg(20, p("i", 7) + text(description, 256))
    levels = int(opts.get("levels", ["64"])[0])
    kh = p("hhh", levels, 16, 0) + p("i", 0) + p("iiiii", map_seg, level_table, view_index, font, ga_seg)
    kh += bytes(12) + p("hh", 0, 0) + p("iii", 0, 0, 0) + p("iiii", tlut_ext, clut_ext, view_ext, desc)
    hdr.kind_header[0:len(kh)] = kh
    hdr.write(base)

    # ---- vector file ----
    vfl = Component(2, order)
    first = [0] * 64
    last = [0] * 64
    for v in opts.get("lines", []):
        level, _, marks = v.partition(":")
        level = int(level)
        previous = 0
        for mark in marks.split(","):
            points = p("h", 2) + p("iiii", 0, 0, 5, 5)
            at = vfl.seg(1003 if mark == "+" else -1003, points, level=level)
            if previous:
                vfl.patch(previous, 6, "i", at)
            else:
                first[level - 1] = at
            previous = at
        last[level - 1] = previous
    for v in opts.get("cyclelevel", []):
        level = int(v)
        a = vfl.seg(1003, bytes(10), level=level)
        b = vfl.seg(1003, bytes(10), level=level, link=a)
        vfl.patch(a, 6, "i", b)
        first[level - 1], last[level - 1] = a, b

    def element(type_, level, body, attrs=b""):
        xs = []
        attr_at = 6 + 16 + len(body) // 2 if attrs else 0
        recno = int(opts.get("recno", ["7"])[0])
        fixed = p("iiii", 0, 0, 0, 0) + p("hhhh", 0, 0, 1, recno) + p("i", 99) + p("hh", 0, attr_at)
        at = vfl.seg(type_, fixed + body + attrs, level=level, link=-1)
        if last[level - 1]:
            vfl.patch(last[level - 1], 6, "i", at)
        else:
            first[level - 1] = at
        last[level - 1] = at

    def numbers(v):
        level, _, rest = v.partition(":")
        return int(level), [int(x) for x in rest.split(",") if x]

    for arg in sys.argv[3:]:
        key, _, v = arg.partition("=")
        if key in ("line", "polygon"):
            level, xy = numbers(v)
            element(1003 if key == "line" else 1008, level, p("h", len(xy) // 2) + p("%di" % len(xy), *xy))
        elif key == "line3":
            level, xyz = numbers(v)
            element(1009, level, p("h", len(xyz) // 3) + p("%di" % len(xyz), *xyz))
        elif key == "point":
            level, xy = numbers(v)
            element(1005, level, p("iii", xy[0], xy[1], 0))
        elif key == "point3":
            level, xyz = numbers(v)
            element(1010, level, p("iiii", xyz[0], xyz[1], xyz[2], 0))
        elif key == "text":
            level, _, t = v.partition(":")
            raw = t.encode("latin-1")
            element(1004, int(level), p("iiih", 0, 0, 0, len(raw)) + raw + (b"\0" if len(raw) % 2 else b""))
        elif key == "attrline":
            level, total, blocks = v.split(":")
            attrs = p("h", int(total))
            for b in blocks.split(","):
                kind, _, payload = b.partition("/")
                attrs += p("hh", int(kind), int(payload)) + b"".join(p("h", 10 + i) for i in range(int(payload)))
            element(1003, int(level), p("h", 2) + p("iiii", 1, 2, 3, 4), attrs)
        elif key == "badcount":
            level, _, n = v.partition(":")
            element(1003, int(level), p("h", int(n)) + p("iiii", 1, 2, 3, 4))
    table = vfl.seg(1002, b"".join(p("ii", first[i], last[i]) for i in range(64)))
    vfl.kind_header[0:10] = p("hii", 0, table, 0)
    vfl.write(base)

    # ---- database file ----
    dfl = Component(4, order)
    index = [dfl.seg(3101 + k, bytes(256)) for k in range(3)]
    chain = opts["dbviews"][0].split(",") if "dbviews" in opts else []
    addresses = []
    for i, name in enumerate(chain):
        deleted = name.startswith("-")
        data = bytes(2) + text(name.lstrip("-"), 16) + bytes(16) + text("T1", 32) + bytes(96) + p("hhhh", 1, 2, 3, 4)
        data += bytes(2 * 18)
        length = 0x7FFFFFFF if (i == 0 and "hugedbview" in opts) else None
        at = dfl.seg(-3700 if deleted else 3700, data, long_length=True, length=length)
        if addresses:
            dfl.patch(addresses[-1], 8, "i", at)
        addresses.append(at)
    if "cycledbview" in opts and addresses:
        dfl.patch(addresses[-1], 8, "i", addresses[0])
    for v in opts.get("table", []):
        kind, level = (int(x) for x in v.split(":"))
        extra = opts.get("extrafield", [])
        fields = [("TAGID", 3, 4, 1), ("NAME", 1, 5, 4)] + [(name, 1, 4, 4) for name in extra]
        tail = b"".join(text("XY", 4) for _ in extra)
        size = sum((w + 1) // 2 * 2 for _, _, w, _ in fields)
        schema = bytearray(2 * 958)
        struct.pack_into(o + "hhh", schema, 0, (size + 1) // 2 + 7, len(fields), size)
        at = 0
        for i, (name, type_, width, role) in enumerate(fields):
            struct.pack_into(o + "h", schema, 2 * (58 + i), type_)
            struct.pack_into(o + "h", schema, 2 * (158 + i), at + 1)
            struct.pack_into(o + "h", schema, 2 * (258 + i), width)
            struct.pack_into(o + "h", schema, 2 * (358 + i), role)
            schema[2 * (458 + 5 * i):2 * (458 + 5 * i) + 10] = text(name, 10)
            at += (width + 1) // 2 * 2
        header = dfl.seg(3200 + kind, bytes(48), level=level, link=-1)
        schema_at = dfl.seg(3300 + kind, bytes(schema), level=level, link=-1)
        texts = dfl.seg(3600 + kind, text("1", 20) + text("", 16) + bytes(62), level=level, link=-1,
                        long_length=True)
        live = dfl.seg(3400 + kind, bytes(2) + p("i", 42) + text("ALPHA", 5) + b" " + tail, level=level, link=-1)
        gone = dfl.seg(-(3400 + kind), bytes(2) + p("i", 7) + text("GONE", 5) + b" " + tail, level=level, link=-1)
        directory = dfl.seg(3500 + kind, p("iiii", 3, live, 0, -gone) + bytes(2 * 202 - 16), level=level, link=-1,
                            long_length=True)
        dfl.patch(header, 12, "iiiiii", schema_at, live, gone, 2, directory, texts)
        dfl.patch(index[kind - 1], 12 + 4 * (level - 1), "i", header)
    dfl.kind_header[0:22] = p("hiiiii", 3, index[0], index[1], index[2], addresses[0] if addresses else 0, 0)
    dfl.write(base)

    # ---- raster file ----
    if "noraster" not in opts:
        rfl = Component(3, order)
        covers = [rfl.seg(2002 + k, bytes(256)) for k in range(3)]
        for v in opts.get("cover", []):
            head, *lines = v.split("/")
            f = [int(x) for x in head.split(",")]
            kind, number, size, pixels = f[:4]
            mul, div, off = (f[4:7] + [0, 0, 0])[:3]
            coded = [[int(x) for x in line.split(",") if x] for line in lines]
            values = [x for line in coded for x in line if x >= 0] or [0]
            data = p("hhhiihhiiiii", 32 + 2 * len(coded), size, 0, 10, 20, len(coded), pixels, min(values),
                     max(values), off, mul, div) + bytes(14)
            at = rfl.seg(2100 + 100 * kind + number, data)
            index_at = rfl.end()
            rfl.words += bytes(4 * len(coded))
            for i, line in enumerate(coded):
                if size == 1:
                    body = bytes(line) + (b"\0" if len(line) % 2 else b"")
                else:
                    body = b"".join(p("h" if size == 2 else "i", x) for x in line)
                line_at = rfl.end()
                rfl.words += p("h", len(body) // 2) + body
                rfl.patch(index_at + 2 * i, 0, "i", line_at)
            rfl.patch(covers[kind - 1], 2 * (6 + 2 * (number - 1)), "i", at)
        if "norefdir" in opts:
            covers[1] = 0
        rfl.kind_header[0:12] = p("iii", *covers)
        rfl.write(base)


main()
