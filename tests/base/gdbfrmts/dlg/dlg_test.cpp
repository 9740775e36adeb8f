/*
 * Checks the line-graph driver in both directions. For reading, Dlg builds files of 80-column
 * records from Line values, and the driver must recognise them and hand back the same lines as
 * shapes or as flat arrays. For writing, Parse cuts the driver's output into records by layout
 * alone, so the columns are checked without its own reader before that reader is tried on them.
 * The remaining tests build node layers from arcs held in memory and transfer a layer into a new
 * file. Tests on DLGTest get the driver registered first; those that need the memory format
 * register it themselves.
 */
#include "base/gdbfrmts/dlg/dlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace dlg_test {

namespace {

// An 80-column record with fields laid at 1-based columns.
struct Rec {
  Rec() : text(80, ' ') {}
  // Overwrites in place, so the record stays 80 long as long as the value ends by column 80:
  // Put(53, "   24000") fills columns 53 to 60. Returning the record lets calls be chained.
  Rec& Put(int column, const std::string& value) {
    text.replace(static_cast<size_t>(column - 1), value.size(), value);
    return *this;
  }
  std::string text;
};

// The width in the format is a minimum. A value too wide for it gives a longer string, which Put
// would lay over the next field.
std::string Field(const char* format, double v) {
  char b[64];
  std::snprintf(b, sizeof b, format, v);
  return b;
}
// Six columns hold up to 999999; a seventh digit would run into the neighbouring field.
std::string Int6(int v) { return Field("%6.0f", v); }

// The codes major and minor are written just when attributePairs is above 0; otherwise the line
// gets no attribute record.
struct Line {
  int id;
  std::vector<std::pair<double, double>> xy;
  int attributePairs;
  int major, minor;
};

// A record takes 81 bytes in line mode and 80 in fixed mode, where nothing but the exact length
// separates one from the next.
std::string Join(const std::vector<Rec>& records, bool lineMode) {
  std::string s;
  for (const Rec& r : records) s += r.text + (lineMode ? "\n" : "");
  return s;
}

// MakeDlg's records, laid out in either mode.
std::vector<Rec> Records(const std::vector<Line>& lines, const std::vector<int>& categoryLines, int level,
                         int categoriesStated, const char* zone) {
  // Fixed order: 4 heading records, 6 of parameters, 4 corners, then the categories from index 14,
  // one node, and the lines.
  std::vector<Rec> r(4);
  r[0].Put(1, "TEST SHEET");
  r[1].Put(1, "UNKNOWN").Put(53, "   24000");
  r[2].Put(1, "OPTIONAL DISTRIBUTION FORMAT");
  r[3].Put(1, Int6(level)).Put(7, Int6(1)).Put(13, zone).Put(19, Int6(2)).Put(25, "   2.54000000000D+00");
  // The stated number of categories is independent of how many category records follow, so a test
  // can claim 0 or 33 while supplying two.
  r[3].Put(43, Int6(4)).Put(49, Int6(0)).Put(55, Int6(4)).Put(61, Int6(categoriesStated));
  for (int i = 0; i < 6; ++i) r.push_back(Rec().Put(1, "   0.000000000000000D+00"));
  const char* labels[] = {"SW", "NW", "NE", "SE"};
  // The corners span 100 to 900 in x and 200 to 800 in y. The tests expect this box back as the
  // extent, although the vertices lie elsewhere.
  double xs[] = {100, 100, 900, 900}, ys[] = {200, 800, 800, 200};
  for (int i = 0; i < 4; ++i)
    r.push_back(Rec().Put(1, labels[i]).Put(37, Field("%12.2f", xs[i])).Put(49, Field("%12.2f", ys[i])));
  for (int n : categoryLines) r.push_back(Rec().Put(1, "CATEGORY").Put(63, Int6(n)));
  r.push_back(Rec().Put(1, "N    1").Put(7, Field("%12.2f", 1)).Put(19, Field("%12.2f", 2)));
  for (const Line& l : lines) {
    r.push_back(Rec()
                    .Put(1, "L" + Field("%5.0f", l.id))
                    .Put(43, Int6(static_cast<int>(l.xy.size())))
                    .Put(49, Int6(l.attributePairs)));
    // Three pairs to a record, 24 columns a pair: seven vertices give records of 3, 3 and 1. The
    // third pair starts at columns 49 and 61 and ends at 72.
    for (size_t v = 0; v < l.xy.size(); v += 3) {
      Rec c;
      for (size_t j = v; j < l.xy.size() && j < v + 3; ++j)
        c.Put(1 + 24 * static_cast<int>(j - v), Field("%12.2f", l.xy[j].first))
            .Put(13 + 24 * static_cast<int>(j - v), Field("%12.2f", l.xy[j].second));
      r.push_back(c);
    }
    if (l.attributePairs > 0) r.push_back(Rec().Put(1, Int6(l.major)).Put(7, Int6(l.minor)));
  }
  return r;
}

std::string Dlg(const std::vector<Line>& lines, const std::vector<int>& categories, bool lineMode, int level = 2,
                int categoriesStated = -1, const char* zone = "    11") {
  // The default of -1 states the true number of categories; 0 has to stay usable as a stated
  // value, so it cannot be the marker.
  if (categoriesStated < 0) categoriesStated = static_cast<int>(categories.size());
  return Join(Records(lines, categories, level, categoriesStated, zone), lineMode);
}

// Five lines in categories of 3 and 2: a seven-vertex line with codes
// 21/200, a point written as two equal pairs, a line without attributes,
// and two more.
std::vector<Line> FiveLines() {
  return {
      {1, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}}, 1, 21, 200},
      {2, {{50, 60}, {50, 60}}, 1, 5, 7},
      {3, {{0, 0}, {1, 1}}, 0, 0, 0},
      {4, {{2, 2}, {3, 3}, {4, 4}}, 1, 1, 1},
      {5, {{9, 9}, {8, 8}}, 1, 99, 9999},
  };
}

class DLGTest : public ::testing::Test {
 protected:
  void SetUp() override { DLGRegister(); }
  // With the default name a second call in the same test replaces the earlier file.
  std::string Write(const std::string& bytes, const char* name = "sheet.dlg") {
    std::string path = dir.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir;
};

}  // namespace

TEST_F(DLGTest, FourthRecordDecidesRecognition) {
  // The level and the stated category count decide: levels 2 and 3 pass while 0 and 4 fail, and 32
  // categories pass while 0 and 33 fail. The file holds two category records throughout, so it is
  // the stated figure that is judged. The size reported differs between the two layouts.
  struct Case {
    int level, categories;
    bool lineMode;
    int expected;
  } cases[] = {
      {2, 2, true, 129}, {2, 2, false, 81}, {3, 32, true, 129}, {4, 2, true, 0},
      {0, 2, true, 0},   {2, 0, true, 0},   {2, 33, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.categories << " " << c.lineMode);
    std::string path = Write(Dlg(FiveLines(), {3, 2}, c.lineMode, c.level, c.categories));
    int size = 0;
    int found = DLGTestFile(path.c_str(), &size);
    // A refusal is folded to 0 so that one column of the table covers both the answer and the
    // size.
    EXPECT_EQ(found ? size : 0, c.expected);
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(DLGProbe(probe) != 0, c.expected != 0);
    GDBTestInfoDestroy(probe);
  }
  // A null size pointer is allowed, and a missing file or one with fewer than four records is
  // simply not recognised.
  EXPECT_EQ(DLGTestFile(dir.file("missing.dlg").c_str(), nullptr), 0);
  EXPECT_EQ(DLGTestFile(Write("1\n2\n3\n").c_str(), nullptr), 0);
}

// Both layouts give the same structures, read through the layer that a
// user's open hands out.
TEST_F(DLGTest, LinesReadAsShapesInBothLayouts) {
  for (bool lineMode : {true, false}) {
    SCOPED_TRACE(lineMode ? "line mode" : "fixed mode");
    // A different name per layout, because the segment description checked below includes it.
    std::string path = Write(Dlg(FiveLines(), {3, 2}, lineMode), lineMode ? "lines.dlg" : "fixed.dlg");
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fp2type(fp), GDB_FORMAT_LINE_GRAPH);
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(GDBGetNumShapes(layer), 5);
    struct Expect {
      int vertices;
      double lastX, lastY;
      int attribute, group;
    } expected[] = {
        {7, 13, 14, 210200, 1}, {1, 50, 60, 50007, 1}, {2, 1, 1, 3, 1}, {3, 4, 4, 10001, 2}, {2, 8, 8, 999999, 2},
    };
    for (int id = 0; id < 5; ++id) {
      SCOPED_TRACE(id);
      GDBShape* s = GDBGetShape(layer, id);
      ASSERT_NE(s, nullptr);
      ASSERT_EQ(s->nVertices, expected[id].vertices);
      EXPECT_DOUBLE_EQ(s->pasVertices[s->nVertices - 1].x, expected[id].lastX);
      EXPECT_DOUBLE_EQ(s->pasVertices[s->nVertices - 1].y, expected[id].lastY);
      EXPECT_EQ(s->pasRecord[0].i, expected[id].attribute);
      EXPECT_EQ(s->pasRecord[1].i, expected[id].group);
      GDBShapeFree(layer, s);
    }
    char text[GDB_PROBE_HEADER_SIZE] = {};
    DLGSegDescIO(fp, 0, GDB_SEG_VECTOR, 1, text);
    EXPECT_STREQ(text, lineMode ? "USGS DLG file: lines.dlg" : "USGS DLG file: fixed.dlg");
    GDBClose(fp);
  }
}

TEST_F(DLGTest, InformationRecordAndSmallBuffers) {
  // Zone 11 gives a UTM system; 0 and 61 are not taken as zones and fall back to METRE.
  struct Case {
    const char* zone;
    const char* geosys;
  } zones[] = {{"    11", "UTM     11"}, {"     0", "METRE"}, {"    61", "METRE"}};
  for (const Case& z : zones) {
    std::string path = Write(Dlg(FiveLines(), {3, 2}, true, 2, -1, z.zone));
    FILE* fp = DLGOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    GDBVecInfo info{};
    DLGVectorInfo(fp, 0, 1, &info);
    EXPECT_STREQ(info.geosys, z.geosys);
    EXPECT_EQ(info.structureCount, 5);
    // Counts the pairs as stored, 7 + 2 + 2 + 3 + 2, so the point still counts twice here although
    // it is read as one vertex.
    EXPECT_EQ(info.vertexCount, 16);
    EXPECT_DOUBLE_EQ(info.scale, 24000);
    EXPECT_DOUBLE_EQ(info.xMin, 100);
    EXPECT_DOUBLE_EQ(info.xMax, 900);
    EXPECT_DOUBLE_EQ(info.yMin, 200);
    EXPECT_DOUBLE_EQ(info.yMax, 800);
    // Room for eight values: the seven-vertex line fits, the point after
    // it does not; reading from structure 1 on gets the point and the
    // two-vertex line.
    int counts[5], kinds[5], groups[5], attributes[5];
    // The last argument counts doubles, two per vertex. The first line needs 14, so a buffer of 8
    // returns no structure at all and one of 14 returns exactly one; a structure is not delivered
    // in part.
    double buffer[8];
    EXPECT_EQ(DLGVectorIO(&info, 0, 0, 5, counts, kinds, groups, attributes, nullptr, buffer, 8), 0);
    double big[14];
    EXPECT_EQ(DLGVectorIO(&info, 0, 0, 5, counts, kinds, groups, attributes, nullptr, big, 14), 1);
    EXPECT_EQ(DLGVectorIO(&info, 0, 1, 5, counts, kinds, groups, attributes, nullptr, buffer, 6), 2);
    EXPECT_EQ(kinds[0], 2);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(kinds[1], 1);
    DLGClose(fp);
  }
}

TEST_F(DLGTest, ErrorsOfTheSlots) {
  std::string path = Write(Dlg(FiveLines(), {5}, true));
  // IMPTrapHere is expected to give false when the call inside stops with an error, and IMPErrno
  // then tells which one.
  EXPECT_FALSE(IMPTrapHere([&] { DLGOpen(path.c_str(), "r+"); }));
  EXPECT_EQ(IMPErrno(), 43);
  // The path already holds the file written above, so creation must fail instead of replacing it.
  EXPECT_FALSE(IMPTrapHere([&] { DLGCreate(path.c_str(), 1, 1, 0, 1, ""); }));
  EXPECT_EQ(IMPErrno(), 2);
  EXPECT_FALSE(IMPTrapHere([&] { DLGCreate(dir.file("new.dlg").c_str(), 1, 1, 3, 1, ""); }));
  EXPECT_EQ(IMPErrno(), 11);
  FILE* fp = DLGOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBVecInfo info{};
  DLGVectorInfo(fp, 0, 1, &info);
  int counts[5], kinds[5], groups[5], attributes[5];
  double buffer[64];
  // Five structures make 0 to 4 the valid starts, so -1, 5 and a count of 0 are range errors
  // (187). Mode 1 would write, which a file opened with "r" refuses with 43, and mode 2 ends the
  // same way.
  struct Case {
    int mode, first, n, error;
  } cases[] = {{0, -1, 1, 187}, {0, 0, 0, 187}, {0, 5, 1, 187}, {2, 0, 1, 43}, {1, 0, 1, 43}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.first << " " << c.n);
    EXPECT_FALSE(IMPTrapHere(
        [&] { DLGVectorIO(&info, c.mode, c.first, c.n, counts, kinds, groups, attributes, nullptr, buffer, 64); }));
    EXPECT_EQ(IMPErrno(), c.error);
  }
  DLGClose(fp);
  EXPECT_FALSE(IMPTrapHere([&] { DLGClose(fp); }));
  EXPECT_EQ(IMPErrno(), 29);
}

// A line that claims more coordinate pairs than the file could hold is
// refused before the old-style layer sizes its buffers by the claim.
TEST_F(DLGTest, PairCountBeyondTheFileIsRefused) {
  std::vector<Rec> records = Records(FiveLines(), {5}, 2, 1, "    11");
  for (Rec& r : records)
    if (r.text[0] == 'L') {
      r.Put(43, "999999");
      break;
    }
  std::string path = Write(Join(records, true));
  FILE* fp = DLGOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBVecInfo info{};
  // Opening still succeeds; the false count is met when the information call goes through the
  // lines.
  EXPECT_FALSE(IMPTrapHere([&] { DLGVectorInfo(fp, 0, 1, &info); }));
  EXPECT_EQ(IMPErrno(), 187);
  DLGClose(fp);
}

// ---- the writer ----

namespace {

// Entries of lines and attributes with the same index belong to the same line.
struct Written {
  std::vector<std::string> nodes;  // node records
  std::vector<std::string> lines;  // line records
  std::vector<std::string> attributes;
  std::vector<std::string> all;
};

// Splits a written file into its records, knowing only the layout.
Written Parse(const std::string& text) {
  Written w;
  size_t at = 0;
  std::string previous;
  // The last record must end in a newline too, because the loop moves on from the one it finds.
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string r = text.substr(at, end - at);
    w.all.push_back(r);
    at = end + 1;
  }
  // Records 0 to 14 are headings, corners and the single category. Starting after them matters
  // because a corner label such as NW also begins with N and would be counted as a node.
  for (size_t i = 15; i < w.all.size(); ++i) {
    const std::string& r = w.all[i];
    if (r[0] == 'N') w.nodes.push_back(r);
    if (r[0] == 'L') {
      w.lines.push_back(r);
      int pairs = std::atoi(r.substr(42, 6).c_str());
      // Rounds up to the number of coordinate records: 7 pairs take (7 + 2) / 3 = 3, so the
      // attributes are at i + 4. This counts on an attribute record following each line.
      size_t attribute = i + 1 + static_cast<size_t>((pairs + 2) / 3);
      w.attributes.push_back(w.all[attribute]);
    }
  }
  return w;
}

// Columns are 1-based and inclusive: 53 to 60 reads 8 characters from offset 52. A blank field
// reads as 0.
int Col(const std::string& r, int first, int last) {
  return std::atoi(r.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)).c_str());
}

}  // namespace

TEST_F(DLGTest, WriterMergesSharedEndsAndReadsBack) {
  std::string path = dir.file("out.dlg");
  FILE* fp = DLGCreate(path.c_str(), 1, 1, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBVecInfo info{};
  DLGVectorInfo(fp, 0, 1, &info);
  EXPECT_STREQ(info.geosys, "UTM");
  // The information record carries the coordinate system into the write; the zone 11 set here must
  // turn up in columns 13 to 18 of the fourth record.
  std::snprintf(info.geosys, sizeof info.geosys, "UTM 11 D000");
  // Line 1 from (5, 5) to (1, 1), line 2 from (1, 1) to (3, 0): they share
  // (1, 1). Line 3 is a point at (4, 4).
  std::vector<double> xy = {5, 5, 2, 3, 1, 1, 1, 1, 3, 0, 4, 4};
  // The vertices lie end to end in xy, so counts of 3, 2 and 1 use up its 12 doubles. Attributes
  // split at 10000: 120034 is written as 12 and 34, and 7 as 0 and 7.
  int counts[] = {3, 2, 1}, kinds[] = {1, 1, 2}, groups[] = {0, 0, 0}, attributes[] = {12 * 10000 + 34, 7, 99};
  EXPECT_EQ(DLGVectorIO(&info, 1, 0, 3, counts, kinds, groups, attributes, nullptr, xy.data(), 12), 3);

  // Read while fp is still open, so the write call itself has to leave a complete file on disk.
  Written w = Parse(ReadFile(path));
  EXPECT_EQ(w.all[0].substr(0, 22), "USGS DLG file: out.dlg");
  EXPECT_EQ(Col(w.all[1], 53, 60), 100000);  // a scale of 0 is written as 100000
  EXPECT_EQ(Col(w.all[3], 13, 18), 11);
  EXPECT_EQ(w.all[14].substr(0, 14), "FIRST_CATEGORY");
  EXPECT_EQ(Col(w.all[14], 63, 68), 3);
  // Four distinct ends, numbered in x, y order: (1,1) 1, (3,0) 2, (4,4) 3, (5,5) 4.
  ASSERT_EQ(w.nodes.size(), 4u);
  EXPECT_EQ(Col(w.nodes[0], 2, 6), 1);
  EXPECT_EQ(std::atof(w.nodes[0].substr(6, 12).c_str()), 1.0);
  EXPECT_EQ(Col(w.nodes[0], 37, 42), 2);  // line 2 starts and line 1 ends at (1, 1)
  ASSERT_EQ(w.lines.size(), 3u);
  struct Expect {
    int start, end, pairs, major, minor;
  } expected[] = {{4, 1, 3, 12, 34}, {1, 2, 2, 0, 7}, {3, 3, 2, 0, 99}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Col(w.lines[i], 2, 6), static_cast<int>(i) + 1);
    EXPECT_EQ(Col(w.lines[i], 7, 12), expected[i].start);
    EXPECT_EQ(Col(w.lines[i], 13, 18), expected[i].end);
    EXPECT_EQ(Col(w.lines[i], 43, 48), expected[i].pairs);
    EXPECT_EQ(Col(w.attributes[i], 1, 6), expected[i].major);
    EXPECT_EQ(Col(w.attributes[i], 7, 12), expected[i].minor);
  }

  // The file reads back through the reader to the same structures.
  GDBVecInfo back{};
  DLGVectorInfo(fp, 0, 1, &back);
  EXPECT_EQ(back.structureCount, 3);
  int rc[3], rk[3], rg[3], ra[3];
  double rb[64];
  ASSERT_EQ(DLGVectorIO(&back, 0, 0, 3, rc, rk, rg, ra, nullptr, rb, 64), 3);
  EXPECT_EQ(rc[0], 3);
  EXPECT_EQ(rc[1], 2);
  EXPECT_EQ(rc[2], 1);
  EXPECT_EQ(rk[2], 2);
  EXPECT_EQ(ra[0], 120034);
  EXPECT_EQ(ra[1], 7);
  for (int v = 0; v < 11; ++v) EXPECT_DOUBLE_EQ(rb[v], xy[static_cast<size_t>(v)]) << v;
  // No corner was supplied by the test, so this box has to come from the vertices written: x from
  // 1 to 5, y from 0 to 5.
  EXPECT_DOUBLE_EQ(back.xMin, 1);
  EXPECT_DOUBLE_EQ(back.xMax, 5);
  EXPECT_DOUBLE_EQ(back.yMin, 0);
  EXPECT_DOUBLE_EQ(back.yMax, 5);
  // Writing again replaces the file.
  int one[] = {2};
  // Just the first two vertices of xy are used, as one line.
  EXPECT_EQ(DLGVectorIO(&info, 1, 0, 1, one, kinds, groups, attributes, nullptr, xy.data(), 4), 1);
  EXPECT_EQ(Parse(ReadFile(path)).lines.size(), 1u);
  DLGClose(fp);
}

TEST_F(DLGTest, LinesWithoutSharedEndsKeepTheirOrder) {
  std::vector<double> firsts = {9, 9, 0, 0, 5, 1}, lasts = {8, 8, 1, 0, 5, 2};
  std::vector<DLGNode> table = DLGBuildNodeTable(firsts.data(), lasts.data(), 3);
  ASSERT_EQ(table.size(), 6u);
  for (int line = 1; line <= 3; ++line) {
    size_t i = static_cast<size_t>(line - 1);
    // The sign of the line number picks the end, positive for the start and negative for the
    // finish.
    EXPECT_EQ(DLGFindNode(&table, firsts[2 * i], firsts[2 * i + 1], line), 2 * line - 1);
    EXPECT_EQ(DLGFindNode(&table, lasts[2 * i], lasts[2 * i + 1], -line), 2 * line);
  }
  // A point that is no line's end gives -1.
  EXPECT_EQ(DLGFindNode(&table, 7, 7, 1), -1);
}

TEST_F(DLGTest, GeographicCoordinatesTakeSixDecimals) {
  std::string path = dir.file("geo.dlg");
  FILE* fp = DLGCreate(path.c_str(), 1, 1, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBVecInfo info{};
  DLGVectorInfo(fp, 0, 1, &info);
  std::snprintf(info.geosys, sizeof info.geosys, "LONG/LAT D000");
  info.scale = 24000;
  std::vector<double> xy = {-120.1234567, 35.5, -120.5, 36.25};
  int counts[] = {2}, kinds[] = {1}, groups[] = {0}, attributes[] = {1};
  ASSERT_EQ(DLGVectorIO(&info, 1, 0, 1, counts, kinds, groups, attributes, nullptr, xy.data(), 4), 1);
  Written w = Parse(ReadFile(path));
  EXPECT_EQ(Col(w.all[1], 53, 60), 24000);
  EXPECT_EQ(Col(w.all[3], 13, 18), 0);
  EXPECT_EQ(w.all[10].substr(6, 12), "    0.000000");  // no latitude without a zone
  // Six decimals round -120.1234567 up in its last place and still fit 12 columns. The line's two
  // ends differ, so its start stays the first node although -120.5 is smaller.
  EXPECT_EQ(w.nodes[0].substr(6, 12), " -120.123457");
  DLGClose(fp);
}

// ---- the node builder ----

namespace {

// Owns a memory file with one arc layer and the link that ties it to its nodes. The layer points
// at the link inside this object, so an Arcs must stay where it was built and not be copied.
struct Arcs {
  FILE* memory = nullptr;
  GDBLayer_t* arcs = nullptr;
  GDBTopoLink link{};
  Arcs(bool withFields) {
    MRYRegister();
    memory = GDBCreate(GDB_FORMAT_MEMORY, "InMemory", 512, 512, 0, 1, "");
    arcs = GDBCreateLayer(memory, "Arcs", "the arcs", "");
    link.psArcLayer = arcs;
    // Marks a field as absent. Add tests for this before it stores a node number.
    link.nStartNodeField = link.nEndNodeField = link.nLeftAreaField = link.nRightAreaField = -1;
    link.nAreaArcListField = link.nNodeArcListField = -1;
    if (withFields) {
      link.nStartNodeField = GDBAddField(arcs, "StartNodeId", GDB_FIELD_INTEGER, nullptr);
      link.nEndNodeField = GDBAddField(arcs, "EndNodeId", GDB_FIELD_INTEGER, nullptr);
    }
    arcs->psTopo = &link;
  }
  ~Arcs() {
    // The link is a member here and not the layers' to release, so both layers let go of it before
    // the file is closed. The node layer is null if no build filled it in.
    for (GDBLayer_t* l : {link.psArcLayer, link.psNodeLayer})
      if (l) l->psTopo = nullptr;
    GDBClose(memory);
  }
  void Add(double x0, double y0, double x1, double y1, int start, int end) {
    int id = GDBCreateShape(arcs, -1);
    GDBShape* s = GDBGetShape(arcs, id);
    ASSERT_NE(s, nullptr);
    // A vertex array grown with realloc has to come from the malloc family; GDBShapeFree disposes
    // of it with the shape. The changes reach the layer through GDBSetShape.
    s->pasVertices = static_cast<GDBVertex*>(std::realloc(s->pasVertices, 2 * sizeof(GDBVertex)));
    s->pasVertices[0] = {x0, y0, 0};
    s->pasVertices[1] = {x1, y1, 0};
    s->nVertices = 2;
    if (link.nStartNodeField >= 0) s->pasRecord[link.nStartNodeField].i = start;
    if (link.nEndNodeField >= 0) s->pasRecord[link.nEndNodeField].i = end;
    GDBSetShape(arcs, id, s);
    GDBShapeFree(arcs, s);
  }
};

// Global because the progress callback is a plain function that gets just the fraction; a test
// clears it before its run.
std::vector<double> gReports;
void Record(double f) { gReports.push_back(f); }

std::vector<int> ArcList(GDBLayer_t* nodes, int id) {
  GDBShape* s = GDBGetShape(nodes, id);
  std::vector<int> out;
  if (!s) return out;
  // The list starts with its own length: {2, 0, 1} means arcs 0 and 1. The ids are copied out
  // before the shape is freed, and a missing shape or list gives an empty result.
  const int32_t* l = s->pasRecord[GDBGetFieldIndex(nodes, "ArcIdList")].l;
  for (int i = 1; l && i <= l[0]; ++i) out.push_back(l[i]);
  GDBShapeFree(nodes, s);
  return out;
}

}  // namespace

TEST(DLGTopoBuildNodes, NodesFromTheArcsIds) {
  {
    // Without node fields there is nothing to gather, yet the build succeeds and still links an
    // empty node layer.
    Arcs a(false);
    a.Add(0, 0, 1, 1, 0, 0);
    GDBLayer_t* nodes = nullptr;
    ASSERT_EQ(DLGDBTopoBuildNodes(a.arcs, a.memory, 0, &nodes, nullptr), 1);
    ASSERT_NE(nodes, nullptr);
    EXPECT_STREQ(nodes->pszName, "Node");
    EXPECT_EQ(GDBGetNumShapes(nodes), 0);
    EXPECT_EQ(a.link.psNodeLayer, nodes);
    EXPECT_EQ(nodes->psTopo, &a.link);
  }
  {
    Arcs a(true);
    // The start of -1 names no node, so just the end counts. Node 7 becomes shape 7 even though it
    // is the single shape in the layer, and takes its position from the arc's end at (2, 2).
    a.Add(0, 0, 2, 2, -1, 7);
    a.Add(2, 2, 2, 2, 7, 7);  // closed on node 7: listed once
    GDBLayer_t* nodes = nullptr;
    ASSERT_EQ(DLGDBTopoBuildNodes(a.arcs, a.memory, 0, &nodes, nullptr), 1);
    EXPECT_EQ(GDBGetNumShapes(nodes), 1);
    EXPECT_EQ(ArcList(nodes, 7), (std::vector<int>{0, 1}));
    GDBShape* n = GDBGetShape(nodes, 7);
    ASSERT_NE(n, nullptr);
    EXPECT_DOUBLE_EQ(n->pasVertices[0].x, 2);
    GDBShapeFree(nodes, n);
  }
}

TEST(DLGTopoBuildNodes, EndsOneBitApartStopTheBuild) {
  Arcs a(true);
  double x = 1000.5;
  a.Add(0, 0, x, 3, 1, 2);
  // Both arcs claim node 2, but their x values are neighbouring doubles. Ends are compared
  // exactly, so even this gap is an error and not rounding to be absorbed.
  a.Add(std::nextafter(x, 2000.0), 3, 9, 9, 2, 3);
  EXPECT_EQ(DLGDBTopoBuildNodes(a.arcs, a.memory, 0, nullptr, nullptr), 0);
  EXPECT_EQ(IMPErrno(), 23);
}

TEST(DLGTopoBuildNodes, ProgressEverySecondArcOf120) {
  Arcs a(true);
  for (int i = 0; i < 120; ++i) a.Add(i, 0, i + 1, 0, i + 1, i + 2);
  gReports.clear();
  ASSERT_EQ(DLGDBTopoBuildNodes(a.arcs, a.memory, 0, nullptr, Record), 1);
  ASSERT_EQ(gReports.size(), 60u);
  // Report k is made at arc 2k, so the fractions run from 0 to 118/120 and 1.0 is not among them.
  for (size_t k = 0; k < gReports.size(); ++k) EXPECT_DOUBLE_EQ(gReports[k], 2.0 * k / 120) << k;
}

}  // namespace dlg_test

namespace dlg_test {

// What the save-as window does with a layer: a transfer into a new file of
// the format, which then reopens.
TEST_F(DLGTest, LayerTransferredIntoANewFileReopens) {
  // SetUp registers just the line-graph driver; the source layer needs the memory format as well.
  MRYRegister();
  FILE* memory = GDBCreate(GDB_FORMAT_MEMORY, "InMemory", 512, 512, 0, 1, "");
  GDBLayer_t* source = GDBCreateLayer(memory, "roads", "", "");
  ASSERT_NE(source, nullptr);
  for (int i = 0; i < 3; ++i) {
    int id = GDBCreateShape(source, -1);
    GDBShape* s = GDBGetShape(source, id);
    ASSERT_NE(s, nullptr);
    s->pasVertices = static_cast<GDBVertex*>(std::realloc(s->pasVertices, 2 * sizeof(GDBVertex)));
    // Line i runs from (10i, 0) to (10i + 5, 5), so no ends are shared and the last one finishes
    // at x = 25, the value checked after reopening.
    s->pasVertices[0] = {10.0 * i, 0, 0};
    s->pasVertices[1] = {10.0 * i + 5, 5, 0};
    s->nVertices = 2;
    GDBSetShape(source, id, s);
    GDBShapeFree(source, s);
  }
  std::string path = dir.file("saved.dlg");
  FILE* out = GDBCreate(GDB_FORMAT_LINE_GRAPH, path.c_str(), 1, 1, 0, 1, "");
  ASSERT_NE(out, nullptr);
  GDBTransferInfo* request = GDBCreateTransfer();
  request->fpDst = out;
  GDBAddTransferLayer(request, memory, GDB_SEG_VECTOR, source->nSegment, nullptr, 0);
  EXPECT_EQ(GDBTransferLayers(request), 1);
  GDBDestroyTransfer(request);
  // The new file is closed before it is opened again, so that the check reads what is on disk.
  GDBClose(out);
  GDBClose(memory);

  FILE* back = GDBOpen(path.c_str(), "r");
  ASSERT_NE(back, nullptr);
  GDBLayer_t* layer = GDBGetLayer(back, 1);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(GDBGetNumShapes(layer), 3);
  GDBShape* last = GDBGetShape(layer, 2);
  ASSERT_NE(last, nullptr);
  EXPECT_DOUBLE_EQ(last->pasVertices[1].x, 25);
  GDBShapeFree(layer, last);
  GDBClose(back);
}

}  // namespace dlg_test
