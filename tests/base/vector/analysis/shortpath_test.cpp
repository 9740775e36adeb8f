// Least-cost paths on a small topology: the start node, unreached nodes,
// parallel arcs, equal costs, a layer without topology, and the costs of
// networkx's Dijkstra on the same graph.
#include "base/vector/analysis/shortpath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/minarea.h"
#include "testsupport.h"

namespace shortpath_test {

using Line = std::vector<GDBVertex>;
using Point = std::pair<double, double>;

// S(0,0) reaches A(10,0) and B(0,10) at one cost; C(11,0) is dear from A
// (length 1) and cheap from B (a bend of length 21); D(-10,10) hangs off
// B; P(30,0) and Q(40,0) are joined twice, straight and by a detour; F and
// G form a piece of their own.
const std::vector<Line> kLines = {
    {{0, 0, 0}, {10, 0, 0}},    {{0, 0, 0}, {0, 10, 0}},
    {{10, 0, 0}, {11, 0, 0}},   {{0, 10, 0}, {11, 10, 0}, {11, 0, 0}},
    {{0, 10, 0}, {-10, 10, 0}}, {{11, 0, 0}, {30, 0, 0}},
    {{30, 0, 0}, {40, 0, 0}},   {{30, 0, 0}, {35, 8, 0}, {40, 0, 0}},
    {{50, 50, 0}, {60, 50, 0}},
};

class ShortPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IDBRegister();
    fp_ = GDBCreate(GDB_FORMAT_NATIVE, dir_.file("net.zyq").c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp_, nullptr);
    arcs_ = GDBCreateTopoLayers(fp_, "", 1, "", 0, "");
    ASSERT_NE(arcs_, nullptr);
    for (const Line& l : kLines) ASSERT_NE(GDBAddTopoArc(arcs_, static_cast<int>(l.size()), l.data()), -1);
    GDBLayer_t* areas = nullptr;
    ASSERT_EQ(GDBGetTopoLayers(arcs_, nullptr, &nodes_, &areas), 1);
    for (int id = GDBGetFirst(nodes_); id != -1; id = GDBGetNext(nodes_, id)) {
      const GDBShape* s = GDBGetShapeRef(nodes_, id);
      node_[{s->pasVertices[0].x, s->pasVertices[0].y}] = id;
    }
  }
  void TearDown() override {
    if (fp_) GDBClose(fp_);
  }
  double Cost(const int* path, int length) {
    double cost = 0;
    for (int k = 1; k < length; ++k) cost += MSTInverseLengthOfArc(arcs_, path[k]);
    return cost;
  }
  TempDir dir_;
  FILE* fp_ = nullptr;
  GDBLayer_t *arcs_ = nullptr, *nodes_ = nullptr;
  std::map<Point, int> node_;
};

TEST_F(ShortPathTest, PathsFromTheStartNode) {
  ASSERT_EQ(node_.size(), 9u);
  const int s = node_[{0, 0}];
  MGZShortPath paths(arcs_, s);
  int length = 0;
  const int* own = paths.GetShorstestPathTo(s, &length);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(own[0], s);
  EXPECT_EQ(paths.GetShorstestPathTo(node_[{50, 50}], nullptr), nullptr);
  EXPECT_EQ(paths.GetShorstestPathTo(-7, nullptr), nullptr);

  // C through B, found although B costs what A costs.
  const int* toC = paths.GetShorstestPathTo(node_[{11, 0}], &length);
  ASSERT_NE(toC, nullptr);
  EXPECT_EQ(length, 3);
  EXPECT_NEAR(Cost(toC, length), 0.1 + 1.0 / 21, 1e-12);
  EXPECT_NE(paths.GetShorstestPathTo(node_[{-10, 10}], nullptr), nullptr);

  // Of the two arcs from P to Q the detour, the longer and cheaper one.
  const int* toQ = paths.GetShorstestPathTo(node_[{40, 0}], &length);
  ASSERT_NE(toQ, nullptr);
  EXPECT_NEAR(MSTInverseLengthOfArc(arcs_, toQ[length - 1]), 1 / (2 * std::hypot(5.0, 8.0)), 1e-12);

  // A copy computes its own table; a layer without topology has none.
  MGZShortPath copy(nullptr, 0);
  copy = paths;
  EXPECT_NE(copy.GetShorstestPathTo(node_[{40, 0}], nullptr), nullptr);
  GDBLayer_t* plain = GDBCreateLayer(fp_, "plain", "", "");
  ASSERT_NE(plain, nullptr);
  MGZShortPath none(plain, s);
  EXPECT_EQ(none.GetShorstestPathTo(s, nullptr), nullptr);
  MGZShortPath missing(arcs_, 9999);
  EXPECT_EQ(missing.GetShorstestPathTo(s, nullptr), nullptr);
}

// The path costs from every start node equal networkx's Dijkstra path
// lengths with weights 1 / length over the same arcs.
TEST_F(ShortPathTest, CostsAgreeWithNetworkx) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import networkx' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "networkx is not installed for /usr/bin/python3";
  std::ostringstream script;
  script.precision(17);
  script << "import math, networkx as nx\ng = nx.MultiGraph()\n";
  for (const Line& l : kLines) {
    script << "p = [";
    for (const GDBVertex& v : l) script << "(" << v.x << ", " << v.y << "),";
    script << "]\ng.add_edge(p[0], p[-1], weight=1 / sum(math.dist(a, b) for a, b in zip(p, p[1:])))\n";
  }
  script << "for s in g.nodes:\n"
         << "  for t, c in nx.single_source_dijkstra_path_length(g, s).items():\n"
         << "    print(s[0], s[1], t[0], t[1], repr(c))\n";
  const std::string file = dir_.file("paths.py");
  WriteFile(file, script.str());
  std::istringstream lines(CommandOutput("/usr/bin/python3 " + ShellWord(file)));
  int checked = 0;
  for (double sx, sy, tx, ty, cost; lines >> sx >> sy >> tx >> ty >> cost;) {
    const int s = node_.at({sx, sy}), t = node_.at({tx, ty});
    MGZShortPath paths(arcs_, s);
    int length = 0;
    const int* path = paths.GetShorstestPathTo(t, &length);
    ASSERT_NE(path, nullptr) << sx << "," << sy << " to " << tx << "," << ty;
    EXPECT_NEAR(Cost(path, length), cost, 1e-12) << sx << "," << sy << " to " << tx << "," << ty;
    ++checked;
  }
  EXPECT_EQ(checked, 7 * 7 + 2 * 2);
}

}  // namespace shortpath_test
