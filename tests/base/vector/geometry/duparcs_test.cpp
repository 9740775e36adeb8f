// Shared stretches of lines: what the finder records, how the lines are cut
// into another layer or in place, keys and tolerances, selection, cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/vector/geometry/duparcs.h"

namespace duparcs_test {

using Line = std::vector<GDBVertex>;

// Every test starts from a new in-memory database with a line layer and an output layer. Add and
// Find both go through layer_, so a test that points it at another layer redirects them together.
class DupArcsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "duparcs", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBCreateLayer(fp_, "Lines", "", "");
    out_ = GDBCreateLayer(fp_, "Out", "", "");
  }
  void TearDown() override { GDBClose(fp_); }
  int Add(const Line& line) {
    const int id = GDBCreateShape(layer_, -1);
    GDBSetVertices(layer_, id, static_cast<int>(line.size()), line.data());
    return id;
  }
  // Searches all of layer_ or, with selected set to 1, its selected lines only. A failed ASSERT
  // leaves just this helper, so the calling test still goes on to its own checks.
  void Find(CheckDupArcs& finder, int selected = 0) {
    finder.SetLayer(LayerDef(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(layer_), 0));
    finder.SetSelection(selected);
    finder.SetProgress(nullptr, nullptr);
    ASSERT_EQ(finder.FindDupArcs(), 1);
  }
  // Lists the lines in layer order as text, with coordinates cut to whole numbers. It suits just
  // the tests with whole coordinates: an offset such as 5e-8 would not show.
  static std::vector<std::string> Texts(GDBLayer_t* layer) {
    std::vector<std::string> out;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
      std::string s;
      for (int k = 0; k < n; ++k) s += "(" + std::to_string(int(v[k].x)) + "," + std::to_string(int(v[k].y)) + ")";
      out.push_back(s);
    }
    return out;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
  GDBLayer_t* out_ = nullptr;
};

// Both lines share (10,0)-(20,0)-(30,0); the second also reversed.
TEST_F(DupArcsTest, SharedStretchComesOutOnceWithTheFourEnds) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "same direction");
    // Each pass has its own pair of layers, since both live in one database and the first pass's
    // lines would otherwise be found again by the second.
    GDBLayer_t* lines = GDBCreateLayer(fp_, reversed ? "R" : "S", "", "");
    GDBLayer_t* out = GDBCreateLayer(fp_, reversed ? "RO" : "SO", "", "");
    layer_ = lines;
    Line upper = {{0, 5, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 5, 0}};
    Add({{0, -5, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, -5, 0}});
    if (reversed) upper = Line(upper.rbegin(), upper.rend());
    const int second = Add(upper);
    CheckDupArcs finder;
    Find(finder);
    ASSERT_EQ(finder.GetResult().size(), 1u);
    ASSERT_EQ(finder.GetResult()[0].stretches.size(), 1u);
    const DupSegInfo_t& s = finder.GetResult()[0].stretches[0];
    EXPECT_EQ(s.otherShape, second);
    // A stretch pairs vertex numbers of both lines and runs upwards in the other one. Reversed,
    // the second line has (30,0) at 1 and (10,0) at 3, which are vertices 3 and 1 of the first, so
    // start and end change places.
    EXPECT_EQ(s.otherStart, 1);
    EXPECT_EQ(s.otherEnd, 3);
    EXPECT_EQ(s.start, reversed ? 3 : 1);
    EXPECT_EQ(s.end, reversed ? 1 : 3);
    ASSERT_EQ(GDBTruncateDupArcs(&finder, lines, out, 0, 0, nullptr, nullptr), 1);
    std::vector<std::string> got = Texts(out);
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = {"(0,-5)(10,0)", "(0,5)(10,0)", "(10,0)(20,0)(30,0)", "(30,0)(40,-5)",
                                     "(30,0)(40,5)"};
    // Pieces keep the direction of the line they come from. The shared one follows the second line
    // here, from (30,0) down to (10,0).
    if (reversed) want = {"(0,-5)(10,0)", "(10,0)(0,5)", "(30,0)(20,0)(10,0)", "(30,0)(40,-5)", "(40,5)(30,0)"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_GE(GDBGetLengthFieldIndex(out), 0);
  }
}

TEST_F(DupArcsTest, KeysToleranceAndGeographicLayers) {
  // 5e-8 apart: one single-precision key, but beyond 1e-8 the stretch
  // ends after its first segment.
  Add({{100, 0, 0}, {110, 0, 0}, {120, 0, 0}});
  // Near 120 single-precision values lie about 7.6e-6 apart, so 120 and 120 + 5e-8 round to the
  // same one.
  Add({{100, 0, 0}, {110, 0, 0}, {120 + 5e-8, 0, 0}});
  CheckDupArcs finder;
  Find(finder);
  ASSERT_EQ(finder.GetResult().size(), 1u);
  ASSERT_EQ(finder.GetResult()[0].stretches.size(), 1u);
  EXPECT_EQ(finder.GetResult()[0].stretches[0].end, 1);

  // On a LONG/LAT layer 1e-9 degrees is about 0.1 mm: converted, the
  // vertices no longer agree within 1e-8, on raw degrees they would.
  GDBLayer_t* geo = GDBCreateLayer(fp_, "Geo", "", "");
  ProjInfo_t projection{};
  std::snprintf(projection.geosys, sizeof projection.geosys, "%-16s", "LONG/LAT D000");
  ASSERT_TRUE(geo->psInfo->SetProjectionInfo(geo, &projection));
  layer_ = geo;
  Add({{10, 50, 0}, {10.5, 50, 0}, {11, 50, 0}});
  Add({{10, 50, 0}, {10.5, 50, 0}, {11 + 1e-9, 50, 0}});
  CheckDupArcs geographic;
  Find(geographic);
  ASSERT_EQ(geographic.GetResult().size(), 1u);
  EXPECT_EQ(geographic.GetResult()[0].stretches[0].end, 1);
}

TEST_F(DupArcsTest, InPlaceSelectionAndCancel) {
  const int whole = Add({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
  const int part = Add({{10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  // Selection on, nothing selected: nothing to do.
  {
    CheckDupArcs finder;
    Find(finder, 1);
    EXPECT_TRUE(finder.GetResult().empty());
    // With an empty result the cut still counts as done: it returns 1 and leaves both lines.
    EXPECT_EQ(GDBTruncateDupArcs(&finder, layer_, layer_, 1, 0, nullptr, nullptr), 1);
    EXPECT_EQ(GDBGetNumShapes(layer_), 2);
  }
  // A cancel returns 0 with what was found so far.
  {
    CheckDupArcs finder;
    // Find cannot serve here, as it installs no progress callback and insists on a return of 1.
    finder.SetLayer(LayerDef(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(layer_), 0));
    // The callback returns 1 to go on and 0 to stop. It stops only once the fraction reaches 1.0,
    // and by then the shared stretch is already in the result.
    finder.SetProgress([](double f, const char*, void*) { return f < 1.0 ? 1 : 0; }, nullptr);
    EXPECT_EQ(finder.FindDupArcs(), 0);
    EXPECT_EQ(finder.GetResult().size(), 1u);
  }
  // In place the shared part is kept once: the short line that only
  // repeats it is cut down to nothing, the long one keeps everything.
  CheckDupArcs finder;
  Find(finder);
  ASSERT_EQ(GDBTruncateDupArcs(&finder, layer_, layer_, 0, 0, nullptr, nullptr), 1);
  std::vector<std::string> got = Texts(layer_);
  std::sort(got.begin(), got.end());
  (void)whole;
  (void)part;
  EXPECT_EQ(got, (std::vector<std::string>{"(0,0)(10,0)", "(10,0)(20,0)(30,0)", "(30,0)(40,0)"}));
}

TEST(BuildDupDataTest, EndsFromTheSmallestAndLargestKeys) {
  DupSegInfo_t info{};
  // Each pair maps a vertex number of the other line to one of this line. Ordered by key, {2, 7}
  // gives the start and {6, 1} the end; {4, 9} lies between and does not count, though 9 is the
  // largest value.
  EXPECT_EQ(BuildDupData({{4, 9}, {2, 7}, {6, 1}}, info), 1);
  EXPECT_EQ(info.start, 7);
  EXPECT_EQ(info.otherStart, 2);
  EXPECT_EQ(info.end, 1);
  EXPECT_EQ(info.otherEnd, 6);
}

}  // namespace duparcs_test
