// The generic NTF driver on volumes written by the test tree's own writer:
// records joined over continuation lines, the section frame, grids as
// 16-bit or real channels, the two vector segments against the outside
// reader, the georeferencing of either survey, and damaged volumes.
#include "base/gdbfrmts/ntf/ntf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "ntfhelpers.h"
#include "testsupport.h"

namespace ntf_test {

namespace {

// Exercises the generic NTF driver on volumes made by the writer script or given as literal text,
// all inside a temporary folder. Vector reads go in a fixed order: NTFOpen, then NTFVectorInfo to
// fill a GDBVecInfo, then NTFVectorIO, which takes that info instead of the file handle. ReadAll
// wraps this order and returns the results as Shape values. NTFReadRecord takes no handle at all,
// so it depends on the state left by the open before it. Grids are read through the GDB channel
// calls, which need the registration in SetUp.
class NtfDriver : public ::testing::Test {
 protected:
  void SetUp() override { NTFRegister(); }
  // A volume of the writer's kind, in a file of the given name.
  std::string Volume(const std::string& kind) { return NtfVolume(dir_, kind, kind + ".ntf"); }
  // A second write under the same name replaces the file, which the refusal and damage loops use
  // to feed one path many contents.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// Kind 2 is a point and kind 1 a line. xy holds x and y in turn, so its size is twice the vertex
// count.
struct Shape {
  int kind = 0, id = 0, value = 0;
  std::vector<double> xy;
};

// Reads a segment in batches of up to 8 shapes, moving first on by the number received. Capacity
// counts doubles, not vertices. A shape that does not fit ends the loop early, so the result can
// hold fewer shapes than structureCount and callers must check its size.
std::vector<Shape> ReadAll(FILE* fp, int segment, GDBVecInfo* info, int capacity = 1000) {
  std::vector<Shape> out;
  EXPECT_EQ(NTFVectorInfo(fp, 0, segment, info), 1);
  std::vector<double> buffer(static_cast<size_t>(capacity));
  for (int first = 0; first < info->structureCount;) {
    int counts[8], kinds[8], ids[8], values[8];
    double* at[8];
    int n = NTFVectorIO(info, 0, first, 8, counts, kinds, ids, values, at, buffer.data(), capacity);
    // Without this stop a batch that yields nothing would leave first unchanged and the loop would
    // never end.
    if (n <= 0) break;
    for (int i = 0; i < n; ++i) {
      // The pointers in at lead into buffer, which the next batch overwrites, so the coordinates
      // are copied out here.
      Shape s{kinds[i], ids[i], values[i], std::vector<double>(at[i], at[i] + 2 * counts[i])};
      out.push_back(s);
    }
    first += n;
  }
  return out;
}

// Before its "%" each line carries a digit: 1 means that a "00" line continues the record, 0 that
// the record ends. The section header takes two lines and the "15" record three, the last with
// blanks after its mark.
const char kThreeLines[] =
    "01ORDNANCE SURVEY     TEST                20270102     1302000%\n"
    "07ST00NE    12   101      1000    51      1000    400000    300000         0  1%\n"
    "00       0         0      1000      10000%\n"
    "15     1     1  1%\n"
    "00  12  1%\n"
    "00  END0%   \n"
    "99  0%\n";

}  // namespace

TEST_F(NtfDriver, RecordsJoinOverContinuationLines) {
  const std::string path = Write("three.ntf", kThreeLines);
  FILE* fp = NTFOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  // The record after the section header was pushed back by the open.
  const char* record = NTFReadRecord();
  ASSERT_NE(record, nullptr);
  // Joining drops each "1%" and each leading "00" but keeps the blanks around them: two blanks
  // after the second 1 plus two before 12 make four. The blanks after the final "0%" are cut off.
  EXPECT_STREQ(record, "15     1     1    12    END0%");
  record = NTFReadRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record, "99  0%");
  // After the last record the reader answers null rather than repeating "99".
  EXPECT_EQ(NTFReadRecord(), nullptr);
  EXPECT_EQ(NTFClose(fp), 0);
}

TEST_F(NtfDriver, ProbeAndOpenRefusals) {
  const std::string path = Volume("vector");
  GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
  EXPECT_EQ(NTFTestOpen(probe), 1);
  GDBTestInfoDestroy(probe);
  const std::string osni = Volume("osni");
  probe = GDBTestInfoMarshal(osni.c_str(), nullptr);
  EXPECT_EQ(NTFTestOpen(probe), 1);
  GDBTestInfoDestroy(probe);
  // The record type "01" alone is not enough: the organisation's name after it must be known as
  // well.
  const std::string other = Write("other.ntf", "01SOMEONE ELSE\n");
  probe = GDBTestInfoMarshal(other.c_str(), nullptr);
  EXPECT_EQ(NTFTestOpen(probe), 0);
  GDBTestInfoDestroy(probe);

  // The path is a good volume, so error 11 comes from the mode "w".
  EXPECT_EQ(NTFOpen(path.c_str(), "w"), nullptr);
  EXPECT_EQ(IMPErrno(), 11);
  // No section header, or nothing after it.
  struct Case {
    const char* text;
  } cases[] = {{"01ORDNANCE SURVEY0%\n02X0%\n"},
               {"01ORDNANCE SURVEY0%\n07ST00NE    12   101      1000    51      10000%\n"}};
  // The first text has a "02" record where the section header should be, and the second stops
  // right after its header. Both end in the same error, 34.
  for (const Case& c : cases) {
    const std::string bad = Write("bad.ntf", c.text);
    EXPECT_EQ(NTFOpen(bad.c_str(), "r"), nullptr) << c.text;
    EXPECT_EQ(IMPErrno(), 34);
  }
  // The address of a fixture member stands for a handle that the driver never gave out. Close has
  // to answer -1 with error 177.
  EXPECT_EQ(NTFClose(reinterpret_cast<FILE*>(&dir_)), -1);
  EXPECT_EQ(IMPErrno(), 177);
}

TEST_F(NtfDriver, GridChannelsTypesAndValues) {
  // The writer's grid: 3 columns of 4 values, column c holding 10 c + j
  // from the south, with -7 at column 1, value 2.
  struct Case {
    const char* kind;
    int type;
    double scale;
  } cases[] = {{"grid16", GDB_CHAN_16S, 1.0}, {"grid32", GDB_CHAN_32R, 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string path = Volume(c.kind);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    EXPECT_EQ(fp2type(fp), NTF_FORMAT);
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, 3);
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(GDBChanType(fp, 1), c.type);
    // A grid volume offers no vector segment, and the damage test below uses this answer to tell
    // the two kinds apart.
    EXPECT_EQ(NTFSegNext(fp, 116, 0), -1);
    std::vector<float> grid(12);
    const int one = 1;
    GDBRealChanIO(fp, 0, 0, 0, 3, 4, grid.data(), 3, 4, 1, &one);
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 3; ++col) {
        // The file's columns run from the south and raster rows from the north, so row 0 is value
        // 3. Row 1, column 1 is value 2, the -7 post, which reads -17.5 in the scaled grid; row 0,
        // column 2 gives 23, or 57.5 scaled.
        int j = 3 - row;
        double want = (col == 1 && j == 2 ? -7 : 10 * col + j) * c.scale;
        EXPECT_FLOAT_EQ(grid[static_cast<size_t>(row * 3 + col)], want) << row << "," << col;
      }
    ProjInfo_t proj;
    EXPECT_GT(NTFProjectionIO(fp, 0, &proj), 0);
    // Extent 0..100 by 0..150 in metres from (400000, 300000), 3 x 4 posts.
    EXPECT_DOUBLE_EQ(proj.pixel_x, 50);
    // Posts stand on both edges of the extent, so the spacing divides by one less than their
    // number: 100 / 2 = 50 and 150 / 3 = 50. The height is negative because rows run southwards.
    EXPECT_DOUBLE_EQ(proj.pixel_y, -50);
    EXPECT_DOUBLE_EQ(proj.ul_x, 400000);
    // Four rows of 50 m above 300000 give 300200, one spacing beyond the northernmost post at
    // 300150.
    EXPECT_DOUBLE_EQ(proj.ul_y, 300200);
    GDBClose(fp);
  }
}

TEST_F(NtfDriver, VectorSegmentsMatchTheOutsideReader) {
  const std::string path = Volume("vector");
  FILE* fp = NTFOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  // The walk starts from 0 and takes the segment last returned; -1 ends it, also for a type that
  // the file does not have.
  EXPECT_EQ(NTFSegNext(fp, 116, 0), 1);
  EXPECT_EQ(NTFSegNext(fp, 116, 1), 2);
  EXPECT_EQ(NTFSegNext(fp, 116, 2), -1);
  EXPECT_EQ(NTFSegNext(fp, 101, 0), -1);
  char text[100] = {};
  NTFSegDescIO(fp, 0, 116, 2, text);
  EXPECT_STREQ(text, "Value encoded as attribute.");
  GDBVecInfo info{};
  std::vector<Shape> shapes = ReadAll(fp, 1, &info);
  EXPECT_STREQ(info.geosys, "TM          E009");
  ASSERT_EQ(shapes.size(), 4u);
  EXPECT_EQ(info.vertexCount, 1 + 9 + 1 + 3);
  // The extent holds the origin and the first pair of each geometry only.
  EXPECT_DOUBLE_EQ(info.xMin, 399950);
  EXPECT_DOUBLE_EQ(info.xMax, 400700);
  EXPECT_DOUBLE_EQ(info.yMax, 300000);
  // yMin holds the northern edge and yMax the southern, so yMin is the larger number. Code that
  // expects the usual order would see an empty extent.
  EXPECT_DOUBLE_EQ(info.yMin, 300900);
  const int kinds[] = {2, 1, 2, 1}, ids[] = {1, 2, 3, 4}, values[] = {12, 34, 56, 78};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shapes[i].kind, kinds[i]);
    EXPECT_EQ(shapes[i].id, ids[i]);
    EXPECT_EQ(shapes[i].value, values[i]);
  }
  // Segment 2 takes columns 11-16: geometry id and blanks before the value.
  GDBVecInfo second{};
  std::vector<Shape> again = ReadAll(fp, 2, &second);
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(again[1].value, 2);

  // Coordinates against the outside reader's points and lines in order.
  int status = 0;
  const std::string ogr = CommandOutput("ogrinfo -al -q " + ShellWord(path) + " 2>/dev/null", &status);
  // A missing or incapable tool skips only the comparison that follows; the fixed values above
  // have been checked by then.
  if (status != 0 || ogr.find("POINT") == std::string::npos) GTEST_SKIP() << "ogrinfo cannot read NTF here";
  std::vector<std::string> points, lines;
  std::istringstream in(ogr);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("  POINT (", 0) == 0) points.push_back(line.substr(2));
    if (line.rfind("  LINESTRING (", 0) == 0) lines.push_back(line.substr(2));
  }
  // Rebuilds the tool's own text, with 15 significant digits and no blank after the comma, because
  // the two sides are compared as strings.
  auto wkt = [](const Shape& s) {
    std::string t = s.kind == 2 ? "POINT (" : "LINESTRING (";
    for (size_t k = 0; k < s.xy.size(); k += 2) {
      char v[64];
      std::snprintf(v, sizeof v, "%s%.15g %.15g", k ? "," : "", s.xy[k], s.xy[k + 1]);
      t += v;
    }
    return t + ")";
  };
  std::vector<std::string> ourPoints, ourLines;
  // Points and lines are gathered apart, so the order is checked within each kind but not between
  // them.
  for (const Shape& s : shapes) (s.kind == 2 ? ourPoints : ourLines).push_back(wkt(s));
  EXPECT_EQ(ourPoints, points);
  EXPECT_EQ(ourLines, lines);
  EXPECT_EQ(NTFClose(fp), 0);
}

TEST_F(NtfDriver, ReadsRewindSplitAndSurviveDamage) {
  // XYLEN 0 reads 10 wide; blanks after "0%" change nothing.
  std::vector<double> reference;
  for (const char* kind : {"vector", "xylen0", "tails"}) {
    SCOPED_TRACE(kind);
    const std::string path = Volume(kind);
    FILE* fp = NTFOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    GDBVecInfo info{};
    std::vector<Shape> shapes = ReadAll(fp, 1, &info);
    ASSERT_EQ(shapes.size(), 4u);
    // The plain volume comes first and supplies the reference; the two variants must then give the
    // same coordinates for shape 1.
    if (reference.empty()) reference = shapes[1].xy;
    EXPECT_EQ(shapes[1].xy, reference);
    NTFClose(fp);
  }
  const std::string path = Volume("vector");
  FILE* fp = NTFOpen(path.c_str(), "r");
  GDBVecInfo info{};
  NTFVectorInfo(fp, 0, 1, &info);
  std::vector<double> buffer(100);
  int counts[4], kinds[4], ids[4], values[4];
  // Shape 3, then shape 0: the file is read again from the start.
  EXPECT_EQ(NTFVectorIO(&info, 0, 3, 1, counts, kinds, ids, values, nullptr, buffer.data(), 100), 1);
  EXPECT_EQ(ids[0], 4);
  EXPECT_EQ(NTFVectorIO(&info, 0, 0, 1, counts, kinds, ids, values, nullptr, buffer.data(), 100), 1);
  EXPECT_EQ(ids[0], 1);
  // Room for shape 1's first vertex only: it is given whole by the next call.
  EXPECT_EQ(NTFVectorIO(&info, 0, 1, 2, counts, kinds, ids, values, nullptr, buffer.data(), 10), 0);
  EXPECT_EQ(NTFVectorIO(&info, 0, 1, 1, counts, kinds, ids, values, nullptr, buffer.data(), 100), 1);
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(kinds[0], 1);
  EXPECT_EQ(values[0], 34);
  EXPECT_EQ(counts[0], 9);
  // Index 17 is the northing of the ninth and last vertex: 2 * 8 + 1.
  EXPECT_EQ(buffer[17], 300524);
  // Writes and unknown segments are refused.
  EXPECT_EQ(NTFVectorInfo(fp, 1, 1, &info), 0);
  EXPECT_EQ(IMPErrno(), 46);
  EXPECT_EQ(NTFVectorInfo(fp, 0, 3, &info), 0);
  EXPECT_EQ(IMPErrno(), 23);
  NTFClose(fp);

  // Every byte of a volume damaged in turn: opens and reads end cleanly.
  const std::string good = ReadFile(Volume("grid16"));
  const std::string vec = ReadFile(Volume("vector"));
  for (const std::string* base : {&good, &vec})
    for (size_t at = 0; at < base->size(); at += 7) {
      // Every seventh byte is hit, each with four values: a digit that can change a count or a
      // type, the record mark, a line end and a blank.
      for (char c : {'9', '%', '\n', ' '}) {
        std::string bytes = *base;
        bytes[at] = c;
        const std::string bad = Write("damaged.ntf", bytes);
        FILE* d = NTFOpen(bad.c_str(), "r");
        // Refusing a damaged volume is a good outcome; only volumes that still open are read
        // further.
        if (!d) continue;
        GDBVecInfo vi{};
        if (NTFSegNext(d, 116, 0) == 1)
          ReadAll(d, 1, &vi, 50);
        else {
          // The row is far longer than the grid's three columns, since a changed digit in the
          // header can claim a greater width.
          std::vector<int16_t> row(4096);
          NTFReadGridChan(d, 1, 0, 3, row.data());
        }
        NTFClose(d);
      }
    }
}

TEST_F(NtfDriver, NorthernIrelandGeoreferencing) {
  // The expected values are the origin, false origin and scale of the British and Irish grids.
  // They are looked up in parms as 2 meridian, 3 latitude, 6 easting, 7 northing and 8 scale.
  struct Case {
    const char* kind;
    const char* geosys;  // as the georeferencing layer writes it
    double meridian, latitude, easting, northing, scale;
  } cases[] = {{"vector", "TM          E009", -2, 49, 400000, -100000, 0.9996012717},
               {"osni", "TM          E011", -8, 53.5, 200000, 250000, 1.000035}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string path = Volume(c.kind);
    FILE* fp = NTFOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    ProjInfo_t proj;
    EXPECT_GT(NTFProjectionIO(fp, 0, &proj), 0);
    EXPECT_STREQ(proj.geosys, c.geosys);
    EXPECT_EQ(proj.parms[2], c.meridian);
    EXPECT_EQ(proj.parms[3], c.latitude);
    EXPECT_EQ(proj.parms[6], c.easting);
    EXPECT_EQ(proj.parms[7], c.northing);
    EXPECT_EQ(proj.parms[8], c.scale);
    EXPECT_EQ(proj.pixel_x, 1);
    // The vector info must name the same system as the projection call, as callers may ask either.
    GDBVecInfo info{};
    NTFVectorInfo(fp, 0, 1, &info);
    EXPECT_STREQ(info.geosys, c.geosys);
    NTFClose(fp);
  }
}

}  // namespace ntf_test
