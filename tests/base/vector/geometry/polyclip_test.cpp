// The polygon clipper: the four operations, the cases a sweep gets wrong
// (empty inputs, coincident and touching edges, horizontal runs, holes, a
// result that is one of the inputs) and the text form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/vector/geometry/polyclip.h"

namespace polyclip_test {

namespace {

using Ring = std::vector<GDBVertex>;

// A polygon the test owns, freed on every way out.
struct Polygon {
  gpc_polygon p = {0, nullptr, nullptr};
  Polygon() = default;
  Polygon(std::initializer_list<Ring> rings) {
    for (const Ring& r : rings) Add(r);
  }
  ~Polygon() { gpc_free_polygon(&p); }
  Polygon(const Polygon&) = delete;
  Polygon& operator=(const Polygon&) = delete;
  void Add(const Ring& r, int hole = 0) {
    gpc_contour c = {int(r.size()), const_cast<GDBVertex*>(r.data())};
    gpc_add_contour(&p, &c, hole);
  }
};

Ring Box(double x0, double y0, double x1, double y1) { return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}; }

double RingArea(const gpc_contour& c) {
  double a = 0;
  for (int i = 0; i < c.count; ++i) {
    const GDBVertex& u = c.vertices[i];
    const GDBVertex& v = c.vertices[(i + 1) % c.count];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

// The area the result covers: outlines add, holes take away.
double CoveredArea(const gpc_polygon& p) {
  double a = 0;
  for (int c = 0; c < p.count; ++c) a += (p.holes[c] ? -1 : 1) * std::fabs(RingArea(p.contours[c]));
  return a;
}

bool Inside(const gpc_polygon& p, double x, double y) {
  bool in = false;
  for (int c = 0; c < p.count; ++c) {
    const gpc_contour& r = p.contours[c];
    for (int i = 0, j = r.count - 1; i < r.count; j = i++) {
      const GDBVertex& a = r.vertices[i];
      const GDBVertex& b = r.vertices[j];
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
  }
  return in;
}

// Whether (x, y) lies within d of an edge of p.
bool NearEdge(const gpc_polygon& p, double x, double y, double d) {
  for (int c = 0; c < p.count; ++c) {
    const gpc_contour& r = p.contours[c];
    for (int i = 0; i < r.count; ++i) {
      const GDBVertex& a = r.vertices[i];
      const GDBVertex& b = r.vertices[(i + 1) % r.count];
      const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
      double t = len > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len : 0;
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      const double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
      if (ex * ex + ey * ey < d * d) return true;
    }
  }
  return false;
}

bool Expected(gpc_op op, bool s, bool c) {
  switch (op) {
    case GPC_DIFFERENCE:
      return s && !c;
    case GPC_INTERSECTION:
      return s && c;
    case GPC_XOR:
      return s != c;
    default:
      return s || c;
  }
}

std::string Text(gpc_polygon* p, int holes) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  gpc_write_polygon(f, holes, p);
  std::fclose(f);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

void Read(const std::string& text, int holes, gpc_polygon* p) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  gpc_read_polygon(f, holes, p);
  std::fclose(f);
}

// Contours are added one at a time to polygons of thousands of them (an
// area's clip outline from every selected shape): each keeps its place,
// its hole flag and its own copy of the vertices.
TEST(PolygonClip, ContoursAddedOneByOneKeepTheirOrderFlagsAndVertices) {
  Polygon many;
  for (int i = 0; i < 3000; ++i) many.Add(Box(i, 0, i + 0.5, 1 + i % 7), i % 3 == 0);
  ASSERT_EQ(many.p.count, 3000);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(many.p.holes[i], i % 3 == 0) << i;
    ASSERT_EQ(many.p.contours[i].count, 4) << i;
    ASSERT_EQ(many.p.contours[i].vertices[2].x, i + 0.5) << i;
    ASSERT_EQ(many.p.contours[i].vertices[2].y, 1 + i % 7) << i;
  }
}

TEST(PolygonClip, UnionWithNothingGivesTheSquareFromItsLowerRight) {
  // The four corners as given, with a closing repeat, and with inner
  // vertices on horizontal runs: all give the same contour.
  const std::vector<Ring> squares = {
      Box(0, 0, 1, 1),
      {{0, 0, 7}, {1, 0, 7}, {1, 1, 7}, {0, 1, 7}, {0, 0, 7}},
      {{0, 0, 0}, {0.25, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, 1, 0}, {0, 1, 0}},
  };
  for (const Ring& square : squares) {
    Polygon subject{square}, clip, result;
    gpc_polygon_clip(GPC_UNION, &subject.p, &clip.p, &result.p);
    ASSERT_EQ(result.p.count, 1);
    EXPECT_EQ(result.p.holes[0], 0);
    ASSERT_EQ(result.p.contours[0].count, 4);
    const double want[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
      const GDBVertex& v = result.p.contours[0].vertices[i];
      EXPECT_EQ(v.x, want[i][0]) << i;
      EXPECT_EQ(v.y, want[i][1]) << i;
      EXPECT_EQ(v.z, 0.0) << i;
    }
  }
}

TEST(PolygonClip, EmptyInputsGiveTheEmptyPolygon) {
  struct Case {
    gpc_op op;
    bool subjectEmpty, clipEmpty;
  };
  for (const Case& c : {Case{GPC_INTERSECTION, false, true}, Case{GPC_INTERSECTION, true, false},
                        Case{GPC_DIFFERENCE, true, false}, Case{GPC_UNION, true, true}, Case{GPC_XOR, true, true}}) {
    Polygon subject, clip, result;
    if (!c.subjectEmpty) subject.Add(Box(0, 0, 1, 1));
    if (!c.clipEmpty) clip.Add(Box(0, 0, 2, 2));
    result.p.count = 99;  // overwritten
    gpc_polygon_clip(c.op, &subject.p, &clip.p, &result.p);
    EXPECT_EQ(result.p.count, 0) << c.op;
    EXPECT_EQ(result.p.holes, nullptr);
    EXPECT_EQ(result.p.contours, nullptr);
  }
  // Contours of fewer than three vertices, or flat ones, cover nothing.
  Polygon flat{{{0, 0, 0}, {1, 1, 0}}, {{0, 2, 0}, {1, 2, 0}, {3, 2, 0}}}, none, result;
  gpc_polygon_clip(GPC_UNION, &flat.p, &none.p, &result.p);
  EXPECT_EQ(result.p.count, 0);
}

TEST(PolygonClip, CoincidentEdgesCancelAndTouchingBoxesTakePart) {
  struct Case {
    const char* what;
    gpc_op op;
    std::vector<Ring> subject, clip;
    double area;
    int contours;
  };
  const std::vector<Case> cases = {
      {"a contour twice adds nothing", GPC_UNION, {Box(0, 0, 2, 2), Box(0, 0, 2, 2)}, {Box(1, 1, 3, 4)}, 6, 1},
      {"twice cancels in an intersection",
       GPC_INTERSECTION,
       {Box(0, 0, 2, 2), Box(0, 0, 2, 2)},
       {Box(0, 0, 3, 3)},
       0,
       0},
      {"boxes sharing an edge join", GPC_UNION, {Box(0, 0, 1, 1)}, {Box(1, 0, 2, 1)}, 2, 1},
      {"boxes sharing an edge do not meet", GPC_INTERSECTION, {Box(0, 0, 1, 1)}, {Box(1, 0, 2, 1)}, 0, 0},
      {"a touching clip takes nothing away", GPC_DIFFERENCE, {Box(0, 0, 1, 1)}, {Box(1, 1, 2, 2)}, 1, 1},
      {"an overlapping part, a touching part",
       GPC_DIFFERENCE,
       {Box(0, 0, 4, 4)},
       {Box(4, 0, 5, 1), Box(1, 1, 2, 2)},
       15,
       2},
      {"disjoint contours of an intersection",
       GPC_INTERSECTION,
       {Box(0, 0, 2, 2), Box(10, 10, 11, 11)},
       {Box(1, 1, 3, 3), Box(20, 20, 21, 21)},
       1,
       1},
  };
  for (const Case& c : cases) {
    Polygon subject, clip, result;
    for (const Ring& r : c.subject) subject.Add(r);
    for (const Ring& r : c.clip) clip.Add(r);
    gpc_polygon_clip(c.op, &subject.p, &clip.p, &result.p);
    EXPECT_EQ(result.p.count, c.contours) << c.what;
    EXPECT_DOUBLE_EQ(CoveredArea(result.p), c.area) << c.what;
  }
  // A clip whose box only touches the subject's still enters the sweep:
  // the outline comes back cut at the two points the clip touches.
  Polygon subject{Box(0, 0, 2, 2)}, clip{Box(2, 0.5, 3, 1)}, result;
  gpc_polygon_clip(GPC_DIFFERENCE, &subject.p, &clip.p, &result.p);
  ASSERT_EQ(result.p.count, 1);
  EXPECT_EQ(result.p.contours[0].count, 6);
}

TEST(PolygonClip, HolesAreFlaggedAndOutlinesNot) {
  // A square with a square cut out of it, and an island inside the hole.
  Polygon subject{Box(0, 0, 10, 10), Box(2, 2, 8, 8), Box(4, 4, 6, 6)}, clip, result;
  gpc_polygon_clip(GPC_UNION, &subject.p, &clip.p, &result.p);
  ASSERT_EQ(result.p.count, 3);
  for (int c = 0; c < 3; ++c) {
    const double area = std::fabs(RingArea(result.p.contours[c]));
    EXPECT_EQ(result.p.holes[c], area == 36 ? 1 : 0) << area;
  }
  EXPECT_DOUBLE_EQ(CoveredArea(result.p), 100 - 36 + 4);
  // A hole made by the operation itself.
  Polygon outer{Box(0, 0, 4, 4)}, inner{Box(1, 1, 2, 2)}, cut;
  gpc_polygon_clip(GPC_DIFFERENCE, &outer.p, &inner.p, &cut.p);
  ASSERT_EQ(cut.p.count, 2);
  EXPECT_EQ(cut.p.holes[0] + cut.p.holes[1], 1);
  EXPECT_DOUBLE_EQ(CoveredArea(cut.p), 15);
}

TEST(PolygonClip, TheResultMayBeAnInputAndInputsComeBackUnchanged) {
  const Ring far = Box(50, 50, 51, 51);
  auto snapshot = [](const gpc_polygon& p) {
    std::vector<double> v;
    for (int c = 0; c < p.count; ++c) {
      v.push_back(p.contours[c].count);
      for (int i = 0; i < p.contours[c].count; ++i) v.push_back(p.contours[c].vertices[i].x);
    }
    return v;
  };
  for (gpc_op op : {GPC_DIFFERENCE, GPC_INTERSECTION, GPC_XOR, GPC_UNION}) {
    // The far contours are left out of difference and intersection by the
    // box test, which negates their counts for the time of the call.
    Polygon subject{Box(0, 0, 2, 2), far}, clip{Box(1, 1, 3, 3), Box(-60, -60, -59, -59)}, separate;
    const std::vector<double> subjectBefore = snapshot(subject.p), clipBefore = snapshot(clip.p);
    gpc_polygon_clip(op, &subject.p, &clip.p, &separate.p);
    EXPECT_EQ(snapshot(subject.p), subjectBefore) << op;
    EXPECT_EQ(snapshot(clip.p), clipBefore) << op;
    const double area = CoveredArea(separate.p);

    gpc_polygon_clip(op, &subject.p, &clip.p, &subject.p);
    EXPECT_DOUBLE_EQ(CoveredArea(subject.p), area) << op;
    Polygon subject2{Box(0, 0, 2, 2), far};
    gpc_polygon_clip(op, &subject2.p, &clip.p, &clip.p);
    EXPECT_DOUBLE_EQ(CoveredArea(clip.p), area) << op;
  }
  // An empty answer written over an input frees what that input held.
  Polygon subject{Box(0, 0, 1, 1)}, none;
  gpc_polygon_clip(GPC_INTERSECTION, &subject.p, &none.p, &subject.p);
  EXPECT_EQ(subject.p.count, 0);
  EXPECT_EQ(subject.p.contours, nullptr);
}

// Random self-crossing polygons of several contours: every point clear of
// all edges lies inside the result exactly when the operation says so.
TEST(PolygonClip, RandomSelfCrossingPolygonsAgreeWithEvenOddPerPoint) {
  std::mt19937 rng(112);
  std::uniform_real_distribution<double> coord(0, 10);
  auto random = [&](Polygon& p) {
    for (int c = 0; c < 3; ++c) {
      Ring r;
      for (int i = 0; i < 4 + c; ++i) r.push_back({coord(rng), coord(rng), 0});
      p.Add(r);
    }
  };
  const int pairs = 5, points = 2000;
  const gpc_op ops[4] = {GPC_DIFFERENCE, GPC_INTERSECTION, GPC_XOR, GPC_UNION};
  int checked[4] = {0, 0, 0, 0}, wrong[4] = {0, 0, 0, 0};
  for (int k = 0; k < pairs; ++k) {
    Polygon subject, clip, result[4];
    random(subject);
    random(clip);
    for (int o = 0; o < 4; ++o) gpc_polygon_clip(ops[o], &subject.p, &clip.p, &result[o].p);
    for (int i = 0; i < points; ++i) {
      const double x = coord(rng), y = coord(rng);
      if (NearEdge(subject.p, x, y, 1e-6) || NearEdge(clip.p, x, y, 1e-6)) continue;
      const bool s = Inside(subject.p, x, y), c = Inside(clip.p, x, y);
      for (int o = 0; o < 4; ++o) {
        if (NearEdge(result[o].p, x, y, 1e-6)) continue;
        ++checked[o];
        if (Inside(result[o].p, x, y) != Expected(ops[o], s, c)) ++wrong[o];
      }
    }
  }
  for (int o = 0; o < 4; ++o) {
    EXPECT_GT(checked[o], pairs * points * 9 / 10) << ops[o];
    EXPECT_EQ(wrong[o], 0) << ops[o];
  }
}

TEST(PolygonText, CoordinatesTakeFifteenDecimalsAndABlankForTheSign) {
  Polygon p;
  p.Add({{1.5, -1.5, 3}, {0, 2, 0}, {-0.25, 1e3, 0}}, 1);
  EXPECT_EQ(Text(&p.p, 1),
            "1\n3\n1\n 1.500000000000000 -1.500000000000000\n 0.000000000000000  2.000000000000000\n"
            "-0.250000000000000  1000.000000000000000\n");
  EXPECT_EQ(Text(&p.p, 0).substr(0, 4), "1\n3\n");
}

TEST(PolygonText, WriteThenReadRoundTripsWithAndWithoutHoles) {
  Polygon p;
  p.Add(Box(0.125, -3, 7, 1e-3));
  p.Add({{1.0 / 3, 2.0 / 3, 9}, {5, 5, 9}, {2, 6, 9}}, 1);
  for (int holes : {1, 0}) {
    Polygon back;
    Read(Text(&p.p, holes), holes, &back.p);
    ASSERT_EQ(back.p.count, 2) << holes;
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(back.p.holes[c], holes ? p.p.holes[c] : 0);
      ASSERT_EQ(back.p.contours[c].count, p.p.contours[c].count);
      for (int i = 0; i < p.p.contours[c].count; ++i) {
        EXPECT_NEAR(back.p.contours[c].vertices[i].x, p.p.contours[c].vertices[i].x, 1e-15);
        EXPECT_NEAR(back.p.contours[c].vertices[i].y, p.p.contours[c].vertices[i].y, 1e-15);
        EXPECT_EQ(back.p.contours[c].vertices[i].z, 0.0);
      }
    }
  }
}

TEST(PolygonText, AShortOrMalformedStreamEndsWithWhatWasRead) {
  struct Case {
    const char* text;
    int holes;
    std::vector<int> counts;  // vertex count of each contour read
  };
  const std::vector<Case> cases = {
      {"", 0, {}},
      {"x", 0, {}},
      {"-4\n", 0, {}},
      {"2000000000\n", 0, {}},  // a count nothing backs up
      {"2\n3\n0 0\n1 0\n1 1\n2000000000\n", 0, {3, 0}},
      {"2\n3\n1\n0 0\n1 0\n", 1, {2}},
      {"1\n3\n0 0 1 0 1 1", 0, {3}},  // blanks part items as well as line ends
  };
  for (const Case& c : cases) {
    Polygon p;
    Read(c.text, c.holes, &p.p);
    ASSERT_EQ(p.p.count, int(c.counts.size())) << c.text;
    for (size_t i = 0; i < c.counts.size(); ++i) EXPECT_EQ(p.p.contours[i].count, c.counts[i]) << c.text;
    if (c.counts.empty()) {
      EXPECT_EQ(p.p.contours, nullptr);
    }
  }
}

}  // namespace

}  // namespace polyclip_test
