// Binary coverages: arcs alone with their topology fields and node layer, polygons from id 2 with their arc lists,
// labels first when the path names them, the old layout refused, and NO_AIB; checked against GDAL's AVCBin reader.
#include "base/gdbfrmts/aib/aib.h"
#include "base/gdbfrmts/info/info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "layerwalk.h"
#include "testsupport.h"

namespace aib_test {

namespace {

// Gives the four bytes highest first whatever the machine's own order: 258 becomes 00 00 01 02.
// The value is made unsigned so that shifting a negative number, such as a reversed arc's, brings
// in no sign bits.
std::string Be32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<char>(u >> 24), static_cast<char>(u >> 16 & 0xFF), static_cast<char>(u >> 8 & 0xFF),
          static_cast<char>(u & 0xFF)};
}

// Carries over the bit pattern, not the number's value, so 1.0 becomes 3F 80 00 00.
std::string BeFloat(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return Be32(static_cast<int32_t>(u));
}

// A 100-byte header of a single-precision file holding `bytes` of records.
std::string Header(size_t bytes) {
  // The 16 zero bytes put the file length at offset 24. It counts 16-bit words and includes the
  // header: one 32-byte label gives (100 + 32) / 2 = 66.
  std::string h = Be32(9993) + Be32(1) + std::string(16, '\0') + Be32(static_cast<int32_t>((100 + bytes) / 2));
  h.resize(100, '\0');
  return h;
}

std::string File(const std::string& records) { return Header(records.size()) + records; }

// Builds one record: number, body length, then ids, nodes, polygons, vertex count and coordinates.
// The length is in 16-bit words and leaves out the number and itself: two vertices make a body of
// 24 + 16 = 40 bytes, stored as 20. The vertex count is half the size of xy, which must therefore
// hold whole pairs.
std::string Arc(int number, int id, int from, int to, int left, int right, const std::vector<float>& xy) {
  std::string body =
      Be32(id) + Be32(from) + Be32(to) + Be32(left) + Be32(right) + Be32(static_cast<int>(xy.size() / 2));
  for (float v : xy) body += BeFloat(v);
  return Be32(number) + Be32(static_cast<int>(body.size() / 2)) + body;
}

// Every polygon gets the same box, 0,0 to 10,10, whatever its arcs. Each arc takes three integers,
// of which only the first, the signed arc number, varies. Two arcs make a body of 16 + 4 + 24 = 44
// bytes, stored as 22 words.
std::string Polygon(int number, const std::vector<int>& arcs) {
  std::string body = BeFloat(0) + BeFloat(0) + BeFloat(10) + BeFloat(10) + Be32(static_cast<int>(arcs.size()));
  for (int a : arcs) body += Be32(a) + Be32(1) + Be32(1);
  return Be32(number) + Be32(static_cast<int>(body.size() / 2)) + body;
}

// Labels have no number or length in front; each is a fixed 32 bytes. With boxOnly the position
// goes into both corners of the box and the point stays zero; otherwise the box is zero and the
// point is set.
std::string Label(int id, int polygon, float x, float y, bool boxOnly = false) {
  std::string r = Be32(id) + Be32(polygon);
  for (float v : {x, y, x, y}) r += BeFloat(boxOnly ? v : 0);
  return r + BeFloat(boxOnly ? 0 : x) + BeFloat(boxOnly ? 0 : y);
}

// The two-polygon square of the E00 tests, as binary files.
std::string Arcs() {
  // Node 1 is at (5,0) and node 2 at (5,10). Arc 1 runs up the middle with polygon 2 on its left
  // and 3 on its right; arcs 2 and 3 go round the western and eastern halves with polygon 1, the
  // outside, on their right.
  return Arc(1, 1, 1, 2, 2, 3, {5, 0, 5, 10}) + Arc(2, 2, 2, 1, 2, 1, {5, 10, 0, 10, 0, 0, 5, 0}) +
         Arc(3, 3, 1, 2, 3, 1, {5, 0, 10, 0, 10, 10, 5, 10});
}

// Leaves an empty coverage folder called "square"; each test adds just the files it is about, so
// the layers found depend on what it wrote. INFO is registered too, as the attribute table test
// reads its table through it.
struct AIB : ::testing::Test {
  void SetUp() override {
    AIBRegister();
    INFRegister();
    cover = dir.file("square");
    mkdir(cover.c_str(), 0755);
  }
  GDBLayer_t* Named(FILE* fp, const char* name) { return LayerCalled(fp, name); }
  std::vector<int> Ids(GDBLayer_t* layer) { return ShapeIds(layer); }
  TempDir dir;
  std::string cover;
  IMPFatalScope trappable;
};

// A value that cannot be had comes back as -999, a number not used in the test data, so the
// comparison fails instead of a null pointer being followed.
int Int(GDBLayer_t* layer, int id, const char* field) {
  const GDBField* v = GDBGetFieldValue(layer, id, GDBGetFieldIndex(layer, field));
  return v ? v->i : -999;
}

TEST_F(AIB, ArcsAloneCarryTheirTopologyAndANodeLayer) {
  WriteFile(cover + "/arc.adf", File(Arcs()));
  FILE* fp = GDBOpen(cover.c_str(), "r");
  ASSERT_TRUE(fp) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(fp2type(fp), AIB_FORMAT);
  GDBLayer_t* arcs = Named(fp, "Arcs");
  GDBLayer_t* nodes = Named(fp, "Nodes");
  ASSERT_TRUE(arcs && nodes);
  EXPECT_STREQ(arcs->pszDescription, "Arc layer from square");
  for (const char* name : {"USER-ID", "FNODE#", "TNODE#", "LPOLY#", "RPOLY#"})
    EXPECT_GE(GDBGetFieldIndex(arcs, name), 0) << name;
  EXPECT_EQ(Ids(arcs), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Int(arcs, 1, "LPOLY#"), 2);
  // The arc file stores polygon 1 here. It is the outside of the square and is reported as -1,
  // while inner polygons such as the 2 above keep their numbers.
  EXPECT_EQ(Int(arcs, 2, "RPOLY#"), -1);
  EXPECT_EQ(Int(arcs, 3, "USER-ID"), 3);
  int n = 0;
  GDBVertex* v = GDBGetVertices(arcs, 2, &n);
  ASSERT_EQ(n, 4);
  // The vertices keep the file's order: arc 2 ends with (0,0) and then (5,0), which is node 1.
  EXPECT_DOUBLE_EQ(v[2].x, 0);
  EXPECT_DOUBLE_EQ(v[3].x, 5);
  std::free(v);
  EXPECT_EQ(GDBIsTopoLayerLinked(arcs), GDB_TOPO_ARCS);
  // The coverage holds no node file, so these two nodes come from the from and to numbers of the
  // arcs.
  EXPECT_EQ(Ids(nodes), (std::vector<int>{1, 2}));
  GDBClose(fp);
}

TEST_F(AIB, PolygonsStartAtTwoAndLabelsComeFirstWhenNamed) {
  // Polygon 1, the outside, is stored first but does not become a shape, which is why the ids
  // below are 2 and 3.
  WriteFile(cover + "/pal.adf", File(Polygon(1, {-2, -3}) + Polygon(2, {1, 2}) + Polygon(3, {-1, 3})));
  WriteFile(cover + "/lab.adf", File(Label(101, 2, 2.5, 5) + Label(102, 3, 7.5, 5, true)));
  FILE* fp = GDBOpen(cover.c_str(), "r");
  ASSERT_TRUE(fp) << (imp_errstring ? imp_errstring : "");
  GDBLayer_t* polygons = GDBGetLayer(fp, 1);
  ASSERT_TRUE(polygons);
  EXPECT_STREQ(polygons->pszName, "Polygons");
  EXPECT_EQ(Ids(polygons), (std::vector<int>{2, 3}));
  const GDBField* list = GDBGetFieldValue(polygons, 3, GDBGetFieldIndex(polygons, "ArcIdList"));
  ASSERT_TRUE(list && list->l);
  // The first element of the list is its length and the arc numbers follow. The signs are gone: -1
  // and 3 are stored for polygon 3, and 1 and 3 are read.
  EXPECT_EQ(std::vector<int>(list->l + 1, list->l + 1 + list->l[0]), (std::vector<int>{1, 3}));
  GDBLayer_t* points = GDBGetLayer(fp, 2);
  ASSERT_TRUE(points);
  int n = 0;
  // Without a polygon table or arcs the labels are numbered in file order, so shape 2 is the one
  // stored with id 102. The stored id is found in USER-ID instead.
  GDBVertex* v = GDBGetVertices(points, 2, &n);
  ASSERT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(v[0].x, 7.5) << "a label without its point is placed by its box";
  std::free(v);
  EXPECT_EQ(Int(points, 1, "USER-ID"), 101);
  GDBClose(fp);

  // Without arcs, the path of "lab.adf" puts the points first.
  const std::string lab = cover + "/lab.adf";
  // The folder's contents are the same as before; only the path differs, and layer 1 changes from
  // Polygons to Points.
  fp = GDBOpen(lab.c_str(), "r");
  ASSERT_TRUE(fp);
  GDBLayer_t* first = GDBGetLayer(fp, 1);
  ASSERT_TRUE(first);
  EXPECT_STREQ(first->pszName, "Points");
  GDBClose(fp);
}

// An INFO item of the item file: name, width, 1-based position, output
// width, decimals, type.
std::string Item(const char* name, int width, int position, int output, int type) {
  auto be16 = [](int v) { return std::string{static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; };
  std::string item(144, '\0');
  std::string n = name;
  // The name field is exactly 16 characters, padded with blanks rather than zeros; a longer name
  // would be cut.
  n.resize(16, ' ');
  item.replace(0, 16, n);
  item.replace(16, 2, be16(width));
  item.replace(20, 2, be16(position));
  item.replace(26, 2, be16(output));
  item.replace(28, 2, be16(-1));
  item.replace(30, 2, be16(type));
  return item;
}

TEST_F(AIB, ThePolygonTableIsJoinedToPolygonsAndLabelsByPolygonId) {
  WriteFile(cover + "/pal.adf", File(Polygon(1, {-2, -3}) + Polygon(2, {1, 2}) + Polygon(3, {-1, 3})));
  WriteFile(cover + "/lab.adf", File(Label(7, 3, 7.5, 5) + Label(8, 2, 2.5, 5)));
  // Three rows of 16 bytes, each an area, a perimeter, the polygon number and the user's id. The
  // first row belongs to the outside polygon; polygons 2 and 3 carry the ids 101 and 102.
  WriteFile(cover + "/pat.adf", BeFloat(-100) + BeFloat(40) + Be32(1) + Be32(0) + BeFloat(50) + BeFloat(30) + Be32(2) +
                                    Be32(101) + BeFloat(50) + BeFloat(30) + Be32(3) + Be32(102));
  mkdir(dir.file("info").c_str(), 0755);
  WriteFile(dir.file("info/arc.dir"), "");
  // The data file in the info folder holds no rows but a path, padded with blanks to 80
  // characters. It is relative to the info folder, so it leads back to the pat.adf written above.
  std::string pointer = "../square/pat.adf";
  pointer.resize(80, ' ');
  WriteFile(dir.file("info/arc0001.dat"), pointer);
  // The items must match the rows of pat.adf: four 4-byte columns starting at bytes 1, 5, 9 and
  // 13. Type 6 columns are written there with BeFloat, type 5 columns with Be32.
  WriteFile(dir.file("info/arc0001.nit"), Item("AREA", 4, 1, 12, 6) + Item("PERIMETER", 4, 5, 12, 6) +
                                              Item("SQUARE#", 4, 9, 5, 5) + Item("SQUARE-ID", 4, 13, 5, 5));
  FILE* fp = GDBOpen(cover.c_str(), "r");
  ASSERT_TRUE(fp) << (imp_errstring ? imp_errstring : "");
  GDBLayer_t* polygons = Named(fp, "Polygons");
  GDBLayer_t* points = Named(fp, "Points");
  ASSERT_TRUE(polygons && points);
  EXPECT_EQ(GDBGetFieldIndex(polygons, "USER-ID"), -1) << "the table takes the user id's place";
  EXPECT_EQ(Int(polygons, 3, "SQUARE-ID"), 102);
  EXPECT_DOUBLE_EQ(GDBGetFieldValue(polygons, 2, GDBGetFieldIndex(polygons, "AREA"))->d, 50);
  // With the polygon topology a label's id is its polygon's.
  EXPECT_EQ(Ids(points), (std::vector<int>{3, 2}));
  // The label of polygon 2 takes the table row whose SQUARE# is 2, hence 101. Its own stored id,
  // 8, plays no part.
  EXPECT_EQ(Int(points, 2, "SQUARE-ID"), 101);
  int n = 0;
  // Id 2 now means the label in polygon 2, which is second in the file, so x is 2.5 and not the
  // 7.5 of the first.
  GDBVertex* v = GDBGetVertices(points, 2, &n);
  ASSERT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(v[0].x, 2.5);
  std::free(v);
  GDBClose(fp);
}

TEST_F(AIB, OldLayoutsAndUpdatesAreRefusedAndNoAibRemovesTheFormat) {
  const std::string old = dir.file("old");
  mkdir(old.c_str(), 0755);
  WriteFile(old + "/TOL", "");
  WriteFile(old + "/ARC", "");
  GDBTestInfo* probe = GDBTestInfoMarshal(old.c_str(), nullptr);
  // The probe raises an error instead of just answering no, so it is called inside a trap, which
  // returns false when the error stops the call. The probe is released outside the trap and so is
  // freed either way.
  EXPECT_FALSE(IMPTrapHere([&] { AIBTestOpen(probe); }));
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("earlier than 7.0"), std::string::npos);
  GDBTestInfoDestroy(probe);
  WriteFile(cover + "/arc.adf", File(Arcs()));
  // This coverage is complete and of the accepted layout, so only the update mode can be the cause
  // of the refusal.
  EXPECT_EQ(GDBOpen(cover.c_str(), "r+"), nullptr);

  // SetUp has already registered the format in this process, so the variable is tried by running
  // this same test program again with only the case below selected.
  const std::string out = CommandOutput("NO_AIB=1 " + std::string(::testing::internal::GetArgvs()[0]) +
                                        " --gtest_filter=AIBAlone.Registered 2>&1");
  EXPECT_NE(out.find("registered 0"), std::string::npos) << out;
}

// Run by the case above in a process of its own with NO_AIB set.
TEST(AIBAlone, Registered) {
  AIBRegister();
  // There are no expectations here: the calling test judges the printed line, and an ordinary run
  // merely prints it. The format entry is checked before its Open is looked at.
  std::printf("registered %d\n", GDBGetFormatInfo(AIB_FORMAT) && GDBGetFormatInfo(AIB_FORMAT)->Open ? 1 : 0);
}

TEST_F(AIB, TheArcsReadAsGdalsReaderReadsThem) {
  if (CommandOutput("ogrinfo --formats 2>/dev/null").find("AVCBin") == std::string::npos)
    GTEST_SKIP() << "ogrinfo with the AVCBin reader is not installed";
  WriteFile(cover + "/arc.adf", File(Arcs()));
  // GDAL's reader wants the workspace's INFO folder beside the coverage.
  mkdir(dir.file("info").c_str(), 0755);
  WriteFile(dir.file("info/arc.dir"), "");
  const std::string out = CommandOutput("ogrinfo -ro -al '" + cover + "' 2>&1");
  FILE* fp = GDBOpen(cover.c_str(), "r");
  ASSERT_TRUE(fp);
  GDBLayer_t* arcs = Named(fp, "Arcs");
  ASSERT_TRUE(arcs);
  EXPECT_NE(out.find("Feature Count: " + std::to_string(Ids(arcs).size())), std::string::npos) << out;
  // These are arc 2's vertices as Arcs() writes them, so the test data is checked by an
  // independent reader as well as by ours.
  EXPECT_NE(out.find("LINESTRING (5 10,0 10,0 0,5 0)"), std::string::npos) << out;
  GDBClose(fp);
}

}  // namespace

}  // namespace aib_test
