// VPF tables and libraries written byte by byte: header parsing, row
// positions and values, and a library read as coverages through the open.
#include "base/gdbfrmts/vpf/vpf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/vpf/vpftable.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"
#include "vpfwriter.h"

namespace vpf_test {

namespace {

using namespace vpfwriter;

// A row takes 4 bytes for ID and 20 for NAME, 24 in all. The leading L stands for least
// significant byte first; the byte order test swaps it for M.
const char kRoads[] = "L;Roads;-;ID=I,1,P,Row id,-,-,-,:NAME=T,20,N,Name,-,-,-,:;";

}  // namespace

TEST(VPFTable, HeadersDeclareColumnsOrFail) {
  TempDir dir;
  struct Case {
    const char* header;
    int fields;        // -1: the open fails
    int recordLength;  // when it opens
    const char* told;  // text on the error stream
  } cases[] = {
      {kRoads, 2, 24, ""},
      {"L;Roads;-;id=I,1,P,Row id,-,-,-,:;", -1, 0, "No 'ID' in header definition."},
      {"L;Roads;-;ID=I,1,P,Row id,-,:;", 1, 4, "old table definition for < T >"},
      {"L;Roads;-;ID=I,1,P,Row id,-,-,-,:V=Q,1,N,x,-,-,-,:;", -1, 0, "no such type < Q >"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::string path = dir.file("t");
    // 48 bytes make two rows of the 24-byte kRoads layout. Their content doesn't matter, because
    // no value is decoded here.
    WriteFile(path, Table(c.header, std::string(48, 'a')));
    // Header complaints are printed during the open, so only that call is captured.
    testing::internal::CaptureStderr();
    VPFTable_t t = vpf_open_table(path.c_str(), 1, "rb", nullptr);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    // A failed open still returns a table by value, with status 0 and no file. Fetching from it
    // must give null, and releasing it must work.
    if (c.fields < 0) {
      EXPECT_EQ(t.status, 0);
      EXPECT_EQ(t.fp, nullptr);
      EXPECT_EQ(vpf_fetch_row(1, t), nullptr);  // nothing is read from a header that failed
      vpf_release_table(&t);
      continue;
    }
    ASSERT_EQ(t.status, 1);
    EXPECT_EQ(t.fieldCount, c.fields);
    EXPECT_EQ(t.recordLength, c.recordLength);
    EXPECT_EQ(t.indexStorage, 3);
    EXPECT_STREQ(t.fields[0].name, "ID");
    // A '-' in the header means that the column has no such entry, so it comes back as null and
    // not as the text "-".
    EXPECT_EQ(t.fields[0].tdxName, nullptr);
    EXPECT_EQ(t.fields[0].narrative, nullptr);
    if (c.fields == 2) {
      EXPECT_STREQ(t.fields[1].name, "NAME");
      EXPECT_EQ(t.fields[1].count, 20);
      EXPECT_STREQ(t.description, "Roads");
      EXPECT_EQ(t.rowCount, 2);
    }
    // The old-definition message comes once per table.
    size_t first = told.find("old table");
    // The second search starts one character past the first hit, so it finds only a repeat.
    if (first != std::string::npos) EXPECT_EQ(told.find("old table", first + 1), std::string::npos);
    vpf_release_table(&t);
  }
}

TEST(VPFTable, RowsOfBothByteOrdersReadAlike) {
  TempDir dir;
  // Both versions hold the same two rows. Only the bytes of the integers swap, while the texts are
  // padded to the 20 characters of NAME: 11 + 9 and 4 + 16.
  auto rows = [](bool big) {
    Bytes b;
    b.big = big;
    b.I(1).T(std::string("Main street") + std::string(9, ' '));
    b.I(2).T(std::string("Side") + std::string(16, ' '));
    return b.b;
  };
  std::string little = dir.file("little"), big = dir.file("big");
  WriteFile(little, Table(kRoads, rows(false)));
  // The letter in the header and the byte order of the file must change together, because the
  // header length in front of the text is swapped as well.
  std::string mHeader = kRoads;
  mHeader[0] = 'M';
  WriteFile(big, Table(mHeader, rows(true), true));
  for (const std::string& path : {little, big}) {
    SCOPED_TRACE(path);
    // Both storage modes must give the same answers, whichever the caller asks for.
    for (int storage : {0, 1}) {
      VPFTable_t t = vpf_open_table(path.c_str(), storage, "rb", nullptr);
      ASSERT_EQ(t.status, 1);
      ASSERT_EQ(t.rowCount, 2);
      EXPECT_EQ(t.storage, storage);
      struct Case {
        int asked, id;
      } cases[] = {{0, 1}, {-3, 1}, {2, 2}, {9, 2}};
      // A row number outside the table is moved to the nearest end: 0 and -3 read row 1, and 9
      // reads row 2 of two.
      for (const Case& c : cases) {
        int32_t id = 0, n = 0;
        // A single number is stored through the pointer and the return is null. Texts and arrays
        // come back as a buffer that the caller frees, as with NAME below.
        EXPECT_EQ(vpf_cell_value(0, c.asked, t, &id, &n), nullptr);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(n, 1);
      }
      char* name = static_cast<char*>(vpf_named_value("NAME", 2, t, nullptr, nullptr));
      ASSERT_NE(name, nullptr);
      // The padding belongs to the value: a fixed text keeps its trailing blanks.
      EXPECT_EQ(std::string(name), "Side" + std::string(16, ' '));
      std::free(name);
      EXPECT_EQ(vpf_column_index("name", t), -1);  // names match exactly
      vpf_release_table(&t);
    }
  }
}

TEST(VPFTable, VariableRowsUseTheirIndex) {
  TempDir dir;
  char name[64];
  // The last letter before any dot becomes an x in the same case. In the same way the table "edg"
  // below finds its index in "edx".
  vpf_index_name("fac", name, sizeof name);
  EXPECT_STREQ(name, "fax");
  vpf_index_name("FAC.;1", name, sizeof name);
  EXPECT_STREQ(name, "FAX.;1");

  // A '*' in place of a count means that each row stores its own count ahead of the values. COORDS
  // and LABEL both do, so rows differ in length and need the index.
  const std::string header = "L;Edges;-;ID=I,1,P,Row id,-,-,-,:COORDS=C,*,N,xy,-,-,-,:LABEL=T,*,N,l,-,-,-,:;";
  std::vector<std::string> rows;
  Bytes r1;
  // The row takes 4 + 4 + 16 + 4 + 3 = 31 bytes, and the next one 21. The explicit length 3 keeps
  // the text from ending at its NUL.
  r1.I(1).I(2).F(1).F(2).F(3).F(4).I(3).T(std::string("a\0b", 3));
  rows.push_back(r1.b);
  Bytes r2;
  r2.I(2).I(1).F(5).F(6).I(1).T("c");
  rows.push_back(r2.b);
  std::string path = dir.file("edg");
  WriteFile(path, Table(header, rows[0] + rows[1]));
  // Rows start after the 4-byte length and the header text, hence the + 4. An index built with
  // another offset would point into the wrong bytes.
  WriteFile(dir.file("edx"), Index(static_cast<int32_t>(header.size()) + 4, rows));
  VPFTable_t t = vpf_open_table(path.c_str(), 1, "rb", nullptr);
  ASSERT_EQ(t.status, 1);
  // With no common row length the table reports -1, and the row count comes from the index.
  EXPECT_EQ(t.recordLength, -1);
  EXPECT_EQ(t.rowCount, 2);
  int32_t n = 0;
  float* xy = static_cast<float*>(vpf_cell_value(1, 1, t, nullptr, &n));
  ASSERT_NE(xy, nullptr);
  // The count is in coordinate pairs, not floats. Two pairs are four floats, so xy[3] is the y of
  // the second.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(xy[3], 4.0f);
  std::free(xy);
  char* label = static_cast<char*>(vpf_cell_value(2, 1, t, nullptr, &n));
  EXPECT_STREQ(label, "a");  // a stored NUL ends the text
  std::free(label);
  vpf_release_table(&t);

  // A row count beyond the file is damage: the row is refused, not allocated.
  Bytes bad;
  // At 8 bytes a pair this count asks for 17,179,869,056 bytes, more than 32 bits can hold, so the
  // size has to be checked before it is used.
  bad.I(1).I(0x7FFFFFF0);
  WriteFile(path, Table(header, bad.b));
  WriteFile(dir.file("edx"), Index(static_cast<int32_t>(header.size()) + 4, {bad.b}));
  t = vpf_open_table(path.c_str(), 1, "rb", nullptr);
  // The header and index are still sound, so the open succeeds and the damage shows only when the
  // row is fetched.
  ASSERT_EQ(t.status, 1);
  EXPECT_EQ(vpf_fetch_row(1, t), nullptr);
  vpf_release_table(&t);
}

// Damaged tables: every cut of a valid variable-length table and its
// index, and bytes flipped through both, open closed or read what they
// hold; nothing is read past the file.
TEST(VPFTable, DamagedTablesAreRefusedOrReadSafely) {
  TempDir dir;
  const std::string header = "L;Edges;-;ID=I,1,P,Row id,-,-,-,:COORDS=C,*,N,xy,-,-,-,:KEY=K,1,N,k,-,-,-,:;";
  std::vector<std::string> rows;
  for (int i = 0; i < 3; ++i) {
    Bytes r;
    // The key's first byte is 11 10 00 00 in pairs of bits: a 4-byte part, a 2-byte part and two
    // absent ones. The integer 7 and the two bytes after it are those parts.
    r.I(i + 1).I(2).F(1).F(2).F(3).F(4).T(std::string("\xE0", 1)).I(7).T(std::string("\x01\x02", 2));
    rows.push_back(r.b);
  }
  const std::string table = Table(header, rows[0] + rows[1] + rows[2]);
  const std::string index = Index(static_cast<int32_t>(header.size()) + 4, rows);
  // Rewrites both files, then reads each cell of each row in both storage modes. It expects no
  // particular values: a damaged table passes if every call returns.
  auto readAll = [&](const std::string& t, const std::string& x) {
    WriteFile(dir.file("edg"), t);
    WriteFile(dir.file("edx"), x);
    for (int storage : {0, 1}) {
      testing::internal::CaptureStderr();
      VPFTable_t v = vpf_open_table(dir.file("edg").c_str(), storage, "rb", nullptr);
      for (int r = 1; v.status == 1 && r <= v.rowCount; ++r) {
        VPFRow_t row = vpf_fetch_row(r, v);
        // A refused row is null, so its columns are skipped, yet it still goes through
        // vpf_free_row.
        for (int c = 0; row && c < v.fieldCount; ++c) {
          char value[64];
          int32_t n = 0;
          // Single values land in the local buffer and arrays come back allocated. Freeing the
          // return covers both, since free accepts null.
          std::free(vpf_row_value(c, row, v, value, &n));
        }
        vpf_free_row(row, v);
      }
      vpf_release_table(&v);
      // The text is thrown away, but the capture must be ended in each round because gtest allows
      // only one at a time.
      testing::internal::GetCapturedStderr();
    }
  };
  readAll(table, index);
  // Cut 0 is an empty file. The table is cut at every third byte to limit the work, the shorter
  // index at every byte.
  for (size_t cut = 0; cut < table.size(); cut += 3) readAll(table.substr(0, cut), index);
  for (size_t cut = 0; cut < index.size(); ++cut) readAll(table, index.substr(0, cut));
  for (size_t at = 0; at < table.size(); ++at) {
    std::string t = table;
    t[at] = static_cast<char>(t[at] ^ 0xFF);
    readAll(t, index);
  }
  for (size_t at = 0; at < index.size(); ++at) {
    std::string x = index;
    // The mask 0x7F leaves the top bit alone, so numbers stay positive and become huge: a row
    // count of 3 with its highest byte flipped reads as 0x7F000003.
    x[at] = static_cast<char>(x[at] ^ 0x7F);
    readAll(table, x);
  }
}

TEST(VPFTable, WrittenRowsReadBack) {
  TempDir dir;
  std::string path = dir.file("roads");
  // Only a table being created takes a definition. The read below passes none and gets its columns
  // from the file.
  char definition[] = "L;Roads;-;ID=I,1,P,Row id,-,-,-,:NAME=T,*,N,Name,-,-,-,:;";
  VPFTable_t t = vpf_open_table(path.c_str(), 1, "w+b", definition);
  ASSERT_EQ(t.status, 1);
  VPFRow_t row = vpf_new_row(t);
  int32_t id = 7;
  EXPECT_EQ(text2vpf(0, row, t, &id, 1), 0);
  EXPECT_EQ(text2vpf(0, row, t, &id, 2), -1);  // the declared count holds
  EXPECT_EQ(text2vpf(1, row, t, "x\0y", 3), 0);
  EXPECT_EQ(write_next_row(row, &t), 0);
  vpf_free_row(row, t);
  // Released before the file is probed and opened again, so the values read below have been
  // through the file.
  vpf_release_table(&t);
  EXPECT_EQ(vpf_is_table_file(path.c_str()), 1);

  VPFTable_t back = vpf_open_table(path.c_str(), 1, "rb", nullptr);
  ASSERT_EQ(back.status, 1);
  ASSERT_EQ(back.rowCount, 1);
  int32_t n = 0;
  char* name = static_cast<char*>(vpf_cell_value(1, 1, back, nullptr, &n));
  EXPECT_STREQ(name, "x y");  // NULs are written as blanks
  std::free(name);
  vpf_release_table(&back);
}

TEST(VPFDriver, WindowTestTakesMeridianCrossingBoxesEastward) {
  // Window and box are each given as west, south, east, north. A box whose east is less than its
  // west gets 360 added to the east, so -170 becomes 190.
  struct Case {
    double w[4], b[4];
    int meets;
  } cases[] = {
      {{175, 0, 178, 10}, {170, -5, -170, 20}, 1},  // box 170..190
      {{0, 0, 10, 10}, {5, 5, 6, 6}, 1},            // box inside
      {{0, 0, 10, 10}, {10, 10, 20, 20}, 1},        // corner on the edge
      {{0, 0, 10, 10}, {-5, 4, 15, 6}, 0},          // a crossing without corners
  };
  for (const Case& c : cases)
    EXPECT_EQ(VPFWindowMeets(c.w[0], c.w[1], c.w[2], c.w[3], c.b[0], c.b[1], c.b[2], c.b[3]), c.meets);
}

// Builds a small database on disk with a world-wide BROWSE and one library, LIB, that crosses the
// 180 degree meridian. LIB lists two coverages, HYDRO and POLIT, kept in the folders HY and PO,
// and has a single tile. The tests open it by folder and window, and their expected numbers come
// straight from the rows written here.
class VPFLibrary : public testing::Test {
 protected:
  void SetUp() override {
    VPFRegister();
    db = dir.path() + "/db";
    // Folders come before files. MakeDirs creates each parent on the way, so db and LIB need no
    // calls of their own.
    MakeDirs(db + "/LIB/tileref");
    MakeDirs(db + "/BROWSE");
    MakeDirs(db + "/LIB/HY/A/B");
    MakeDirs(db + "/LIB/PO/A/B");
    WriteFile(db + "/dht", Table("L;Database;-;ID=I,1,P,Row id,-,-,-,:;", ""));
    const std::string lat =
        "L;Libraries;-;ID=I,1,P,Row id,-,-,-,:LIBRARY_NAME=T,8,N,Name,-,-,-,:XMIN=F,1,N,x,-,-,-,:"
        "YMIN=F,1,N,y,-,-,-,:XMAX=F,1,N,x,-,-,-,:YMAX=F,1,N,y,-,-,-,:;";
    Bytes rows;
    // Names are filled up to eight characters by hand, because the column is T,8 and a shorter
    // text would shift every number after it.
    rows.I(1).T("BROWSE  ").F(-180).F(-90).F(180).F(90);
    rows.I(2).T("LIB     ").F(170).F(-10).F(-170).F(10);
    WriteFile(db + "/lat", Table(lat, rows.b));
    Bytes cat;
    cat.I(1).T("HYDRO   ").I(2).T("POLIT   ");
    WriteFile(db + "/LIB/cat", Table("L;Coverages;-;ID=I,1,P,Row id,-,-,-,:NAME=T,8,N,n,-,-,-,:;", cat.b));
    Bytes fbr;
    // The tile covers 170 to 179 east and 10 degrees either side of the equator. Its row id ties
    // it to the name in tileref.aft.
    fbr.I(1).F(170).F(-10).F(179).F(10);
    WriteFile(db + "/LIB/tileref/fbr", Table("L;Faces;-;ID=I,1,P,Row id,-,-,-,:XMIN=F,1,N,x,-,-,-,:YMIN=F,1,N,y,-,-,-,:"
                                             "XMAX=F,1,N,x,-,-,-,:YMAX=F,1,N,y,-,-,-,:;",
                                             fbr.b));
    Bytes aft;
    // The table spells the tile path with a backslash, while the files are under A/B.
    aft.I(1).T("A\\B     ");
    WriteFile(db + "/LIB/tileref/tileref.aft",
              Table("L;Tiles;-;ID=I,1,P,Row id,-,-,-,:TILE_NAME=T,8,N,n,-,-,-,:;", aft.b));
    const std::string end = "L;Nodes;-;ID=I,1,P,Row id,-,-,-,:FEATURE=I,1,N,f,-,-,-,:COORD=C,1,N,xy,-,-,-,:;";
    Bytes nodes;
    // Two nodes at (175, 1) and (176, 2). Their FEATURE numbers 1 and 2 lead to the rows of
    // HYpoint.pft, where the attribute is found.
    nodes.I(1).I(1).F(175).F(1).I(2).I(2).F(176).F(2);
    WriteFile(db + "/LIB/HY/A/B/end", Table(end, nodes.b));
    const std::string edg = "L;Edges;-;ID=I,1,P,Row id,-,-,-,:FEATURE=I,1,N,f,-,-,-,:COORDS=C,*,N,xy,-,-,-,:;";
    std::vector<std::string> edges;
    for (int i = 0; i < 3; ++i) {
      Bytes e;
      // Edge i runs from (171, i) to (172, i + 1) and belongs to feature i + 1, so the third one
      // ends at y = 3.
      e.I(i + 1).I(i + 1).I(2).F(171).F(i).F(172).F(i + 1);
      edges.push_back(e.b);
    }
    WriteFile(db + "/LIB/HY/A/B/edg", Table(edg, edges[0] + edges[1] + edges[2]));
    WriteFile(db + "/LIB/HY/A/B/edx", Index(static_cast<int32_t>(edg.size()) + 4, edges));
    WriteFile(db + "/LIB/PO/A/B/edg", Table(edg, edges[0] + edges[1]));
    // This coverage has only the first two edges, and its index must list exactly those rows.
    WriteFile(db + "/LIB/PO/A/B/edx", Index(static_cast<int32_t>(edg.size()) + 4, {edges[0], edges[1]}));
    Bytes pft;
    pft.I(1).I(0).I(1000).I(2).I(0).I(99999);
    WriteFile(db + "/LIB/HY/HYpoint.pft",
              Table("L;Points;-;ID=I,1,P,Row id,-,-,-,:X=I,1,N,x,-,-,-,:ELEV=I,1,N,e,-,-,-,:;", pft.b));
    Bytes lft;
    lft.I(1).I(3281).I(2).I(99999).I(3).I(0);
    WriteFile(db + "/LIB/HY/HYline.lft", Table("L;Lines;-;ID=I,1,P,Row id,-,-,-,:ELEV=I,1,N,e,-,-,-,:;", lft.b));
    Bytes po;
    po.I(1).I(10).I(2).I(5);
    WriteFile(db + "/LIB/PO/POline.lft", Table("L;Lines;-;ID=I,1,P,Row id,-,-,-,:KIND=I,1,N,k,-,-,-,:;", po.b));
  }
  // The folder is quoted and the window follows it, in the form the open expects.
  std::string Name(const char* window) const { return "\"" + db + "\" " + window; }
  TempDir dir;
  std::string db;
};

TEST_F(VPFLibrary, OpenRefusesBadNamesAndBrowse) {
  // One number short of a window: the name is refused as not ours, with 177.
  EXPECT_EQ(VPFOpen(Name("175 -1 178").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 177);
  EXPECT_EQ(VPFOpen(Name("175 -1 178 1").c_str(), "w"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
  // Only BROWSE meets this window: no library.
  EXPECT_EQ(VPFOpen(Name("-20 -1 -10 1").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 177);
  // The window is fine, but the folder doesn't exist, which gives a different error from a bad
  // name.
  EXPECT_EQ(VPFOpen(("\"" + dir.path() + "/none\" 175 -1 178 1").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 3);
}

TEST_F(VPFLibrary, CoveragesReadAsLayersWithAttributes) {
  // The window is sorted; 178..175 is the window 175..178.
  FILE* fp = GDBOpen(Name("178 1 175 -1").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp2type(fp), VPF_FORMAT);
  // Each coverage is one vector segment: 1 is HYDRO, 2 is POLIT, and -1 ends the walk.
  EXPECT_EQ(GDBSegNext(fp, 116, 0), 1);
  EXPECT_EQ(GDBSegNext(fp, 116, 1), 2);
  EXPECT_EQ(GDBSegNext(fp, 116, 2), -1);

  GDBVecInfo info{};
  ASSERT_EQ(VPFVectorInfo(fp, 0, 1, &info), 1);
  // Two nodes and three edges. The edges at 171 to 172 lie outside the window 175 to 178 and still
  // count, because the window chooses tiles and doesn't clip shapes.
  EXPECT_EQ(info.structureCount, 5);
  EXPECT_EQ(info.vertexCount, 2 + 6);
  EXPECT_STREQ(info.geosys, "LONG/LAT");
  const int n = 5;
  int counts[n], kinds[n], groups[n], attributes[n];
  double* pointers[n];
  double buffer[64];
  // The coordinates go into buffer, two doubles a vertex, and pointers[i] marks where structure i
  // starts. The pointers are good only as long as the buffer is.
  ASSERT_EQ(VPFVectorIO(&info, 0, 0, n, counts, kinds, groups, attributes, pointers, buffer, 64), 5);
  // Points come first as kind 2, then lines as kind 1. Elevations change from feet to whole metres
  // with the fraction dropped: 1000 gives 304.8, so 304, and 3281 gives 1000. A stored 99999
  // becomes -99999, and 0 stays 0.
  struct Expect {
    int kind, count, attribute;
    double x;
  } expect[] = {{2, 1, 304, 175}, {2, 1, -99999, 176}, {1, 2, 1000, 171}, {1, 2, -99999, 171}, {1, 2, 0, 171}};
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kinds[i], expect[i].kind);
    EXPECT_EQ(counts[i], expect[i].count);
    EXPECT_EQ(attributes[i], expect[i].attribute);
    EXPECT_EQ(pointers[i][0], expect[i].x);
  }
  EXPECT_EQ(pointers[4][3], 3.0);

  // Two reads give what one read gives; too small a buffer gives nothing.
  int a2[n];
  double* p2[n];
  double b2[64];
  ASSERT_EQ(VPFVectorIO(&info, 0, 0, 3, counts, kinds, groups, a2, p2, b2, 64), 3);
  // Carries on at structure 3 with every array moved along by three and the coordinates in the
  // second half of b2, so the first read's results stay intact.
  ASSERT_EQ(VPFVectorIO(&info, 0, 3, 2, counts + 3, kinds + 3, groups + 3, a2 + 3, p2 + 3, b2 + 32, 32), 2);
  for (int i = 0; i < n; ++i) EXPECT_EQ(a2[i], attributes[i]);
  EXPECT_EQ(p2[4][3], 3.0);
  // Structure 2 is a line of two vertices and needs four doubles, one more than the three on
  // offer.
  EXPECT_EQ(VPFVectorIO(&info, 0, 2, 1, counts, kinds, groups, a2, p2, b2, 3), 0);

  // The political coverage: a line whose feature value is 10 has 0.
  GDBVecInfo po{};
  ASSERT_EQ(VPFVectorInfo(fp, 0, 2, &po), 1);
  ASSERT_EQ(po.structureCount, 2);
  ASSERT_EQ(VPFVectorIO(&po, 0, 0, 2, counts, kinds, groups, attributes, pointers, buffer, 64), 2);
  EXPECT_EQ(attributes[0], 0);
  EXPECT_EQ(attributes[1], 5);

  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  int shapes = 0;
  // The layer view must find the same five shapes as the direct reads. The walk ends at id -1.
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ++shapes;
  EXPECT_EQ(shapes, 5);
  GDBClose(fp);
  EXPECT_FALSE(fpValidate(fp));
}

}  // namespace vpf_test
