// Whole-layer copies: a shapefile written by ogr2ogr copied into memory and
// into a new shapefile that ogrinfo reads back, single layers keeping
// their shape ids, and memory edits sent back to the shapefile.
#include "base/gdbfrmts/vectorops/vectorcopyops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace vectorcopyops_test {

namespace {

// An unset message is a null pointer, which std::string cannot be built from, so it reads as
// empty.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

std::vector<int> Ids(GDBLayer_t* layer) {
  std::vector<int> ids;
  // Each step asks for the shape after the last id, so gaps in the ids do no harm. The end is -1;
  // 0 is a valid id.
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  return ids;
}

// "x y CODE NAME" of every shape.
std::vector<std::string> Rows(GDBLayer_t* layer) {
  std::vector<std::string> rows;
  for (int id : Ids(layer)) {
    const GDBShape* s = GDBGetShapeRef(layer, id);
    char buf[128];
    // A shape without vertices shows as -1 -1. The fields are found by name, so their order may
    // differ between layers, but CODE must be an integer field and NAME a string one, since the
    // record's members are read unconverted.
    std::snprintf(buf, sizeof buf, "%g %g %d %s", s->nVertices ? s->pasVertices[0].x : -1.0,
                  s->nVertices ? s->pasVertices[0].y : -1.0, s->pasRecord[GDBGetFieldIndex(layer, "CODE")].i,
                  s->pasRecord[GDBGetFieldIndex(layer, "NAME")].s);
    rows.push_back(buf);
  }
  return rows;
}

// "x y CODE NAME" of every feature as ogrinfo lists them.
std::vector<std::string> OgrRows(const std::string& path) {
  const std::string text = CommandOutput("ogrinfo -q -al '" + path + "'");
  std::vector<std::string> rows;
  // Kept across lines because ogrinfo lists a feature's fields before its geometry; the geometry
  // line completes the row.
  std::string code, name;
  for (const std::string& line : TextLines(text)) {
    if (line.find("CODE (Integer") != std::string::npos) code = line.substr(line.find('=') + 2);
    if (line.find("NAME (String") != std::string::npos) name = line.substr(line.find('=') + 2);
    // A point reads the same as a multipoint of one point.
    if (line.find("POINT (") != std::string::npos) {
      // The last opening bracket is the innermost, so POINT (1 2) and MULTIPOINT ((1 2)) both give
      // 1 and 2. The %g form then matches the text Rows makes.
      double x = 0, y = 0;
      std::sscanf(line.c_str() + line.find_last_of('(') + 1, "%lf %lf", &x, &y);
      char buf[128];
      std::snprintf(buf, sizeof buf, "%g %g %s %s", x, y, code.c_str(), name.c_str());
      rows.push_back(buf);
    }
  }
  return rows;
}

class VectorCopyOps : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    SHPRegister();
  }
  // Closes the handles newest first, and before dir_ is destroyed. A test may have closed one
  // itself; the fpValidate check is there to pass over it.
  void TearDown() override {
    for (auto it = files_.rbegin(); it != files_.rend(); ++it)
      if (fpValidate(*it)) GDBClose(*it);
  }
  FILE* Keep(FILE* fp) {
    if (fp) files_.push_back(fp);
    return fp;
  }
  FILE* Memory() { return Keep(GDBCreate(GDB_FORMAT_MEMORY, "mem", 512, 512, 0, 1, "")); }
  // parcels.shp of three points, written by ogr2ogr.
  std::string Parcels() {
    WriteFile(dir_.file("parcels.csv"),
              "WKT,CODE,NAME\n\"POINT (1 2)\",11,alpha\n\"POINT (3 4)\",12,beta\n\"POINT (5 6)\",13,gamma\n");
    // AUTODETECT_TYPE makes CODE an integer field, as Rows needs; CSV columns are otherwise text.
    // KEEP_GEOM_COLUMNS=NO keeps the WKT text out of the fields, which leaves CODE and NAME alone.
    CommandOutput("cd '" + dir_.path() +
                  "' && ogr2ogr -f 'ESRI Shapefile' parcels.shp parcels.csv -oo GEOM_POSSIBLE_NAMES=WKT "
                  "-oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES");
    return dir_.file("parcels.shp");
  }
  TempDir dir_;
  std::vector<FILE*> files_;
};

}  // namespace

TEST_F(VectorCopyOps, AShapefileCopiedToMemoryAndToANewShapefile) {
  const std::string shp = Parcels();
  FILE* fp = Keep(GDBOpen(shp.c_str(), "r"));
  ASSERT_NE(fp, nullptr) << ErrText();
  const std::vector<std::string> rows = {"1 2 11 alpha", "3 4 12 beta", "5 6 13 gamma"};
  ASSERT_EQ(Rows(GDBGetLayer(fp, 1)), rows);

  FILE* memory = Keep(VectorCopyToMemory(fp));
  ASSERT_NE(memory, nullptr) << ErrText();
  EXPECT_EQ(fp2type(memory), GDB_FORMAT_MEMORY);
  EXPECT_STREQ(fp2filename(memory), "NewName");
  GDBLayer_t* copy = GDBGetLayer(memory, GDBSegNext(memory, GDB_SEG_VECTOR, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->pszName, "Layer-1");
  EXPECT_EQ(Ids(copy), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Rows(copy), rows);

  // An existing file of the name is replaced, and the source is never.
  const std::string out = dir_.file("out.shp");
  WriteFile(out, "not a shapefile");
  // Closed at once instead of kept, so the shapefile is complete when ogrinfo reads it.
  FILE* written = VectorCopyToFile(fp, out.c_str(), SHP_FORMAT, "");
  ASSERT_NE(written, nullptr) << ErrText();
  GDBClose(written);
  EXPECT_EQ(OgrRows(out), rows);
  EXPECT_EQ(VectorCopyToFile(fp, shp.c_str(), SHP_FORMAT, ""), nullptr);
  EXPECT_EQ(Rows(GDBGetLayer(fp, 1)), rows);

  // Nothing to copy from a data set without vector segments.
  FILE* empty = Memory();
  EXPECT_EQ(VectorCopyToMemory(empty), nullptr);
  EXPECT_EQ(VectorCopyToFile(empty, dir_.file("none.shp").c_str(), SHP_FORMAT, ""), nullptr);

  EXPECT_EQ(VectorSegmentExists(fp, GDB_SEG_VECTOR, 1), 1);
  EXPECT_EQ(VectorSegmentExists(fp, GDB_SEG_VECTOR, 2), 0);
  EXPECT_EQ(VectorSegmentExists(empty, GDB_SEG_VECTOR, 1), 0);
}

TEST_F(VectorCopyOps, OneLayerKeepsItsIdsAndGrowsItsExtents) {
  FILE* fp = Memory();
  GDBLayer_t* layer = GDBCreateLayer(fp, "pts", "points", "");
  GDBAddField(layer, "CODE", GDB_FIELD_INTEGER, nullptr);
  GDBLayer_t* bare = GDBCreateLayer(fp, "bare", "no shapes", "");
  // The extents draw on all three points: -1 from the first, -2 and 4 from the second, 9 from the
  // third. A copy that measured one shape alone would fail.
  const GDBVertex at[] = {{-1, 5, 0}, {4, -2, 0}, {2, 9, 0}};
  int k = 0;
  for (int id : {3, 7, 9}) {
    ASSERT_EQ(GDBCreateShape(layer, id), id);
    GDBSetVertices(layer, id, 1, &at[k++]);
    GDBSetValueString(layer, id, 0, std::to_string(id * 10).c_str());
  }
  FILE* target = Memory();
  // The result is the segment number in the target, which need not be the source's, so the copy is
  // looked up by it.
  const int segment = VectorCopyLayer(fp, layer->nSegment, target);
  GDBLayer_t* copy = GDBGetLayer(target, segment);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->pszName, "pts");
  EXPECT_EQ(Ids(copy), (std::vector<int>{3, 7, 9}));
  EXPECT_EQ(GDBGetRecordRef(copy, 7)[0].i, 70);
  EXPECT_EQ(copy->sExtentMin.x, -1);
  EXPECT_EQ(copy->sExtentMin.y, -2);
  EXPECT_EQ(copy->sExtentMax.x, 4);
  EXPECT_EQ(copy->sExtentMax.y, 9);

  // A layer without shapes must have zero extents, not start values left from a search for the
  // smallest and largest.
  GDBLayer_t* none = GDBGetLayer(target, VectorCopyLayer(fp, bare->nSegment, target));
  ASSERT_NE(none, nullptr);
  for (double v : {none->sExtentMin.x, none->sExtentMin.y, none->sExtentMax.x, none->sExtentMax.y}) EXPECT_EQ(v, 0);
  EXPECT_EQ(VectorCopyLayer(fp, 99, target), -1);
}

TEST_F(VectorCopyOps, MemoryEditsReachTheShapefile) {
  const std::string shp = Parcels();
  FILE* fp = Keep(GDBOpen(shp.c_str(), "r+"));
  ASSERT_NE(fp, nullptr) << ErrText();
  FILE* memory = Keep(VectorCopyToMemory(fp));
  GDBLayer_t* edits = GDBGetLayer(memory, 1);
  // The list is begun after the copy, so that it holds the edits below and not the shapes the copy
  // put in.
  ASSERT_NE(MRYInitEditList(edits), nullptr);

  // Unequal field counts: nothing is sent.
  FILE* other = Memory();
  GDBLayer_t* wide = GDBCreateLayer(other, "w", "w", "");
  // Three fields here against the shapefile's CODE and NAME. The shape created below would make a
  // fourth one there if it were sent.
  for (const char* f : {"CODE", "NAME", "MORE"}) GDBAddField(wide, f, GDB_FIELD_STRING, nullptr);
  MRYInitEditList(wide);
  GDBSetValueString(wide, GDBCreateShape(wide, 0), 0, "x");
  VectorApplyEdits(other, 1, fp, 1);
  EXPECT_EQ(Ids(GDBGetLayer(fp, 1)).size(), 3u);

  // Id 1 is beta, since the copy numbers its shapes from 0.
  GDBSetValueString(edits, 1, GDBGetFieldIndex(edits, "NAME"), "BETA");
  const int added = GDBCreateShape(edits, -1);
  const GDBVertex at = {7, 8, 0};
  GDBSetVertices(edits, added, 1, &at);
  GDBSetValueString(edits, added, GDBGetFieldIndex(edits, "CODE"), "14");
  GDBSetValueString(edits, added, GDBGetFieldIndex(edits, "NAME"), "delta");
  GDBDeleteShape(edits, 0);
  VectorApplyEdits(memory, 1, fp, 1);
  GDBClose(fp);
  // fp was the first handle kept, so this takes it off the list and leaves TearDown the two still
  // open.
  files_.erase(files_.begin());
  // beta keeps its point and code under its new name, alpha (id 0) is gone, and delta comes last
  // with the code that was set as text.
  EXPECT_EQ(OgrRows(shp), (std::vector<std::string>{"3 4 12 BETA", "5 6 13 gamma", "7 8 14 delta"}));
}

}  // namespace vectorcopyops_test
