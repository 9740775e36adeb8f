// Drawing-exchange files through the data access layer: the driver's
// record and slots, and the files it writes, read back by other programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/dxf/dxf.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/omxinit.h"
#include "testsupport.h"

namespace dxfdriver_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// One line per shape of every layer, read through the data access layer:
// the layer, the "EntityType" and the vertices with six decimals.
std::string Listing(FILE* fp) {
  std::string out;
  for (int n = GDBSegNext(fp, GDB_SEG_VECTOR, 0); n > 0; n = GDBSegNext(fp, GDB_SEG_VECTOR, n)) {
    GDBLayer_t* layer = GDBGetLayer(fp, n);
    if (!layer) break;
    const int type = GDBGetFieldIndex(layer, "EntityType");
    for (int id = GDBGetNext(layer, -1); id != -1; id = GDBGetNext(layer, id)) {
      GDBShape* s = GDBGetShape(layer, id);
      if (!s) break;
      char line[160];
      std::snprintf(line, sizeof line, "%s %s", layer->pszDescription,
                    type >= 0 && s->pasRecord[type].s ? s->pasRecord[type].s : "-");
      out += line;
      for (int i = 0; i < s->nVertices; i++) {
        const GDBVertex& v = s->pasVertices[i];
        std::snprintf(line, sizeof line, " %.6f %.6f %.6f", v.x, v.y, v.z);
        out += line;
      }
      out += "\n";
      GDBShapeFree(layer, s);
    }
  }
  return out;
}

GDBTestInfo Probe(int kind, std::string* bytes) {
  bytes->resize(GDB_PROBE_HEADER_SIZE + 1, '\0');
  GDBTestInfo p{};
  p.kind = kind;
  p.path = "probe.dxf";
  p.header = &(*bytes)[0];
  p.headerLength = static_cast<int32_t>(std::strlen(bytes->c_str()));
  return p;
}

struct ReadFixture : ::testing::Test {
  void SetUp() override {
    OMXInitLayer();
    GDBDXFRegister();
  }
  // A file of the text, opened by the driver.
  FILE* OpenText(const std::string& text, const char* name = "t.dxf") {
    WriteFile(dir.file(name), text);
    return DXFOpen(dir.file(name).c_str(), "r");
  }
  TempDir dir;
  IMPFatalScope trappable;
};

const char* const kThreeLayers =
    "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nA\n10\n1\n20\n2\n0\nPOINT\n8\nB\n10\n3\n20\n4\n"
    "0\nLINE\n8\nC\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";

}  // namespace

using DXFRecord = ReadFixture;

// The record, the probe's cases and a binary drawing's empty entry.
TEST_F(DXFRecord, RegistersFormat15AndProbesTheFirstGroups) {
  const GDBInfo_s* info = GDBGetFormatInfo(DXF_FORMAT);
  ASSERT_TRUE(info);
  EXPECT_STREQ(info->ShortName, "DXF");
  EXPECT_STREQ(info->Description, "Autocad DXF 14");
  EXPECT_EQ(info->Caps.HasGeometry, 1);
  EXPECT_EQ(info->Caps.ShapesHandedOver, 0);
  EXPECT_EQ(info->Caps.MaxLayers, 0);
  struct Case {
    int kind;
    std::string bytes;
    int want;
  } cases[] = {
      {GDB_PROBE_FILE, "999\nmade by hand\n  0\nSECTION\n  2\nHEADER\n", 1},
      {GDB_PROBE_FILE, "0\r\nsection\r\n2\r\nENTITIES\r\n", 1},
      {GDB_PROBE_FILE, "0\n SECTION\n2\nHEADER\n", 0},
      {GDB_PROBE_FILE, "0\nSECTION\n9\n$ACADVER\n", 0},
      {GDB_PROBE_FILE, "0\nSECTION", 0},
      {GDB_PROBE_FILE, "", 0},
      {GDB_PROBE_DIRECTORY, "0\nSECTION\n2\nHEADER\n", 0},
  };
  for (Case& c : cases) {
    std::string bytes = c.bytes;
    const GDBTestInfo probe = Probe(c.kind, &bytes);
    EXPECT_EQ(DXFTestOpen(&probe), c.want) << c.bytes;
  }
  int before = 0, after = 0;
  for (int f = 0; f < 200; f++) before += GDBGetFormatInfo(f) != nullptr;
  DWGRegister();
  for (int f = 0; f < 200; f++) after += GDBGetFormatInfo(f) != nullptr;
  EXPECT_EQ(after, before);
}

// Segments, their descriptions, fields, kept texts and the style list of a
// file of three layers.
TEST_F(DXFRecord, SlotsOfAFileOfThreeLayers) {
  FILE* fp = OpenText(kThreeLayers);
  ASSERT_TRUE(fp) << ErrText();
  const int want[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, -1}, {-1, -1}};
  for (const auto& w : want) EXPECT_EQ(DXFSegNext(fp, GDB_SEG_VECTOR, w[0]), w[1]) << w[0];
  EXPECT_EQ(DXFSegNext(fp, GDB_SEG_BITMAP, 0), -1);
  EXPECT_EQ(DXFGetLayer(fp, 0), nullptr);
  EXPECT_EQ(DXFGetLayer(fp, 4), nullptr);
  GDBLayer_t* b = DXFGetLayer(fp, 2);
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->sExtentMax.x, 5);  // the drawing's extents

  char text[GDB_DESCRIPTION_SIZE] = "";
  DXFSegDescIO(fp, 0, GDB_SEG_VECTOR, 2, text);
  EXPECT_STREQ(text, "B");
  char empty[] = "";
  DXFSegDescIO(fp, 1, GDB_SEG_VECTOR, 2, empty);
  DXFSegDescIO(fp, 0, GDB_SEG_VECTOR, 2, text);
  EXPECT_STREQ(text, "DXF Vector 2");
  char kept[] = "kept";
  DXFSegDescIO(fp, 1, GDB_SEG_VECTOR, 9, kept);  // no such layer: nothing changes
  DXFSegDescIO(fp, 0, GDB_SEG_VECTOR, 3, text);
  EXPECT_STREQ(text, "C");

  EXPECT_EQ(DXFAddField(b, "Depth", GDB_FIELD_DOUBLE, nullptr), 1);
  EXPECT_EQ(DXFAddField(b, "color", GDB_FIELD_INTEGER, nullptr), 0);
  EXPECT_EQ(IMPErrno(), -1);
  EXPECT_NE(ErrText().find("color already exists in layer B"), std::string::npos) << ErrText();

  ARTStyleList_t* schemaList = DXFGetRst(b);
  ASSERT_TRUE(schemaList);
  ARTStyleList_t* mine = ARTAllocStyleList();
  ARTSetStyleListName(mine, "mine");
  EXPECT_EQ(DXFSetRst(b, mine), 1);
  ARTStyleList_t* now = DXFGetRst(b);
  ASSERT_TRUE(now);
  EXPECT_NE(now, mine);
  EXPECT_NE(now, schemaList);
  EXPECT_STREQ(ARTGetStyleListName(now), "mine");
  ARTDestroyStyleList(mine);
  EXPECT_EQ(DXFGetRst(nullptr), nullptr);

  StringList list = SetAuxEntry(nullptr, "DXF_HEADER", "  9\n$INSBASE\n 10\n1.0\n");
  DXFMetaDataIO(fp, 1, 1, 0, list);
  DestroyStringList(list);
  StringList back = DXFMetaDataIO(fp, 0, 1, 0, nullptr);
  EXPECT_STREQ(FetchAuxEntry(back, "DXF_HEADER"), "  9\n$INSBASE\n 10\n1.0\n");
  DestroyStringList(back);
  EXPECT_EQ(DXFMetaDataIO(fp, 0, GDB_SEG_VECTOR, 9, nullptr), nullptr);
  EXPECT_EQ(DXFClose(fp), 0);
}

// The drawings of another program open through the data access layer as
// format 15 with the layers and shapes the driver itself gives.
TEST_F(DXFRecord, DrawingsOfOtherProgramsOpenThroughGDBOpen) {
  const std::string script =
      "import ezdxf, sys\n"
      "for ver in ('R12', 'R2000'):\n"
      "    doc = ezdxf.new(ver)\n"
      "    doc.layers.add('B', color=3)\n"
      "    msp = doc.modelspace()\n"
      "    msp.add_line((0, 0), (10, 5), dxfattribs={'layer': 'B'})\n"
      "    msp.add_point((2.5, 3.25), dxfattribs={'layer': 'a'})\n"
      "    msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)], dxfattribs={'layer': 'a'})\n"
      "    msp.add_text('Label', dxfattribs={'layer': 'B', 'insert': (4, 4)})\n"
      "    doc.saveas(sys.argv[1] + '/' + ver + '.dxf')\n";
  WriteFile(dir.file("make.py"), script);
  CommandOutput("/usr/bin/python3 '" + dir.file("make.py") + "' '" + dir.path() + "' 2>&1");
  WriteFile(dir.file("in.csv"), "id,WKT\n1,\"LINESTRING (0 0,1 2,3 1)\"\n2,\"POINT (5 6)\"\n");
  CommandOutput("ogr2ogr -f DXF '" + dir.file("ogr.dxf") + "' '" + dir.file("in.csv") + "' 2>&1");
  for (const char* name : {"R12.dxf", "R2000.dxf", "ogr.dxf"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    FILE* own = DXFOpen(path.c_str(), "r");
    ASSERT_TRUE(own);
    std::string expected;
    for (int n = 1; n <= DXFLayerCount(own); n++) {
      GDBLayer_t* layer = DXFGetLayer(own, n);
      for (int id = DXFGetNextShapeId(layer, -1); id != -1; id = DXFGetNextShapeId(layer, id)) {
        GDBShape* s = DXFGetShape(layer, id);
        char line[160];
        std::snprintf(line, sizeof line, "%s %s", layer->pszDescription, s->pasRecord[7].s);
        expected += line;
        for (int i = 0; i < s->nVertices; i++) {
          std::snprintf(line, sizeof line, " %.6f %.6f %.6f", s->pasVertices[i].x, s->pasVertices[i].y,
                        s->pasVertices[i].z);
          expected += line;
        }
        expected += "\n";
      }
    }
    DXFClose(own);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_TRUE(fp) << ErrText();
    EXPECT_EQ(fp2type(fp), DXF_FORMAT);
    const std::string got = Listing(fp);
    GDBClose(fp);
    if (name[0] == 'o') EXPECT_NE(got.find("POINT 5.000000 6.000000 0.000000\n"), std::string::npos) << got;
    EXPECT_EQ(got, expected);
    EXPECT_GE(std::count(got.begin(), got.end(), '\n'), 2);
  }
}

}  // namespace dxfdriver_test
