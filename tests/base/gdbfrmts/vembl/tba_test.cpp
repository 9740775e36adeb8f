// VEMBL ASCII tables: the header keywords and column definitions, values over several lines, quoted texts over
// line ends, hexadecimal columns, counted and declared record counts, a table with coordinates as a point layer,
// and tables written here (virtual coordinate columns, quoting) read back identical.
#include "base/gdbfrmts/vembl/tba.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace tba_test {

namespace {

// Each test runs on a new fixture object and so has a folder of its own, with the driver
// registered before the test body starts.
class TBADriver : public ::testing::Test {
 protected:
  void SetUp() override { TBARegister(); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_.file(name);
    WriteFile(path, text);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// Every record as text, fields separated by '|', records by '\n'.
std::string Records(GDBLayer_t* layer) {
  // std::to_string prints six decimals, so 100.5 appears as 100.500000. A shape that cannot be
  // read ends the text with a marker, so the comparison fails and still shows the rows before it.
  std::string out;
  for (int id = GDBGetFirst(layer); id > 0; id = GDBGetNext(layer, id)) {
    GDBShape* shape = GDBGetShape(layer, id);
    if (!shape) return out + "(no shape " + std::to_string(id) + ")";
    for (int k = 0; k < layer->nFields; ++k) {
      const GDBField& v = shape->pasRecord[k];
      switch (layer->pasFieldDefn[k].nType) {
        case GDB_FIELD_FLOAT:
          out += std::to_string(v.f);
          break;
        case GDB_FIELD_DOUBLE:
          out += std::to_string(v.d);
          break;
        case GDB_FIELD_INTEGER:
          out += std::to_string(v.i);
          break;
        default:
          out += v.s ? v.s : "(null)";
      }
      out += k + 1 < layer->nFields ? "|" : "\n";
    }
    GDBShapeFree(layer, shape);
  }
  return out;
}

// The LAYER_TYPE entry of the table's metadata.
std::string LayerType(FILE* fp) {
  // The entry is copied before the list is destroyed; a missing entry gives an empty text.
  StringList meta = GDBMetaDataIO(fp, 0, GDB_SEG_VECTOR, 1, nullptr);
  const char* type = FetchAuxEntry(meta, "LAYER_TYPE");
  const std::string out = type ? type : "";
  DestroyStringList(meta);
  return out;
}

// A column line gives the number, type code, width, name and description; width 10.3 with code 1
// becomes the format %10.3f, and code 5 is hexadecimal. Values are shared out by counting columns,
// not lines: record 2 follows an empty line and takes its last two values from the next line.
const char kTable[] =
    "TABTYPE 4\n"
    "TITLE Wells of the valley\n"
    "ID 12\n"
    "KEYFIELD 1\n"
    "NRECORD 0\n"
    "1 3 6 0 id Well number\n"
    "2 1 10.3 0 x Easting\n"
    "3 1 10.3 0 y Northing\n"
    "4 25 5 0 name Well name\n"
    "5 5 4 0 code Hex code\n"
    "DATA\n"
    "1 100.5 200.25 \"North\nwell\" ab12\n"
    "\n"
    "2 300 400\n"
    "\"South\" ff\n";

TEST_F(TBADriver, ReadsHeaderColumnsAndValues) {
  FILE* fp = GDBOpen(Write("wells.tba", kTable).c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(nullptr, layer);
  EXPECT_STREQ("Wells of the valley", layer->pszDescription);
  EXPECT_EQ(4, TBAGetTableType(layer));
  ASSERT_EQ(5, layer->nFields);
  EXPECT_STREQ("Northing", layer->pasFieldDefn[2].pszDescription);
  EXPECT_STREQ("%10.3f", layer->pasFieldDefn[1].pszFormat);
  EXPECT_EQ(GDB_FIELD_STRING, layer->pasFieldDefn[3].nType);
  // NRECORD 0: the records are counted.
  EXPECT_EQ(2, GDBGetNumShapes(layer));
  // The line end inside the quotes is dropped, so North and well join. ab12 is 10 * 4096 + 11 *
  // 256 + 16 + 2 = 43794.
  EXPECT_EQ("1|100.500000|200.250000|Northwell|43794\n2|300.000000|400.000000|South|255\n", Records(layer));
  // Back to an earlier record after a later one.
  GDBShape* first = GDBGetShape(layer, 1);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(1, first->pasRecord[0].i);
  GDBShapeFree(layer, first);
  // x and y columns make it a point layer.
  EXPECT_EQ("POINTS", LayerType(fp));
  GDBClose(fp);
}

TEST_F(TBADriver, DelimitersAndDeclaredCounts) {
  // The first data line holds two whole records, so record 2 starts in the middle of a line and
  // cannot be found by counting line ends.
  const std::string text =
      "TITLE t\nDELIMITER ,\nNRECORD 4\n1 3 4 0 a A\n2 20 8 0 b B\nDATA\n1,one,2,\"t w o\"\n3, three\n";
  FILE* fp = GDBOpen(Write("d.tba", text).c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  // The declared 4 is reported although the data hold three records.
  EXPECT_EQ(4, GDBGetNumShapes(layer));
  GDBShape* shape = GDBGetShape(layer, 2);
  ASSERT_NE(nullptr, shape);
  EXPECT_STREQ("t w o", shape->pasRecord[1].s);
  GDBShapeFree(layer, shape);
  // Declared beyond the data: the missing record is not handed out.
  shape = GDBGetShape(layer, 4);
  EXPECT_EQ(nullptr, shape);
  GDBShapeFree(layer, shape);
  EXPECT_EQ("TABLE", LayerType(fp));
  GDBClose(fp);
}

TEST_F(TBADriver, RefusesUpdateAndProbesByKeyword) {
  const std::string path = Write("u.tba", kTable);
  EXPECT_EQ(nullptr, GDBOpen(path.c_str(), "r+"));
  EXPECT_EQ(11, IMPErrno());
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("Unable to open TBA files for update access"));
  // Not a table: the keyword probe refuses it.
  EXPECT_EQ(nullptr, GDBOpen(Write("n.tba", "hello\n1 2 3\n").c_str(), "r"));
  // An existing table is never overwritten by a create.
  EXPECT_EQ(nullptr, GDBCreate(TBA_FORMAT, path.c_str(), 512, 512, 0, 1, ""));
  // Comparing the whole content shows that neither the refused update nor the refused create
  // touched the file.
  EXPECT_EQ(kTable, ReadFile(path));
}

struct Row {
  double x, y;
  int count;
  const char* label;
};

// A new table of points with an integer and a text field; its path.
std::string WritePoints(const TempDir& dir, const char* name, const std::vector<Row>& rows) {
  const std::string path = dir.file(name);
  FILE* fp = GDBCreate(TBA_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  EXPECT_NE(nullptr, fp) << IMPErrString();
  // ASSERT macros cannot be used in a function that returns a value, so this return is what keeps
  // a failed create from being used further.
  if (!fp) return path;
  GDBLayer_t* layer = GDBCreateLayer(fp, "sites", "Sample sites", "");
  EXPECT_NE(nullptr, layer);
  // The fields take the indexes 0 and 1, used for pasRecord below. Coordinates get no field here,
  // since the driver adds columns for them.
  EXPECT_EQ(0, GDBAddField(layer, "count", GDB_FIELD_INTEGER, nullptr, "%6d"));
  EXPECT_EQ(1, GDBAddField(layer, "label", GDB_FIELD_STRING, nullptr, "%-12s"));
  for (const Row& r : rows) {
    const int id = GDBCreateShape(layer, -1);
    EXPECT_GT(id, 0);
    GDBShape* shape = GDBShapeAlloc(layer);
    GDBVertex v{r.x, r.y, 0};
    shape->nVertices = 1;
    // The shape gets a copy of its own because it is freed below, while v lives on the stack.
    shape->pasVertices = GDBVertexCopy(&v, 1);
    shape->pasRecord[0].i = r.count;
    // The text that the new shape came with is freed before another takes its place.
    std::free(shape->pasRecord[1].s);
    shape->pasRecord[1].s = strdup(r.label);
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  }
  // The table has to be closed before the path goes back, as callers read the file right away.
  GDBClose(fp);
  return path;
}

TEST_F(TBADriver, WrittenPointTableReadsBackIdentical) {
  const std::string path =
      WritePoints(dir_, "new.tba", {{10.5, 20.25, 3, "plain"}, {-1, 2, 4, "two words"}, {0, 0, 5, ""}});
  // %6d gives the width 6.0 and %-12s gives -12.0, where the minus keeps the left alignment. The
  // text code 32 is 20 + 12.
  const std::string text = ReadFile(path);
  EXPECT_NE(std::string::npos, text.find("TITLE Sample sites\nFTYPE free\nKEYFIELD 0\n")) << text;
  // The first shape has one vertex: x and y columns are added.
  EXPECT_NE(std::string::npos, text.find("1 3 6.0 0 count count\n2 32 -12.0 0 label label\n"
                                         "3 1 10.5 0 x X Coordinate\n4 1 10.5 0 y Y Coordinate\nDATA\n"))
      << text;
  // Each coordinate is printed ten wide with five decimals and followed by a blank, as its column
  // width 10.5 says.
  EXPECT_NE(std::string::npos, text.find("  10.50000   20.25000 \n")) << text;

  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(nullptr, layer);
  EXPECT_STREQ("Sample sites", layer->pszDescription);
  EXPECT_EQ(3, GDBGetNumShapes(layer));
  // The added x and y come back as ordinary fields after the two that were defined. The empty
  // label returns as an empty text, not as (null), and the coordinates after it do not shift into
  // its place.
  EXPECT_EQ("3|plain|10.500000|20.250000\n4|two words|-1.000000|2.000000\n5||0.000000|0.000000\n", Records(layer));
  GDBClose(fp);
}

TEST_F(TBADriver, TextWithADoubleQuoteIsWrittenBetweenSingleQuotes) {
  // Between double quotes, the inner quote would end the value early.
  const std::string text = ReadFile(WritePoints(dir_, "q.tba", {{1, 2, 3, "say \"hi\""}}));
  EXPECT_NE(std::string::npos, text.find("'say \"hi\"'")) << text;
}

TEST_F(TBADriver, ARecordOfMoreThan127ValuesGoesOverTwoLines) {
  const std::string path = dir_.file("wide.tba");
  FILE* fp = GDBCreate(TBA_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* layer = GDBCreateLayer(fp, "wide", "Wide table", "");
  ASSERT_NE(nullptr, layer);
  constexpr int kColumns = 130;
  for (int k = 0; k < kColumns; ++k)
    ASSERT_EQ(k, GDBAddField(layer, ("c" + std::to_string(k + 1)).c_str(), GDB_FIELD_INTEGER, nullptr));
  std::string expected;
  for (int record = 1; record <= 2; ++record) {
    const int id = GDBCreateShape(layer, -1);
    GDBShape* shape = GDBShapeAlloc(layer);
    for (int k = 0; k < kColumns; ++k) {
      // No vertices are set, so no x and y columns are added and the field count has to come back
      // as 130.
      shape->pasRecord[k].i = record * 1000 + k;
      expected += std::to_string(record * 1000 + k) + (k + 1 < kColumns ? "|" : "\n");
    }
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  }
  GDBClose(fp);

  // 127 values, then the other three on the next line.
  const std::string text = ReadFile(path);
  const size_t data = text.find("DATA\n");
  ASSERT_NE(std::string::npos, data) << text;
  std::vector<std::string> lines;
  for (size_t at = data + 5, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
  }
  ASSERT_EQ(4u, lines.size()) << text;
  // Counts values by their starts: a non-blank at the beginning of the line or after a blank.
  auto values = [](const std::string& line) {
    size_t n = 0;
    for (size_t i = 0; i < line.size(); ++i) n += line[i] != ' ' && (i == 0 || line[i - 1] == ' ');
    return n;
  };
  EXPECT_EQ(127u, values(lines[0]));
  // The 128th column holds 1000 + 127 = 1127, the first value past the limit of one line.
  EXPECT_EQ(0u, lines[1].find("1127 1128 1129")) << lines[1];
  EXPECT_EQ(3u, values(lines[1]));
  // The second record begins on a new line and does not fill up the short one before it.
  EXPECT_EQ(0u, lines[2].find("2000 2001 ")) << lines[2];

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  layer = GDBGetLayer(fp, 1);
  ASSERT_NE(nullptr, layer);
  ASSERT_EQ(kColumns, layer->nFields);
  EXPECT_EQ(2, GDBGetNumShapes(layer));
  EXPECT_EQ(expected, Records(layer));
  GDBClose(fp);
}

}  // namespace

}  // namespace tba_test
