// Point chains of the cleaning library: monotonic pieces, breaking at
// points, joining chains end to end with junctions kept apart, and the
// joining of double-ended chains.
#include <gtest/gtest.h>

#include <vector>

#include "base/vector/geometry/vclchains.h"

namespace vclchains_test {

VCLPointList L(std::initializer_list<std::pair<double, double>> xy) {
  VCLPointList l;
  for (auto& p : xy) l.push_back(CVCLPoint(p.first, p.second, 0));
  return l;
}

using XY = std::vector<std::pair<double, double>>;
XY Coords(const VCLPointList& l) {
  XY out;
  for (const CVCLPoint& p : l) out.emplace_back(p.m_x, p.m_y);
  return out;
}
std::vector<XY> Coords(const VCLChainList& chains) {
  std::vector<XY> out;
  for (const VCLPointList& c : chains) out.push_back(Coords(c));
  return out;
}

TEST(VclChainsTest, MonotonicPieces) {
  struct Case {
    const char* what;
    VCLPointList points;
    std::vector<XY> want;
  } cases[] = {
      {"up, down, up", L({{0, 0}, {1, 2}, {2, 0}, {3, 2}}), {{{0, 0}, {1, 2}}, {{1, 2}, {2, 0}}, {{2, 0}, {3, 2}}}},
      {"one way", L({{0, 0}, {1, 2}, {0, 3}}), {{{0, 0}, {1, 2}, {0, 3}}}},
      {"up then right", L({{0, 0}, {0, 1}, {1, 1}, {2, 1}}), {{{0, 0}, {0, 1}}, {{0, 1}, {1, 1}, {2, 1}}}},
      {"one point", L({{0, 0}}), {}},
  };
  for (const Case& c : cases) {
    VCLChainList out{L({{9, 9}})};
    VCLBreakMonotonic(out, c.points);
    EXPECT_EQ(Coords(out), c.want) << c.what;
  }
  // Each step creeps up by less than the 13-digit tolerance of 100 (1e-10),
  // so every step is horizontal; the run is cut once the creep from its
  // start passes the tolerance.
  VCLPointList creeping;
  for (int i = 0; i < 8; ++i) creeping.push_back(CVCLPoint(i, 100 + i * 3e-11, 0));
  VCLChainList out;
  VCLBreakMonotonic(out, creeping);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].size(), 4u) << "up to 9e-11 stays within 1e-10 of the start";
  EXPECT_EQ(out[1].front().m_x, 3) << "the next run starts at the last point of the one before";
  GDBVertex v[] = {{0, 0, 3}, {0, 1, 4}, {1, 0, 5}};
  VCLBreakMonotonic(out, v, 3);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1][0].m_z, 4) << "vertices keep their z";
}

TEST(VclChainsTest, BreakingAtPoints) {
  struct Case {
    const char* what;
    VCLPointList breaks;
    std::vector<XY> want;
  } cases[] = {
      {"in the middle", L({{0, 5}}), {{{0, 0}, {0, 5}}, {{0, 5}, {0, 10}}}},
      {"at the start", L({{0, 0}}), {{{0, 0}, {0, 10}}}},
      {"at the end", L({{0, 10}}), {{{0, 0}, {0, 10}}}},
      {"twice, out of order and repeated",
       L({{0, 7}, {0, 2}, {0, 7}}),
       {{{0, 0}, {0, 2}}, {{0, 2}, {0, 7}}, {{0, 7}, {0, 10}}}},
  };
  for (const Case& c : cases) {
    VCLChainList out;
    VCLBreakAtPoints(out, L({{0, 0}, {0, 10}}), c.breaks);
    EXPECT_EQ(Coords(out), c.want) << c.what;
  }
  // A break equivalent to a vertex lends the pieces its own coordinates.
  VCLChainList out;
  VCLBreakAtPoints(out, L({{0, 0}, {1000, 5}, {0, 10}}), L({{1000 + 1e-10, 5}}));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].back().m_x, 1000 + 1e-10);
  EXPECT_EQ(out[1].front().m_x, 1000 + 1e-10);
}

TEST(VclChainsTest, JoiningEndToEnd) {
  VCLPointList junctions;
  VCLChainList joined = VCLConcatChains({L({{0, 0}, {0, 5}}), L({{0, 5}, {0, 10}})}, junctions);
  EXPECT_EQ(Coords(joined), (std::vector<XY>{{{0, 0}, {0, 5}, {0, 10}}}));
  EXPECT_TRUE(junctions.empty());

  joined = VCLConcatChains({L({{0, 0}, {0, 5}}), L({{0, 5}, {0, 10}}), L({{3, 3}, {0, 5}})}, junctions);
  EXPECT_EQ(joined.size(), 3u) << "three ends at (0,5) make a junction";
  ASSERT_EQ(junctions.size(), 1u);
  EXPECT_EQ(junctions[0].m_y, 5);

  // Given in reverse order the pieces still come out as one line, and a
  // ring of pieces is walked once round.
  junctions.clear();
  joined = VCLConcatChains({L({{0, 5}, {0, 10}}), L({{0, 0}, {0, 5}})}, junctions);
  EXPECT_EQ(Coords(joined), (std::vector<XY>{{{0, 0}, {0, 5}, {0, 10}}}));
  // Two lines drawn towards each other join as one straight line.
  joined = VCLConcatChains({L({{0, 0}, {0, 5}}), L({{0, 10}, {0, 5}})}, junctions);
  EXPECT_EQ(Coords(joined), (std::vector<XY>{{{0, 0}, {0, 5}, {0, 10}}}));
  joined = VCLConcatChains({L({{0, 5}, {0, 0}}), L({{0, 5}, {0, 10}})}, junctions);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].size(), 3u);
  EXPECT_EQ(joined[0][1].m_y, 5) << "no doubling back";
  joined = VCLConcatChains({L({{0, 0}, {4, 0}, {4, 4}}), L({{4, 4}, {0, 4}, {0, 0}})}, junctions);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].size(), 5u);
  EXPECT_TRUE(joined[0].front() == joined[0].back());
}

TEST(VclChainsTest, DoubleEndedChains) {
  auto D = [](std::initializer_list<std::pair<double, double>> xy) {
    VCLPointList l = L(xy);
    return VCLDEChain(l.begin(), l.end());
  };
  // A square of four sides, end to end in every direction.
  VCLDEChainList square{D({{0, 0}, {1, 0}}), D({{1, 1}, {1, 0}}), D({{1, 1}, {0, 1}}), D({{0, 0}, {0, 1}})};
  EXPECT_EQ(CompactVectorChains(&square), 1);
  ASSERT_EQ(square.size(), 1u);
  EXPECT_EQ(square[0].size(), 5u);
  EXPECT_TRUE(square[0].front() == square[0].back());

  VCLDEChainList list{D({{0, 0}, {1, 0}})};
  EXPECT_EQ(InsertChainIntoChainList(D({{5, 5}, {6, 6}}), list), 0);
  EXPECT_EQ(list.size(), 2u) << "a chain that meets nothing is appended";
  EXPECT_EQ(InsertChainIntoChainList(D({{2, 0}, {1, 0}}), list), 1);
  EXPECT_EQ(list[0].back().m_x, 2) << "joined last to last, turned round";
  EXPECT_EQ(InsertChainIntoChainList(D({{-1, 0}, {0, 0}}), list), 1);
  EXPECT_EQ(list[0].front().m_x, -1) << "joined in front";
  EXPECT_EQ(list[0].size(), 4u);

  // The same joins on plain point lists, which a tracing of raster cells
  // builds its lines from.
  VCLChainList plain;
  EXPECT_EQ(VCLInsertChainIntoChainList(L({{0, 0}, {1, 1}}), plain), 1);
  VCLInsertChainIntoChainList(L({{1, 1}, {2, 0}}), plain);
  VCLInsertChainIntoChainList(L({{4, 4}, {5, 5}}), plain);
  VCLInsertChainIntoChainList(L({{5, 5}, {2, 0}}), plain);
  EXPECT_EQ(plain.size(), 2u);
  EXPECT_EQ(VCLCompactChains(plain), 1);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].size(), 5u);
}

}  // namespace vclchains_test
