// The sweep's building blocks: the segment meeting codes, the event order
// at 13 significant digits, merging of intersection events, the status and
// the hot pixel.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/vector/geometry/planesweep.h"

namespace planesweep_test {

TEST(PlaneSweepTest, SegmentMeetingCodes) {
  struct Case {
    const char* what;
    GDBVertex a, b, c, d;
    char code;
    GDBVertex point;
  };
  const Case cases[] = {
      {"crossing", {0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, '1', {5, 5, 0}},
      {"end touches middle", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 5, 0}, 'v', {5, 0, 0}},
      {"shared end", {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {12, 7, 0}, 'v', {10, 0, 0}},
      {"overlap, c first", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {15, 0, 0}, 'e', {5, 0, 0}},
      {"overlap, d before a", {0, 0, 0}, {4, 0, 0}, {-2, 0, 0}, {2, 0, 0}, 'e', {2, 0, 0}},
      {"overlap, a inside cd", {2, 0, 0}, {3, 0, 0}, {0, 0, 0}, {9, 0, 0}, 'e', {2, 0, 0}},
      {"vertical overlap", {0, 0, 0}, {0, 8, 0}, {0, 10, 0}, {0, 3, 0}, 'e', {0, 3, 0}},
      {"collinear apart", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, '0', {0, 0, 0}},
      {"parallel", {0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, '0', {0, 0, 0}},
      {"apart", {0, 0, 0}, {1, 1, 0}, {5, 0, 0}, {6, -3, 0}, '0', {0, 0, 0}},
  };
  for (const Case& c : cases) {
    GDBVertex p{-99, -99, 0};
    EXPECT_EQ(PlaneSweepSegSegInt(&c.a, &c.b, &c.c, &c.d, &p), c.code) << c.what;
    if (c.code != '0') {
      EXPECT_DOUBLE_EQ(p.x, c.point.x) << c.what;
      EXPECT_DOUBLE_EQ(p.y, c.point.y) << c.what;
    }
  }
  // Ends count as between; a cell of a negative coordinate lies below 0.
  const GDBVertex p{0, 0, 0}, q{4, 0, 0}, r{4, 0, 0};
  EXPECT_TRUE(PlaneSweepBetween(&p, &q, &r));
  const GDBVertex snapped = SnapToPixelCentre(GDBVertex{-0.3, 0.2, 0}, 1.0);
  EXPECT_DOUBLE_EQ(snapped.x, -0.5);
  EXPECT_DOUBLE_EQ(snapped.y, 0.5);
}

TEST(PlaneSweepTest, EventOrderAndMerging) {
  // Points differing beyond the 13th digit are one point; there the
  // intersection comes first, then the end, then the start.
  const GDBVertex s0{0, 2, 0}, s1{1.0, 2.0, 0}, t0{1.0 + 1e-14, 2.0, 0}, t1{3, 3, 0}, u0{0, 0, 0}, u1{4, 4, 0};
  CLineSegment s(nullptr, 1, 1, &s0, &s1), t(nullptr, 2, 1, &t0, &t1), u(nullptr, 3, 1, &u0, &u1);
  EXPECT_EQ(s.start, &s0);
  CEventQueue queue;
  queue.insert(new CEndpointEvent(SWEEP_START, &t));
  queue.insert(new CEndpointEvent(SWEEP_END, &s));
  queue.insert(new CIntersectionEvent(GDBVertex{1.0 - 1e-14, 2.0, 0}, '1', &s, &t));
  // A second '1' at the point adds its segments; another code is dropped
  // (and freed: AddressSanitizer would report it otherwise).
  CSweepEvent* merged = queue.insert(new CIntersectionEvent(GDBVertex{1.0, 2.0, 0}, '1', &t, &u));
  queue.insert(new CIntersectionEvent(GDBVertex{1.0, 2.0 + 1e-14, 0}, 'v', &u, &s));
  EXPECT_EQ(queue.size(), 3u);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(static_cast<CIntersectionEvent*>(merged)->segments, (std::vector<CLineSegment*>{&s, &t, &u}));
  EXPECT_TRUE(queue.holdsBoth(CIntersectionEvent(GDBVertex{1.0, 2.0, 0}, '1', &u, &s)));
  std::vector<int> kinds;
  while (!queue.empty()) {
    std::unique_ptr<CSweepEvent> e(queue.pop());
    kinds.push_back(e->kind);
  }
  EXPECT_EQ(kinds, (std::vector<int>{SWEEP_INTERSECTION, SWEEP_END, SWEEP_START}));
}

TEST(PlaneSweepTest, StatusPlacementOverlapAndReversal) {
  const GDBVertex a0{0, 0, 0}, a1{10, 0, 0}, b0{0, 5, 0}, b1{10, 5, 0}, c0{0, 9, 0}, c1{10, 9, 0};
  const GDBVertex n0{2, 0, 0}, n1{8, 0, 0}, v0{5, 0, 0}, v1{5, 10, 0};
  CLineSegment a(nullptr, 1, 1, &a0, &a1), b(nullptr, 2, 1, &b0, &b1), c(nullptr, 3, 1, &c0, &c1);
  CLineSegment along(nullptr, 4, 1, &n0, &n1), vertical(nullptr, 5, 1, &v0, &v1);
  CSweepStatus status;
  CLineSegment* overlap = nullptr;
  EXPECT_TRUE(status.insert(&c, c.start, &overlap));
  EXPECT_TRUE(status.insert(&a, a.start, &overlap));
  EXPECT_TRUE(status.insert(&b, b.start, &overlap));
  EXPECT_EQ(status.order(), (std::vector<CLineSegment*>{&a, &b, &c}));
  EXPECT_EQ(status.previous(&b), &a);
  EXPECT_EQ(status.next(&b), &c);
  // Starting on a and running along it: refused, naming a.
  EXPECT_FALSE(status.insert(&along, along.start, &overlap));
  EXPECT_EQ(overlap, &a);
  EXPECT_FALSE(status.contains(&along));
  // A run with another segment between is not reversed; a true run is.
  status.reverse(CIntersectionEvent(GDBVertex{5, 5, 0}, '1', &a, &c));
  EXPECT_EQ(status.order(), (std::vector<CLineSegment*>{&a, &b, &c}));
  status.reverse(CIntersectionEvent(GDBVertex{5, 5, 0}, '1', &a, &b));
  EXPECT_EQ(status.order(), (std::vector<CLineSegment*>{&b, &a, &c}));
  EXPECT_EQ(status.next(&b), &a);
  status.remove(&a);
  status.remove(&a);
  EXPECT_EQ(status.size(), 2);
  // The verticals at the x where a segment starts.
  std::vector<CLineSegment*> found;
  EXPECT_FALSE(status.verticals(&vertical, found));
  EXPECT_TRUE(status.insert(&vertical, vertical.start, &overlap));
  const GDBVertex w0{5, 20, 0}, w1{9, 21, 0};
  CLineSegment starting(nullptr, 6, 1, &w0, &w1);
  EXPECT_TRUE(status.verticals(&starting, found));
  EXPECT_EQ(found, (std::vector<CLineSegment*>{&vertical}));
  // On a vertical segment a point lies only strictly between its ends; on
  // another one wherever the cross product is in the band, past its ends.
  const GDBVertex middle{5, 5, 0}, endPoint{5, 10, 0}, beyond{5, 12, 0}, farOnLine{20, 0, 0};
  EXPECT_TRUE(PlaneSweepPointOnLine(0.0, 1e-6, &vertical, &middle));
  EXPECT_FALSE(PlaneSweepPointOnLine(0.0, 1e-6, &vertical, &endPoint));
  EXPECT_FALSE(PlaneSweepPointOnLine(0.0, 1e-6, &vertical, &beyond));
  EXPECT_TRUE(PlaneSweepPointOnLine(0.0, 1e-6, &a, &farOnLine));
  EXPECT_FALSE(PlaneSweepPointOnLine(0.1, 1e-6, &a, &farOnLine));
}

TEST(PlaneSweepTest, HotPixelEdgesAndCrossings) {
  CHotPixel pixel(GDBVertex{0.2, 0.7, 0}, 1.0);
  EXPECT_DOUBLE_EQ(pixel.centre.x, 0.5);
  EXPECT_DOUBLE_EQ(pixel.centre.y, 0.5);
  // The edges run from the point's x to the right side, just inside.
  EXPECT_EQ(pixel.lower->kind, 'p');
  EXPECT_EQ(pixel.lower->pixel, &pixel);
  EXPECT_DOUBLE_EQ(pixel.lower->start->x, 0.2);
  EXPECT_DOUBLE_EQ(pixel.lower->end->x, 0.999);
  EXPECT_DOUBLE_EQ(pixel.lower->start->y, 0.001);
  EXPECT_DOUBLE_EQ(pixel.upper->start->y, 0.999);
  EXPECT_LT(pixel.lower->id, pixel.upper->id);
  const GDBVertex g0{-1, 0.25, 0}, g1{3, 0.75, 0};
  CLineSegment through(nullptr, 1, 1, &g0, &g1);
  std::vector<PixelCrossing> out;
  pixel.crossings(out, &through);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].side, 'l');
  EXPECT_DOUBLE_EQ(out[0].point.x, 0.001);
  EXPECT_EQ(out[1].side, 'r');
  EXPECT_DOUBLE_EQ(out[1].point.x, 0.999);
}

}  // namespace planesweep_test
