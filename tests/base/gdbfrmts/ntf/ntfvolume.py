# Writes small NTF volumes for the driver tests, on its own from the code
# under test: records of fixed columns cut into lines of at most 80
# characters, "1%" continuing a record onto a "00" line, "0%" ending it.
# Usage: ntfvolume.py KIND PATH
import sys


def lines_of(record, width=80, tail=""):
    """The physical lines of one logical record (its content without mark)."""
    out = []
    first = True
    while True:
        room = width - 2 - (0 if first else 2)
        chunk, record = record[:room], record[room:]
        head = "" if first else "00"
        if record:
            out.append(head + chunk + "1%")
        else:
            out.append(head + chunk + "0%" + tail)
            return out
        first = False


def col(value, width):
    return str(value).rjust(width)[:width]


def volume_header(level="3", donor="ORDNANCE SURVEY"):
    # donor 3-22, recipient 23-42, date 43-50, serial 51-56, level 57, version 58-61
    return "01" + donor.ljust(20) + "TEST".ljust(20) + "20270102" + col(1, 6) + level + "0200"


def database_header(name):
    return ("02" + name.ljust(20) + "TEST".ljust(20) + "20270102").ljust(100)


def section_header(xylen=10, xy_mult=1000, z_mult=1000, x_orig=400000, y_orig=300000, extent=(0, 0, 1000, 1000)):
    s = "07" + "ST00NE".ljust(10) + "1" + "2" + col(xylen, 5) + "1" + col(xy_mult, 10)
    s += col(5, 5) + "1" + col(z_mult, 10) + col(x_orig, 10) + col(y_orig, 10) + col(0, 10)
    for v in extent:
        s += col(v, 10)
    return s


def geometry(gid, pairs, xylen=10, gtype=2):
    s = "21" + col(gid, 6) + str(gtype) + col(len(pairs), 4)
    for x, y in pairs:
        s += col(x, xylen) + col(y, xylen) + "0"
    return s


def point(pid, gid, value):
    # point id 3-8, geometry id 9-14, two blanks, value 17-20
    return "15" + col(pid, 6) + col(gid, 6) + "  " + col(value, 4)


def line(lid, gid, value):
    return "23" + col(lid, 6) + col(gid, 6) + "  " + col(value, 4)


def vector_volume(db="GENERIC", xylen=10, x_orig=400000, y_orig=300000, xy_mult=1000, tails=False):
    records = [volume_header(), database_header(db),
               section_header(xylen=xylen, xy_mult=xy_mult, x_orig=x_orig, y_orig=y_orig)]
    records += [point(1, 1, 12), geometry(1, [(100, 200)], xylen, 1)]
    long_line = [(10 * k, 500 + 3 * k) for k in range(9)]
    records += [line(2, 2, 34), geometry(2, long_line, xylen)]
    records += [point(3, 3, 56), geometry(3, [(-50, 900)], xylen, 1)]
    records += [line(4, 4, 78), geometry(4, [(700, 20), (710, 30), (720, 25)], xylen)]
    records += ["99"]
    out = []
    for r in records:
        out += lines_of(r, tail="   " if tails else "")
    return out


def grid_volume(z_mult, values):
    width, height = len(values), len(values[0])
    records = [volume_header(), database_header("OS_LANDRANGER_DTM"),
               section_header(z_mult=z_mult, extent=(0, 0, 50 * (width - 1), 50 * (height - 1)))]
    records.append("50" + col(1, 6) + "    " + col(width, 4) + col(height, 4) + col(1, 4)
                   + col(0, 10) + col(0, 10) + col(50, 10) + col(50, 10))
    for c, column in enumerate(values):
        s = "51" + col(c + 1, 6)
        s = s.ljust(83)
        for v in column:
            s += col(v, 4)
        records.append(s)
    records.append("99")
    out = []
    for r in records:
        out += lines_of(r)
    return out


def packed(head, fields, width=78):
    """A record whose fields never run over a line end: a field that does
    not fit before the mark starts the next "00" line."""
    out, line = [], head
    for f in fields:
        if len(line) + len(f) > width:
            out.append(line + "1%")
            line = "00"
        line += f
    out.append(line + "0%")
    return out


def pair_fields(pairs, width):
    fields = []
    for x, y in pairs:
        fields += [col(x, width), col(y, width) + "0"]
    return fields


def land_line(scale=2500):
    out = lines_of(volume_header(level="2"))
    out += lines_of(database_header("LAND-LINE"))
    sec = section_header(xylen=6, xy_mult=10, x_orig=400000, y_orig=300000, extent=(0, 0, 100000, 100000))
    out += [sec[:78] + "1%", "00" + sec[78:].ljust(76) + "1%",
            "00" + " " * 28 + col(scale, 9) + "0%"]
    out += lines_of("90LAND-LINE TEST TILE") + lines_of("90SECOND COMMENT") + lines_of("90THIRD COMMENT")
    # point: id 3-8, orientation 11-16, feature code 17-20
    out += lines_of(("15" + col(7, 6) + "  " + col(450, 6) + col(1001, 4)).ljust(30))
    out += lines_of(geometry(7, [(1234, 5678)], 6, 1))
    # a line of twelve pairs over three lines
    pts = [(100 * k + 3, 50 * k + 7) for k in range(12)]
    out += lines_of(("23" + col(8, 6) + "        " + col(2002, 4)).ljust(30))
    out += packed("21" + col(8, 6) + "2" + col(len(pts), 4), pair_fields(pts, 6))
    # a name of thirty characters running over the line end
    text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"
    name = "11" + col(9, 6) + col(3003, 4) + col(len(text), 2)
    out += [name + text[:10] + "1%", "00" + text[10:] + "  0%"]
    out += lines_of("12" + col(2, 4) + col(25, 3) + "1" + col(900, 4))
    out += lines_of(geometry(9, [(5000, 6000)], 6, 1))
    out += ["99" + "0%"]
    return out


def land_line_points():
    """Points only, two of them on the tile's corners."""
    out = land_line()
    start = next(i for i, l in enumerate(out) if l.startswith("15"))
    out = out[:start]
    spots = [(0, 0), (100000, 100000), (25000, 60000), (70000, 30000), (50000, 50000), (90000, 85000)]
    for k, (x, y) in enumerate(spots):
        out += lines_of(("15" + col(k + 1, 6) + "  " + col(0, 6) + col(1000 + k, 4)).ljust(30))
        out += lines_of(geometry(k + 1, [(x, y)], 6, 1))
    out += ["990%"]
    return out


def contours():
    out = lines_of(volume_header(level="1"))
    out += lines_of(database_header("OS_LANDRANGER_CONT"))
    out += lines_of(section_header(xylen=10, xy_mult=1000, x_orig=300000, y_orig=200000, extent=(0, 0, 10000, 10000)))
    out += lines_of("15" + col(55, 6) + "  " + col(123, 6) + col(5000, 4))
    out += lines_of(geometry(1, [(700, 800)], 10, 1))
    pts = [(1000 + 10 * k, 2000 + 5 * k) for k in range(7)]
    out += lines_of("23" + col(66, 6) + "  " + col(50, 6) + col(5100, 4))
    out += packed("21" + col(2, 6) + "2" + col(len(pts), 4), pair_fields(pts, 10))
    out += lines_of("15" + col(77, 6) + "  " + col(99, 6) + col(5000, 4))
    out += lines_of(geometry(3, [(9000, 100)], 10, 1))
    out += ["990%"]
    return out


def attribute_descriptions(codes):
    """40 records: code, width (blank for a text), format, name."""
    out = []
    for code, width, name in codes:
        fmt = ("A" + str(width)) if width else "A*"
        out += lines_of("40" + code + (col(width, 3) if width else "   ") + fmt.ljust(5) + name + "\\")
    return out


def address_point(town="LONDON"):
    out = lines_of(volume_header(level="2"))
    out += lines_of(database_header("ADDRESS_POINT"))
    out += attribute_descriptions([("OA", 18, "OSAPR"), ("PT", 0, "POST_TOWN"), ("PC", 7, "POSTCODE"),
                                   ("BN", 4, "BUILDING_NUMBER"), ("TN", 0, "THOROUGHFARE")])
    sec = section_header(xylen=8, xy_mult=100, x_orig=500000, y_orig=100000, extent=(0, 0, 50000, 60000))
    out += [sec[:78] + "1%", "00" + col(0, 10) + col(0, 10) + col(50000, 10) + col(60000, 10) + "0%"]
    out += lines_of("15" + col(1, 6) + col(1, 6) + " 1" + col(1, 6))
    out += lines_of("21" + col(1, 6) + "1" + col(1, 4) + col(12345, 8) + col(67890, 8) + "0")
    # OA, PT and PC over two lines
    first = "14" + col(1, 6) + "OA" + "ABCDEFGHIJKLMNOPQR" + "PT" + town + "\\"
    out += [first + "1%", "00" + "PC" + "SW1A1AA" + "0%"]
    out += lines_of("15" + col(2, 6) + col(2, 6) + " 1" + col(2, 6))
    out += lines_of("21" + col(2, 6) + "1" + col(1, 4) + col(200, 8) + col(300, 8) + "0")
    out += lines_of("14" + col(2, 6) + "BN" + "  12" + "TN" + "HIGH STREET\\" + "ZZ" + "XXXX")
    out += ["990%"]
    return out


def boundary_line():
    """The area release: lines with link attributes, one polygon of two
    rings built from chains, a simple polygon and a collection."""
    out = lines_of(volume_header(level="3"))
    out += lines_of(database_header("Boundary-Line"))
    out += attribute_descriptions([("AI", 6, "ADMIN_AREA_ID"), ("LK", 10, "LINK_ID"), ("FC", 4, "FEAT_CODE"),
                                   ("PI", 6, "GLOBAL_ID"), ("HA", 12, "HECTARES"), ("NM", 0, "NAME"),
                                   ("OP", 6, "OPCS_CODE"), ("AC", 3, "AREA_CODE"), ("NB", 3, "NON_TYPE"),
                                   ("TY", 2, "TYPE"), ("NA", 0, "NAME_2")])
    out += lines_of(section_header(xylen=8, xy_mult=100, x_orig=400000, y_orig=200000, extent=(0, 0, 10000, 10000)))
    lines = [
        [(0, 0), (2500, 0), (5000, 0), (7500, 0), (10000, 0), (10000, 10000)],
        [(10000, 10000), (0, 10000)],
        [(0, 0), (0, 10000)],
        [(2000, 2000), (8000, 2000), (8000, 8000)],
        [(8000, 8000), (2000, 8000), (2000, 2000)],
    ]
    for i, pts in enumerate(lines):
        lid = i + 1
        out += lines_of("23" + col(lid, 6) + col(lid, 6) + " 1" + col(lid, 6))
        out += packed("21" + col(lid, 6) + "2" + col(len(pts), 4), pair_fields(pts, 8))
        out += lines_of("14" + col(lid, 6) + "LK" + col(1000 + lid, 10) + "FC" + col(1200 + lid, 4))

    def chain(cid, parts):
        return packed("24" + col(cid, 6) + col(len(parts), 4), [col(l, 6) + str(d) for l, d in parts])

    def polygon(pid):
        return lines_of(("31" + col(pid, 6) + col(pid, 6) + " 1" + col(pid, 6)).ljust(40))

    out += polygon(1)
    out += chain(1, [(1, 1), (2, 1), (3, 2)])
    out += polygon(2)
    out += chain(2, [(4, 1), (5, 1)])
    out += lines_of("33" + col(1, 6) + col(2, 4) + col(1, 6) + col(2, 6))
    out += lines_of("14" + col(10, 6) + "PI" + col(77, 6) + "HA" + col(123456, 12))
    # the inner area alone, its attributes first
    out += polygon(3)
    out += lines_of("14" + col(11, 6) + "PI" + col(78, 6) + "HA" + col(36000, 12))
    out += chain(3, [(5, 2), (4, 2)])
    out += lines_of("34" + col(1, 6) + col(1, 4) + "31" + col(1, 6))
    out += lines_of("14" + col(12, 6) + "AC" + "CTY" + "AI" + col(4242, 6) + "NB" + "ABC" + "OP" + "OPCS01"
                    + "TY" + "AA" + "NM" + "SOME COUNTY\\" + "NA" + "A SECOND NAME")
    out += ["990%"]
    return out


def zcol(value, width):
    return str(value).zfill(width)[:width]


def meridian(blank=False):
    out = lines_of(volume_header(level="3"))
    out += lines_of(database_header("Meridian_01"))
    out += attribute_descriptions([("FC", 4, "FEAT_CODE"), ("OM", 13, "OSMDR"), ("PN", 0, "PROPER_NAME"),
                                   ("RT", 1, "ROUNDABOUT"), ("RN", 0, "ROAD_NUM"), ("TR", 1, "TRUNK_ROAD"),
                                   ("TX", 0, "TEXT")])
    out += lines_of(section_header(xylen=5, xy_mult=1000, x_orig=300000, y_orig=400000, extent=(0, 0, 20000, 20000)))
    out += lines_of("15" + col(1, 6) + col(1, 6) + " 1" + col(1, 6))
    out += lines_of("21" + col(1, 6) + "1" + col(1, 4) + zcol(12345, 5) + zcol(6789, 5) + "0")
    out += lines_of("14" + col(1, 6) + "FC" + "5000" + "OM" + "ABCDEFGHIJKLM" + "PN" + "TOWN CENTRE\\" + "RT" + "Y")
    pts = [(100 * k + 11, 200 * k + 22) for k in range(13)]
    if blank:
        pts = pts[:7]
    out += lines_of("23" + col(2, 6) + col(2, 6) + " 1" + col(2, 6))
    if blank:
        first = "21" + col(2, 6) + "2" + col(7, 4) + "".join(zcol(x, 5) + zcol(y, 5) + "0" for x, y in pts[:6])
        out += [first + "1%", "00 " + zcol(pts[6][0], 5) + zcol(pts[6][1], 5) + "00%"]
    else:
        out += packed("21" + col(2, 6) + "2" + col(len(pts), 4),
                      [zcol(x, 5) + zcol(y, 5) + "0" for x, y in pts], width=79)
    out += lines_of("14" + col(2, 6) + "FC" + "3000" + "RN" + "A1\\" + "TR" + "T")
    six = pts[:6]
    out += lines_of("23" + col(3, 6) + col(3, 6) + " 1" + col(3, 6))
    out += ["21" + col(3, 6) + "2" + col(6, 4) + "".join(zcol(x, 5) + zcol(y, 5) + "0" for x, y in six) + "1%",
            "000%"]
    out += lines_of("14" + col(3, 6) + "FC" + "3001")
    out += lines_of("43" + col(4, 6) + col(4, 6) + " 1" + col(4, 6))
    out += lines_of("44" + col(4, 6) + col(4, 6))
    out += lines_of("45" + col(4, 6) + col(3, 4) + col(25, 3) + "4" + col(450, 4))
    out += lines_of("21" + col(4, 6) + "1" + col(1, 4) + zcol(500, 5) + zcol(600, 5) + "0")
    out += lines_of("14" + col(4, 6) + "FC" + "9000" + "TX" + "RIVER THAMES\\")
    out += ["990%"]
    return out


def oscar(database="OSCAR_ROUTE", xylen=8, blanks=False):
    out = lines_of(volume_header(level="3"))
    out += lines_of(database_header(database))
    out += lines_of(section_header(xylen=xylen, xy_mult=1000, x_orig=400000, y_orig=100000,
                                   extent=(0, 0, 10000, 20000)))
    start = 24 if database != "OSCAR" else 9
    pad = " " * (start - 9)
    out += lines_of("15" + col(1, 6) + col(1, 6) + " 1" + col(1, 6))
    out += lines_of("21" + col(1, 6) + "1" + col(1, 4) + col(1234, xylen) + col(5678, xylen) + "0")
    out += lines_of("14" + col(1, 6) + pad + "FC" + "4000" + "RT" + "1" + "JN" + "BIG JUNCTION\\")
    out += lines_of("23" + col(2, 6) + col(2, 6) + " 1" + col(2, 6))
    pts = [(100, 200), (300, 400), (500, 600)]
    out += lines_of("21" + col(2, 6) + "2" + col(3, 4) + "".join(zcol(x, xylen) + ("  " if blanks else "") + zcol(y, xylen) + " " for x, y in pts))
    out += lines_of("14" + col(2, 6) + pad + "FC" + "4100" + "SR" + "1" + "LL" + "00123" + "PN" + "HIGH ROAD")
    out += ["990%"]
    return out


def basedata():
    out = lines_of(volume_header(level="3"))
    out += lines_of(database_header("BaseData.GB_01"))
    out += attribute_descriptions([("FC", 4, "FEAT_CODE"), ("PN", 0, "PROPER_NAME"), ("OR", 4, "ORIENT"),
                                   ("NU", 0, "NUMBERED_FEATURE"), ("TX", 0, "TEXT"), ("HH", 4, "HEIGHT")])
    out += lines_of(section_header(xylen=6, xy_mult=1000, x_orig=200000, y_orig=300000, extent=(0, 0, 100000, 100000)))
    out += lines_of("15" + col(1, 6) + col(1, 6) + " 1" + col(1, 6))
    out += lines_of("21" + col(1, 6) + "1" + col(1, 4) + col(1234, 6) + col(5678, 6) + "0")
    # "HH" sums to 144+...: a code summing to 151 ("KL") is read over with its four characters
    out += lines_of("14" + col(1, 6) + "FC" + "1234" + "KL" + "9999" + "PN" + "HILL TOP\\" + "OR" + "0450")
    pts = [(1000 * k + 5, 500 * k + 7) for k in range(12)]
    out += lines_of("23" + col(2, 6) + col(2, 6) + " 1" + col(2, 6))
    out += packed("21" + col(2, 6) + "2" + col(len(pts), 4), pair_fields(pts, 6))
    out += lines_of("14" + col(2, 6) + "FC" + "2222" + "PN" + "RIVER\\")
    out += lines_of("43" + col(3, 6) + col(3, 6) + " 1" + col(3, 6))
    out += lines_of("44" + col(3, 6) + col(3, 6))
    out += lines_of("45" + col(3, 6) + col(1, 4) + col(20, 3) + "5" + col(900, 4))
    out += lines_of("21" + col(3, 6) + "1" + col(1, 4) + col(4000, 6) + col(4500, 6) + "0")
    out += lines_of("14" + col(3, 6) + "TX" + "SOME TEXT")
    out += ["990%"]
    return out


def strategi():
    out = lines_of(volume_header(level="3"))
    out += lines_of(database_header("Strategi_01"))
    out += attribute_descriptions([("FC", 4, "FEAT_CODE"), ("PN", 0, "PROPER_NAME"), ("TX", 0, "TEXT")])
    out += lines_of(section_header(xylen=5, xy_mult=1000, x_orig=500000, y_orig=100000, extent=(0, 0, 99999, 99999)))
    # a point without attributes
    out += lines_of("15" + col(1, 6) + col(1, 6) + "  " + "000000")
    out += lines_of("21" + col(1, 6) + "1" + col(1, 4) + zcol(80000, 5) + zcol(70000, 5) + "0")
    out += lines_of("15" + col(2, 6) + col(2, 6) + "  " + "000002")
    out += lines_of("21" + col(2, 6) + "1" + col(1, 4) + zcol(100, 5) + zcol(200, 5) + "0")
    out += lines_of("14" + col(2, 6) + "FC" + "7777" + "PN" + "VILLAGE\\")
    six = [(1000 * k, 91000 - 1000 * k) for k in range(6)]
    out += lines_of("23" + col(3, 6) + col(3, 6) + "  " + "000003")
    out += ["21" + col(3, 6) + "2" + col(6, 4) + "".join(zcol(x, 5) + zcol(y, 5) + "0" for x, y in six) + "1%",
            "000%"]
    out += lines_of("14" + col(3, 6) + "FC" + "8888" + "PN" + "A ROAD\\")
    out += ["990%"]
    return out


def main():
    kind, path = sys.argv[1], sys.argv[2]
    grid = [[10 * c + j for j in range(4)] for c in range(3)]
    grid[1][2] = -7
    if kind == "vector":
        out = vector_volume()
    elif kind == "tails":
        out = vector_volume(tails=True)
    elif kind == "xylen0":
        # XYLEN 0 stands for 10: the coordinates are written 10 wide.
        out = vector_volume()
        out = [l if not l.startswith("07") else l[:14] + col(0, 5) + l[19:] for l in out]
    elif kind == "osni":
        out = vector_volume(db="OSNI 1:250 000")
        out[0] = lines_of(volume_header(donor="OSNI"))[0]
    elif kind == "grid16":
        out = grid_volume(1000, grid)
    elif kind == "grid32":
        out = grid_volume(2500, grid)
    elif kind == "landline":
        out = land_line()
    elif kind == "landline_view":
        out = land_line_points()
    elif kind == "contours":
        out = contours()
    elif kind == "strategi_contours":
        out = contours()
        out[0] = lines_of(volume_header(level="3"))[0]
    elif kind == "addresspoint":
        out = address_point()
    elif kind == "addresspoint_long":
        out = address_point(town="A POST TOWN OF THIRTY CHARACTE")
    elif kind == "addresspoint_nodata":
        out = address_point()
        out.insert(3, "90NO DATA FOR THIS TILE0%")
    elif kind == "boundary":
        out = boundary_line()
    elif kind == "meridian":
        out = meridian()
    elif kind == "meridian_blank":
        out = meridian(blank=True)
    elif kind == "oscar_route":
        out = oscar()
    elif kind == "oscar_blanks":
        out = oscar(blanks=True)
    elif kind == "oscar_plain":
        out = oscar(database="OSCAR", xylen=10)
    elif kind == "oscar_nodata":
        out = oscar()
        out.insert(3, "90NO OSCAR DATA FOR THIS TILE0%")
    elif kind == "basedata":
        out = basedata()
    elif kind == "strategi":
        out = strategi()
    elif kind == "noend":
        out = land_line()[:-1]
    else:
        sys.exit("unknown kind " + kind)
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


main()
