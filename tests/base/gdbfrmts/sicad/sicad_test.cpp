// SICAD sets written here: the numbered files of a set and the gap that
// ends it, levels as layers, attribute kinds, coordinate offsets, points,
// lines, vertex lists, arcs and circles, and the refusals.
#include "base/gdbfrmts/sicad/sicad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace sicad_test {

namespace {

// A coordinate line: the name, the coded token and the value.
std::string C(const char* name, double value) {
  char line[96];
  std::snprintf(line, sizeof line, "%s M4000000000000000 %g\n", name, value);
  return line;
}

// A line of a vertex list: a coded token of 16 hex digits and the value.
std::string V(int k, double value, bool first = false) {
  char line[96];
  std::snprintf(line, sizeof line, "%sM%016X %g\n", first ? "FLD " : "    ", k, value);
  return line;
}

const std::string kFirst =
    "* made for the tests\n"
    "ETYP=GV\n" +
    C("X1", 1000) + C("Y1", 2000) + C("X2", 3000) + C("Y2", 4000) + C("XKW", 100) + C("YKW", 200) +
    // A point with attributes of every kind.
    "ETYP=PG ENUM=00000000000000A1 EB=5 STU=7 CODE=0x1F\n" + C("X", 10.5) + C("Y", 20.5) +
    "NAME 'Old church' tower\nHEIGHT 12.5\nCOUNT 12\nFLAGS 1F\nSM 3\n" + C("POS", 7.5) +
    // A closed vertex list on a level out of range.
    "ETYP=LY ENUM=00000000000000A2 EB=300 STU=0\n" + V(1, 1, true) + V(2, 2) + V(3, 3) + V(4, 4) + V(5, 1) + V(6, 2) +
    "************\n"
    // An arc of -90 degrees around (100, 200) from (110, 200).
    "ETYP=BO ENUM=00000000000000A3 EB=5\n" +
    C("X", 0) + C("Y", 0) + C("R", 10) + C("W", -90) + "ETYP=PG ENUM=00000000000000A4 EB=5\n" + C("X", 10) + C("Y", 0) +
    "ETYP=PG ENUM=00000000000000A5 EB=5\n" + C("X", 0) + C("Y", -10) +
    // The same number again keeps the first element.
    "ETYP=TX ENUM=00000000000000A1 EB=5\n" + C("X", 99) + C("Y", 99);

const std::string kSecond = "ETYP=KR ENUM=00000000000000B1 EB=5\n" + C("X", 0) + C("Y", 0) + C("R", 5) +
                            "ETYP=LI ENUM=00000000000000B2 EB=9\n" + "ETYP=PG ENUM=00000000000000B3 EB=9\n" +
                            C("X", 1) + C("Y", 2) + "ETYP=PG ENUM=00000000000000B4 EB=9\n" + C("X", 3) + C("Y", 4);

class SQDDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    SQDRegister();
    WriteFile(dir_.file("map.001"), kFirst);
    WriteFile(dir_.file("map.002"), kSecond);
    // After the gap: not part of the set.
    WriteFile(dir_.file("map.004"), "ETYP=PG ENUM=00000000000000C1 EB=44\n" + C("X", 1) + C("Y", 1));
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

std::vector<GDBVertex> Vertices(GDBLayer_t* layer, int id) {
  int count = 0;
  GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
  return std::vector<GDBVertex>(v, v + (v ? count : 0));
}

TEST_F(SQDDriver, TheSetsLevelsElementsAndAttributes) {
  // Opened through its second file, the set is the first two files.
  FILE* fp = GDBOpen(dir_.file("map.002").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(SQD_FORMAT, fp2type(fp));
  std::vector<int> segments;
  for (int s = GDBSegNext(fp, GDB_SEG_VECTOR, 0); s > 0; s = GDBSegNext(fp, GDB_SEG_VECTOR, s)) segments.push_back(s);
  ASSERT_EQ((std::vector<int>{1, 2, 3}), segments);
  char text[96] = {};
  ASSERT_EQ(1, GDBSegDescIO(fp, 0, GDB_SEG_VECTOR, 2, text));
  EXPECT_STREQ("EB=5 on map.001", text);

  // Level 0 (from EB=300): the closed vertex list as it stands, no offset.
  GDBLayer_t* zero = GDBGetLayer(fp, 1);
  ASSERT_NE(nullptr, zero);
  EXPECT_EQ(1, GDBGetNumShapes(zero));
  const int list = GDBGetFirst(zero);
  const std::vector<GDBVertex> closed = Vertices(zero, list);
  ASSERT_EQ(3u, closed.size());
  EXPECT_EQ(1, closed[0].x);
  EXPECT_EQ(4, closed[1].y);
  EXPECT_EQ(2, closed[2].y);

  GDBLayer_t* five = GDBGetLayer(fp, 2);
  ASSERT_NE(nullptr, five);
  EXPECT_EQ(5, GDBGetNumShapes(five));
  const int point = GDBGetFirst(five);
  const std::vector<GDBVertex> p = Vertices(five, point);
  ASSERT_EQ(1u, p.size());
  EXPECT_EQ(110.5, p[0].x);
  EXPECT_EQ(220.5, p[0].y);
  struct Field {
    const char* name;
    const char* value;
  } fields[] = {{"SM", "3"},
                {"ST", "4"},
                {"ENUM", "00000000000000A1"},
                {"CODE", "31"},
                {"NAME", "Old church"},
                {"HEIGHT", "12.5"},
                {"COUNT", "12"},
                {"FLAGS", "31"},
                {"POS", "107.5"}};
  GDBShape* shape = GDBGetShapeRef(five, point);
  ASSERT_NE(nullptr, shape);
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    const int k = GDBGetFieldIndex(five, f.name);
    ASSERT_GE(k, 0);
    const GDBField& v = shape->pasRecord[k];
    char got[64];
    switch (five->pasFieldDefn[k].nType) {
      case GDB_FIELD_INTEGER:
        std::snprintf(got, sizeof got, "%d", v.i);
        break;
      case GDB_FIELD_DOUBLE:
        std::snprintf(got, sizeof got, "%g", v.d);
        break;
      default:
        std::snprintf(got, sizeof got, "%s", v.s ? v.s : "(null)");
        break;
    }
    EXPECT_STREQ(f.value, got);
  }
  GDBClose(fp);
}

TEST_F(SQDDriver, ArcsCirclesAndLinesFromTheElementsAfterThem) {
  FILE* fp = GDBOpen(dir_.file("map.001").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* five = GDBGetLayer(fp, 2);
  ASSERT_NE(nullptr, five);
  int arc = GDBGetNext(five, GDBGetFirst(five));
  // Clockwise from (110, 200) to (100, 190) in whole degrees.
  std::vector<GDBVertex> v = Vertices(five, arc);
  ASSERT_EQ(91u, v.size());
  EXPECT_EQ(110, v[0].x);
  EXPECT_NEAR(100 + 10 * std::cos(-45 * M_PI / 180), v[45].x, 1e-9);
  EXPECT_NEAR(200 + 10 * std::sin(-45 * M_PI / 180), v[45].y, 1e-9);
  EXPECT_NEAR(190, v[90].y, 1e-9);
  // The circle of radius 5 from (105, 200): 360 steps back to its start.
  int circle = arc;
  for (int k = 0; k < 3; ++k) circle = GDBGetNext(five, circle);
  v = Vertices(five, circle);
  ASSERT_EQ(361u, v.size());
  EXPECT_EQ(105, v[0].x);
  EXPECT_NEAR(105, v[360].x, 1e-9);
  EXPECT_NEAR(205, v[90].y, 1e-9);
  // The line takes the points of the two elements after it.
  GDBLayer_t* nine = GDBGetLayer(fp, 3);
  ASSERT_NE(nullptr, nine);
  v = Vertices(nine, GDBGetFirst(nine));
  ASSERT_EQ(2u, v.size());
  EXPECT_EQ(101, v[0].x);
  EXPECT_EQ(204, v[1].y);
  GDBClose(fp);
}

TEST_F(SQDDriver, WhatIsNotASetIsRefused) {
  EXPECT_EQ(nullptr, GDBOpen(dir_.file("map.001").c_str(), "r+"));
  WriteFile(dir_.file("other.001"), "ETYP=PG ENUM=1 EB=1\n");
  EXPECT_EQ(nullptr, GDBOpen(dir_.file("other.001").c_str(), "r"));
  // Coordinates given only as coded tokens cannot be read.
  WriteFile(dir_.file("hex.001"), "ETYP=GV\nETYP=PG ENUM=01 EB=1\nX M4000000000000000\nY M4000000000000000\n");
  FILE* fp = GDBOpen(dir_.file("hex.001").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(nullptr, layer);
  EXPECT_EQ(nullptr, GDBGetShapeRef(layer, 0));
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("only hex coordinates")) << IMPErrString();
  GDBClose(fp);
}

}  // namespace

}  // namespace sicad_test
