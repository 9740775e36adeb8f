// Design files written by an outside writer read level by level as that writer's reader reads them, arcs stroked
// on their circle, raster headers as byte channels, styles sized by the display, files made here read back by both
// readers (deleted shapes gone), the working units and origin in the header, the probe and the errors.
#include "base/gdbfrmts/dgn/dgn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/stylepools.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/byteorder.h"
#include "base/low/diskfile.h"
#include "base/low/displaywidth.h"
#include "base/low/imperror.h"
#include "base/omxrst/artcolortable.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/omxinit.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace dgn_test {

namespace {

bool HaveOracle() {
  return std::system(
             "command -v ogr2ogr >/dev/null 2>&1 && /usr/bin/python3 -c 'from osgeo import ogr' "
             ">/dev/null 2>&1") == 0;
}

std::string Err() { return imp_errstring ? imp_errstring : ""; }

// Every feature as the outside reader sees it, one line each: level, then
// the vertices, then "|" and the text.
std::string OracleLines(const TempDir& dir, const std::string& path) {
  return GdalPython(dir,
                    "from osgeo import ogr\n"
                    "ds = ogr.Open(" +
                        ShellWord(path) +
                        ")\n"
                        "def pts(g):\n"
                        "  if g is None: return []\n"
                        "  if g.GetGeometryCount() > 0: return pts(g.GetGeometryRef(0))\n"
                        "  return g.GetPoints() or []\n"
                        "for f in ds.GetLayer(0):\n"
                        "  p = pts(f.GetGeometryRef())\n"
                        "  if len(p) == 2 and p[0][:2] == p[1][:2]: p = p[:1]\n"
                        "  t = f.GetField('Text') if f.GetFieldIndex('Text') >= 0 else None\n"
                        "  print(f.GetField('Level'), ' '.join('%.4f,%.4f' % (q[0], q[1]) for q in p), '|' + "
                        "(t or ''))\n");
}

// The same lines from our reader, level by level (the outside reader
// lists the elements in file order; each level keeps that order).
std::map<int, std::vector<std::string>> OurLines(FILE* fp) {
  std::map<int, std::vector<std::string>> lines;
  for (int level = DGNSegNext(fp, 116, 0); level > 0; level = DGNSegNext(fp, 116, level)) {
    GDBLayer_t* layer = GDBGetLayer(fp, level);
    if (!layer) continue;
    const int text = GDBGetFieldIndex(layer, "Text");
    for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) {
      GDBShape* s = GDBGetShape(layer, id);
      if (!s) continue;
      std::string line = std::to_string(level) + " ";
      for (int i = 0; i < s->nVertices; ++i) {
        char v[64];
        std::snprintf(v, sizeof v, "%s%.4f,%.4f", i ? " " : "", s->pasVertices[i].x, s->pasVertices[i].y);
        line += v;
      }
      line += " |";
      if (text >= 0 && s->pasRecord[text].s) line += s->pasRecord[text].s;
      lines[level].push_back(line);
      GDBShapeFree(layer, s);
    }
  }
  return lines;
}

std::map<int, std::vector<std::string>> ByLevel(const std::string& oracle) {
  std::map<int, std::vector<std::string>> lines;
  for (const std::string& l : TextLines(oracle)) {
    const int level = std::atoi(l.c_str());
    // The outside reader also lists elements of level 0, which no layer
    // holds.
    if (level >= 1 && level <= 63) lines[level].push_back(l);
  }
  return lines;
}

const char kCsv[] =
    "WKT,Level,ColorIndex,OGR_STYLE\n"
    "\"LINESTRING (100 200, 300 400, 500 100)\",1,3,\n"
    "\"LINESTRING (10 20, 30 40)\",1,4,\n"
    "\"POLYGON ((0 0, 100 0, 100 100, 0 100, 0 0))\",2,5,\n"
    "\"POINT (50 60)\",3,0,\"LABEL(t:\"\"Hello\"\",a:30)\"\n"
    "\"LINESTRING (-5.5 7.25, 8 9, 12 -3)\",7,1,\n";

std::string OutsideFile(const TempDir& dir, const char* name, bool threeD) {
  WriteFile(dir.file("in.csv"), kCsv);
  const std::string path = dir.file(name);
  int status = 0;
  CommandOutput(std::string("ogr2ogr -q -f DGN ") + (threeD ? "-dsco 3D=YES " : "") + ShellWord(path) + " " +
                    ShellWord(dir.file("in.csv")) + " 2>/dev/null",
                &status);
  return status == 0 && DKCheck(path.c_str()) ? path : "";
}

GDBShape* NewShape(GDBLayer_t* layer, const std::vector<GDBVertex>& v) {
  GDBShape* s = GDBShapeAlloc(layer);
  s->nVertices = static_cast<int32_t>(v.size());
  s->pasVertices = static_cast<GDBVertex*>(std::calloc(v.size() + 1, sizeof(GDBVertex)));
  std::copy(v.begin(), v.end(), s->pasVertices);
  return s;
}

int AddShape(GDBLayer_t* layer, const std::vector<GDBVertex>& v) {
  const int id = GDBCreateShape(layer, -1);
  GDBShape* s = NewShape(layer, v);
  GDBSetShape(layer, id, s);
  GDBShapeFree(layer, s);
  return id;
}

std::vector<GDBVertex> Ring(int n) {
  std::vector<GDBVertex> v;
  for (int i = 0; i < n; ++i) v.push_back({static_cast<double>(i), static_cast<double>(i % 7), 0});
  return v;
}

// Middle-endian 32-bit value and VAX double bytes of the file.
int32_t MiddleAt(const std::string& b, size_t at) {
  const auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
  return static_cast<int32_t>(u(1) << 24 | u(0) << 16 | u(3) << 8 | u(2));
}

// ---- elements built byte by byte ----

std::string Middle(int32_t value) {
  const uint32_t u = static_cast<uint32_t>(value);
  return {static_cast<char>(u >> 16), static_cast<char>(u >> 24), static_cast<char>(u), static_cast<char>(u >> 8)};
}

std::string Word16(int value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }

std::string Points(std::initializer_list<std::initializer_list<int32_t>> points) {
  std::string b;
  for (const auto& p : points)
    for (int32_t c : p) b += Middle(c);
  return b;
}

// An element: level, type, what follows the 36 header bytes; the range
// is zero unless its stored x low is given.
std::string Element(int level, int type, std::string body, bool complex = false, int properties = 0,
                    uint32_t storedXLow = 0x80000000u) {
  if (body.size() % 2) body += '\0';
  std::string e(36, '\0');
  e[0] = static_cast<char>(level | (complex ? 0x80 : 0));
  e[1] = static_cast<char>(type & 0xFF);
  e.replace(2, 2, Word16(static_cast<int>((36 + body.size() - 4) / 2)));
  for (int i = 0; i < 6; ++i) e.replace(4 + 4 * i, 4, Middle(static_cast<int32_t>(0x80000000u)));
  e.replace(4, 4, Middle(static_cast<int32_t>(storedXLow)));
  e.replace(32, 2, Word16(properties));
  return e + body;
}

// A new file of unit scale and origin 0 whose design data are the given
// elements.
std::string Drawing(const TempDir& dir, const char* name, const std::string& elements, const char* options = "") {
  const std::string path = dir.file(name);
  FILE* fp = GDBCreate(DGN_FORMAT, path.c_str(), 512, 512, 0, 1, options);
  if (!fp) return "";
  GDBClose(fp);
  std::string b = ReadFile(path).substr(0, 6756) + elements + "\xFF\xFF";
  b.resize(b.size() + 511 - (b.size() + 511) % 512, '\0');
  WriteFile(path, b);
  return path;
}

// The element with its range (low and high x and y, z 0).
std::string Ranged(std::string e, int32_t xLow, int32_t yLow, int32_t xHigh, int32_t yHigh) {
  const int32_t range[6] = {xLow, yLow, 0, xHigh, yHigh, 0};
  for (int i = 0; i < 6; ++i)
    e.replace(4 + 4 * i, 4, Middle(static_cast<int32_t>(static_cast<uint32_t>(range[i]) ^ 0x80000000u)));
  return e;
}

// The element with colour index, weight and line style in its symbology.
std::string Symbology(std::string e, int colour, int weight, int style) {
  e.replace(34, 2, Word16(colour << 8 | weight << 3 | style));
  return e;
}

// The element with a fill-colour linkage after its data.
std::string WithFill(std::string e, int fill) {
  const int attributeIndex = static_cast<int>((e.size() - 32) / 2);
  e += Word16(0x1007) + Word16(65) + std::string(4, '\0') + std::string(1, static_cast<char>(fill)) +
       std::string(7, '\0');
  e.replace(2, 2, Word16(static_cast<int>((e.size() - 4) / 2)));
  e.replace(30, 2, Word16(attributeIndex));
  e.replace(32, 2, Word16(0x0800));
  return e;
}

// Shape 0 of a level of a file, read through the data access layer; the
// file closes with the object.
struct FirstShape {
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
  GDBShape* shape = nullptr;
  FirstShape(const std::string& path, int level) {
    fp = GDBOpen(path.c_str(), "r");
    layer = fp ? GDBGetLayer(fp, level) : nullptr;
    shape = layer ? GDBGetShape(layer, 0) : nullptr;
  }
  ~FirstShape() {
    if (shape) GDBShapeFree(layer, shape);
    if (fp) GDBClose(fp);
  }
};

}  // namespace

TEST(DGNReader, OutsideFilesReadAsTheOutsideReaderReadsThem) {
  if (!HaveOracle()) GTEST_SKIP() << "ogr2ogr or python3-gdal is not installed";
  IMPFatalScope trappable;
  DGNRegister();
  for (bool threeD : {false, true}) {
    SCOPED_TRACE(threeD ? "3D" : "2D");
    TempDir dir;
    const std::string path = OutsideFile(dir, "drawing.dgn", threeD);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(GDBTestOpen(path.c_str()), DGN_FORMAT);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << Err();
    const std::map<int, std::vector<std::string>> ours = OurLines(fp);
    EXPECT_EQ(ours, ByLevel(OracleLines(dir, path)));
    ASSERT_EQ(ours.size(), 4u);
    EXPECT_EQ(ours.at(1).size(), 2u);
    // The text and its angle; the layer's description counts its elements.
    GDBLayer_t* text = GDBGetLayer(fp, 3);
    ASSERT_NE(text, nullptr);
    GDBShape* label = GDBGetShape(text, 0);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->pasRecord[GDBGetFieldIndex(text, "Text")].s, "Hello");
    // The outside reader gives the angle in degrees in the label's style,
    // of a two-dimensional file only.
    const std::string angle = GdalPython(dir,
                                         "import re\n"
                                         "from osgeo import ogr\n"
                                         "ds = ogr.Open(" +
                                             ShellWord(path) +
                                             ")\n"
                                             "for f in ds.GetLayer(0):\n"
                                             "  m = re.search(r'LABEL\\(.*a:([-0-9.e]+)', f.GetStyleString() or '')\n"
                                             "  if m: print(m.group(1))\n");
    if (!threeD)
      EXPECT_NEAR(label->pasRecord[GDBGetFieldIndex(text, "Angle")].d, std::atof(angle.c_str()) * M_PI / 180, 1e-6);
    EXPECT_NEAR(label->pasRecord[GDBGetFieldIndex(text, "Angle")].d, 30 * M_PI / 180, 1e-6);
    GDBShapeFree(text, label);
    char description[96] = {};
    DGNSegDescIO(fp, 0, 116, 3, description);
    EXPECT_STREQ(description, "Layer  3: 1 Elements (1 Text)");
    DGNSegDescIO(fp, 0, 116, 1, description);
    EXPECT_STREQ(description, "Layer  1: 2 Elements");
    // Each element of this writer carries one attribute linkage.
    EXPECT_GE(GDBGetFieldIndex(GDBGetLayer(fp, 1), "MSLink1"), 0);
    int pixels = 0, lines = 0, channels = -1;
    GDBGetFormatInfo(DGN_FORMAT)->SizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, 512);
    EXPECT_EQ(lines, 512);
    EXPECT_EQ(channels, 0);
    GDBClose(fp);
  }
}

TEST(DGNReader, OutsideFilesWithAnOriginReadAsTheOutsideReaderReadsThem) {
  if (!HaveOracle()) GTEST_SKIP() << "ogr2ogr or python3-gdal is not installed";
  IMPFatalScope trappable;
  DGNRegister();
  struct Case {
    const char* origin;  // master units
    const char* line;
  };
  const Case cases[] = {
      {"1000.5,-2345.25,0", "LINESTRING (1000.5 -2345.25, 1001.125 -2340.5)"},
      {"123456.789,0.001,0", "LINESTRING (123457 0.5, 123500.25 -12.125)"},
      {"-1000000.125,700000.0625,0", "LINESTRING (10.5 -20.25, 1000 2000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin);
    TempDir dir;
    WriteFile(dir.file("in.csv"), std::string("WKT,Level\n\"") + c.line + "\",1\n");
    const std::string path = dir.file("origin.dgn");
    int status = 0;
    CommandOutput("ogr2ogr -q -f DGN -dsco ORIGIN=" + std::string(c.origin) +
                      " -dsco SUB_UNITS_PER_MASTER_UNIT=10 -dsco UOR_PER_SUB_UNIT=100 " + ShellWord(path) + " " +
                      ShellWord(dir.file("in.csv")) + " 2>/dev/null",
                  &status);
    ASSERT_TRUE(status == 0 && DKCheck(path.c_str()));
    std::istringstream oracle(GdalPython(dir,
                                         "from osgeo import ogr\n"
                                         "ds = ogr.Open(" +
                                             ShellWord(path) +
                                             ")\n"
                                             "for f in ds.GetLayer(0):\n"
                                             "  for p in f.GetGeometryRef().GetPoints(): print('%.17g %.17g' % "
                                             "(p[0], p[1]))\n"));
    const FirstShape read(path, 1);
    ASSERT_NE(read.shape, nullptr) << Err();
    ASSERT_EQ(read.shape->nVertices, 2);
    // The outside reader's arithmetic loses the last bits of a large
    // origin, ours keeps them.
    for (int i = 0; i < read.shape->nVertices; ++i) {
      double x = NAN, y = NAN;
      oracle >> x >> y;
      EXPECT_NEAR(read.shape->pasVertices[i].x, x, 1e-9) << i;
      EXPECT_NEAR(read.shape->pasVertices[i].y, y, 1e-9) << i;
    }
  }
}

TEST(DGNReader, ArcsAreStrokedOnTheirCircleByTheDegree) {
  IMPFatalScope trappable;
  DGNRegister();
  struct Case {
    double sweepDegrees;
    size_t vertices;
  };
  const Case cases[] = {{90, 91}, {-90, 91}, {0, 361}, {1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sweepDegrees);
    TempDir dir;
    const std::string path = dir.file("arc.dgn");
    FILE* made = GDBCreate(DGN_FORMAT, path.c_str(), 512, 512, 0, 1, "");
    ASSERT_NE(made, nullptr) << Err();
    GDBClose(made);
    // An arc element on level 4 in place of the end of data: start 30
    // degrees, radius 500 about (1000, 2000), no rotation.
    std::string b = ReadFile(path);
    std::string arc(80, '\0');
    arc[0] = 4;
    arc[1] = 16;
    arc[2] = 38;
    const auto middle = [&](size_t at, uint32_t v) {
      arc[at] = static_cast<char>(v >> 16);
      arc[at + 1] = static_cast<char>(v >> 24);
      arc[at + 2] = static_cast<char>(v);
      arc[at + 3] = static_cast<char>(v >> 8);
    };
    // VAX D doubles of the few values used: exponent and leading
    // fraction bits in the first word.
    const auto vax = [&](size_t at, uint16_t firstWord) {
      arc[at] = static_cast<char>(firstWord & 0xFF);
      arc[at + 1] = static_cast<char>(firstWord >> 8);
    };
    middle(36, 30 * 360000);
    const uint32_t magnitude = static_cast<uint32_t>(std::fabs(c.sweepDegrees) * 360000);
    middle(40, c.sweepDegrees < 0 ? magnitude | 0x80000000u : magnitude);
    vax(44, 0x44FA);  // 500
    vax(52, 0x44FA);
    vax(64, 0x457A);  // 1000
    vax(72, 0x45FA);  // 2000
    b.replace(6756, 80, arc);
    b[6836] = b[6837] = static_cast<char>(0xFF);
    WriteFile(path, b);
    const FirstShape read(path, 4);
    const GDBShape* s = read.shape;
    ASSERT_NE(s, nullptr) << Err();
    ASSERT_EQ(static_cast<size_t>(s->nVertices), c.vertices);
    for (int i = 0; i < s->nVertices; ++i)
      EXPECT_NEAR(std::hypot(s->pasVertices[i].x - 1000, s->pasVertices[i].y - 2000), 500, 1e-9) << i;
    EXPECT_NEAR(std::atan2(s->pasVertices[0].y - 2000, s->pasVertices[0].x - 1000), 30 * M_PI / 180, 1e-12);
    const GDBVertex& last = s->pasVertices[s->nVertices - 1];
    const double end = (30 + (c.sweepDegrees == 0 ? 360 : c.sweepDegrees)) * M_PI / 180;
    EXPECT_NEAR(last.x, 1000 + 500 * std::cos(end), 1e-6);
    EXPECT_NEAR(last.y, 2000 + 500 * std::sin(end), 1e-6);
  }
}

TEST(DGNReader, ComplexElementsCellsAndLevelsAreListedAsDrawn) {
  IMPFatalScope trappable;
  DGNRegister();
  TempDir dir;
  std::string e;
  // A complex shape on level 2 of three line strings lying on level 5.
  e += Element(2, 14, Word16(0) + Word16(3));
  e += Element(5, 4, Word16(2) + Points({{0, 0}, {1, 0}}), true);
  e += Element(5, 4, Word16(3) + Points({{1, 0}, {1, 1}, {2, 1}}), true);
  e += Element(5, 4, Word16(2) + Points({{2, 1}, {0, 0}}), true);
  // A cell of three shapes on level 3.
  std::string components;
  for (int k = 0; k < 3; ++k)
    components += Element(3, 6, Word16(4) + Points({{k, 0}, {k + 1, 0}, {k + 1, 1}, {k, 0}}), true);
  const std::string cellBody = Word16(static_cast<int>((38 + components.size()) / 2)) + Word16(0);
  e += Element(3, 2, cellBody) + components;
  // Level 4: a deleted line and a line of class 5 only.
  e += Element(4, 3 | 0x80, Points({{0, 0}, {5, 5}}));
  e += Element(4, 3, Points({{0, 0}, {5, 5}}), false, 5);
  // Level 7: an other-text element whose range starts unset.
  e += Element(7, 37, std::string(120, '\0'), false, 0, 0xFFFFFFFFu);
  // Level 8: a curve of seven points; level 9: a line whose ends meet.
  e += Element(8, 11, Word16(7) + Points({{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 5}, {50, 0}, {60, 0}}));
  e += Element(9, 3, Points({{3, 4}, {3, 4}}));
  // Level 10: a line whose attribute words run on as a hundred four-word
  // linkages of zeros; only the first 64 become fields.
  std::string linked = Element(10, 3, Points({{0, 0}, {1, 1}}) + std::string(800, '\0'), false, 0x0800);
  linked.replace(30, 2, Word16(10));
  e += linked;
  // The level name table on level 6 names level 2, level 0 and level 3,
  // the last with texts as long as the table holds.
  std::string names = std::string(4, '\0') + Word16(3);
  std::string entry(104, '\0');
  entry.replace(0, 2, Word16(2));
  entry.replace(2, 5, "roads");
  entry.replace(36, 10, "main roads");
  std::string zero(104, '\0');
  zero.replace(2, 4, "none");
  const std::string longName(33, 'n'), longDescription(67, 'd');
  std::string full(104, '\0');
  full.replace(0, 2, Word16(3));
  full.replace(2, 33, longName);
  full.replace(36, 67, longDescription);
  names += entry + zero + full;
  e += Element(6, 66, names);
  const std::string path = Drawing(dir, "drawn.dgn", e);
  ASSERT_FALSE(path.empty()) << Err();
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << Err();
  std::vector<int> levels;
  for (int level = DGNSegNext(fp, 116, 0); level > 0; level = DGNSegNext(fp, 116, level)) levels.push_back(level);
  EXPECT_EQ(levels, (std::vector<int>{2, 3, 8, 9, 10}));
  EXPECT_GE(GDBGetFieldIndex(GDBGetLayer(fp, 10), "MSLink64"), 0);
  EXPECT_EQ(GDBGetFieldIndex(GDBGetLayer(fp, 10), "MSLink65"), -1);
  char description[96] = {};
  DGNSegDescIO(fp, 0, 116, 2, description);
  EXPECT_STREQ(description, "Layer  2:roads:main roads");
  // A description is cut to 80 characters.
  DGNSegDescIO(fp, 0, 116, 3, description);
  EXPECT_EQ(std::string(description), ("Layer  3:" + longName + ":" + longDescription).substr(0, 80));

  GDBLayer_t* complexShape = GDBGetLayer(fp, 2);
  ASSERT_NE(complexShape, nullptr);
  GDBShape* s = GDBGetShape(complexShape, 0);
  ASSERT_NE(s, nullptr) << Err();
  ASSERT_EQ(s->nVertices, 7);
  const double xs[] = {0, 1, 1, 1, 2, 2, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(s->pasVertices[i].x, xs[i]) << i;
  GDBShapeFree(complexShape, s);

  // The cell is one shape of three rings, and its shapes are listed on
  // their own as well.
  GDBLayer_t* cell = GDBGetLayer(fp, 3);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(GDBGetNumShapes(cell), 4);
  s = GDBGetShape(cell, 0);
  ASSERT_NE(s, nullptr) << Err();
  EXPECT_EQ(s->nVertices, 12);
  EXPECT_EQ(GDBGetRingCount(cell, s, nullptr), 3);
  GDBShapeFree(cell, s);

  GDBLayer_t* curve = GDBGetLayer(fp, 8);
  ASSERT_NE(curve, nullptr);
  s = GDBGetShape(curve, 0);
  ASSERT_NE(s, nullptr) << Err();
  ASSERT_EQ(s->nVertices, 2 * 7 + 6);
  // The curve runs from the third point to the third from the end.
  EXPECT_EQ(s->pasVertices[0].x, 20);
  EXPECT_EQ(s->pasVertices[s->nVertices - 1].x, 40);
  for (int i = 1; i < s->nVertices; ++i) EXPECT_GE(s->pasVertices[i].x, s->pasVertices[i - 1].x) << i;
  GDBShapeFree(curve, s);

  GDBLayer_t* point = GDBGetLayer(fp, 9);
  ASSERT_NE(point, nullptr);
  s = GDBGetShape(point, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nVertices, 1);
  GDBShapeFree(point, s);
  EXPECT_EQ(GDBGetFormatInfo(DGN_FORMAT)->GetNextShapeId(point, 0), -1);

  // A number no layer has numbers the layers one after the other.
  const GDBInfo_s* info = GDBGetFormatInfo(DGN_FORMAT);
  EXPECT_EQ(info->GetLayer(fp, 1), complexShape);
  EXPECT_EQ(info->GetLayer(fp, 4), point);
  GDBClose(fp);
}

TEST(DGNReader, ThreeDimensionalTextTakesItsAngleFromTheQuaternion) {
  IMPFatalScope trappable;
  DGNRegister();
  struct Case {
    double zSign;
    double angle;
  };
  const double half = 30 * M_PI / 180;
  const Case cases[] = {{-1, 60 * M_PI / 180}, {1, -60 * M_PI / 180}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    TempDir dir;
    const double w = c.zSign == 0 ? 1 : std::cos(half), z = c.zSign * std::sin(half);
    std::string body = std::string(2, '\x01') + Middle(1) + Middle(1);
    body += Middle(static_cast<int32_t>(w * 2147483647)) + Middle(0) + Middle(0) +
            Middle(static_cast<int32_t>(z * 2147483647));
    body += Points({{5, 6, 7}}) + std::string(1, '\x02') + std::string(1, '\0') + "Hi";
    const std::string path = Drawing(dir, "text3d.dgn", Element(1, 17, body), "3D");
    ASSERT_FALSE(path.empty()) << Err();
    const FirstShape read(path, 1);
    ASSERT_NE(read.shape, nullptr) << Err();
    EXPECT_STREQ(read.shape->pasRecord[GDBGetFieldIndex(read.layer, "Text")].s, "Hi");
    EXPECT_NEAR(read.shape->pasRecord[GDBGetFieldIndex(read.layer, "Angle")].d, c.angle, 1e-6);
    EXPECT_EQ(read.shape->pasVertices[0].z, 7);
  }
}

TEST(DGNReader, SplinePolesAreSampledTenToASpan) {
  IMPFatalScope trappable;
  DGNRegister();
  OMXInitLayer();
  TempDir dir;
  struct Case {
    int poles;
    int vertices;
  };
  for (const Case& c : {Case{4, 31}, Case{1, 0}}) {
    SCOPED_TRACE(c.poles);
    std::string body = Word16(c.poles);
    for (int i = 0; i < c.poles; ++i) body += Points({{10 * i, i % 2 ? 10 : 0}});
    const std::string path = Drawing(dir, c.poles == 1 ? "one.dgn" : "poles.dgn", Element(1, 21, body));
    ASSERT_FALSE(path.empty()) << Err();
    const FirstShape read(path, 1);
    ASSERT_NE(read.shape, nullptr) << Err();
    EXPECT_EQ(read.shape->nVertices, c.vertices);
    for (int i = 0; i < read.shape->nVertices; ++i) EXPECT_EQ(read.shape->pasVertices[i].z, 0) << i;
  }
}

TEST(DGNReader, RasterHeadersBecomeByteChannelsOfTheFirstHeadersSize) {
  IMPFatalScope trappable;
  DGNRegister();
  TempDir dir;
  const int width = 5, height = 3;
  // A raster header: the format in the high five bits of its fifth byte,
  // then width and height; one component element a line, its pixels from
  // the component's byte 46 on.
  const auto raster = [&](int format, const std::string& pixels) {
    std::string body(12, '\0');
    body[4] = static_cast<char>(format << 3);
    body.replace(8, 2, Word16(width));
    body.replace(10, 2, Word16(height));
    std::string e = Element(1, 87, body);
    for (int line = 0; line < height; ++line)
      e += Element(1, 88, std::string(10, '\0') + pixels.substr(static_cast<size_t>(line * width), width));
    return e;
  };
  std::string pixels;
  for (int i = 0; i < width * height; ++i) pixels += static_cast<char>(10 * i + 7);
  // Byte data, then a run-length coded raster that nothing here decodes,
  // then a line on level 2: the drawing stays readable.
  const std::string e =
      raster(2, pixels) + raster(9, std::string(width * height, '\x55')) + Element(2, 3, Points({{0, 0}, {4, 4}}));
  const std::string path = Drawing(dir, "raster.dgn", e);
  ASSERT_FALSE(path.empty()) << Err();
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << Err();
  int pixelsAcross = 0, lines = 0, channels = 0;
  GDBGetFormatInfo(DGN_FORMAT)->SizeInfo(fp, &pixelsAcross, &lines, &channels);
  EXPECT_EQ(pixelsAcross, width);
  EXPECT_EQ(lines, height);
  EXPECT_EQ(channels, 2);
  std::vector<uint8_t> both(2 * width * height, 0xEE);
  const int list[2] = {1, 2};
  GDBByteChanIO(fp, 0, 0, 0, width, height, both.data(), width, height, 2, list);
  for (int i = 0; i < width * height; ++i) {
    EXPECT_EQ(both[2 * i], static_cast<uint8_t>(pixels[i])) << i;
    EXPECT_EQ(both[2 * i + 1], 0) << i;
  }
  // An earlier line after a later one starts again from the first
  // component.
  std::vector<uint8_t> line(width, 0xEE);
  const int second = 2;
  GDBByteChanIO(fp, 0, 0, 2, width, 1, line.data(), width, 1, 1, &second);
  GDBByteChanIO(fp, 0, 0, 0, width, 1, line.data(), width, 1, 1, &second);
  EXPECT_EQ(line, std::vector<uint8_t>(width, 0));
  GDBLayer_t* layer = GDBGetLayer(fp, 2);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(GDBGetNumShapes(layer), 1);
  GDBClose(fp);
}

TEST(DGNStyles, EachElementGetsAStyleOfItsColourWeightAndLineStyle) {
  IMPFatalScope trappable;
  DGNRegister();
  ARTInitSystem();
  OMXInitLayer();
  TempDir dir;
  const std::string line = Points({{0, 0}, {10, 10}});
  std::string e;
  e += Symbology(Element(1, 3, line), 3, 2, 0);
  e += Symbology(Element(1, 3, line), 3, 4, 0);
  e += Symbology(Element(1, 4, Word16(2) + line), 5, 1, 4);
  e += WithFill(Symbology(Element(1, 6, Word16(4) + Points({{0, 0}, {9, 0}, {9, 9}, {0, 0}})), 1, 0, 0), 7);
  e += Symbology(Element(1, 3, Points({{4, 4}, {4, 4}})), 255, 0, 0);
  e += Symbology(Element(1, 3, line), 6, 1, 0);
  // A text of font 3 whose height multiplier is 1000 UORs.
  const std::string text = std::string(1, '\x03') + std::string(1, '\x01') + Middle(1000) + Middle(1000) + Middle(0) +
                           Points({{5, 5}}) + std::string(1, '\x02') + std::string(1, '\0') + "Hi";
  e += Symbology(Element(1, 17, text), 2, 0, 0);
  const std::string path = Drawing(dir, "styled.dgn", e);
  ASSERT_FALSE(path.empty()) << Err();
  // The file's own colour table (its group data elements on level 1) says
  // what colour 6 is.
  std::string bytes = ReadFile(path);
  for (size_t table : {3812, 4684}) bytes.replace(table + 41 + 3 * 6, 3, "\x12\x34\x56");
  WriteFile(path, bytes);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << Err();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  const GDBInfo_s* info = GDBGetFormatInfo(DGN_FORMAT);
  ARTStyleList_t* list = info->GetRst(layer);
  ASSERT_NE(list, nullptr) << Err();
  EXPECT_EQ(info->GetRst(layer), list);
  EXPECT_STREQ(ARTGetStyleListName(list), "styled-1");
  ASSERT_EQ(ARTCountColor(list), 256);
  struct Case {
    int id;
    const char* name;
    int family;  // of the first part
    int color;
    int parts;
  };
  // Without a colour table of its own the file draws colour 3 red and 255
  // black.
  const Case cases[] = {
      {0, "Line, Clr:3  , Width: 2 ", 2, 0xFF0000, 1}, {1, "Line, Clr:3  , Width: 4 ", 2, 0xFF0000, 1},
      {2, "Line, Clr:5  , Width: 1 ", 2, 0xFF00FF, 2}, {3, "Shape, Clr:1  , Fill:7  , Width:0 ", 3, 0x00FFFF, 2},
      {4, "Point, Clr:255", 1, 0x000000, 1},           {5, "Line, Clr:6  , Width: 1 ", 2, 0x123456, 1},
      {6, "Text, Clr:2   Font:3  ", 4, 0x00FF00, 1},
  };
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const ARTStyle_t* style = ARTGetStyleById(list, c.id);
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->name, c.name);
    EXPECT_EQ(style->partCount, c.parts);
    GDBStyleSummary summary{};
    ASSERT_EQ(hooks.DescribeStyle(list, c.id, &summary), 1);
    EXPECT_EQ(summary.family, c.family);
    EXPECT_EQ(summary.color, c.color);
  }
  // The text's size: its height in master units, times 1000 for a file in
  // kilometres, times 0.006.
  GDBStyleSummary lettering{};
  ASSERT_EQ(hooks.DescribeStyle(list, 6, &lettering), 1);
  EXPECT_NEAR(lettering.size, 1000 * 1000 * 0.006, 1e-9);
  // One priority while type and colour stay, a new one when either changes.
  const auto priority = [&](int id) { return ARTGetStyleById(list, id)->parts[0]->priority; };
  EXPECT_EQ(priority(0), priority(1));
  EXPECT_NE(priority(1), priority(2));
  EXPECT_NE(priority(2), priority(3));
  GDBClose(fp);
}

TEST(DGNStyles, LineWidthsTakeTheWidestLayerAcrossTheDisplay) {
  IMPFatalScope trappable;
  DGNRegister();
  ARTInitSystem();
  OMXInitLayer();
  struct Case {
    const char* what;
    IMPDisplayWidthHook display;
    const char* master;
    double width;  // of weight 3
  };
  // The widest layer is 1000 master units across: its elements and two
  // UORs on either side.
  const Case cases[] = {
      {"no display", nullptr, "KM", 3 * 1000 / 1400.0},
      {"500 pixels", [] { return 500; }, "KM", 3 * 1000 / 500.0},
      {"display that answers nothing", [] { return 0; }, "KM", 3 * 1000 / 1400.0},
      {"degrees", [] { return 500; }, "DG", 3 * 15.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The layers' extents come from the elements' ranges.
    std::string e = Ranged(Symbology(Element(1, 3, Points({{0, 0}, {996, 0}})), 2, 3, 0), 0, 0, 996, 0);
    e += Ranged(Symbology(Element(2, 3, Points({{0, 0}, {10, 10}})), 2, 3, 0), 0, 0, 10, 10);
    const std::string path = Drawing(dir, "wide.dgn", e);
    ASSERT_FALSE(path.empty()) << Err();
    std::string bytes = ReadFile(path);
    bytes.replace(1120, 2, c.master);
    WriteFile(path, bytes);
    const IMPDisplayWidthHook before = IMPSetDisplayWidthHook(c.display);
    FILE* fp = GDBOpen(path.c_str(), "r");
    IMPSetDisplayWidthHook(before);
    ASSERT_NE(fp, nullptr) << Err();
    // The narrow layer draws with the unit of the widest.
    GDBLayer_t* layer = GDBGetLayer(fp, 2);
    ASSERT_NE(layer, nullptr);
    ARTStyleList_t* list = GDBGetFormatInfo(DGN_FORMAT)->GetRst(layer);
    ASSERT_NE(list, nullptr) << Err();
    GDBStyleSummary summary{};
    ASSERT_EQ(GDBGetStyleHooks().DescribeStyle(list, 0, &summary), 1);
    EXPECT_EQ(summary.hasWidth, 1);
    EXPECT_NEAR(summary.width, c.width, 1e-9);
    GDBClose(fp);
  }
}

TEST(DGNWriter, ShapesWrittenReadBackThroughBothReadersAndDeletedOnesAreGone) {
  IMPFatalScope trappable;
  DGNRegister();
  TempDir dir;
  const std::string path = dir.file("made.dgn");
  FILE* fp = GDBCreate(DGN_FORMAT, path.c_str(), 512, 512, 0, 1, "SubPerMaster=10 UORPerSub=100");
  ASSERT_NE(fp, nullptr) << Err();
  GDBLayer_t* layer = GDBCreateLayer(fp, "ignored", "", "");
  ASSERT_NE(layer, nullptr) << Err();
  EXPECT_EQ(layer->nSegment, 1);
  // A line whose second end lies left of and below the first, a line
  // string, a closed ring, a single point, and rings past one element.
  const std::vector<std::vector<GDBVertex>> shapes = {{{50, 60, 0}, {10.5, 20.25, 0}},
                                                      {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}},
                                                      {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}},
                                                      {{7, 8, 0}},
                                                      Ring(250),
                                                      Ring(202)};
  for (const auto& s : shapes) AddShape(layer, s);
  GDBClose(fp);

  fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << Err();
  layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  // 250 vertices make three line strings (101, 101, 48), 202 two.
  std::vector<int> counts;
  for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) {
    GDBShape* s = GDBGetShape(layer, id);
    ASSERT_NE(s, nullptr);
    counts.push_back(s->nVertices);
    if (id == 0) {
      EXPECT_DOUBLE_EQ(s->pasVertices[1].x, 10.5);
      EXPECT_DOUBLE_EQ(s->pasVertices[1].y, 20.25);
    }
    GDBShapeFree(layer, s);
  }
  EXPECT_EQ(counts, (std::vector<int>{2, 3, 4, 1, 101, 101, 48, 101, 101}));
  // A shape deleted twice is refused the second time.
  const GDBInfo_s* info = GDBGetFormatInfo(DGN_FORMAT);
  ASSERT_EQ(info->DeleteShape(layer, 1), 1) << Err();
  IMPSetErrno(0);
  EXPECT_EQ(info->DeleteShape(layer, 1), 0);
  EXPECT_EQ(IMPErrno(), 11);
  GDBClose(fp);

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << Err();
  const std::map<int, std::vector<std::string>> ours = OurLines(fp);
  GDBClose(fp);
  ASSERT_EQ(ours.at(1).size(), 8u);
  EXPECT_EQ(ours.at(1)[0], "1 50.0000,60.0000 10.5000,20.2500 |");
  if (!HaveOracle()) GTEST_SKIP() << "python3-gdal is not installed";
  EXPECT_EQ(ours, ByLevel(OracleLines(dir, path)));
}

TEST(DGNWriter, TextGoesToALevelWithTextAndReadsBackWithItsAngle) {
  if (!HaveOracle()) GTEST_SKIP() << "ogr2ogr or python3-gdal is not installed";
  IMPFatalScope trappable;
  DGNRegister();
  TempDir dir;
  const std::string path = OutsideFile(dir, "drawing.dgn", false);
  ASSERT_FALSE(path.empty());
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << Err();
  GDBLayer_t* layer = GDBGetLayer(fp, 3);
  ASSERT_NE(layer, nullptr);
  const int id = GDBCreateShape(layer, -1);
  GDBShape* s = NewShape(layer, {{70, 80, 0}});
  std::free(s->pasRecord[0].s);
  s->pasRecord[0].s = strdup("World");
  s->pasRecord[1].d = M_PI / 4;
  GDBSetShape(layer, id, s);
  GDBShapeFree(layer, s);
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << Err();
  layer = GDBGetLayer(fp, 3);
  GDBShape* read = GDBGetShape(layer, 1);
  ASSERT_NE(read, nullptr) << Err();
  EXPECT_STREQ(read->pasRecord[0].s, "World");
  EXPECT_NEAR(read->pasRecord[1].d, M_PI / 4, 1e-6);
  GDBShapeFree(layer, read);
  const std::map<int, std::vector<std::string>> ours = OurLines(fp);
  GDBClose(fp);
  EXPECT_EQ(ours.at(3).back(), "3 70.0000,80.0000 |World");
  EXPECT_EQ(ours, ByLevel(OracleLines(dir, path)));
}

TEST(DGNWriter, CreationOptionsSetDimensionUnitsAndOrigin) {
  IMPFatalScope trappable;
  DGNRegister();
  struct Case {
    const char* options;
    bool threeD;
    int32_t subPerMaster, uorPerSub;
    // The first words of the VAX doubles of the origin x and y.
    uint16_t x, y;
  };
  const Case cases[] = {
      {"3D/Xoff=1000/Yoff=2000/SubPerMaster=1000/UORPerSub=10", true, 1000, 10, 0x457A, 0x45FA},
      {"3D Xoff=1000 Yoff=2000 SubPerMaster=1000 UORPerSub=10", true, 1000, 10, 0x457A, 0x45FA},
      {"", false, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TempDir dir;
    const std::string path = dir.file("units.dgn");
    FILE* fp = GDBCreate(DGN_FORMAT, path.c_str(), 512, 512, 0, 1, c.options);
    ASSERT_NE(fp, nullptr) << Err();
    GDBLayer_t* layer = GDBCreateLayer(fp, "", "", "");
    ASSERT_NE(layer, nullptr);
    // A point at the master-unit position (1, 2) lies at origin + 10000 x
    // position in a file of 1/10000 scale.
    AddShape(layer, {{1, 2, 0}});
    if (!*c.options) {
      // Units not set by options are set by a geographic projection.
      ProjInfo_t projection{};
      std::strcpy(projection.geosys, "LONG/LAT E000");
      GDBGetFormatInfo(DGN_FORMAT)->SetProjectionInfo(layer, &projection);
    }
    GDBClose(fp);
    const std::string b = ReadFile(path);
    EXPECT_EQ((b[1214] & 0x40) != 0, c.threeD);
    EXPECT_EQ(MiddleAt(b, 1112), *c.options ? c.subPerMaster : 1000);
    EXPECT_EQ(MiddleAt(b, 1116), *c.options ? c.uorPerSub : 1000);
    EXPECT_EQ(static_cast<uint8_t>(b[1240]) | static_cast<uint8_t>(b[1241]) << 8, c.x);
    EXPECT_EQ(static_cast<uint8_t>(b[1248]) | static_cast<uint8_t>(b[1249]) << 8, c.y);
    if (*c.options) EXPECT_EQ(MiddleAt(b, 6756 + 36), 1000 + 10000);
    fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << Err();
    if (*c.options) {
      GDBShape* s = GDBGetShape(GDBGetLayer(fp, 1), 0);
      ASSERT_NE(s, nullptr);
      EXPECT_DOUBLE_EQ(s->pasVertices[0].x, 1);
      EXPECT_DOUBLE_EQ(s->pasVertices[0].y, 2);
      GDBShapeFree(GDBGetLayer(fp, 1), s);
    }
    GDBClose(fp);
  }
}

// Global origins in their VAX D bytes as the header holds them (the first
// two as an outside writer wrote them): read and written bit for bit.
TEST(DGNWriter, OriginsConvertExactlyBetweenVaxAndIeeeDoubles) {
  IMPFatalScope trappable;
  DGNRegister();
  struct Case {
    double value;
    uint8_t vax[8];
  };
  const Case cases[] = {
      {1000500.0, {0x74, 0x4A, 0x40, 0x43, 0x00, 0x00, 0x00, 0x00}},
      {-2345250.0, {0x0F, 0xCB, 0x88, 0x24, 0x00, 0x00, 0x00, 0x00}},
      {123456789.125, {0xEB, 0x4D, 0xA2, 0x79, 0x00, 0xA4, 0x00, 0x00}},
      {-4500000125.0, {0x86, 0xD0, 0x46, 0x1C, 0x80, 0xBE, 0x00, 0x00}},
      {0.1, {0xCC, 0x3E, 0xCC, 0xCC, 0xCC, 0xCC, 0xD0, 0xCC}},
      {-0.001, {0x83, 0xBB, 0x6E, 0x12, 0x8D, 0x97, 0xE0, 0x4F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string vax(reinterpret_cast<const char*>(c.vax), 8);
    TempDir dir;
    // Read: a line from UOR (0, 0) to (7, -3) lies at minus the origin.
    const std::string path = Drawing(dir, "origin.dgn", Element(1, 3, Points({{0, 0}, {7, -3}})));
    ASSERT_FALSE(path.empty()) << Err();
    std::string b = ReadFile(path);
    b.replace(1240, 8, vax);
    b.replace(1248, 8, vax);
    WriteFile(path, b);
    {
      const FirstShape read(path, 1);
      ASSERT_NE(read.shape, nullptr) << Err();
      ASSERT_EQ(read.shape->nVertices, 2);
      EXPECT_EQ(read.shape->pasVertices[0].x, 0 - c.value);
      EXPECT_EQ(read.shape->pasVertices[0].y, 0 - c.value);
      EXPECT_EQ(read.shape->pasVertices[1].x, 7 - c.value);
      EXPECT_EQ(read.shape->pasVertices[1].y, -3 - c.value);
    }
    // Written: the origin of the creation options.
    char options[96];
    std::snprintf(options, sizeof options, "Xoff=%.17g/Yoff=%.17g", c.value, -c.value);
    const std::string made = dir.file("made.dgn");
    FILE* fp = GDBCreate(DGN_FORMAT, made.c_str(), 512, 512, 0, 1, options);
    ASSERT_NE(fp, nullptr) << Err();
    GDBClose(fp);
    const std::string header = ReadFile(made);
    EXPECT_EQ(header.substr(1240, 8), vax);
    std::string negated = vax;
    negated[1] = static_cast<char>(negated[1] ^ 0x80);
    EXPECT_EQ(header.substr(1248, 8), negated);
  }
}

TEST(DGNWriter, BadCreationsAndShapeIdsAreRefused) {
  IMPFatalScope trappable;
  DGNRegister();
  TempDir dir;
  struct Case {
    const char* name;
    int channels;
    const char* options;
    int error;
  };
  WriteFile(dir.file("there.dgn"), "x");
  const Case cases[] = {
      {"there.dgn", 0, "", 2},           {"channels.dgn", 1, "", 20}, {"dimension.dgn", 0, "Dimension=3D", 11},
      {"unknown.dgn", 0, "Scale=3", 11}, {"word.dgn", 0, "4D", 11},   {"number.dgn", 0, "Xoff=east", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMPSetErrno(0);
    EXPECT_EQ(GDBCreate(DGN_FORMAT, dir.file(c.name).c_str(), 512, 512, c.channels, 1, c.options), nullptr);
    EXPECT_EQ(IMPErrno(), c.error) << Err();
    // A refused option leaves no file that would block the next try.
    if (c.error == 11) EXPECT_FALSE(DKCheck(dir.file(c.name).c_str()));
  }
  EXPECT_EQ(DGNOpen(dir.file("there.dgn").c_str(), "a"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
  const std::string path = dir.file("ids.dgn");
  FILE* fp = GDBCreate(DGN_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "", "", "");
  AddShape(layer, {{1, 1, 0}, {2, 2, 0}});
  const GDBInfo_s* info = GDBGetFormatInfo(DGN_FORMAT);
  for (int id : {-1, 1, 7}) {
    IMPSetErrno(0);
    EXPECT_EQ(info->GetShape(layer, id), nullptr) << id;
    EXPECT_EQ(IMPErrno(), 11) << id;
  }
  // A coordinate beyond the file's integer grid is refused, not wrapped.
  GDBShape* far = NewShape(layer, {{1e12, 0, 0}, {0, 0, 0}});
  IMPSetErrno(0);
  EXPECT_EQ(info->SetShape(layer, info->CreateShape(layer, -1), far), 0);
  EXPECT_EQ(IMPErrno(), 11);
  GDBShapeFree(layer, far);
  GDBClose(fp);
  // A file too short to hold the header and the first elements, and one
  // whose first element is no header, are no design files.
  std::string seed = ReadFile(path);
  WriteFile(dir.file("short.dgn"), seed.substr(0, 2000));
  seed[1] = 5;
  WriteFile(dir.file("other.dgn"), seed);
  for (const char* name : {"short.dgn", "other.dgn"}) EXPECT_NE(GDBTestOpen(dir.file(name).c_str()), DGN_FORMAT);
}

}  // namespace dgn_test
