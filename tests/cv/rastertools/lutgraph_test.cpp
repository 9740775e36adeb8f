// The lookup-table graph's edits without a screen: an added breakpoint on
// an existing one's value, a shift past the end, thinning a ramp, the
// handles swapped by a drag, and the nearest breakpoint on a side.
#include <gtest/gtest.h>

#include <vector>

#include "base/render/objects/tyrnlut.h"
#include "cv/rastertools/lutgraph.h"

namespace lutgraph_test {
namespace {

// A graph of 256 by 256 plot pixels over 0 .. 255, with handles.
struct Graph {
  explicit Graph(const std::vector<JLUTGraph::Point>& entries) {
    table = new TYRNLUT(nullptr, "TestLUT");
    std::vector<TYRNLUTEntry> e;
    for (const auto& p : entries) e.emplace_back(p.x, p.y);
    table->SetEntries(static_cast<int>(e.size()), e.data());
    graph = new JLUTGraph(nullptr, nullptr, table, nullptr, 276, 276, 1, "RED");
  }
  ~Graph() {
    graph->DestroyNow();
    table->DestroyNow();
  }
  TYRNLUT* table;
  JLUTGraph* graph;
};

TEST(LUTGraph, AnAddOnAnExistingBreakpointsValueGoesAfterIt) {
  Graph g({{0, 0}, {255, 255}});
  JLUTGraph* graph = g.graph;
  const int px = 110;
  const double v = graph->PixelToValue(px);
  graph->Insert(v, 50);
  ASSERT_EQ(graph->Commit(), 1);
  graph->SetMode(4);
  graph->Release(1, px, graph->OutputToPixel(200));
  ASSERT_EQ(g.table->GetSize(), 4);
  const TYRNLUTEntry* e = g.table->GetEntriesRef();
  EXPECT_DOUBLE_EQ(e[1].dfBoundary, v);
  EXPECT_DOUBLE_EQ(e[2].dfBoundary, v);
  EXPECT_NEAR(e[1].dfValue, 50, 1.0);
  EXPECT_GT(e[2].dfValue, 150) << "the new one comes after the old";
  EXPECT_EQ(graph->GetMode(), 4);
}

TEST(LUTGraph, AShiftPastTheLastValueCollapsesToAFlatLine) {
  Graph g({{200, 10}, {250, 20}});
  JLUTGraph* graph = g.graph;
  graph->Press(3, 12, 100);
  ASSERT_EQ(graph->GetMode(), 3);
  graph->Motion(265, 100);
  graph->Release(3, 265, 100);
  EXPECT_EQ(graph->GetMode(), 0);
  ASSERT_EQ(g.table->GetSize(), 2);
  const TYRNLUTEntry* e = g.table->GetEntriesRef();
  EXPECT_DOUBLE_EQ(e[0].dfBoundary, 0);
  EXPECT_DOUBLE_EQ(e[1].dfBoundary, 255);
  EXPECT_DOUBLE_EQ(e[0].dfValue, e[1].dfValue);
}

TEST(LUTGraph, ThinningAStraightRampLeavesItsEnds) {
  std::vector<JLUTGraph::Point> ramp;
  for (int i = 0; i < 256; ++i) ramp.push_back({static_cast<double>(i), static_cast<double>(i)});
  Graph g(ramp);
  ASSERT_EQ(g.graph->Breakpoints().size(), 256u);
  g.graph->Thin(0, 255);
  ASSERT_EQ(g.graph->Breakpoints().size(), 2u);
  EXPECT_EQ(g.graph->Breakpoints()[0].x, 0);
  EXPECT_EQ(g.graph->Breakpoints()[1].x, 255);
  // A bend stays.
  Graph bent({{0, 0}, {64, 64}, {128, 128}, {192, 64}, {255, 0}});
  bent.graph->Thin(0, 255);
  ASSERT_EQ(bent.graph->Breakpoints().size(), 4u);
  EXPECT_EQ(bent.graph->Breakpoints()[1].x, 128);
  EXPECT_EQ(bent.graph->Breakpoints()[2].x, 192);
}

TEST(LUTGraph, TheBottomHandleDraggedAboveTheTopSwapsOnRelease) {
  Graph g({{0, 0}, {255, 255}});
  JLUTGraph* graph = g.graph;
  // The top handle down to row 100 first, the nearer one to the press.
  graph->Press(1, 3, graph->GetMarker(JLUTGraph::kTop));
  ASSERT_EQ(graph->GetMode(), 10);
  graph->Motion(3, 100);
  graph->Release(1, 3, 100);
  ASSERT_EQ(graph->GetMarker(JLUTGraph::kTop), 100);
  graph->Press(1, 3, graph->GetMarker(JLUTGraph::kBottom));
  ASSERT_EQ(graph->GetMode(), 9);
  graph->Motion(3, 2);  // clamped to the plot's top
  EXPECT_EQ(graph->GetMarker(JLUTGraph::kBottom), graph->Margin());
  graph->Motion(3, 60);
  graph->Release(1, 3, 60);
  EXPECT_EQ(graph->GetMode(), 0);
  EXPECT_EQ(graph->GetMarker(JLUTGraph::kBottom), 100);
  EXPECT_EQ(graph->GetMarker(JLUTGraph::kTop), 60);
}

TEST(LUTGraph, TheNearestBreakpointOnTheSideAsked) {
  Graph g({{0, 0}, {255, 255}});
  JLUTGraph* graph = g.graph;
  EXPECT_EQ(graph->Nearest(200, 0), 1);
  EXPECT_EQ(graph->Nearest(200, -1), 0);
  EXPECT_EQ(graph->Nearest(10, 1), 1);
}

}  // namespace
}  // namespace lutgraph_test
