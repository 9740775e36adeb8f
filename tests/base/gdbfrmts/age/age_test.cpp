// Generate files: the probe, point and line files read through the record blocks and as a layer, creation, and
// records appended of the file's own kind only.
#include "base/gdbfrmts/age/age.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace age_test {

namespace {

// Registering before each test lets the generic GDBOpen recognise the format; the tests that call
// AGEOpen, AGECreate and AGETestOpen work on the same registered format.
struct AGE : ::testing::Test {
  void SetUp() override { AGERegister(); }
  TempDir dir;
  IMPFatalScope trappable;
};

struct Record {
  int type, id;
  std::vector<double> xy;
};

// Collects all records of an open file in blocks of up to 16, moving on by the number each call
// returns. A record's coordinates are x,y pairs, so a count of 3 means 6 doubles from its pointer.
// They are copied out at once because the next block reuses the same buffer.
std::vector<Record> ReadAll(FILE* fp) {
  GDBVecInfo info{};
  EXPECT_EQ(AGEVectorInfo(fp, 0, 1, &info), 1);
  std::vector<Record> out;
  int counts[16], types[16], values[16], ids[16];
  double* pointers[16];
  double buffer[256];
  for (int first = 0; first < info.structureCount;) {
    const int n = AGEVectorIO(&info, 0, first, 16, counts, types, values, ids, pointers, buffer, 256);
    // A block that yields nothing ends the loop, which would otherwise never advance; the callers'
    // check of the record count then shows the shortfall.
    if (n <= 0) break;
    for (int i = 0; i < n; ++i)
      out.push_back({types[i], ids[i], std::vector<double>(pointers[i], pointers[i] + 2 * counts[i])});
    first += n;
  }
  return out;
}

// The accepted texts show that exponents, a lower-case end and CRLF line ends are fine. The
// refused ones lack an END line, start with a heading of letters, or hold END without a line
// break.
TEST_F(AGE, TheProbeWantsGenerateCharactersAndAnEnd) {
  struct Case {
    const char* text;
    int mine;
  } cases[] = {
      {"1 5 123.25\nEND\n", 1}, {"1\n0.5 1E3\n2 2\nend\nEND\n", 1}, {"1 5 6\n", 0}, {"ID,X,Y\nEND\n", 0}, {"END", 0},
      {"1 2 3\r\nEND\r\n", 1},
  };
  for (const Case& c : cases) {
    WriteFile(dir.file("p.gen"), c.text);
    const std::string path = dir.file("p.gen");
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(AGETestOpen(probe), c.mine) << c.text;
    GDBTestInfoDestroy(probe);
  }
}

TEST_F(AGE, PointsReadAsWrittenAlsoThroughTheLayer) {
  WriteFile(dir.file("pts.gen"), "1 5 123.25\n2 -3.5 7\nEND\n");
  FILE* fp = GDBOpen(dir.file("pts.gen").c_str(), "r");
  ASSERT_TRUE(fp) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(fp2type(fp), AGE_FORMAT);
  const std::vector<Record> records = ReadAll(fp);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type, 2);
  EXPECT_EQ(records[0].xy, (std::vector<double>{5, 123.25}));
  EXPECT_EQ(records[1].id, 2);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_TRUE(layer);
  EXPECT_EQ(GDBGetNumShapes(layer), 2);
  int n = 0;
  GDBVertex* v = GDBGetVertices(layer, GDBGetFirst(layer), &n);
  ASSERT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(v[0].x, 5);
  EXPECT_DOUBLE_EQ(v[0].y, 123.25);
  // The vertex array belongs to the caller and is released separately from the layer.
  std::free(v);
  GDBClose(fp);
}

TEST_F(AGE, LinesWhoseIdLinesCarryAPointGiveBoth) {
  // Two lines give three records: "10 1 2" yields a point (type 2) and then a line (type 1), both
  // with id 10, while "20" has no coordinates and yields only its line. The last END closes the
  // file.
  WriteFile(dir.file("lines.gen"), "10 1 2\n1 1\n3 4\nEND\n20\n5 5\n6 6\n7 7\nEND\nEND\n");
  FILE* fp = AGEOpen(dir.file("lines.gen").c_str(), "r");
  ASSERT_TRUE(fp);
  const std::vector<Record> records = ReadAll(fp);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].type, 2);
  EXPECT_EQ(records[0].id, 10);
  EXPECT_EQ(records[1].type, 1);
  EXPECT_EQ(records[1].id, 10);
  EXPECT_EQ(records[1].xy, (std::vector<double>{1, 1, 3, 4}));
  EXPECT_EQ(records[2].id, 20);
  EXPECT_EQ(records[2].xy.size(), 6u);
  // A step back reads from the start again.
  GDBVecInfo info{};
  AGEVectorInfo(fp, 0, 1, &info);
  int counts[1], types[1], values[1], ids[1];
  double buffer[16];
  ASSERT_EQ(AGEVectorIO(&info, 0, 2, 1, counts, types, values, ids, nullptr, buffer, 16), 1);
  ASSERT_EQ(AGEVectorIO(&info, 0, 1, 1, counts, types, values, ids, nullptr, buffer, 16), 1);
  EXPECT_EQ(ids[0], 10);
  EXPECT_EQ(counts[0], 2);
  AGEClose(fp);
}

TEST_F(AGE, ACreatedFileHoldsEndAndTakesRecordsOfItsKind) {
  const std::string path = dir.file("new.gen");
  FILE* fp = AGECreate(path.c_str());
  ASSERT_TRUE(fp);
  EXPECT_EQ(ReadFile(path), "END\n");
  GDBVecInfo info{};
  AGEVectorInfo(fp, 0, 1, &info);
  EXPECT_EQ(info.structureCount, 0);
  int counts[2] = {2, 1}, types[2] = {1, 1}, ids[2] = {7, 8};
  // The coordinates lie one record after another: the first four doubles are the two vertices of
  // id 7, the last two the single vertex of id 8.
  double xy[6] = {0, 0, 10, 10, 4, 4};
  EXPECT_EQ(AGEVectorIO(&info, 1, 0, 2, counts, types, nullptr, ids, nullptr, xy, 6), 2);
  AGEClose(fp);
  // The END that closed the empty file does not stay in front of the new records: each line has
  // its own END, and one more ends the file.
  EXPECT_EQ(ReadFile(path), "7\n0.000000 0.000000\n10.000000 10.000000\nEND\n8\n4.000000 4.000000\nEND\nEND\n");
  EXPECT_EQ(AGECreate(path.c_str()), nullptr) << "an existing file is not made again";

  // A point written to the line file is counted and passed over.
  fp = AGEOpen(path.c_str(), "r+");
  ASSERT_TRUE(fp);
  AGEVectorInfo(fp, 0, 1, &info);
  ASSERT_EQ(info.structureCount, 2);
  int one = 1, point = 2, id = 9;
  double at[2] = {1, 1};
  EXPECT_EQ(AGEVectorIO(&info, 1, 2, 1, &one, &point, nullptr, &id, nullptr, at, 2), 1);
  EXPECT_EQ(info.structureCount, 3);
  // Taken while the file is still open, so anything held back until AGEClose would show up as a
  // difference.
  const std::string before = ReadFile(path);
  AGEClose(fp);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(AGEOpen(path.c_str(), "w"), nullptr);
}

}  // namespace

}  // namespace age_test
