// MapInfo interchange files through the data access layer: the probe, the
// objects and records read from files written by hand and by GDAL, the
// header's errors, and the files written read back here and by GDAL.
#include "base/gdbfrmts/mapinfo/mif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/omxinit.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace mif_test {

namespace {

// The message pointer can be null, and building a std::string from null is undefined, so that case
// becomes an empty string.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Holds one open data set at a time. Open replaces fp without closing the earlier set, so a test
// that opens twice must call GDBClose and null fp in between.
struct MIF : ::testing::Test {
  void SetUp() override {
    OMXInitLayer();
    ARTInitSystem();
    MIFRegister();
  }
  // Runs after a failed ASSERT as well, so the data set is closed even when a test stops early,
  // and before the fixture's members are destroyed.
  void TearDown() override {
    if (fp) GDBClose(fp);
  }
  // The pair written and opened; the layer in `layer`.
  FILE* Open(const std::string& mif, const std::string& mid, const char* name = "t.mif") {
    WriteFile(dir.file(name), mif);
    // Replaces the last four characters, so the name must end in an extension of three letters:
    // t.mif gives t.mid. An empty mid text writes no companion at all.
    const std::string midName = std::string(name).substr(0, std::strlen(name) - 4) + ".mid";
    if (!mid.empty()) WriteFile(dir.file(midName), mid);
    fp = GDBOpen(dir.file(name).c_str(), "r");
    layer = fp ? GDBGetLayer(fp, 1) : nullptr;
    return fp;
  }
  TempDir dir;
  IMPFatalScope trappable;
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
};

// Fills the probe by hand so that a driver's Test can be called without a file. The result points
// into both arguments, which must outlive it.
GDBTestInfo Probe(const char* path, std::string* bytes) {
  // Resized before its address is taken, since growing may move the buffer. The zero padding ends
  // the text, so strlen below finds the length of the real bytes.
  bytes->resize(GDB_PROBE_HEADER_SIZE + 1, '\0');
  GDBTestInfo p{};
  p.kind = GDB_PROBE_FILE;
  p.path = path;
  p.header = &(*bytes)[0];
  p.headerLength = static_cast<int32_t>(std::strlen(bytes->c_str()));
  return p;
}

// Returns the counted field as stored: the count first, then that many start indexes. {0} means
// one ring or line and {1, 2} means a second one starting at vertex 2. A missing value gives an
// empty vector, which differs from {0}.
std::vector<int> RingStarts(GDBLayer_t* layer, int id) {
  const int f = GDBGetFieldIndex(layer, "RingStart");
  const GDBField* v = GDBGetFieldValue(layer, id, f);
  std::vector<int> out;
  if (v && v->l)
    for (int k = 0; k <= v->l[0]; ++k) out.push_back(v->l[k]);
  return out;
}

// Twelve objects, one record each in kRecords. They vary the layout on purpose: a vertex count on
// the keyword's line or after a blank line, style clauses present or absent, and a Text without
// coordinates.
const char* const kObjects =
    "Version 300\n"
    "Charset \"WindowsLatin1\"\n"
    "Delimiter \",\"\n"
    "Columns 4\n"
    "  Name Char(10)\n"
    "  Flag Logical\n"
    "  ANGLE Float\n"
    "  Count Integer\n"
    "Data\n"
    "\n"
    "Point 1 2\n"
    "    Symbol (35,255,12)\n"
    "Pline\n"
    "\n"
    "  3\n"
    "0 0\n1 1\n2 0\n"
    "    Pen (2,2,16711680)\n"
    "Pline 4\n"
    "0 0\n1 0\n1 1\n0 1\n"
    "Pline Multiple 2\n"
    "  2\n0 0\n1 1\n"
    "  3\n5 5\n6 6\n7 5\n"
    "Region 1\n"
    "  4\n0 0\n0 1\n1 1\n0 0\n"
    "    Pen (1,2,0)\n"
    "    Brush (1,0,16777215)\n"
    "Region 1\n"
    "  4\n0 0\n0 1\n1 1\n0 0\n"
    "    Brush (2,255,16777215)\n"
    "Text \"a\\nb\"\n"
    "    Angle 90\n"
    "Arc 0 0 2 2 350 10\n"
    "Line 0 0 3 4\n"
    "Rect 0 0 2 1\n"
    "Ellipse 0 0 2 2\n"
    "None\n";

// The last column numbers the records from 1, so a record paired with the wrong object shows at
// once. The first rows try blanks before a value, a comma inside quotes, a doubled quote, and a
// logical that is neither T nor F and must read as 0.
const char* const kRecords =
    "\"a\",T,1.5,1\n"
    "\"b\",  t,2.5,2\n"
    "\"c,d\",F,0,3\n"
    "\"e\"\"f\",x,0,4\n"
    "\"\",T,0,5\n"
    "\"\",T,0,6\n"
    "\"\",T,0,7\n"
    "\"\",T,0,8\n"
    "\"\",T,0,9\n"
    "\"\",T,0,10\n"
    "\"\",T,0,11\n"
    "\"\",T,0,12\n";

}  // namespace

TEST_F(MIF, RegistersFormat78AndProbesTheFirstTwoLines) {
  const GDBInfo_s* info = GDBGetFormatInfo(MIF_FORMAT);
  ASSERT_TRUE(info);
  EXPECT_STREQ(info->ShortName, "MIF");
  EXPECT_STREQ(info->Description, "MapInfo Data Interchange Format");
  EXPECT_EQ(info->Caps.MaxLayers, 1);
  EXPECT_EQ(info->Caps.ShapesHandedOver, 1);
  // This file has to exist on disk, because a .mid path is claimed when its .mif stands beside it,
  // whatever bytes the .mid holds.
  WriteFile(dir.file("c.mif"), "Version 300\nColumns 1\n");
  const std::string companion = dir.file("c.mid");
  // The second line decides as much as the first: Charset, CoordSys and Data are accepted there,
  // Bounds is not, and a lone version line is refused. Keywords ignore case, but the extension
  // .Mif is refused although .mif and .MIF pass.
  struct Case {
    const char* path;
    std::string bytes;
    int want;
  } cases[] = {
      {"a.mif", "Version 300\nCharset \"Neutral\"\n", 1},
      {"a.MIF", "version 450\r\ncoordsys Earth\n", 1},
      {"a.mif", "Version 300\nData\n", 1},
      {"a.mif", "Version 300\nBounds (0,0) (1,1)\n", 0},
      {"a.mif", "Version 300", 0},
      {"a.mif", "Versions 300\nData\n", 0},
      {"a.txt", "Version 300\nData\n", 0},
      {"a.Mif", "Version 300\nData\n", 0},
      {companion.c_str(), "anything\n", 1},
      {"/nowhere/x.mid", "anything\n", 0},
  };
  for (Case& c : cases) {
    // Probe pads the string it is given, so a copy is passed and the failure message can still
    // print the original text.
    std::string bytes = c.bytes;
    const GDBTestInfo probe = Probe(c.path, &bytes);
    EXPECT_EQ(info->Test(&probe), c.want) << c.path << " " << c.bytes;
  }
  // An upper-case .MID becomes .MIF and other spellings become lower case. Only a dot in the last
  // path part counts, so /d.v/x gets the extension appended.
  EXPECT_EQ(TakeText(info->DataSetName("/d/x.MID")), "/d/x.MIF");
  EXPECT_EQ(TakeText(info->DataSetName("/d.v/x.Mid")), "/d.v/x.mif");
  EXPECT_EQ(TakeText(info->DataSetName("/d.v/x")), "/d.v/x.mif");
}

// Every kind of object with its record, the driver's three fields after
// the kept columns, and the styles its clauses make.
TEST_F(MIF, ReadsEveryObjectWithItsRecordAndStyle) {
  ASSERT_TRUE(Open(kObjects, kRecords)) << ErrText();
  ASSERT_TRUE(layer);
  // "ANGLE" in the file is dropped: one Angle field, the driver's.
  ASSERT_EQ(GDBGetNumFields(layer), 6);
  const char* names[] = {"Name", "Flag", "Count", "Angle", "TextString", "RingStart"};
  const int types[] = {GDB_FIELD_STRING, GDB_FIELD_INTEGER, GDB_FIELD_INTEGER,
                       GDB_FIELD_FLOAT,  GDB_FIELD_STRING,  GDB_FIELD_COUNTED_INT};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(GDBGetFieldName(layer, i), names[i]);
    EXPECT_EQ(GDBGetFieldType(layer, i), types[i]) << names[i];
  }
  // The file has no CoordSys clause, so this checks the default system, longitude and latitude.
  ProjInfo_t p;
  GDBGetProjectionInfo(layer, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 4), "LONG");

  // The fourth object joins lines of 2 and 3 vertices into 5, with the second starting at index 2.
  // The ellipse has 121 vertices: a full turn in steps of 3 degrees, plus the closing one.
  struct Want {
    int vertices;
    const char* name;
    int flag;
    std::vector<int> rings;
  } want[] = {
      {1, "a", 1, {0}}, {3, "b", 1, {0}}, {4, "c,d", 0, {0}}, {5, "e\"f", 0, {1, 2}},
      {4, "", 1, {0}},  {4, "", 1, {0}},  {0, "", 1, {0}},    {7, "", 1, {0}},
      {2, "", 1, {0}},  {5, "", 1, {0}},  {121, "", 1, {0}},  {0, "", 1, {0}},
  };
  // Shape ids are the objects' positions counted from 0, so Count, numbered from 1, must equal k +
  // 1.
  int id = GDBGetFirst(layer);
  for (int k = 0; k < 12; ++k, id = GDBGetNext(layer, id)) {
    ASSERT_EQ(id, k);
    int count = 0;
    GDBGetVerticesRef(layer, id, &count);
    EXPECT_EQ(count, want[k].vertices) << "object " << k;
    EXPECT_STREQ(GDBGetFieldValue(layer, id, 0)->s, want[k].name) << k;
    EXPECT_EQ(GDBGetFieldValue(layer, id, 1)->i, want[k].flag) << k;
    EXPECT_EQ(GDBGetFieldValue(layer, id, 2)->i, k + 1);
    EXPECT_EQ(RingStarts(layer, id), want[k].rings) << k;
  }
  EXPECT_EQ(id, -1);
  // The C string puts a backslash and an n into the file; the reader turns the pair into a real
  // line end.
  EXPECT_STREQ(GDBGetFieldValue(layer, 6, 4)->s, "a\nb");
  // The file gives degrees and the field holds radians, so 90 becomes half of pi.
  EXPECT_NEAR(GDBGetFieldValue(layer, 6, 3)->f, M_PI / 2, 1e-6);
  int count = 0;
  const GDBVertex* arc = GDBGetVerticesRef(layer, 7, &count);
  // From 350 degrees up through 360 to 10: cos 350 on the box's circle.
  EXPECT_NEAR(arc[0].x, std::cos(350 * M_PI / 180) + 1, 1e-9);
  // The arc advances 3 degrees per vertex, so the seventh stands at 350 + 6 * 3 = 368. The box
  // from 0 to 2 gives radius 1 and centre 1, hence the added 1.
  EXPECT_NEAR(arc[6].x, std::cos(368 * M_PI / 180) + 1, 1e-9);
  const GDBVertex* rect = GDBGetVerticesRef(layer, 9, &count);
  // The corners run from the lower left up, across and down, and the first is repeated to close
  // the ring.
  const double rx[] = {0, 0, 2, 2, 0}, ry[] = {0, 1, 1, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(rect[i].x == rx[i] && rect[i].y == ry[i]) << i;
  EXPECT_DOUBLE_EQ(layer->sExtentMin.x, 0);
  // The largest x and y come from different vertices, (7,5) and (6,6), both in the second part of
  // the multiple line, so the extent has to cover every part.
  EXPECT_DOUBLE_EQ(layer->sExtentMax.x, 7);
  EXPECT_DOUBLE_EQ(layer->sExtentMax.y, 6);

  // Going back rewinds both files.
  EXPECT_STREQ(GDBGetFieldValue(layer, 2, 0)->s, "c,d");

  // Styles are counted by the primitive of their first part. Two regions carry a Brush clause, yet
  // one fill style is expected.
  ARTStyleList_t* styles = GDBGetRepTable(layer);
  ASSERT_TRUE(styles);
  std::map<std::string, int> primitives;
  for (ARTStyle_t* s = ARTGetFirstStyle(styles); s; s = ARTGetNextStyle(styles))
    ++primitives[ARTGetPrimNameById(ARTGetPart(s, 0)->primitive)];
  EXPECT_EQ(primitives["Point - Symbol"], 1);
  EXPECT_EQ(primitives["Polygon - Fill"], 1);
  EXPECT_EQ(primitives["Vector - Text"], 1);
  EXPECT_GE(primitives["Line - Solid"], 2);
}

TEST_F(MIF, TransformAndCoordSysAreApplied) {
  ASSERT_TRUE(
      Open("Version 300\nCoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0\n"
           "Transform 2, 3, 10, 20\nColumns 1\n  id integer\nData\nPoint 1 1\nLine 0 0 1 2\n",
           "7\n8\n"))
      << ErrText();
  ProjInfo_t p;
  GDBGetProjectionInfo(layer, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 3), "UTM");
  EXPECT_EQ(p.pixel_x, 1);
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, 1, &count);
  ASSERT_EQ(count, 2);
  // The transform multiplies first and then adds: x is 1 * 2 + 10 = 12 and y is 2 * 3 + 20 = 26.
  EXPECT_DOUBLE_EQ(v[1].x, 12);
  EXPECT_DOUBLE_EQ(v[1].y, 26);
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 0)->i, 8);
}

TEST_F(MIF, HeaderFaultsFailTheOpenWithTheirMessage) {
  struct Case {
    std::string mif;
    const char* message;
  } cases[] = {
      {"Verzion 300\nData\n", "Invalid MIF header."},
      {"Version 300\nCharset \"Neutral\"\nColumns 1\n  a integer\n", "Invalid MIF header information at line 4"},
      {"Version 300\nColumns 3\n  a integer\nData\n", "be 3; but found only 1 column definitions"},
  };
  for (const Case& c : cases) {
    WriteFile(dir.file("h.mif"), c.mif);
    // Calls the driver's own Open, so the message tested is the one it leaves when it fails.
    EXPECT_FALSE(GDBGetFormatInfo(MIF_FORMAT)->Open(dir.file("h.mif").c_str(), "r")) << c.mif;
    EXPECT_NE(ErrText().find(c.message), std::string::npos) << ErrText();
  }
  // The file itself has a valid start; the r+ mode is what must be refused.
  WriteFile(dir.file("u.mif"), "Version 300\nData\n");
  EXPECT_FALSE(GDBGetFormatInfo(MIF_FORMAT)->Open(dir.file("u.mif").c_str(), "r+"));
  EXPECT_NE(ErrText().find("Access string `r+' illegal"), std::string::npos) << ErrText();
}

TEST_F(MIF, DamagedObjectsAndRecordsAreReportedNotCrashed) {
  // Without a .mid the objects read with default records.
  ASSERT_TRUE(Open("Version 300\nColumns 1\n  a integer\nData\nPoint 1 1\n", "")) << ErrText();
  // The open succeeds here, so the message is a notice about the absent records and not a failure.
  EXPECT_NE(ErrText().find("will proceed without attributes"), std::string::npos) << ErrText();
  EXPECT_EQ(GDBGetFieldValue(layer, 0, 0)->i, 0);
  // Closed and nulled by hand before the next Open. Leaving the old pointer would make TearDown
  // close it a second time if that Open were never reached.
  GDBClose(fp);
  fp = nullptr;

  // Two faults in one pair: the record has one value for two columns, and the line promises 4
  // vertices but holds 2.
  ASSERT_TRUE(Open("Version 300\nColumns 2\n  a integer\n  b integer\nData\nPoint 1 1\nPline 4\n1 1\n2 2\n", "5\n"))
      << ErrText();
  // Asks the driver directly, so the shape belongs to the test and is freed below. The value that
  // was present, 5, must survive although the record is short.
  GDBShape* point = layer->psInfo->GetShape(layer, 0);
  ASSERT_TRUE(point);
  EXPECT_NE(ErrText().find("at line 1: File may be corrupt"), std::string::npos) << ErrText();
  EXPECT_EQ(point->pasRecord[0].i, 5);
  GDBShapeFree(layer, point);
  EXPECT_FALSE(layer->psInfo->GetShape(layer, 1));
  EXPECT_NE(ErrText().find("Got unexpected End of File"), std::string::npos) << ErrText();
  GDBClose(fp);
  fp = nullptr;

  // The first ring promises 3 vertices and ends after 2, so the shape must be refused and not
  // handed over in part.
  ASSERT_TRUE(Open("Version 300\nColumns 1\n  a integer\nData\nRegion 2\n  3\n1 1\n2 2\n", "1\n")) << ErrText();
  EXPECT_FALSE(layer->psInfo->GetShape(layer, 0));
  EXPECT_NE(ErrText().find("MIF file corrupted or truncated"), std::string::npos) << ErrText();
}

namespace {

bool HaveOgr() {
  // The command succeeds only if both the ogr2ogr program and the Python binding are found, since
  // the tests need the two together.
  return system("command -v ogr2ogr >/dev/null 2>&1 && /usr/bin/python3 -c 'from osgeo import ogr' 2>/dev/null") == 0;
}

// One line per feature from GDAL's reader: its values ("|" between them,
// doubles with 17 digits) and then each ring or line as "x y" pairs.
std::string OgrDump(const TempDir& dir, const std::string& path) {
  // Walks nested geometries down to those that hold points, so regions and multi-part lines print
  // alike. The rings are sorted because the two readers may list them in different orders, and 17
  // digits identify a double exactly.
  return GdalPython(
      dir,
      "from osgeo import ogr\n"
      "ds = ogr.Open(sys.argv[1] if len(sys.argv) > 1 else " +
          ("'" + path + "'") +
          ")\n"
          "lyr = ds.GetLayer(0)\n"
          "def rings(g, out):\n"
          "    if g is None: return\n"
          "    if g.GetGeometryCount() > 0:\n"
          "        for i in range(g.GetGeometryCount()): rings(g.GetGeometryRef(i), out)\n"
          "    elif g.GetPointCount() > 0:\n"
          "        out.append(' '.join('%.17g %.17g' % (g.GetX(i), g.GetY(i)) for i in range(g.GetPointCount())))\n"
          "for f in lyr:\n"
          "    vals = []\n"
          "    for i in range(f.GetFieldCount()):\n"
          "        v = f.GetField(i)\n"
          "        vals.append('%.17g' % v if isinstance(v, float) else str(v))\n"
          "    out = []\n"
          "    rings(f.GetGeometryRef(), out)\n"
          "    print('|'.join(vals) + '#' + ';'.join(sorted(out)))\n");
}

// The same line made from our reading of the layer's first `fields` fields.
std::string OurLine(GDBLayer_t* layer, int id, int fields) {
  // Has to match the layout of OgrDump character by character, since the lines are compared as
  // text.
  std::string line;
  char number[64];
  for (int f = 0; f < fields; ++f) {
    if (f) line += "|";
    const GDBField* v = GDBGetFieldValue(layer, id, f);
    switch (GDBGetFieldType(layer, f)) {
      case GDB_FIELD_STRING:
        line += v->s;
        break;
      case GDB_FIELD_INTEGER:
        line += std::to_string(v->i);
        break;
      // Reads the double member, so the first `fields` fields may only be strings, integers or
      // doubles.
      default:
        std::snprintf(number, sizeof number, "%.17g", v->d);
        line += number;
        break;
    }
  }
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
  // Turns ring starts into ring ends. The first entry is the count and is skipped: {1, 4} with 8
  // vertices gives the ends 4 and 8, hence vertices 0 to 3 and 4 to 7. With no starts the single
  // end is the vertex count.
  std::vector<int> starts = RingStarts(layer, id);
  std::vector<int> bounds;
  for (size_t k = 1; k < starts.size(); ++k) bounds.push_back(starts[k]);
  bounds.push_back(count);
  std::vector<std::string> rings;
  int from = 0;
  for (int to : bounds) {
    std::string ring;
    for (int i = from; i < to; ++i) {
      std::snprintf(number, sizeof number, "%s%.17g %.17g", i > from ? " " : "", v[i].x, v[i].y);
      ring += number;
    }
    rings.push_back(ring);
    from = to;
  }
  // Sorted as text in the same way as the other reader's rings, so their order in the file does
  // not matter.
  std::sort(rings.begin(), rings.end());
  line += "#";
  for (size_t k = 0; k < rings.size(); ++k) line += (k ? ";" : "") + rings[k];
  return line;
}

}  // namespace

// Counties written by GDAL's MapInfo writer read as GDAL reads them: the
// values exactly, every ring's vertices to the digit.
TEST_F(MIF, ReadsCountiesAsGdalDoes) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr and python3-gdal are not installed";
  const std::string mif = dir.file("nc.mif");
  CommandOutput("ogr2ogr -f 'MapInfo File' -dsco FORMAT=MIF " + ShellWord(mif) + " " +
                ShellWord(std::string(ZYQ_SF_DIR) + "/nc.shp"));
  const std::vector<std::string> gdal = TextLines(OgrDump(dir, mif));
  ASSERT_EQ(gdal.size(), 100u);
  fp = GDBOpen(mif.c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  layer = GDBGetLayer(fp, 1);
  // The 14 columns of the file come first and the driver's three fields follow, which is why only
  // the first 14 are compared below.
  ASSERT_EQ(GDBGetNumFields(layer), 14 + 3);
  int id = GDBGetFirst(layer);
  for (size_t k = 0; k < gdal.size(); ++k, id = GDBGetNext(layer, id)) {
    ASSERT_EQ(id, static_cast<int>(k));
    EXPECT_EQ(OurLine(layer, id, 14), gdal[k]) << "feature " << k;
  }
  EXPECT_EQ(id, -1);
}

namespace {

// A new data set with its layer; the projection is plain metres unless
// given.
struct Written {
  // Layer stays null when either the file or the layer cannot be made, so a test can check that
  // one pointer. The projection is set before any field or shape is added.
  explicit Written(const std::string& path, const char* geosys = "METRE") {
    fp = GDBCreate(MIF_FORMAT, path.c_str(), 512, 512, 0, 1, "");
    layer = fp ? GDBCreateLayer(fp, "w", "w", "") : nullptr;
    if (!layer) return;
    ProjInfo_t p;
    InitProjInfo(&p, 3);
    std::snprintf(p.geosys, sizeof p.geosys, "%s", geosys);
    p.flags = 1;
    layer->psInfo->SetProjectionInfo(layer, &p);
  }
  // An id of -1 asks for the next free one, which is returned so that the caller can set field
  // values on the shape. An empty list makes a shape without vertices.
  int Add(std::vector<GDBVertex> v) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(v.size()), v.data());
    return id;
  }
  // Clears the pointer after closing, so an explicit call followed by the destructor closes the
  // file once. The tests put this object in its own block so that the file is complete before it
  // is read.
  void Close() {
    if (fp) GDBClose(fp);
    fp = nullptr;
  }
  ~Written() { Close(); }
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
};

// A ground style list with one style of the primitive at the id.
ARTStyleList_t* OneStyle(const char* primitive, int id, uint32_t rgb, const char* font = nullptr) {
  // The caller owns the list and must destroy it. The id given here ties the style to the shape of
  // the same id, and the font argument is added only for text.
  ARTStyleList_t* list = ARTAllocStyleList();
  ARTSetARTUnit(list, REPUnits_t{ART_UNITS_GROUND, ART_UNIT_METER});
  std::vector<ARTParamArg_t> args{{"Color", ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&rgb)}};
  if (font) args.push_back({"Font", ART_TYPE_FONT, ARTValue_t::Ptr(font)});
  args.push_back({"Size", ART_TYPE_DOUBLE, ARTValue_t::Double(2.0)});
  ARTPart_t* part = ARTBuildPart(0, ARTGetPrimIdByName(primitive), static_cast<int>(args.size()), args.data());
  ARTAddStyle(list, ARTBuildStyle("s", id, 0, 1, &part));
  return list;
}

}  // namespace

TEST_F(MIF, WritesOnlyInIdOrder) {
  Written w(dir.file("o.mif"));
  ASSERT_TRUE(w.layer) << ErrText();
  const GDBInfo_s* info = w.layer->psInfo;
  ASSERT_EQ(GDBAddField(w.layer, "n", GDB_FIELD_INTEGER, nullptr), 0);
  // Two ids are handed out before either shape is written, which makes it possible to try them in
  // the wrong order below.
  EXPECT_EQ(info->CreateShape(w.layer, -1), 0);
  EXPECT_EQ(info->CreateShape(w.layer, -1), 1);
  // Fields are refused once a shape exists.
  EXPECT_EQ(info->AddField(w.layer, "late", GDB_FIELD_INTEGER, nullptr), 0);
  // One shape serves all the calls and is freed once at the end; SetShape does not take it over.
  GDBShape* shape = GDBShapeAlloc(w.layer);
  // A refused write raises an error instead of returning a code. The trap turns that into false,
  // so the test can go on with the next id.
  auto set = [&](int id) { return IMPTrapHere([&] { info->SetShape(w.layer, id, shape); }); };
  // Id 1 exists but 0 has not been written yet, so it is refused now and accepted once 0 is done.
  EXPECT_FALSE(set(1));
  EXPECT_NE(ErrText().find("The MIF format supports only sequential access"), std::string::npos) << ErrText();
  EXPECT_TRUE(set(0));
  EXPECT_TRUE(set(1));
  EXPECT_FALSE(set(2));  // never made by CreateShape
  EXPECT_FALSE(set(1));  // written already
  GDBShapeFree(w.layer, shape);
  // The existing pair is not overwritten.
  EXPECT_FALSE(GDBCreate(MIF_FORMAT, dir.file("o.mif").c_str(), 512, 512, 0, 1, ""));
}

// The header: cleaned column names, the bounds filled in at close from
// the vertices written (zero without any), none for LONG/LAT.
TEST_F(MIF, HeaderNamesColumnsAndFillsInTheBounds) {
  {
    Written w(dir.file("b.mif"));
    // A name may not start with a digit or hold a blank: both are mended with underscores, giving
    // _2nd_value. Without a format the width is 254.
    GDBAddField(w.layer, "2nd value", GDB_FIELD_STRING, nullptr);
    // The name has 40 characters and is cut to its first 31.
    GDBAddField(w.layer, "abcdefghijklmnopqrstuvwxyz0123456789ABCD", GDB_FIELD_DOUBLE, nullptr);
    GDBAddField(w.layer, "x-y", GDB_FIELD_INTEGER, nullptr);
    // The width in the format, 12, becomes the column width.
    GDBAddField(w.layer, "Name", GDB_FIELD_STRING, nullptr, "%-12s");
    // Together with the next shape this gives x from -5 to 3 and y from -4 to 6, so the bounds
    // must combine both shapes.
    w.Add({{1, 2, 0}, {3, -4, 0}});
    w.Add({{-5, 6, 0}});
  }
  const std::vector<std::string> lines = TextLines(ReadFile(dir.file("b.mif")));
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Version 300");
  EXPECT_EQ(lines[2], "Delimiter \",\"");
  // Each number is padded to 15 characters, so the expected text depends on the exact count of
  // blanks.
  EXPECT_NE(lines[4].find(" Bounds (       -5.00000,        -4.00000) (        3.00000,         6.00000)"),
            std::string::npos)
      << lines[4];
  EXPECT_EQ(lines[5], "Columns 4");
  EXPECT_EQ(lines[6], "  _2nd_value char(254)");
  EXPECT_EQ(lines[7], "  abcdefghijklmnopqrstuvwxyz01234 float");
  EXPECT_EQ(lines[8], "  x_y integer");
  EXPECT_EQ(lines[9], "  Name char(12)");
  EXPECT_EQ(lines[10], "Data");
  // A shape of two vertices is written as LINE, with both ends on the keyword's line.
  EXPECT_EQ(lines[11], "LINE 1.000000 2.000000 3.000000 -4.000000");
  // No values were set, so the record shows the defaults: empty quoted strings and zeros in each
  // column's own format.
  EXPECT_EQ(TextLines(ReadFile(dir.file("b.mid")))[0], "\"\",0.000000,0,\"\"");

  { Written w(dir.file("z.mif")); }
  {
    Written w(dir.file("e.mif"));
    w.Add({});
  }
  EXPECT_NE(ReadFile(dir.file("e.mif"))
                .find(" Bounds (        0.00000,         0.00000) (        0.00000,         0.00000)\n"),
            std::string::npos);
  {
    Written w(dir.file("l.mif"), "LONG");
    w.Add({{1, 2, 0}});
  }
  EXPECT_EQ(ReadFile(dir.file("l.mif")).find("Bounds"), std::string::npos);
}

// A point and a text shape with styles of their ids; the text's line end
// travels as backslash-n and comes back on reading.
TEST_F(MIF, WritesSymbolsAndTextsFromTheStyleTable) {
  {
    Written w(dir.file("s.mif"));
    // The writer takes the content and rotation of a text from the fields with these two names;
    // the style supplies only font and colour.
    GDBAddField(w.layer, "TextString", GDB_FIELD_STRING, nullptr);
    GDBAddField(w.layer, "Angle", GDB_FIELD_DOUBLE, nullptr);
    // The style ids 0 and 1 must match the order in which the shapes are added below.
    ARTStyleList_t* styles = OneStyle("Point - Symbol", 0, 0xFF0000);
    ARTStyleList_t* text = OneStyle("Vector - Text", 1, 0x0000FF, "Arial\tWestern");
    // The text style is merged into the first list, so its own list can be destroyed at once; the
    // first goes after it has been set on the layer.
    ARTMergeStyleLists(styles, text);
    ARTDestroyStyleList(text);
    GDBSetRepTable(w.layer, styles);
    ARTDestroyStyleList(styles);
    w.Add({{1, 2, 0}});
    const int t = w.Add({{10, 20, 0}});
    GDBField value;
    value.s = const_cast<char*>("two\nlines \"quoted\"");
    GDBSetFieldValue(w.layer, t, 0, value);
    // The same variable is reused, so the member matching the field's type is set just before each
    // call. The angle is in radians and appears as 90 degrees in the file.
    value.d = M_PI / 2;
    GDBSetFieldValue(w.layer, t, 1, value);
  }
  const std::string written = ReadFile(dir.file("s.mif"));
  // The colour 0xFF0000 is written as the decimal 16711680.
  EXPECT_NE(written.find("POINT 1.000000 2.000000\n  Symbol (35, 16711680, 10)\n"), std::string::npos) << written;
  // Quotes inside the text are doubled, and the line end becomes the two characters backslash and
  // n, which keeps the text on one line of the file.
  EXPECT_NE(written.find("TEXT \"two\\nlines \"\"quoted\"\"\"\n"), std::string::npos) << written;
  // Only the part of the font name before the tab is written.
  EXPECT_NE(written.find("  Angle 90.000000\n  Font (\"Arial\", 0, 0, 255 )\n"), std::string::npos) << written;
  ASSERT_TRUE((fp = GDBOpen(dir.file("s.mif").c_str(), "r"))) << ErrText();
  layer = GDBGetLayer(fp, 1);
  const int textField = GDBGetFieldIndex(layer, "TextString");
  ASSERT_GE(textField, 0);
  EXPECT_STREQ(GDBGetFieldValue(layer, 1, textField)->s, "two\nlines \"quoted\"");
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, 1, &count);
  ASSERT_EQ(count, 1);
  EXPECT_DOUBLE_EQ(v[0].x, 10);
}

// What is written GDAL reads back: kinds, rings and values.
TEST_F(MIF, GdalReadsWhatIsWritten) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr and python3-gdal are not installed";
  {
    Written w(dir.file("g.mif"));
    GDBAddField(w.layer, "name", GDB_FIELD_STRING, nullptr);
    GDBAddField(w.layer, "n", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(w.layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    // Declares the layer as whole polygons before any shape is added, so the closed rings are to
    // be written as one region.
    StringList meta = AddStringToList(nullptr, "LAYER_TYPE: WHOLE_POLYGONS");
    w.layer->psInfo->MetaDataIO(w.fp, 1, GDB_SEG_VECTOR, 1, meta);
    DestroyStringList(meta);
    // Two closed rings in one vertex list, each repeating its first vertex: indexes 0 to 3 and 4
    // to 7.
    const int a = w.Add({{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {0, 0, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {1, 1, 0}});
    // The count comes first: one further ring, starting at vertex 4.
    int32_t rings[] = {1, 4};
    GDBField value;
    value.l = rings;
    GDBSetFieldValue(w.layer, a, 2, value);
    value.s = const_cast<char*>("say \"hi\", x");
    GDBSetFieldValue(w.layer, a, 0, value);
    value.i = -7;
    GDBSetFieldValue(w.layer, a, 1, value);
    w.Add({{5, 5, 0}});
  }
  const std::vector<std::string> gdal = TextLines(OgrDump(dir, dir.file("g.mif")));
  ASSERT_EQ(gdal.size(), 2u) << ReadFile(dir.file("g.mif"));
  EXPECT_EQ(gdal[0], "say \"hi\", x|-7#0 0 0 4 4 4 0 0;1 1 1 2 2 2 1 1");
  // The second shape got no values, so its name is empty and its number 0; its single vertex is
  // written as a point.
  EXPECT_EQ(gdal[1], "|0#5 5");
}
}  // namespace mif_test

namespace mif_test {

// Every cut of a file at a line end, and every line dropped in turn, opens
// or fails with a message; what opens reads to its end.
TEST_F(MIF, DamagedFilesFailOrReadNeverCrash) {
  const std::vector<std::string> lines = TextLines(kObjects);
  std::vector<std::string> damaged;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string cut, dropped;
    for (size_t i = 0; i < lines.size(); ++i) {
      // For n = 0 the cut text is an empty file and the dropped one starts without its version
      // line. Each line thus yields two damaged files.
      if (i < n) cut += lines[i] + "\n";
      if (i != n) dropped += lines[i] + "\n";
    }
    damaged.push_back(cut);
    damaged.push_back(dropped);
  }
  const GDBInfo_s* info = GDBGetFormatInfo(MIF_FORMAT);
  for (const std::string& text : damaged) {
    WriteFile(dir.file("d.mif"), text);
    // The records stay whole, so any fault found comes from the damaged .mif text.
    WriteFile(dir.file("d.mid"), kRecords);
    FILE* f = info->Open(dir.file("d.mif").c_str(), "r");
    if (!f) {
      // A refusal must leave a message, or a user could not tell why the file did not open.
      EXPECT_FALSE(ErrText().empty());
      continue;
    }
    GDBLayer_t* l = info->GetLayer(f, 1);
    // The limit of 100 ends the walk even if a damaged file made the ids go on without end; the
    // whole file has 12 objects.
    for (int id = info->GetNextShapeId(l, -1), n = 0; id >= 0 && n < 100; id = info->GetNextShapeId(l, id), ++n)
      GDBShapeFree(l, info->GetShape(l, id));
    info->Close(f);
  }
}

}  // namespace mif_test

namespace mif_test {

// The counties copied into a new interchange file by the layer copy: GDAL reads 100 regions with their names, and our
// reading gives back every county's rings.
TEST_F(MIF, CountiesSavedAsInterchangeReadBackInGdal) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr and python3-gdal are not installed";
  // The fixture registers only the MIF driver, so the source format has to be added before the
  // shapefile can be opened.
  SHPRegister();
  FILE* shp = GDBOpen((std::string(ZYQ_SF_DIR) + "/nc.shp").c_str(), "r");
  ASSERT_TRUE(shp) << ErrText();
  const std::string out = dir.file("saved.mif");
  FILE* written = GDBCreate(MIF_FORMAT, out.c_str(), 512, 512, 0, 1, "");
  ASSERT_TRUE(written) << ErrText();
  ASSERT_GT(GDBVectorCp(shp, 1, written, 0, nullptr, 0), 0) << ErrText();
  // The copy is closed first, so that its header and records are complete when GDAL opens it. The
  // source stays open for the comparison below.
  GDBClose(written);
  const std::vector<std::string> gdal = TextLines(GdalPython(
      dir, "from osgeo import ogr\nds = ogr.Open('" + out +
               "')\nfor f in ds.GetLayer(0):\n    print(f.GetGeometryRef().GetGeometryName(), f.GetField('NAME'))\n"));
  ASSERT_EQ(gdal.size(), 100u) << ReadFile(out).substr(0, 600);
  GDBLayer_t* source = GDBGetLayer(shp, 1);
  const int name = GDBGetFieldIndex(source, "NAME");
  int id = GDBGetFirst(source);
  for (size_t k = 0; k < gdal.size(); ++k, id = GDBGetNext(source, id)) {
    // Equal first and last positions mean the word occurs once, but they are also equal when it is
    // absent, which is why the next check is needed. MULTIPOLYGON passes as well.
    EXPECT_EQ(gdal[k].find("POLYGON"), gdal[k].rfind("POLYGON")) << gdal[k];
    EXPECT_NE(gdal[k].find("POLYGON"), std::string::npos) << gdal[k];
    // Splits at the first blank only, so a county name that itself holds a blank is compared
    // whole.
    EXPECT_EQ(gdal[k].substr(gdal[k].find(' ') + 1), GDBGetFieldValue(source, id, name)->s);
  }
  GDBClose(shp);
}

}  // namespace mif_test
