// Near-duplicate arcs, their centre line, and the joining of lines at
// their nearest ends in a memory layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/arcjoin.h"

namespace arcjoin_test {

namespace {

using Line = std::vector<GDBVertex>;

// The line comes in by value and is rebuilt from its reverse iterators, so the caller's line keeps
// its order.
Line Reversed(Line l) { return Line(l.rbegin(), l.rend()); }

class ArcJoinTest : public ::testing::Test {
 protected:
  // A failed assertion here ends the set-up before a layer is made, and the test body does not
  // run.
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "arcs", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBCreateLayer(fp_, "Lines", "D", "");
  }
  void TearDown() override { GDBClose(fp_); }
  int Add(const Line& l) {
    int id = GDBCreateShape(layer_, -1);
    GDBSetVertices(layer_, id, static_cast<int>(l.size()), l.data());
    return id;
  }
  // The vertices come as an array that the caller frees. They are copied into a Line first, so
  // tests can compare without owning memory.
  Line Read(int id) {
    int n = 0;
    GDBVertex* v = GDBGetVertices(layer_, id, &n);
    // A null array gives an empty line whatever n says, which is how the join test sees that a
    // joined arc is gone.
    Line l(v, v + (v ? n : 0));
    std::free(v);
    return l;
  }
  // Drops z, so that joined lines can be compared exactly with plain x and y pairs.
  static std::vector<std::pair<double, double>> XY(const Line& l) {
    std::vector<std::pair<double, double>> xy;
    for (const GDBVertex& v : l) xy.emplace_back(v.x, v.y);
    return xy;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
};

}  // namespace

TEST(ArcDuplicateTest, NearDuplicatesEitherWayRound) {
  const Line a = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
  const Line b = {{0, 0.1, 0}, {10, 0.1, 0}};
  const Line longer = {{0, 0.1, 0}, {15, 0.1, 0}};
  struct Case {
    const char* what;
    Line b;
    double d;
    int expected;
  } cases[] = {
      {"along A", b, 0.5, 1},
      {"reversed", Reversed(b), 0.5, 1},
      {"first ends 0.1 apart", b, 0.05, 0},
      {"runs 5 past A's end", longer, 0.5, 0},
      {"runs 5 past A's end, reversed", Reversed(longer), 0.5, 0},
      {"a single vertex", Line{{0, 0.1, 0}}, 0.5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsArcDuplicateAlmost(a.data(), 3, c.b.data(), static_cast<int>(c.b.size()), c.d, 1e-9), c.expected)
        << c.what;
  }
  // A longer A against a B that stops half-way: B's far end is near A,
  // but A's far vertices are not near B.
  const Line half = {{0, 0.1, 0}, {5, 0.1, 0}};
  EXPECT_EQ(IsArcDuplicateAlmost(a.data(), 3, half.data(), 2, 0.5, 1e-9), 0);
}

TEST(ArcDuplicateTest, MeanArcIsTheCentreLine) {
  const Line a = {{0, 0, 0}, {10, 0, 0}}, b = {{0, 2, 0}, {10, 2, 0}};
  int n = 0;
  GDBVertex* mean = GetMeanArc(a.data(), 2, b.data(), 2, &n);
  // Fatal on purpose: the loop below reads four vertices from the returned array.
  ASSERT_EQ(n, 4);
  const double x[4] = {0, 10.0 / 3, 20.0 / 3, 10};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(mean[i].x, x[i], 1e-12) << i;
    EXPECT_NEAR(mean[i].y, 1, 1e-12) << i;
    EXPECT_EQ(mean[i].z, 0);
  }
  std::free(mean);
  // An arc of no length has no centre line. n still holds 4 from the call above, so the 0 shows
  // that it is reset on failure.
  const Line point = {{3, 3, 0}, {3, 3, 0}};
  EXPECT_EQ(GetMeanArc(a.data(), 2, point.data(), 2, &n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST_F(ArcJoinTest, JoinsAtTheNearestEnds) {
  // Each pair of ends nearest in turn: b is placed and turned to meet it.
  const Line a = {{0, 0, 0}, {5, 0, 0}};
  // The first arc keeps its direction in all four cases. In the first, the starts (0, 0) and (0,
  // 1) are nearest, so b is reversed and put in front; in the third, b follows unchanged.
  struct Case {
    Line b;
    std::vector<std::pair<double, double>> joined;
  } cases[] = {
      {{{0, 1, 0}, {0, 10, 0}}, {{0, 10}, {0, 1}, {0, 0}, {5, 0}}},
      {{{0, 10, 0}, {0, 1, 0}}, {{0, 10}, {0, 1}, {0, 0}, {5, 0}}},
      {{{5, 1, 0}, {5, 10, 0}}, {{0, 0}, {5, 0}, {5, 1}, {5, 10}}},
      {{{5, 10, 0}, {5, 1, 0}}, {{0, 0}, {5, 0}, {5, 1}, {5, 10}}},
  };
  for (const Case& c : cases) {
    int ia = Add(a), ib = Add(c.b);
    ASSERT_EQ(JoinArcsAtNearestEnds(layer_, ia, ib, 1), 1);
    EXPECT_EQ(XY(Read(ia)), c.joined);
    EXPECT_TRUE(Read(ib).empty());
  }
  int ia = Add(a), ib = Add({{0, 1, 0}, {0, 10, 0}});
  ASSERT_EQ(ReverseArcVertices(layer_, ib), 1);
  EXPECT_EQ(XY(Read(ib)), (std::vector<std::pair<double, double>>{{0, 10}, {0, 1}}));
  // The stored vertex has z 0, so the 7 that survives shows that x and y are filled in and z is
  // left alone.
  GDBVertex last{0, 0, 7};
  ASSERT_EQ(GetArcLastVertex(layer_, ib, &last), 1);
  EXPECT_EQ(last.y, 1);
  EXPECT_EQ(last.z, 7);

  // Ends 3 apart: not joined at 1, but within the flag distance 5.
  int far = Add({{8, 0, 0}, {20, 0, 0}});
  // Starts at neither 0 nor 1, so the first check shows that the flag was written.
  int flag = -1;
  EXPECT_EQ(JoinArcsIfNear(layer_, ia, far, 1, 5, 0, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(JoinArcsIfNear(layer_, ia, far, 1, 2, 0, &flag), 0);
  EXPECT_EQ(flag, 0);
  // The gap runs from (5, 0) to (8, 0), so a limit of 3 is met exactly and still joins. The two
  // refused calls must leave the arc at two vertices, or the count of 4 below would not hold.
  EXPECT_EQ(JoinArcsIfNear(layer_, ia, far, 3, 5, 0, &flag), 1);
  EXPECT_EQ(Read(ia).size(), 4u);
  EXPECT_EQ(Read(far).size(), 2u);  // kept: no delete asked

  const int ids[] = {ia, ib, far};
  // After its reversal ib starts at (0, 10), 0.5 from this point and within the distance 1. The
  // vertices of ia and far lie on y = 0, 10.5 or more away.
  const GDBVertex at{0, 10.5, 0};
  int found = -1;
  int* near = FindArcsNearVertex(layer_, ia, ids, 3, 1, &at, &found);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(near[0], ib);
  std::free(near);
  // With no candidates the result is null, and found goes back from 1 to 0.
  EXPECT_EQ(FindArcsNearVertex(layer_, ia, ids, 0, 1, &at, &found), nullptr);
  EXPECT_EQ(found, 0);
}

}  // namespace arcjoin_test
