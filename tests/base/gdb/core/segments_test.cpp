/*
 * Exercises segment enumeration, layer type names, descriptions and colour tables on a file opened
 * through a fake driver. Enumeration is answered by that driver, whereas descriptions and tables
 * pass through file object hooks, which the fixture points at an in-memory FakeLayers. A test
 * first enters a layer in the descriptions map, since that is how the hooks decide that it exists,
 * then writes and reads through the GDB calls and compares. Failures are checked by return value
 * and imp_errno.
 */
#include "base/gdb/core/segments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "gdbfakes.h"
#include "testsupport.h"

namespace segments_test {

using namespace gdbfakes;

namespace {

// A file object whose layers are (type, number) pairs with descriptions,
// and whose table layers keep what was last written.
struct FakeLayers {
  // Being a key in this map is what makes a layer exist. The tables below are single copies shared
  // by every layer number.
  std::map<std::pair<int, int>, std::string> descriptions;
  uint8_t lut[256] = {};
  uint8_t pct[768] = {};
  std::vector<GDBLutBreakPoint> lutPoints;
  std::vector<GDBPctBreakPoint> pctPoints;
};
// The hook lambdas capture nothing, so they reach the current test's layers through this pointer.
// SetUp must set it before a hook is called.
FakeLayers* gLayers = nullptr;

template <class T>
int CopyOut(const std::vector<T>& from, T** to) {
  *to = nullptr;
  if (from.empty()) return 0;
  *to = static_cast<T*>(std::malloc(from.size() * sizeof(T)));
  std::memcpy(*to, from.data(), from.size() * sizeof(T));
  return static_cast<int>(from.size());
}

GDBFileObjectHooks LayerHooks() {
  GDBFileObjectHooks h = {};
  h.HasLayer = [](FILE*, int type, int number) { return gLayers->descriptions.count({type, number}) ? 1 : 0; };
  // Indexing the map would add an empty entry for an unknown layer and so bring it into being,
  // which is why HasLayer has to be asked first. The text belongs to the map and changes with the
  // entry.
  h.GetDescription = [](FILE*, int type, int number) { return gLayers->descriptions[{type, number}].c_str(); };
  h.SetDescription = [](FILE*, int type, int number, const char* text) {
    gLayers->descriptions[{type, number}] = text;
  };
  h.ClassicLUT = [](FILE*, int mode, int, uint8_t* table) {
    // A non-zero mode stores the caller's table and zero fills it. The colour table hook below
    // works the same way with 768 bytes.
    if (mode)
      std::memcpy(gLayers->lut, table, 256);
    else
      std::memcpy(table, gLayers->lut, 256);
  };
  h.ClassicPCT = [](FILE*, int mode, int, uint8_t* table) {
    if (mode)
      std::memcpy(gLayers->pct, table, 768);
    else
      std::memcpy(table, gLayers->pct, 768);
  };
  h.GetLUTPoints = [](FILE*, int, GDBLutBreakPoint** points) { return CopyOut(gLayers->lutPoints, points); };
  h.SetLUTPoints = [](FILE*, int, int count, const GDBLutBreakPoint* points) {
    // The whole list is replaced, so points from an earlier write do not linger.
    gLayers->lutPoints.assign(points, points + count);
  };
  h.GetPCTPoints = [](FILE*, int, GDBPctBreakPoint** points) { return CopyOut(gLayers->pctPoints, points); };
  h.SetPCTPoints = [](FILE*, int, int count, const GDBPctBreakPoint* points) {
    gLayers->pctPoints.assign(points, points + count);
  };
  return h;
}

class SegmentsTest : public GDBFakeTest {
 protected:
  void SetUp() override {
    GDBFakeTest::SetUp();
    // The layers are a member of the fixture, so each test starts with empty ones.
    gLayers = &layers_;
    GDBFileObjectHooks hooks = LayerHooks();
    GDBSetFileObjectHooks(&hooks);
    WriteFile(dir_.file("seg.byt"), "BYTE1");
    fp_ = Keep(GDBOpen(dir_.file("seg.byt").c_str(), "r"));
    ASSERT_NE(fp_, nullptr);
  }
  TempDir dir_;
  FakeLayers layers_;
  FILE* fp_ = nullptr;
};

TEST_F(SegmentsTest, EnumerationFollowsTheDriver) {
  // The fake driver has segments 4 and 9 of type 101. Each call gives the next number above the
  // one passed in, so the walk goes 0, 4, 9 and ends with -1.
  EXPECT_EQ(GDBSegNext(fp_, 101, 0), 4);
  EXPECT_EQ(GDBSegNext(fp_, 101, -7), 4);  // below 0 starts too
  EXPECT_EQ(GDBSegNext(fp_, 101, 4), 9);
  EXPECT_EQ(GDBSegNext(fp_, 101, 9), -1);
  EXPECT_EQ(GDBSegCount(fp_, 101), 2);
  EXPECT_EQ(GDBSegExist(fp_, 101, 9), 1);
  EXPECT_EQ(GDBSegExist(fp_, 101, 5), 0);
  EXPECT_EQ(GDBSegCount(fp_, 140), 0);

  // Every file has georeferencing segment 1.
  EXPECT_EQ(GDBSegNext(fp_, 150, 0), 1);
  EXPECT_EQ(GDBSegNext(fp_, 150, 1), -1);
  EXPECT_EQ(GDBSegExist(fp_, 150, 1), 1);
  EXPECT_EQ(GDBSegCount(fp_, 150), 1);
}

TEST_F(SegmentsTest, EnumerationFailures) {
  // The address of an unrelated object stands for a file that was never opened. It must be looked
  // up by address only, since it does not point to a FILE.
  FILE* unknown = reinterpret_cast<FILE*>(&layers_);
  EXPECT_EQ(GDBSegNext(unknown, 101, 0), -1);
  EXPECT_EQ(imp_errno, 11);
  // This handle is in the file table, but no driver is registered for type 189. That gives error
  // 338, even for type 150, which other files answer.
  FILE* orphan = static_cast<FILE*>(fpAlloc("orphan.tst", 189, nullptr));  // no driver record
  EXPECT_EQ(GDBSegNext(orphan, 150, 0), -1);
  EXPECT_EQ(imp_errno, 338);
  // Counting has no failure value of its own here: the failed walk simply yields 0.
  EXPECT_EQ(GDBSegCount(orphan, 150), 0);
  fpDealloc(orphan);

  // The list need not be in ascending order.
  const int good[] = {9, 4};
  EXPECT_EQ(GDBSegCheck(fp_, good, 2, 101, "bitmaps"), 1);
  const int bad[] = {4, 5, 9};
  EXPECT_EQ(GDBSegCheck(fp_, bad, 3, 101, "bitmaps"), 0);
  EXPECT_EQ(imp_errno, 23);
  std::string text = imp_errstring;
  // The position in the message counts from 1: the missing segment 5 stands second in the list.
  EXPECT_NE(text.find("bitmaps(2) = 5"), std::string::npos) << text;
}

TEST_F(SegmentsTest, LayerTypeVocabulary) {
  const std::pair<const char*, int> names[] = {
      {"vec", 116}, {"GCP", 214}, {"Tbl", 65652}, {"PLY", 524404}, {"BPCT", 173}, {"FIL", 1}, {"nope", -1}, {"", -1},
  };
  for (auto& n : names) EXPECT_EQ(GDBShortNameToLayerType(n.first), n.second) << n.first;
  EXPECT_EQ(GDBShortNameToLayerType(nullptr), -1);
  // Types 213 and 214 both belong to the name GCP: 213 is shown as GCP, but looking the name up
  // gives 214, so the two lookups are not exact inverses.
  EXPECT_STREQ(GDBLayerTypeToShortName(213), "GCP");
  EXPECT_STREQ(GDBLayerTypeToShortName(131188), "PNT");
  EXPECT_EQ(GDBLayerTypeToShortName(999), nullptr);
  EXPECT_STREQ(GDBLayerTypeToLongName(170), "Look up Table");
  EXPECT_STREQ(GDBLayerTypeToLongName(1), "File");
  EXPECT_EQ(GDBLayerTypeToLongName(-1), nullptr);
  // The table ends with a row of type -1, which is not counted.
  int rows = 0;
  while (gasTypeTable[rows].type != -1) ++rows;
  EXPECT_EQ(rows, 21);
}

TEST_F(SegmentsTest, DescriptionsGoThroughLayerObjects) {
  layers_.descriptions[{2, 1}] = "band one";
  // The old content makes sure that the read really overwrites the buffer.
  char text[GDB_DESCRIPTION_SIZE] = "stale";
  EXPECT_EQ(GDBSegDescIO(fp_, 0, 2, 1, text), 1);
  EXPECT_STREQ(text, "band one");
  // The same parameter serves reading and writing, so it is not const. The cast is acceptable
  // because a write only takes the text from it.
  EXPECT_EQ(GDBSegDescIO(fp_, 1, 2, 1, const_cast<char*>("renamed")), 1);
  EXPECT_EQ(layers_.descriptions[std::make_pair(2, 1)], "renamed");

  // The reader's text holds GDB_DESCRIPTION_SIZE bytes.
  layers_.descriptions[{2, 1}] = std::string(100, 'd');
  EXPECT_EQ(GDBSegDescIO(fp_, 0, 2, 1, text), 1);
  // Of the 100 characters all but GDB_DESCRIPTION_SIZE - 1 are dropped, leaving one byte for the
  // terminating zero.
  EXPECT_EQ(std::string(text), std::string(GDB_DESCRIPTION_SIZE - 1, 'd'));

  EXPECT_EQ(GDBSegDescIO(fp_, 0, 2, 7, text), 0);
  EXPECT_EQ(imp_errno, 11);
  GDBSetFileObjectHooks(nullptr);  // no file object at all
  EXPECT_EQ(GDBSegDescIO(fp_, 0, 2, 1, text), 0);
  EXPECT_EQ(imp_errno, 11);
}

TEST_F(SegmentsTest, ColourTablesInBothForms) {
  // Table calls look for the layer first, so number 3 must exist under all four types, with an
  // empty description.
  for (int type : {170, 171, 172, 173}) layers_.descriptions[{type, 3}] = "";
  uint8_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint8_t>(255 - i);
  EXPECT_EQ(GDBLutIO(fp_, 1, 3, lut), 1);
  // Sized for the larger colour table. The grey table fills the first 256 bytes only, and only
  // those are compared.
  uint8_t back[768] = {};
  EXPECT_EQ(GDBLutIO(fp_, 0, 3, back), 1);
  EXPECT_EQ(std::memcmp(back, lut, 256), 0);
  uint8_t pct[768];
  for (int i = 0; i < 768; ++i) pct[i] = static_cast<uint8_t>(i / 3);
  EXPECT_EQ(GDBPctIO(fp_, 1, 3, pct), 1);
  EXPECT_EQ(GDBPctIO(fp_, 0, 3, back), 1);
  EXPECT_EQ(std::memcmp(back, pct, 768), 0);

  // An empty break-point table reads as no entries and no array.
  int kind = 0, count = -1;
  // Starts as a non-null address that is never followed, so the null seen afterwards must have
  // been stored by the call.
  GDBLutBreakPoint* points = reinterpret_cast<GDBLutBreakPoint*>(&kind);
  EXPECT_EQ(GDBBreakPointLutIO(fp_, 0, 3, &kind, &count, &points), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(points, nullptr);

  GDBLutBreakPoint written[] = {{0, 10}, {128.5, 200}};
  GDBLutBreakPoint* in = written;
  count = 2;
  EXPECT_EQ(GDBBreakPointLutIO(fp_, 1, 3, &kind, &count, &in), 1);
  EXPECT_EQ(GDBBreakPointLutIO(fp_, 0, 3, &kind, &count, &points), 1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(points[1].input, 128.5);
  EXPECT_EQ(points[1].output, 200);
  // The array came from malloc in CopyOut and belongs to the caller.
  std::free(points);

  GDBPctBreakPoint colours[] = {{-1.5, 1, 2, 3}};
  // Writing uses the same pointer-to-pointer parameter as reading, so the array needs a pointer
  // variable of its own.
  GDBPctBreakPoint* cin = colours;
  GDBPctBreakPoint* cout = nullptr;
  count = 1;
  EXPECT_EQ(GDBBreakPointPctIO(fp_, 1, 3, &kind, &count, &cin), 1);
  // Cleared so that the 1 checked below can only come from the read.
  count = 0;
  EXPECT_EQ(GDBBreakPointPctIO(fp_, 0, 3, &kind, &count, &cout), 1);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(cout[0].value, -1.5);
  EXPECT_EQ(cout[0].blue, 3);
  std::free(cout);

  // A missing table layer is error 46 for every form.
  EXPECT_EQ(GDBLutIO(fp_, 0, 8, back), 0);
  EXPECT_EQ(imp_errno, 46);
  EXPECT_EQ(GDBPctIO(fp_, 0, 8, back), 0);
  EXPECT_EQ(imp_errno, 46);
  EXPECT_EQ(GDBBreakPointLutIO(fp_, 0, 8, &kind, &count, &points), 0);
  EXPECT_EQ(imp_errno, 46);
  EXPECT_EQ(GDBBreakPointPctIO(fp_, 0, 8, &kind, &count, &cout), 0);
  EXPECT_EQ(imp_errno, 46);
}

}  // namespace

}  // namespace segments_test
