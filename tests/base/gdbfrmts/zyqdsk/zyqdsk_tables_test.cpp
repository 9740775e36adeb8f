// Lookup and pseudo-colour table segments: the bytes of the classic forms,
// the text of the break-point forms, and the checks every call makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_tables_test {

namespace {

// Writes lookup and pseudo-colour tables through the driver and checks the stored characters with
// zyqtest::File, then reads the tables back from a handle opened anew. Classic tables have a fixed
// size of four characters per entry, while break-point tables are texts whose length decides how
// many blocks the segment takes. The file must be closed or synced before its raw bytes are looked
// at. The last test feeds wrong segments, codes, handles and a short text to the same calls and
// expects a trapped error from each.
TEST(ZyqdskTables, ClassicTablesAreFourCharacterFields) {
  TempDir dir;
  const std::string path = dir.file("t.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  const int lut = IDBSegCreate(fp, "LUT", "", 170, 0);
  const int pct = IDBSegCreate(fp, "PCT", "", 171, 0);
  uint8_t table[768];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  // Entry 17 would be 238 by the formula; 255 makes its field at byte 17 * 4 = 68 stand out from
  // its neighbours.
  table[17] = 255;
  ASSERT_TRUE(IMPTrap([&] { IDBLutIO(fp, 1, lut, table); })) << imp_errstring;
  for (int i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>(i * 7);
  // The first entries of the three colour planes get distinct values. With 256 entries of four
  // characters per plane, they land at bytes 0, 1024 and 2048.
  table[0] = 10;
  table[256] = 20;
  table[512] = 30;
  ASSERT_TRUE(IMPTrap([&] { IDBPctIO(fp, 1, pct, table); })) << imp_errstring;
  IDBClose(fp);

  const std::string l = zyqtest::File(path).dataArea(lut), p = zyqtest::File(path).dataArea(pct);
  ASSERT_EQ(l.size(), 1024u);
  EXPECT_EQ(l.substr(68, 4), " 255");
  EXPECT_EQ(l.substr(0, 8), " 255 254");
  ASSERT_EQ(p.size(), 3072u);
  EXPECT_EQ(p.substr(0, 4), "  10");
  EXPECT_EQ(p.substr(1024, 4), "  20");
  EXPECT_EQ(p.substr(2048, 4), "  30");

  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  uint8_t back[768];
  ASSERT_TRUE(IMPTrap([&] { IDBPctIO(fp, 0, pct, back); }));
  EXPECT_EQ(std::memcmp(back, table, 768), 0);
  ASSERT_TRUE(IMPTrap([&] { IDBLutIO(fp, 0, lut, back); }));
  EXPECT_EQ(back[17], 255);
  EXPECT_EQ(back[200], 55);
  IDBClose(fp);
}

TEST(ZyqdskTables, BreakPointTextsRoundTrip) {
  TempDir dir;
  const std::string path = dir.file("b.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  const int lut = IDBSegCreate(fp, "BLUT", "", 172, 0);
  const int pct = IDBSegCreate(fp, "BPCT", "", 173, 0);
  const int empty = IDBSegCreate(fp, "EMPTY", "", 172, 0);

  GDBLutBreakPoint points[] = {{0, 0}, {255, 127.5}};
  GDBLutBreakPoint* pp = points;
  int kind = 1, count = 2;
  // The write goes through a pointer to the caller's array, which here lives on the stack. On
  // reading, the same argument receives an allocated array that the caller must free.
  ASSERT_TRUE(IMPTrap([&] { IDBBreakPointLutIO(fp, 1, lut, &kind, &count, &pp); })) << imp_errstring;
  GDBPctBreakPoint entries[] = {{-1, 0, 0, 0}, {0.25, 10, 20, 30}, {300, 255, 254, 253}};
  GDBPctBreakPoint* pe = entries;
  count = 3;
  ASSERT_TRUE(IMPTrap([&] { IDBBreakPointPctIO(fp, 1, pct, &kind, &count, &pe); })) << imp_errstring;
  IDBClose(fp);

  // A point of two whole numbers is written short, as "0 0". In the second point 127.5 is not
  // whole, and so 255 beside it takes the long form as well. In the colour table below, the choice
  // shows per entry: 0.25 is long, -1 and 300 are short.
  const std::string text = "1 2 0 0" + std::string(MkName(" %24.15e %24.15e", 255.0, 127.5));
  const std::string l = zyqtest::File(path).dataArea(lut);
  ASSERT_EQ(l.size(), 512u);
  EXPECT_EQ(l.substr(0, text.size()), text);
  EXPECT_EQ(l.substr(text.size()), std::string(512 - text.size(), '\0'));
  const std::string p = zyqtest::File(path).dataArea(pct);
  EXPECT_EQ(std::string(p.c_str()),
            "1 3 -1 0 0 0" + std::string(MkName(" %24.15lf", 0.25)) + " 10 20 30 300 255 254 253");

  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLutBreakPoint* readPoints = nullptr;
  // Neither value is -7 in the file, so both must have been set by the read.
  kind = count = -7;
  ASSERT_TRUE(IMPTrap([&] { IDBBreakPointLutIO(fp, 0, lut, &kind, &count, &readPoints); }));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(readPoints[1].input, 255.0);
  EXPECT_EQ(readPoints[1].output, 127.5);
  std::free(readPoints);
  GDBPctBreakPoint* readEntries = nullptr;
  ASSERT_TRUE(IMPTrap([&] { IDBBreakPointPctIO(fp, 0, pct, &kind, &count, &readEntries); }));
  ASSERT_EQ(count, 3);
  EXPECT_EQ(readEntries[1].value, 0.25);
  EXPECT_EQ(readEntries[2].value, 300.0);
  EXPECT_EQ(readEntries[2].blue, 253);
  std::free(readEntries);
  // An empty data area: no points.
  readPoints = points;
  // Count and pointer start out non-empty, so the zero and the null below have to come from the
  // call.
  count = 5;
  ASSERT_TRUE(IMPTrap([&] { IDBBreakPointLutIO(fp, 0, empty, &kind, &count, &readPoints); }));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(readPoints, nullptr);
  IDBClose(fp);
}

TEST(ZyqdskTables, BreakPointTextsTakeWholeBlocksWithRoomForTheTerminator) {
  TempDir dir;
  const std::string path = dir.file("n.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  // "1 nn" then " 1 D" per point, the digits of D making up the length.
  struct Case {
    int length;
    int points;
    int blocks;
  } cases[] = {{256, 30, 1}, {257, 30, 2}, {512, 60, 2}};
  for (const Case& c : cases) {
    // For length 256 with 30 points, "1 30" takes 4 characters and the blanks and ones take 90,
    // which leaves 162 digits: 12 points get six and 18 get five.
    const int digits = c.length - 4 - 3 * c.points;
    std::vector<GDBLutBreakPoint> pts;
    for (int i = 0; i < c.points; ++i) {
      const int k = digits / c.points + (i < digits % c.points ? 1 : 0);
      // Ten to the power k - 1 is a whole number of exactly k digits.
      pts.push_back({1, std::pow(10.0, k - 1)});
    }
    int kind = 1, count = c.points;
    const int s = IDBSegCreate(fp, "BLUT", "", 172, 0);
    GDBLutBreakPoint* p = pts.data();
    ASSERT_TRUE(IMPTrap([&] { IDBBreakPointLutIO(fp, 1, s, &kind, &count, &p); })) << imp_errstring;
    // The file stays open for the next case, so its data must be flushed before it is read from
    // outside.
    IDBSync(fp);
    const std::string d = zyqtest::File(path).dataArea(s);
    // The step from one block to two comes between 256 and 257 characters, well before a 512-byte
    // block is full.
    EXPECT_EQ(d.size(), static_cast<size_t>(c.blocks) * 512) << c.length;
    EXPECT_EQ(std::strlen(d.c_str()), static_cast<size_t>(c.length));
  }
  IDBClose(fp);
}

TEST(ZyqdskTables, ChecksAndDamagedTexts) {
  TempDir dir;
  const std::string path = dir.file("e.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  const int lut = IDBSegCreate(fp, "LUT", "", 170, 0);
  const int text = IDBSegCreate(fp, "BLUT", "", 172, 0);
  // A text announcing more points than it holds.
  std::vector<char> block(512, '\0');
  std::memcpy(block.data(), "1 3 0 0 1 1", 11);
  // The block is stored directly as segment data, because the break-point call would write a text
  // whose count matches its points.
  IDBSegIO(fp, text, 1, 1, block.data(), 1);
  IDBClose(fp);

  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  uint8_t table[256] = {};
  int kind = 0, count = 0;
  GDBLutBreakPoint* points = nullptr;
  zyqtest::ExpectFailures({
      {"another type", [&] { IDBLutIO(fp, 0, text, table); }, 20, "segnum"},
      {"no segment", [&] { IDBPctIO(fp, 0, 99, table); }, 20, "segnum"},
      {"func 2", [&] { IDBLutIO(fp, 2, lut, table); }, 43, "func"},
      {"read-only", [&] { IDBLutIO(fp, 1, lut, table); }, 46, "idb_fp"},
      {"not a file", [&] { IDBLutIO(stdin, 0, lut, table); }, 46, "idb_fp"},
      {"short text", [&] { IDBBreakPointLutIO(fp, 0, text, &kind, &count, &points); }, 177, ""},
  });
  // A failed read must not hand out a partly filled array.
  EXPECT_EQ(points, nullptr);
  IDBClose(fp);
}

}  // namespace

}  // namespace zyqdsk_tables_test
