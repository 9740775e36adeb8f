/*
 * Tests the consistency check of a finished topology by building a sound one, damaging it and
 * reading the report. SetUp builds two squares with a common side and flushes the nodes to the
 * fake driver. Tests then edit the driver's shapes and flush again, so that the check reads the
 * damage. The check returns 1 when it finds nothing wrong and 0 otherwise, with its findings
 * written to a temporary file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topocheck.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "topofakes.h"

namespace topocheck_test {

using namespace topofakes;

namespace {

// Starts from the beginning whatever was read before, and leaves the stream at its end, so reports
// written later follow on.
std::string Read(FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

// Holds one built topology and one open report for each test. TearDown closes the report and pops
// the warning handler that SetUp pushed.
class CheckTest : public TopoTest {
 protected:
  void SetUp() override {
    TopoTest::SetUp();
    InstallIMPWarningHandler([](const char*) {});
    gNextFields = {};
    t_.fp = Open("VEC:check");
    gData()[t_.fp].segments[3];
    t_.arcs = GDBGetLayer(t_.fp, 1);
    t_.nodes = GDBGetLayer(t_.fp, 2);
    t_.areas = GDBGetLayer(t_.fp, 3);
    // Two squares sharing the side from (10, 0) to (10, 10).
    Put(t_.arcs, 0, {{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}});
    Put(t_.arcs, 1, {{10, 10, 0}, {10, 0, 0}});
    Put(t_.arcs, 2, {{10, 10, 0}, {20, 10, 0}, {20, 0, 0}, {10, 0, 0}});
    ASSERT_EQ(GDBPolig(t_.arcs, t_.nodes, t_.areas, nullptr, nullptr), 2);
    // What the build wrote reaches the driver, where the tests damage it.
    GDBFlushCache(t_.nodes);
    report_ = std::tmpfile();
  }
  void TearDown() override {
    std::fclose(report_);
    PopIMPWarningHandler();
    TopoTest::TearDown();
  }
  // Moves the node at the start of arc 1 (10, 10) by dx.
  void MoveNode(double dx) {
    int node = Int(t_.arcs, 1, "StartNodeId");
    // Sets the position from the original 10, so calls do not add up: 0.5 followed by 0.75 leaves
    // the node at 10.75.
    SegmentOf(t_.nodes).shapes[node]->pasVertices[0].x = 10 + dx;
    GDBFlushCache(t_.nodes);
  }
  Topo t_;
  FILE* report_ = nullptr;
};

TEST_F(CheckTest, ABuiltTopologyPassesAndSaysNothingWithoutAStream) {
  double tol = 1e-10;
  EXPECT_EQ(GDBTopoConsistencyCheck(t_.areas, 1, &tol, nullptr, nullptr), 1);
  std::vector<double> fractions;
  static std::vector<double>* gFractions = &fractions;
  // The static is initialised just once in the life of the program. Without this line a repeated
  // run would write through a pointer to a vector that is gone.
  gFractions = &fractions;
  // The check may start from any layer of the topology; the report names the one it was given,
  // here segment 2.
  EXPECT_EQ(GDBTopoConsistencyCheck(t_.nodes, 0, &tol, report_, [](double f) { gFractions->push_back(f); }), 1);
  std::string text = Read(report_);
  EXPECT_NE(text.find("Starting topology consistency check for layer 2"), std::string::npos);
  EXPECT_NE(text.find("Processing AREA layer: Segment 3"), std::string::npos);
  EXPECT_NE(text.find("Succesfully completed topology consistency check for layer 2"), std::string::npos);
  ASSERT_FALSE(fractions.empty());
  EXPECT_EQ(fractions.front(), 0);
  EXPECT_EQ(fractions.back(), 1);
  // Progress starts at 0, ends at 1 and must not go back in between, even across the passes over
  // different layers.
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
}

TEST_F(CheckTest, NodesMayLieUpToTheToleranceFromTheArcEnds) {
  double tol = 0.5;
  // The tolerance includes its limit: a distance of exactly 0.5 passes and 0.75 does not.
  MoveNode(0.5);
  EXPECT_EQ(GDBTopoConsistencyCheck(t_.arcs, 1, &tol, report_, nullptr), 1);
  MoveNode(0.75);
  EXPECT_EQ(GDBTopoConsistencyCheck(t_.arcs, 1, &tol, report_, nullptr), 0);
  std::string text = Read(report_);
  EXPECT_NE(text.find("ERROR: Vertex (10, 10) of Arc 1 does not coincidate\nwith the actual position of node"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("ERRORs found in topology consistency check"), std::string::npos);
}

TEST_F(CheckTest, WithoutKeepGoingTheNodePassIsSkippedAfterAnArcError) {
  double tol = 1e-10;
  MoveNode(1);
  // A node that lists an arc that is not there.
  int node = Int(t_.arcs, 0, "EndNodeId");
  // A reference to the pointer, so that the address realloc returns is stored back in the shape.
  int32_t*& list = SegmentOf(t_.nodes).shapes[node]->pasRecord[0].l;
  // The first entry is the count and the ids follow it. This node lists three arcs in four
  // integers, so one more id needs 3 + 2 = 5; the next line raises the count to 4 and puts 99 at
  // index 4.
  list = static_cast<int32_t*>(std::realloc(list, sizeof(int32_t) * (list[0] + 2)));
  list[++list[0]] = 99;
  GDBFlushCache(t_.nodes);

  // With the second argument 0 the check ends after the arc pass, so the bad arc id in the node
  // goes unreported.
  EXPECT_EQ(GDBTopoConsistencyCheck(t_.arcs, 0, &tol, report_, nullptr), 0);
  std::string text = Read(report_);
  EXPECT_EQ(text.find("Processing NODE layer"), std::string::npos);
  EXPECT_EQ(text.find("ArcId 99"), std::string::npos);

  // A separate file keeps the text of the full run apart from that of the short one.
  FILE* all = std::tmpfile();
  EXPECT_EQ(GDBTopoConsistencyCheck(t_.arcs, 1, &tol, all, nullptr), 0);
  text = Read(all);
  std::fclose(all);
  EXPECT_NE(text.find("ERROR: Node " + std::to_string(node) + " refers to ArcId 99 which does not exist."),
            std::string::npos)
      << text;
}

TEST_F(CheckTest, AnUnlinkedLayerIsNoTopology) {
  // This layer was never built into a topology, so it has no links to follow.
  FILE* fp = Empty(1);
  double tol = 1e-10;
  EXPECT_EQ(GDBTopoConsistencyCheck(GDBGetLayer(fp, 1), 1, &tol, report_, nullptr), 0);
  EXPECT_NE(Read(report_).find("ERROR: Layer is either not a topological layer or has not"), std::string::npos);
}

}  // namespace

}  // namespace topocheck_test
