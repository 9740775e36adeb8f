// Arc/Info INFO tables: the INFO directory's pointer and item files, item
// layouts and values of every type, on a coverage written byte by byte.
#include "base/gdbfrmts/info/info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace info_test {

namespace {

// The pointer is tested first because a std::string cannot be built from a null one; with no error
// recorded the text is empty.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// One column of the table. Positions count from 1, so a 4-byte item at 1 is followed by one at 5,
// and decimals is -1 where the tests give no decimal count.
struct ItemDef {
  const char* name;
  int width, position, outputWidth, decimals, type;
};

// High byte first, whatever the host's order: 256 becomes 01 00 and -1 becomes FF FF. The braces
// build the string from two chars, so a zero byte does not end it.
std::string Be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }

// Lays out the item file as one 144-byte entry per column, in the order given. Bytes that are not
// filled in here stay zero.
std::string Items(const std::vector<ItemDef>& items) {
  std::string out;
  for (const ItemDef& d : items) {
    std::string item(144, '\0');
    std::string name = d.name;
    // Fixes the name at 16 bytes, blank padded or cut, so that the replace below cannot change the
    // entry's length and shift the numbers after it.
    name.resize(16, ' ');
    item.replace(0, 16, name);
    item.replace(16, 2, Be16(d.width));
    item.replace(20, 2, Be16(d.position));
    item.replace(26, 2, Be16(d.outputWidth));
    item.replace(28, 2, Be16(d.decimals));
    item.replace(30, 2, Be16(d.type));
    out += item;
  }
  return out;
}

// A coverage folder "cov" with its table "aat.adf" and the INFO folder
// beside it naming the table in arc0007.dat.
struct INF : ::testing::Test {
  // Makes everything but the item file arc0007.nit and the table itself, which each test writes to
  // suit its layout. The folders have to exist before files are written into them.
  void SetUp() override {
    INFRegister();
    mkdir(dir.file("cov").c_str(), 0755);
    mkdir(dir.file("info").c_str(), 0755);
    WriteFile(dir.file("info/arc.dir"), "");
    std::string pointer = "../cov/aat.adf";
    // The pointer is a fixed 80-byte field, blank filled after the path.
    pointer.resize(80, ' ');
    WriteFile(dir.file("info/arc0007.dat"), pointer);
  }
  TempDir dir;
  IMPFatalScope trappable;
};

}  // namespace

TEST_F(INF, ItemsOfEveryTypeReadFromTheirPlaces) {
  // Types 5 and 3 are to come out as integers, 2 as a string and 6 as a double. The last item
  // starts at 38 and is 4 wide, so the items end at byte 41.
  WriteFile(dir.file("info/arc0007.nit"), Items({{"ID", 4, 1, 5, -1, 5},
                                                 {"COUNT", 11, 5, 11, -1, 3},
                                                 {"NAME", 20, 16, 20, -1, 2},
                                                 {"SHORT", 2, 36, 6, -1, 5},
                                                 {"F", 4, 38, 8, 2, 6}}));
  // The lengths are spelled out because the binary values contain zero bytes. Numbers are
  // big-endian: 00 00 01 00 is 256, FF FE is -2 and 3F 80 00 00 is the float 1.0.
  std::string r1 = std::string("\x00\x00\x01\x00", 4) + "         42" + "ROAD                " +
                   std::string("\xFF\xFE", 2) + std::string("\x3F\x80\x00\x00", 4);
  std::string r2 = std::string("\xFF\xFF\xFF\xFF", 4) + "        -17" + "RIVER OF A NAME     " +
                   std::string("\x00\x05", 2) + std::string("\xC0\x00\x00\x00", 4);
  // 41 bytes of items, made even.
  r1 += '\0';
  r2 += '\0';
  ASSERT_EQ(r1.size(), 42u);
  // Two records of 42 bytes and 7 more make 91 bytes, which hold two whole records.
  WriteFile(dir.file("cov/aat.adf"), r1 + r2 + "partial");
  const std::string path = dir.file("cov/aat.adf");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  EXPECT_EQ(fp2type(fp), INF_FORMAT);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_TRUE(layer);
  ASSERT_EQ(GDBGetNumFields(layer), 5);
  const int types[] = {GDB_FIELD_INTEGER, GDB_FIELD_INTEGER, GDB_FIELD_STRING, GDB_FIELD_INTEGER, GDB_FIELD_DOUBLE};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GDBGetFieldType(layer, i), types[i]) << i;
  std::vector<int> ids;
  // Record ids start at 1, and -1 ends the walk.
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));  // the partial record is not counted
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 0)->i, 256);
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 1)->i, 42);
  // The padding blanks of the 20-byte item are dropped, while the blanks inside "RIVER OF A NAME"
  // below stay.
  EXPECT_STREQ(GDBGetFieldValue(layer, 1, 2)->s, "ROAD");
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 3)->i, -2);
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 4)->d, 1.0);
  EXPECT_EQ(GDBGetFieldValue(layer, 2, 0)->i, -1);
  EXPECT_EQ(GDBGetFieldValue(layer, 2, 1)->i, -17);
  EXPECT_STREQ(GDBGetFieldValue(layer, 2, 2)->s, "RIVER OF A NAME");
  EXPECT_EQ(GDBGetFieldValue(layer, 2, 4)->d, -2.0);
  GDBClose(fp);
}

// The record of items at 1 (4 bytes), 5 (11) and 16 (20) is 36 bytes: 35
// made even.
TEST_F(INF, RecordSizeIsRoundedUpToEven) {
  WriteFile(dir.file("info/arc0007.nit"),
            Items({{"A", 4, 1, 4, -1, 5}, {"B", 11, 5, 11, -1, 3}, {"C", 20, 16, 20, -1, 2}}));
  // 108 bytes are three records of 36. Only the ids are compared, so plain blanks do as contents.
  WriteFile(dir.file("cov/aat.adf"), std::string(36 * 3, ' '));
  const std::string path = dir.file("cov/aat.adf");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  std::vector<int> ids;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  GDBClose(fp);
}

// Three tables cover the cases: aat.adf has a pointer and an item file, other.adf has no pointer,
// and stk.adf has a pointer in arc0008.dat but no arc0008.nit.
TEST_F(INF, TheProbeFindsTheEntryAndTheOpenKeepsThePrefixedName) {
  WriteFile(dir.file("info/arc0007.nit"), Items({{"A", 4, 1, 4, -1, 5}}));
  WriteFile(dir.file("cov/aat.adf"), std::string(8, '\0'));
  WriteFile(dir.file("cov/other.adf"), std::string(8, '\0'));
  WriteFile(dir.file("cov/stk.adf"), std::string(8, '\0'));
  std::string pointer = "../cov/stk.adf";
  pointer.resize(80, ' ');
  WriteFile(dir.file("info/arc0008.dat"), pointer);
  const GDBInfo_s* info = GDBGetFormatInfo(INF_FORMAT);
  const std::string aat = dir.file("cov/aat.adf"), other = dir.file("cov/other.adf"), stk = dir.file("cov/stk.adf");
  const std::string prefixed = "INF:" + aat;
  struct Case {
    int kind;
    const char* path;
    int want;
  } cases[] = {{GDB_PROBE_FILE, aat.c_str(), 1},
               {GDB_PROBE_FILE, other.c_str(), 0},
               {GDB_PROBE_FILE, stk.c_str(), 0},
               {GDB_PROBE_MISSING, prefixed.c_str(), 1},
               {GDB_PROBE_MISSING, aat.c_str(), 0}};
  for (const Case& c : cases) {
    // The other members stay null or zero, so the answer has to come from the kind, the path and
    // the files on disk.
    GDBTestInfo probe{c.kind, c.path, nullptr, 0, nullptr, 0};
    EXPECT_EQ(info->Test(&probe), c.want) << c.path;
  }
  // The item file's name is worked out from the pointer file's, arc0008.dat giving arc0008.nit,
  // even though no such file exists.
  EXPECT_EQ(TakeText(INFFindItemFile(stk.c_str())), dir.file("cov") + "/../info/arc0008.nit");
  FILE* fp = info->Open(prefixed.c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  // The file table keeps the name as it was passed, with its "INF:" prefix.
  EXPECT_EQ(std::string(fp2filename(fp)), prefixed);
  info->Close(fp);
  EXPECT_FALSE(info->Open(other.c_str(), "r"));
  EXPECT_NE(ErrText().find("Unable to find an entry within INFO"), std::string::npos) << ErrText();
}

}  // namespace info_test
