// The layer filters: what each kernel keeps, in place and into another
// layer, with a selection, the progress they report and a stop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/linefilters.h"

namespace linefilters_test {

namespace {

using Line = std::vector<GDBVertex>;
using Filter = void (*)(GDBLayer_t*, GDBLayer_t*, double, const int32_t*, int, IMPProgressFunc, void*);

// Every test starts with a new in-memory database, so shape ids begin afresh each time.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "filters", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    in_ = GDBCreateLayer(fp_, "In", "D", "");
    out_ = GDBCreateLayer(fp_, "Out", "D", "");
  }
  void TearDown() override { GDBClose(fp_); }
  int Add(const Line& l) {
    int id = GDBCreateShape(in_, -1);
    GDBSetVertices(in_, id, static_cast<int>(l.size()), l.data());
    return id;
  }
  static Line Read(GDBLayer_t* layer, int id) {
    GDBShape* s = GDBGetShape(layer, id);
    Line l(s->pasVertices, s->pasVertices + s->nVertices);
    GDBShapeFree(layer, s);
    return l;
  }
  static std::vector<double> Xs(const Line& l) {
    std::vector<double> x;
    for (auto& v : l) x.push_back(v.x);
    return x;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* in_ = nullptr;
  GDBLayer_t* out_ = nullptr;
};

Line Make(std::initializer_list<std::pair<double, double>> xy) {
  Line l;
  for (auto& p : xy) l.push_back(GDBVertex{p.first, p.second, 0});
  return l;
}

std::vector<double> gFractions;
int stopAt = -1;
// Returning 0 asks the filter to stop, on the call whose number equals stopAt. The size of
// gFractions counts the calls, so a test clears it before each run; -1 matches no size, and the
// run goes to its end.
int Record(double fraction, const char*, void*) {
  gFractions.push_back(fraction);
  return static_cast<int>(gFractions.size()) != stopAt;
}

}  // namespace

TEST_F(FilterTest, WhatEachKernelKeeps) {
  // The inner vertices lie within 0.01 of the line between the ends and each turns it by about
  // 1.15 degrees: under the tolerances 0.1 and 10, but over the angular tolerance 0.1, which keeps
  // all five.
  const Line zigzag = Make({{0, 0}, {1, 0.01}, {2, 0}, {3, 0.01}, {4, 0}});
  const Line three = Make({{0, 0}, {1, 0.01}, {2, 0}});
  const Line bunched = Make({{0, 0}, {0.1, 0}, {0.2, 0.1}, {0.3, 0}, {5, 0}});
  // With tolerance 0 only (1, 0) goes, as it lies exactly between its neighbours; both corners at
  // x = 2 stay.
  const Line collinear = Make({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}});
  struct Case {
    Filter filter;
    double tolerance;
    Line line;
    std::vector<double> xs;
  } cases[] = {
      {VCTDouglas, 0, collinear, {0, 2, 2, 3}},
      {VCTDouglas, 0.1, zigzag, {0, 4}},
      {VCTButtenfield, 0.1, zigzag, {0, 4}},
      {VCTDistanceTolerance, 0.1, three, {0, 1, 2}},
      // The vertex before the last stays whatever its distance.
      {VCTDistanceTolerance, 0.1, zigzag, {0, 3, 4}},
      {VCTAngularTolerance, 10, three, {0, 1, 2}},
      {VCTAngularTolerance, 10, zigzag, {0, 3, 4}},
      {VCTAngularTolerance, -10, zigzag, {0, 3, 4}},
      {VCTAngularTolerance, 0.1, zigzag, {0, 1, 2, 3, 4}},
      {VCTSegmentTolerance, 1, bunched, {0, 5}},
  };
  for (auto& c : cases) {
    int id = Add(c.line);
    c.filter(in_, nullptr, c.tolerance, &id, 1, nullptr, nullptr);
    EXPECT_EQ(Xs(Read(in_, id)), c.xs) << c.tolerance;
  }
}

TEST_F(FilterTest, CopyModeWritesEveryShape) {
  const Line zigzag = Make({{0, 0}, {1, 0.01}, {2, 0}, {3, 0.01}, {4, 0}});
  int a = Add(zigzag), b = Add(zigzag);
  VCTDouglas(in_, out_, 0.1, &b, 1, nullptr, nullptr);
  ASSERT_EQ(GDBGetNumShapes(out_), 2);
  // The copy keeps the source ids: a arrives whole, b reduced to its two ends.
  EXPECT_EQ(Read(out_, a).size(), 5u);
  EXPECT_EQ(Read(out_, b).size(), 2u);
  EXPECT_EQ(Read(in_, b).size(), 5u);
  // A new layer, so its ids match those of in_ again. Buttenfield reduces a as well, although the
  // selection names only b.
  GDBLayer_t* all = GDBCreateLayer(fp_, "All", "D", "");
  VCTButtenfield(in_, all, 0.1, &b, 1, nullptr, nullptr);
  EXPECT_EQ(Read(all, a).size(), 2u);
  EXPECT_EQ(Read(all, b).size(), 2u);
}

TEST_F(FilterTest, ProgressAndStop) {
  const Line zigzag = Make({{0, 0}, {1, 0.01}, {2, 0}, {3, 0.01}, {4, 0}});
  for (int i = 0; i < 1000; ++i) Add(zigzag);
  const int32_t ids[] = {3, 10, 20, 30, 40};
  gFractions.clear();
  stopAt = -1;
  VCTDistanceTolerance(in_, nullptr, 0.1, ids, 5, Record, nullptr);
  // Fractions count the selection, not the 1000 shapes of the layer: one report per selected id,
  // the first 1/5.
  EXPECT_EQ(gFractions, (std::vector<double>{0.2, 0.4, 0.6, 0.8, 1.0}));
  gFractions.clear();
  GDBLayer_t* small = GDBCreateLayer(fp_, "Small", "D", "");
  for (int i = 0; i < 250; ++i) GDBSetVertices(small, GDBCreateShape(small, -1), 5, zigzag.data());
  VCTDouglas(small, nullptr, 0.1, nullptr, 0, Record, nullptr);
  // Without a selection a report comes on every hundredth shape, starting with the first, so the
  // last one here is not 1.0.
  EXPECT_EQ(gFractions, (std::vector<double>{1.0 / 250, 101.0 / 250, 201.0 / 250}));

  gFractions.clear();
  stopAt = 3;
  // Static, so the lambda can use it without a capture and still convert to a plain function
  // pointer. The first run left these ids alone, so they still have five vertices.
  static const int32_t later[] = {50, 60, 70, 80, 90};
  GDBLayer_t* layer = in_;
  // The stop surfaces as an error, not as a return from the filter, so the call runs under
  // IMPRunProtected, which answers 0 here.
  int finished = IMPRunProtected(
      [](void* p) { VCTDistanceTolerance(static_cast<GDBLayer_t*>(p), nullptr, 0.1, later, 5, Record, nullptr); },
      layer);
  stopAt = -1;
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(IMPErrno(), 3);
  EXPECT_NE(std::string(IMPErrString()).find("User Cancelled"), std::string::npos) << IMPErrString();
  // The third report comes before the third shape is written: 50 and 60 stay filtered, 70 keeps
  // all its vertices.
  EXPECT_EQ(Read(in_, 50).size(), 3u);
  EXPECT_EQ(Read(in_, 60).size(), 3u);
  EXPECT_EQ(Read(in_, 70).size(), 5u);
}

}  // namespace linefilters_test
