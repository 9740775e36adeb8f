// The seam between two line layers and the lines joined across it.
#include "base/vector/geometry/edgematch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"

namespace edgematch_test {

namespace {

using Line = std::vector<GDBVertex>;

std::string Text(const GDBVertex& a, const GDBVertex& b) {
  std::ostringstream s;
  s << "(" << a.x << " " << a.y << ")-(" << b.x << " " << b.y << ")";
  return s.str();
}

TEST(EdgeMatchTest, TheDefaultSeamIsTheSecondsFacingSide) {
  struct Case {
    const char* what;
    EMExtents e1, e2;
    std::string want;
  };
  const Case cases[] = {
      {"second to the right", {0, 0, 10, 10}, {12, 0, 20, 10}, "(12 10)-(12 0)"},
      {"second to the left", {0, 0, 10, 10}, {-10, 0, -2, 10}, "(-2 10)-(-2 0)"},
      {"second above", {0, 0, 10, 10}, {0, 11, 10, 20}, "(0 11)-(10 11)"},
      {"second below", {0, 0, 10, 10}, {0, -10, 10, -1}, "(0 -1)-(10 -1)"},
      {"a wide overlap: a horizontal seam", {0, 0, 10, 10}, {0, 8, 10, 20}, "(0 8)-(10 8)"},
      {"a tall overlap: a vertical seam", {0, 0, 10, 10}, {8, 0, 20, 10}, "(8 10)-(8 0)"},
  };
  for (const Case& c : cases) {
    GDBVertex a{0, 0, 0}, b{0, 0, 0};
    MGZGetDefaultEdgeFromExtents(&c.e1, &c.e2, &a, &b);
    EXPECT_EQ(Text(a, b), c.want) << c.what;
  }
  double edge = 0, node = 0;
  EMAdjustToleranceValues(0.1, 0.3, &edge, 0.9, &node);
  EXPECT_DOUBLE_EQ(edge, 0.3);
  EXPECT_DOUBLE_EQ(node, 0.5);
}

class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "sheets", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    ref_ = GDBCreateLayer(fp_, "West", "", "");
    target_ = GDBCreateLayer(fp_, "East", "", "");
  }
  void TearDown() override { GDBClose(fp_); }
  static int Add(GDBLayer_t* layer, const Line& line) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(line.size()), line.data());
    return id;
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> all;
    for (int id = GDBGetFirst(target_); id != -1; id = GDBGetNext(target_, id)) {
      int n = 0;
      GDBVertex* v = GDBGetVertices(target_, id, &n);
      std::ostringstream s;
      for (int k = 0; k < n; ++k) s << "(" << v[k].x << " " << v[k].y << ")";
      free(v);
      all.push_back(s.str());
    }
    return all;
  }
  // A west sheet (x 0 to 10, a frame line at y 0) and an east sheet whose
  // road starts near the seam at x = 10.
  int Match(double targetStartX, double nodeTolerance, int snap, int merge) {
    Add(ref_, {{0, 0, 0}, {5, 0, 0}});
    Add(ref_, {{2, 5, 0}, {10, 5, 0}});
    Add(target_, {{targetStartX, 5.2, 0}, {20, 6, 0}});
    Add(target_, {{15, 0, 0}, {20, 0, 0}});
    GDBVertex a, b;
    MGZGetDefaultEdge(ref_, target_, &a, &b);
    GDBLayer_t* refs[1] = {ref_};
    GDBLayer_t* targets[1] = {target_};
    return MGZEdgeMatching(refs, 1, targets, 1, &a, &b, 1.0, nodeTolerance, 0, 0, 0, snap, merge, 0);
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* ref_ = nullptr;
  GDBLayer_t* target_ = nullptr;
};

TEST_F(MatchTest, SnapMovesTheTargetEndAndJoinAddsASegment) {
  ASSERT_EQ(Match(11, 2, 1, 0), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"(10 5)(20 6)", "(15 0)(20 0)", "(0 0)(5 0)", "(2 5)(10 5)"}));
  TearDown();
  SetUp();
  ASSERT_EQ(Match(11, 2, 0, 0), 1);
  EXPECT_EQ(Lines()[0], "(10 5)(11 5.2)(20 6)");
}

TEST_F(MatchTest, MergingMakesTheRoadOneLine) {
  ASSERT_EQ(Match(11, 2, 1, 1), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"(15 0)(20 0)", "(2 5)(10 5)(20 6)", "(0 0)(5 0)"}));
}

TEST_F(MatchTest, TolerancesAtTheirLimits) {
  // The seam runs along the east sheet's west side: the reference end at
  // (10, 5) lies exactly at the edge tolerance (1) from it and takes part,
  // but not when exactly at the node tolerance from the target end.
  const double apart = std::hypot(1.0, 0.2);
  ASSERT_EQ(Match(11, apart + 1e-9, 1, 0), 1);
  EXPECT_EQ(Lines()[0], "(10 5)(20 6)");
  TearDown();
  SetUp();
  ASSERT_EQ(Match(11, apart, 1, 0), 1);
  EXPECT_EQ(Lines()[0], "(11 5.2)(20 6)");
  TearDown();
  SetUp();
  ASSERT_EQ(Match(11.01, 5, 1, 0), 1);
  EXPECT_EQ(Lines()[0], "(11.01 5.2)(20 6)") << "the reference end beyond the edge tolerance";
}

}  // namespace

}  // namespace edgematch_test
