#include "base/gdbfrmts/gav/gav.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace gav_test {

namespace {

const char kPoints[] =
    "GAV\nNAME:points\nCATEGORY:VARIABLE\nSEPARATOR_CHAR:\";\"\nSEPARATORCHARS_ASONE:0\nCOMMENT_CHAR:\"#\"\n"
    "DATA: TYPE(X) POSITION(1)\nDATA: TYPE(Y) POSITION(2)\n"
    "DATA: TYPE(STRING) ATTRIBUTE(label|the label) POSITION(3)\n"
    "DATA: TYPE(INTEGER) ATTRIBUTE(count) POSITION(4)\n";

class GAVTest : public ::testing::Test {
 protected:
  void SetUp() override { GAVRegister(); }
  void TearDown() override {
    if (fp) GDBClose(fp);
  }
  GDBLayer_t* OpenLayer(const std::string& name, int segment = 1) {
    fp = GDBOpen(name.c_str(), "r");
    return fp ? GDBGetLayer(fp, segment) : nullptr;
  }
  std::vector<int> Ids(GDBLayer_t* layer) {
    std::vector<int> ids;
    for (int id = GDBGetFirst(layer); id != -1 && ids.size() < 100; id = GDBGetNext(layer, id)) ids.push_back(id);
    return ids;
  }
  TempDir dir;
  FILE* fp = nullptr;
};

TEST_F(GAVTest, DataFileWithItsDescriptionBeside) {
  WriteFile(dir.file("roads.txt"), "# x;y;label;count\n1.5;2.5;A1;7\n\n3;4;B 2;-3\n");
  WriteFile(dir.file("roads.gav"), kPoints);
  // "lay" names a description of two layers over the same lines.
  WriteFile(dir.file("lay.gav"), std::string(kPoints) +
                                     "NAME:again\nCATEGORY:VARIABLE\nSEPARATOR_CHAR:\";\"\n"
                                     "COMMENT_CHAR:\"#\"\nDATA: TYPE(DOUBLE) ATTRIBUTE(v) POSITION(2)\n");
  EXPECT_EQ(GDBTestOpen(dir.file("roads.txt").c_str()), GAV_FORMAT);
  // A description is not its own data set, and binary data are no text.
  EXPECT_NE(GDBTestOpen(dir.file("roads.gav").c_str()), GAV_FORMAT);
  WriteFile(dir.file("bin.txt"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8) + "ab");
  WriteFile(dir.file("bin.gav"), kPoints);
  EXPECT_NE(GDBTestOpen(dir.file("bin.txt").c_str()), GAV_FORMAT);

  GDBLayer_t* layer = OpenLayer(dir.file("roads.txt"));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(fp2type(fp), GAV_FORMAT);
  EXPECT_EQ(GDBSegNext(fp, 116, 1), -1);
  EXPECT_STREQ(layer->pszName, "points");
  ASSERT_EQ(GDBGetNumFields(layer), 4);
  EXPECT_STREQ(GDBGetFieldName(layer, 2), "label");
  EXPECT_STREQ(GDBGetFieldDefn(layer, 2)->pszDescription, "the label");
  EXPECT_EQ(GDBGetFieldType(layer, 3), GDB_FIELD_INTEGER);
  EXPECT_EQ(Ids(layer), (std::vector<int>{0, 1}));
  GDBShape* second = GDBGetShapeRef(layer, 1);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->nVertices, 1);
  EXPECT_DOUBLE_EQ(second->pasVertices[0].x, 3.0);
  EXPECT_DOUBLE_EQ(second->pasVertices[0].y, 4.0);
  EXPECT_STREQ(second->pasRecord[2].s, "B 2");
  EXPECT_EQ(second->pasRecord[3].i, -3);
  GDBShape* first = GDBGetShapeRef(layer, 0);  // backwards: sought again from the start
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->pasRecord[2].s, "A1");
  EXPECT_DOUBLE_EQ(first->pasVertices[0].x, 1.5);
  GDBClose(fp);
  fp = nullptr;

  ASSERT_NE(OpenLayer(dir.file("roads.txt") + "," + dir.file("lay")), nullptr);
  EXPECT_EQ(GDBSegNext(fp, 116, 1), 2);
  GDBLayer_t* again = GDBGetLayer(fp, 2);
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->pszName, "again");
  EXPECT_EQ(Ids(again), (std::vector<int>{0, 1}));
  GDBShape* table = GDBGetShapeRef(again, 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->nVertices, 0);
  EXPECT_DOUBLE_EQ(table->pasRecord[0].d, 4.0);
  char text[100] = {};
  EXPECT_EQ(GDBSegDescIO(fp, 0, 116, 2, text), 1);
  EXPECT_STREQ(text, "again");

  // Open is for reading only.
  GDBClose(fp);
  fp = nullptr;
  EXPECT_EQ(GDBGetFormatInfo(GAV_FORMAT)->Open(dir.file("roads.txt").c_str(), "w"), nullptr);
  EXPECT_EQ(IMPErrno(), 11);
}

// An empty field of a ';' line with as-one 0: a STRING item reads the
// tokenizer's tab, numbers read 0.
TEST_F(GAVTest, EmptyFieldsKeepTheirPlaces) {
  WriteFile(dir.file("e.txt"), "1;2;;4\n");
  WriteFile(dir.file("e.gav"),
            "GAV\nCATEGORY:VARIABLE\nSEPARATOR_CHAR:\";\"\nSEPARATORCHARS_ASONE:0\n"
            "DATA: TYPE(STRING) ATTRIBUTE(s) POSITION(3)\nDATA: TYPE(DOUBLE) ATTRIBUTE(d) POSITION(3)\n"
            "DATA: TYPE(INTEGER) ATTRIBUTE(i) POSITION(3)\nDATA: TYPE(INTEGER) ATTRIBUTE(four) POSITION(4)\n");
  GDBLayer_t* layer = OpenLayer(dir.file("e.txt"));
  ASSERT_NE(layer, nullptr);
  GDBShape* shape = GDBGetShapeRef(layer, 0);
  ASSERT_NE(shape, nullptr);
  EXPECT_STREQ(shape->pasRecord[0].s, "\t");
  EXPECT_DOUBLE_EQ(shape->pasRecord[1].d, 0.0);
  EXPECT_EQ(shape->pasRecord[2].i, 0);
  EXPECT_EQ(shape->pasRecord[3].i, 4);
}

TEST_F(GAVTest, RowCountsKnownAndFound) {
  const std::string three = "1;a\n2;b\n3;c\n";
  WriteFile(dir.file("r.txt"), three);
  WriteFile(dir.file("r.gav"),
            "GAV\nCATEGORY:VARIABLE\nSEPARATOR_CHAR:\";\"\nROWS:5\n"
            "DATA: TYPE(INTEGER) ATTRIBUTE(n) POSITION(1)\nDATA: TYPE(STRING) ATTRIBUTE(s) POSITION(2)\n");
  GDBLayer_t* layer = OpenLayer(dir.file("r.txt"));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Ids(layer), (std::vector<int>{0, 1, 2, 3, 4}));
  GDBInfo_s* info = GDBGetFormatInfo(GAV_FORMAT);
  for (int id = 0; id < 3; id++) {
    GDBShape* shape = info->GetShape(layer, id);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->pasRecord[0].i, id + 1);
    GDBShapeFree(layer, shape);
  }
  GDBShape* made = info->GetShape(layer, 3);  // past the data: as made
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->pasRecord[0].i, 0);
  GDBShapeFree(layer, made);
  int number = 0;
  EXPECT_FALSE(IMPTrapHere([&] { info->GetShape(layer, 4); }));
  number = IMPErrno();
  EXPECT_EQ(number, 11);
  EXPECT_EQ(info->GetShape(layer, 5), nullptr);
  GDBClose(fp);
  fp = nullptr;

  // Without ROWS: the count is found by reading to the end.
  WriteFile(dir.file("u.gav"),
            "GAV\nCATEGORY:VARIABLE\nSEPARATOR_CHAR:\";\"\nDATA: TYPE(INTEGER) ATTRIBUTE(n) POSITION(1)\n");
  layer = OpenLayer(dir.file("r.txt") + "," + dir.file("u"));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(info->GetNextShapeId(layer, 2), -1);
  EXPECT_EQ(layer->nShapes, 3);
  EXPECT_EQ(Ids(layer), (std::vector<int>{0, 1, 2}));
  GDBShape* last = GDBGetShapeRef(layer, 2);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->pasRecord[0].i, 3);
}

// Every corrupted-line case of the process lives in this test: the
// detailed warning is given once per process, as is the summary.
TEST_F(GAVTest, CorruptedLinesAreSkippedAndWarnedOnce) {
  WriteFile(dir.file("c.txt"),
            "1;2e33;12\n"      // FLOAT out of range
            "2;-1.23e34;12\n"  // the no-data value is a float
            "3;1;12 \n"        // INTEGER with a trailing blank
            "4\n"              // too few tokens
            "5;1.5 ;7\n");     // DOUBLE with a trailing blank is fine
  WriteFile(dir.file("c.gav"),
            "GAV\nCATEGORY:VARIABLE\nSEPARATOR_CHAR:\";\"\n"
            "DATA: TYPE(INTEGER) ATTRIBUTE(n) POSITION(1)\nDATA: TYPE(FLOAT) ATTRIBUTE(f) POSITION(2)\n"
            "DATA: TYPE(INTEGER) ATTRIBUTE(i) POSITION(3)\n");
  Warnings warnings;
  GDBLayer_t* layer = OpenLayer(dir.file("c.txt"));
  ASSERT_NE(layer, nullptr);
  std::vector<int> values;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    GDBShape* shape = GDBGetShapeRef(layer, id);
    ASSERT_NE(shape, nullptr);
    values.push_back(shape->pasRecord[0].i);
  }
  // Lines 1 and 3 fail to convert and are passed over; line 4 has too
  // few tokens.
  EXPECT_EQ(values, (std::vector<int>{2, 5}));
  int detailed = 0;
  for (const std::string& w : warnings.seen) detailed += w.find("Corrupted line in the data file") != std::string::npos;
  EXPECT_EQ(detailed, 1);
  GDBClose(fp);
  fp = nullptr;

  // Another file, another corrupted line: no second detailed warning.
  warnings.seen.clear();
  layer = OpenLayer(dir.file("c.txt"));
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(GDBGetShapeRef(layer, 0), nullptr);
  for (const std::string& w : warnings.seen)
    EXPECT_EQ(w.find("Corrupted line in the data file"), std::string::npos) << w;
}

TEST_F(GAVTest, FixedColumns) {
  WriteFile(dir.file("f.txt"), "  12.5 300AB  x\n   7.0  40CD\n");
  WriteFile(dir.file("f.gav"),
            "GAV\nCATEGORY:FIXED\nHAS_COORDFIELD:1\nDATA: TYPE(X) COLUMN(1-6)\nDATA: TYPE(Y) COLUMN(7,4)\n"
            "DATA: TYPE(STRING) ATTRIBUTE(code) COLUMN(11-14)\nDATA: TYPE(INTEGER) ATTRIBUTE(n) COLUMN(8,3)\n");
  GDBLayer_t* layer = OpenLayer(dir.file("f.txt"));
  ASSERT_NE(layer, nullptr);
  // Through the driver itself: the data access layer trims the texts it
  // hands out.
  GDBInfo_s* info = GDBGetFormatInfo(GAV_FORMAT);
  GDBShape* a = info->GetShape(layer, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_DOUBLE_EQ(a->pasVertices[0].x, 12.5);
  EXPECT_DOUBLE_EQ(a->pasVertices[0].y, 300.0);
  EXPECT_STREQ(a->pasRecord[2].s, "AB  ");  // blanks kept
  EXPECT_EQ(a->pasRecord[3].i, 300);
  GDBShape* b = info->GetShape(layer, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->pasRecord[2].s, "CD");  // cut at the line's end
  EXPECT_DOUBLE_EQ(b->pasVertices[0].y, 40.0);
  GDBShapeFree(layer, a);
  GDBShapeFree(layer, b);
}

// A metadata block between the data offset and the data: lines holding
// the separator are entries, and the data begin after the block.
TEST_F(GAVTest, MetadataBlockBeforeTheData) {
  WriteFile(dir.file("m.txt"), "title line\nSurveyor  =  J. Smith\nno separator here\n7;x\n");
  WriteFile(dir.file("m.gav"),
            "GAV\nCATEGORY:VARIABLE\nSEPARATOR_CHAR:\";\"\nOFFSET(ROWS):1\nMETADATA(ROWS):2\n"
            "METADATA_SEPARATOR:\"=\"\nDATA: TYPE(INTEGER) ATTRIBUTE(n) POSITION(1)\n");
  GDBLayer_t* layer = OpenLayer(dir.file("m.txt"));
  ASSERT_NE(layer, nullptr);
  const std::vector<std::string> entries = TakeList(GDBGetFormatInfo(GAV_FORMAT)->MetaDataIO(fp, 0, 116, 1, nullptr));
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Surveyor: J. Smith"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "LAYER_TYPE: TABLE"), entries.end());
  EXPECT_EQ(Ids(layer), (std::vector<int>{0}));
  GDBShape* shape = GDBGetShapeRef(layer, 0);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->pasRecord[0].i, 7);

  // A projection that needs parameters cannot be kept in a description.
  ProjInfo_t utm{};
  std::strcpy(utm.geosys, "TM          E008");
  EXPECT_EQ(GDBGetFormatInfo(GAV_FORMAT)->SetProjectionInfo(layer, &utm), 0);
  EXPECT_EQ(IMPErrno(), -1);
}

// The columns of a CSV that ogr2ogr writes, read through a hand-written
// description.
TEST_F(GAVTest, CsvMadeByOgr2ogr) {
  WriteFile(
      dir.file("in.geojson"),
      R"({"type":"FeatureCollection","features":[)"
      R"({"type":"Feature","properties":{"name":"Oak; old","h":12},"geometry":{"type":"Point","coordinates":[10.25,-3.5]}},)"
      R"({"type":"Feature","properties":{"name":"Elm","h":7},"geometry":{"type":"Point","coordinates":[11,4]}}]})");
  int status = -1;
  CommandOutput("ogr2ogr -f CSV " + ShellWord(dir.file("trees.csv")) + " " + ShellWord(dir.file("in.geojson")) +
                    " -lco GEOMETRY=AS_XY -lco SEPARATOR=SEMICOLON 2>&1",
                &status);
  ASSERT_EQ(status, 0);
  // The header line names the columns; ogr2ogr quotes the text that
  // holds the separator.
  const std::vector<std::string> lines = TextLines(ReadFile(dir.file("trees.csv")));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "X;Y;name;h");
  WriteFile(dir.file("trees.gav"),
            "GAV\nCATEGORY:VARIABLE\nOFFSET(ROWS):1\nSEPARATOR_CHAR:\";\"\nSEPARATORCHARS_ASONE:0\n"
            "DATA: TYPE(X) POSITION(1)\nDATA: TYPE(Y) POSITION(2)\n"
            "DATA: TYPE(STRING) ATTRIBUTE(name) POSITION(3)\nDATA: TYPE(INTEGER) ATTRIBUTE(h) POSITION(4)\n");
  GDBLayer_t* layer = OpenLayer(dir.file("trees.csv"));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Ids(layer), (std::vector<int>{0, 1}));
  GDBShape* oak = GDBGetShapeRef(layer, 0);
  ASSERT_NE(oak, nullptr);
  EXPECT_DOUBLE_EQ(oak->pasVertices[0].x, 10.25);
  EXPECT_DOUBLE_EQ(oak->pasVertices[0].y, -3.5);
  EXPECT_STREQ(oak->pasRecord[2].s, "Oak; old");
  EXPECT_EQ(oak->pasRecord[3].i, 12);
  GDBShape* elm = GDBGetShapeRef(layer, 1);
  ASSERT_NE(elm, nullptr);
  EXPECT_STREQ(elm->pasRecord[2].s, "Elm");
}

// A table written through the data access layer: the description gains
// its item lines and tail, the data their lines, and the data set reads
// back as written, a text holding the separator included.
TEST_F(GAVTest, WrittenTableReadsBack) {
  const std::string name = dir.file("out.txt");
  FILE* out = GDBCreate(GAV_FORMAT, name.c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(out, nullptr) << IMPErrno() << " " << IMPErrString();
  GDBLayer_t* layer = GDBCreateLayer(out, "trees", "planted", "");
  ASSERT_NE(layer, nullptr);
  layer->nLayerType = 7;  // a table
  ASSERT_EQ(GDBAddField(layer, "A", GDB_FIELD_INTEGER, nullptr), 0);
  ASSERT_EQ(GDBAddField(layer, "B", GDB_FIELD_STRING, nullptr), 1);
  GDBInfo_s* info = GDBGetFormatInfo(GAV_FORMAT);
  const char* texts[] = {"abc", "a;b", " lead", "#hash"};
  for (int k = 0; k < 4; k++) {
    GDBShape* shape = GDBShapeAlloc(layer);
    shape->pasRecord[0].i = 7 + k;
    std::free(shape->pasRecord[1].s);
    shape->pasRecord[1].s = strdup(texts[k]);
    const int id = info->CreateShape(layer, -1);
    EXPECT_EQ(id, k);
    EXPECT_EQ(info->SetShape(layer, id, shape), 1);
    GDBShapeFree(layer, shape);
  }
  // A text that needs quoting and holds a quote cannot be written.
  GDBShape* bad = GDBShapeAlloc(layer);
  std::free(bad->pasRecord[1].s);
  bad->pasRecord[1].s = strdup("x;\"y");
  EXPECT_FALSE(IMPTrapHere([&] { info->SetShape(layer, 9, bad); }));
  GDBShapeFree(layer, bad);
  ProjInfo_t unknown{};
  std::strcpy(unknown.geosys, "NO SUCH THING");
  EXPECT_EQ(info->SetProjectionInfo(layer, &unknown), 1);
  GDBClose(out);

  EXPECT_EQ(ReadFile(name), "7;abc\n8;\"a;b\"\n9;\" lead\"\n10;\"#hash\"\n");
  const std::vector<std::string> lines = TextLines(ReadFile(dir.file("out.gav")));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[6], "DATA:TYPE(INTEGER) ATTRIBUTE(A|) POSITION(1)");
  EXPECT_EQ(lines[7], "DATA:TYPE(STRING) ATTRIBUTE(B|) POSITION(2)");
  EXPECT_EQ(lines[8], "NAME:");
  EXPECT_EQ(lines[9], "MAPUNITS:\"METER\"");
  EXPECT_EQ(lines[10], "ROWS:4");

  GDBLayer_t* back = OpenLayer(name);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Ids(back), (std::vector<int>{0, 1, 2, 3}));
  for (int k = 0; k < 4; k++) {
    GDBShape* shape = info->GetShape(back, k);  // untrimmed, as the driver reads it
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->pasRecord[0].i, 7 + k);
    EXPECT_STREQ(shape->pasRecord[1].s, texts[k]);
    GDBShapeFree(back, shape);
  }

  // A data set that exists is not created again; Delete removes both files.
  EXPECT_EQ(GDBCreate(GAV_FORMAT, name.c_str(), 512, 512, 0, 1, ""), nullptr);
  GDBClose(fp);
  fp = nullptr;
  EXPECT_EQ(info->Delete(name.c_str()), 1);
  EXPECT_FALSE(access(name.c_str(), F_OK) == 0);
  EXPECT_FALSE(access(dir.file("out.gav").c_str(), F_OK) == 0);
}

}  // namespace

}  // namespace gav_test
