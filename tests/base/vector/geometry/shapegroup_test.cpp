// Shape grouping on memory layers: splitting by attribute values and by
// style code, chains of lines through two-valent nodes, clusters of
// touching areas, stops asked by the progress function and the cursors.
#include "base/vector/geometry/shapegroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/omxinit.h"
#include "base/omxrst/tkvlut.h"

namespace shapegroup_test {

namespace {

using Line = std::vector<GDBVertex>;

// Gives each test its own memory dataset with one layer and two fields, so ids and groups do not
// carry over. The helpers add shapes and read a grouping back in a form that can be compared.
class ShapeGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The memory format is registered first, since the dataset below is created in it.
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "groups", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBCreateLayer(fp_, "L", "D", "");
    name_ = GDBAddField(layer_, "NAME", GDB_FIELD_STRING, nullptr);
    value_ = GDBAddField(layer_, "VALUE", GDB_FIELD_INTEGER, nullptr);
  }
  void TearDown() override { GDBClose(fp_); }
  int Add(const Line& vertices, const char* name = "", int value = 0) {
    const int id = GDBCreateShape(layer_, -1);
    // An empty list leaves a shape with no vertices at all, which the chain test uses as a kind of
    // its own.
    if (!vertices.empty()) GDBSetVertices(layer_, id, static_cast<int>(vertices.size()), vertices.data());
    GDBField text;
    text.s = const_cast<char*>(name);
    GDBSetFieldValue(layer_, id, name_, text);
    GDBField number;
    number.i = value;
    GDBSetFieldValue(layer_, id, value_, number);
    return id;
  }
  int Square(double x, double y, double side) {
    // The first corner is repeated at the end, which makes the line a closed area.
    return Add({{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}, {x, y, 0}});
  }
  // Every group as its type and ids, in group order.
  static std::vector<std::pair<int, std::vector<int>>> Groups(ShapeGroup& g) {
    std::vector<std::pair<int, std::vector<int>>> out;
    // The loop below reads a group before it asks for the next one, so an object without groups
    // has to leave here.
    if (g.GetNumberGroups() == 0) return out;
    g.MoveToFirstGroup();
    do {
      std::vector<int> ids;
      // Each call returns an id and moves on, with -1 at the end of the group. Afterwards the
      // object stands at its last group with the ids used up, so a later reader must go back to
      // the first group.
      for (int id = g.GetShapeId(); id >= 0; id = g.GetShapeId()) ids.push_back(id);
      out.emplace_back(g.GetGroupType(), ids);
    } while (g.MoveToNextGroup());
    return out;
  }
  // The groups as sets of ids, for passes whose group order is not the
  // point.
  static std::set<std::set<int>> Partition(ShapeGroup& g) {
    std::set<std::set<int>> out;
    // Sets also drop the order of the ids within a group, so tests that care about that order use
    // Groups or the cursors.
    for (auto& group : Groups(g)) out.insert(std::set<int>(group.second.begin(), group.second.end()));
    return out;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
  int name_ = -1, value_ = -1;
};

// A progress function that answers 0 asks the pass to end early.
int Stop(double, const char*, void*) { return 0; }

}  // namespace

TEST_F(ShapeGroupTest, AttributeGroupingKeysAndRefusals) {
  const int a = Add({{0, 0, 0}}, "North", 1), b = Add({{1, 0, 0}}, "\tNorth", 2), c = Add({{2, 0, 0}}, "north", 1),
            d = Add({{3, 0, 0}}, "South\t", 2), e = Add({{4, 0, 0}}, "South", 2);
  // Outer tabs survive the layer's writes.
  ASSERT_STREQ(GDBGetFieldValue(layer_, b, name_)->s, "\tNorth");
  ShapeGroup byName;
  ASSERT_EQ(byName.SetShapeIds(layer_, 0), 1);
  EXPECT_EQ(byName.SetShapeIds(layer_, 0), 0);  // once per object
  // A bad field index refuses before anything moves.
  for (int bad : {GDBGetNumFields(layer_), -1}) {
    EXPECT_EQ(byName.AttrGrouping(&bad, 1, nullptr, nullptr), 0);
    // Setting the ids puts them all in one group, and a refused call must leave that group as it
    // was.
    EXPECT_EQ(byName.GetNumberGroups(), 1);
  }
  EXPECT_EQ(byName.AttrGrouping(&name_, 0, nullptr, nullptr), 0);
  ASSERT_EQ(byName.AttrGrouping(&name_, 1, nullptr, nullptr), 1);
  using G = std::vector<std::pair<int, std::vector<int>>>;
  // Outer tabs are ignored in the comparison, so a joins b and d joins e, but case counts and c
  // stands alone. Groups come in the order of their first shape.
  EXPECT_EQ(Groups(byName), (G{{0, {a, b}}, {0, {c}}, {0, {d, e}}}));
  // The stored texts keep their blanks.
  EXPECT_STREQ(GDBGetFieldValue(layer_, b, name_)->s, "\tNorth");
  EXPECT_STREQ(GDBGetFieldValue(layer_, d, name_)->s, "South\t");

  ShapeGroup byBoth;
  byBoth.SetShapeIds(layer_, 0);
  const int both[] = {value_, name_};
  ASSERT_EQ(byBoth.AttrGrouping(both, 2, nullptr, nullptr), 1);
  // The value first parts a and c from b, d and e; the name then splits both of those, leaving
  // only d and e together.
  EXPECT_EQ(Groups(byBoth), (G{{0, {a}}, {0, {b}}, {0, {c}}, {0, {d, e}}}));

  // One id of a shape that does not exist: nothing is read, nothing fails.
  ShapeGroup single;
  const int ghost = 999;
  ASSERT_EQ(single.SetShapeIds(layer_, &ghost, 1), 1);
  // A lone id has nothing to be compared with, so the pass succeeds although the shape is missing.
  EXPECT_EQ(single.AttrGrouping(&name_, 1, nullptr, nullptr), 1);
  // With more ids the missing value ends the pass.
  ShapeGroup missing;
  const int ids[] = {a, c, ghost};
  missing.SetShapeIds(layer_, ids, 3);
  EXPECT_EQ(missing.AttrGrouping(&name_, 1, nullptr, nullptr), 0);
  // The pass fails but keeps the work done so far: c has already been split off, and the missing
  // id stays with a. No id is lost.
  EXPECT_EQ(Partition(missing), (std::set<std::set<int>>{{a, ghost}, {c}}));
}

TEST_F(ShapeGroupTest, CursorsAndIdArrays) {
  const int a = Add({{0, 0, 0}}, "x"), b = Add({{1, 0, 0}}, "y"), c = Add({{2, 0, 0}}, "x");
  ShapeGroup g;
  EXPECT_EQ(g.GetNumberGroups(), 0);
  EXPECT_EQ(g.AttrGrouping(&name_, 1, nullptr, nullptr), 0);  // no groups yet
  ASSERT_EQ(g.SetShapeIds(layer_, 0), 1);
  ASSERT_EQ(g.AttrGrouping(&name_, 1, nullptr, nullptr), 1);
  g.MoveToFirstGroup();
  EXPECT_EQ(g.GetNumberShapeIds(), 2);
  int* ids = nullptr;
  // The array is the caller's to free. Fetching it does not move the id cursor, since the next
  // call still returns the first id.
  ASSERT_EQ(g.GetShapeIdArray(&ids), 2);
  EXPECT_EQ(ids[0], a);
  EXPECT_EQ(ids[1], c);
  std::free(ids);
  EXPECT_EQ(g.GetShapeId(), a);
  EXPECT_EQ(g.GetShapeId(), c);
  EXPECT_EQ(g.GetShapeId(), -1);
  EXPECT_EQ(g.MoveToNextGroup(), 1);
  // A failed move changes nothing, so the return value is the only sign that the last group was
  // reached.
  EXPECT_EQ(g.MoveToNextGroup(), 0);
  EXPECT_EQ(g.GetShapeId(), b);  // the cursor stayed at the last group
  EXPECT_EQ(g.GetShapeId(), -1);
}

TEST_F(ShapeGroupTest, ChainsEndAtNodesOfOtherThanTwoLines) {
  // A, B and C meet at (10, 0); D continues A through (0, 0). E, F, G close
  // a loop.
  const int a = Add({{0, 0, 0}, {10, 0, 0}}), b = Add({{10, 0, 0}, {10, 10, 0}}), c = Add({{10, 0, 0}, {20, 0, 0}}),
            d = Add({{-10, 0, 0}, {0, 0, 0}});
  // In this loop every node joins exactly two lines, so no end exists where a chain could
  // naturally start; all three must still come out as one group.
  const int e = Add({{100, 0, 0}, {110, 0, 0}}), f = Add({{110, 0, 0}, {110, 10, 0}}),
            g = Add({{110, 10, 0}, {100, 0, 0}});
  ShapeGroup chains;
  chains.SetShapeIds(layer_, 0);
  ASSERT_EQ(chains.ArcGrouping(nullptr, nullptr), 1);
  // Only two line ends meet at (0, 0), so a and d join. Three meet at (10, 0), so no chain passes
  // through it and b and c stay alone.
  EXPECT_EQ(Partition(chains), (std::set<std::set<int>>{{a, d}, {b}, {c}, {e, f, g}}));
  for (auto& group : Groups(chains)) EXPECT_EQ(group.first, SHAPEGROUP_LINES) << group.second[0];

  // The chain starts at the line that reaches the three-valent node.
  chains.MoveToFirstGroup();
  do {
    // Only one group here has two lines, the others having one or three, so the size is enough to
    // find it.
    if (chains.GetNumberShapeIds() == 2) {
      EXPECT_EQ(chains.GetShapeId(), a);
      EXPECT_EQ(chains.GetShapeId(), d);
    }
  } while (chains.MoveToNextGroup());
}

TEST_F(ShapeGroupTest, APointOnALineEndStopsTheChain) {
  // The point r lies where p and q meet. It counts as a third shape at that node, and so parts two
  // lines that would otherwise chain.
  const int p = Add({{0, 0, 0}, {5, 0, 0}}), q = Add({{5, 0, 0}, {10, 0, 0}}), r = Add({{5, 0, 0}});
  const int none = Add({});
  ShapeGroup g;
  g.SetShapeIds(layer_, 0);
  ASSERT_EQ(g.ArcGrouping(nullptr, nullptr), 1);
  EXPECT_EQ(Partition(g), (std::set<std::set<int>>{{p}, {q}, {r}, {none}}));
  for (auto& group : Groups(g)) {
    // Every group holds a single shape here, so its first id identifies it.
    if (group.second[0] == r) {
      EXPECT_EQ(group.first, SHAPEGROUP_POINTS);
    } else if (group.second[0] == none) {
      EXPECT_EQ(group.first, SHAPEGROUP_NO_VERTICES);
    }
  }

  // Without the point the two lines are one chain.
  ShapeGroup lines;
  const int two[] = {p, q};
  lines.SetShapeIds(layer_, two, 2);
  // The point is removed from the layer as well as left out of the ids, so nothing at (5, 0) can
  // stop the chain.
  GDBDeleteShape(layer_, r);
  ASSERT_EQ(lines.ArcGrouping(nullptr, nullptr), 1);
  EXPECT_EQ(Partition(lines), (std::set<std::set<int>>{{p, q}}));
}

TEST_F(ShapeGroupTest, AreaClustersAndTheOtherKinds) {
  const int line = Add({{0, 20, 0}, {5, 20, 0}}), dot = Add({{7, 20, 0}}),
            open = Add({{0, 30, 0}, {5, 30, 0}, {5, 35, 0}});
  // The inner square lies inside the outer one without touching its border, and still belongs to
  // its cluster. The last two share the side x = 55.
  const int outer = Square(0, 0, 10), inner = Square(2, 2, 2), far = Square(50, 50, 5), touching = Square(55, 50, 5);
  ShapeGroup g;
  g.SetShapeIds(layer_, 0);
  ASSERT_EQ(g.AreaGrouping(nullptr, nullptr), 1);
  using G = std::vector<std::pair<int, std::vector<int>>>;
  // Everything that is not a closed area is gathered in one leading group. Its type is that of
  // lines even though it holds a point and an unclosed line.
  EXPECT_EQ(Groups(g), (G{{SHAPEGROUP_LINES, {line, dot, open}},
                          {SHAPEGROUP_AREAS, {outer, inner}},
                          {SHAPEGROUP_AREAS, {far, touching}}}));
}

TEST_F(ShapeGroupTest, AStopFromTheProgressFunctionLeavesReadableGroups) {
  // The lines are 5 long with gaps of 5, so none touch; the names alternate so that the attribute
  // pass has something to split.
  for (int k = 0; k < 6; ++k) Add({{0.0 + 10 * k, 0, 0}, {5.0 + 10 * k, 0, 0}}, k % 2 ? "odd" : "even");
  for (int k = 0; k < 3; ++k) Square(100.0 * k, 50, 5);
  for (int pass = 0; pass < 3; ++pass) {
    // Each pass needs a new object, because the ids can be set only once and a grouping changes
    // the groups it starts from.
    ShapeGroup g;
    g.SetShapeIds(layer_, 0);
    const int result = pass == 0   ? g.AttrGrouping(&name_, 1, Stop, nullptr)
                       : pass == 1 ? g.ArcGrouping(Stop, nullptr)
                                   : g.AreaGrouping(Stop, nullptr);
    EXPECT_EQ(result, 0) << pass;
    size_t total = 0;
    for (auto& group : Groups(g)) total += group.second.size();
    // Six lines and three squares. Wherever the pass stopped, the groups must still add up to all
    // the ids.
    EXPECT_EQ(total, 9u) << pass;
  }
}

TEST_F(ShapeGroupTest, StyleCodesSplitGroups) {
  const int a = Add({{0, 0, 0}}, "", 1), b = Add({{1, 0, 0}}, "", 2), c = Add({{2, 0, 0}}, "", 3),
            d = Add({{3, 0, 0}}, "", 4);
  // A stand-in style list: codes by the VALUE field, 4 has no entry.
  const GDBStyleHooks saved = GDBGetStyleHooks();
  // Starting from a copy keeps the hooks this test does not replace.
  GDBStyleHooks hooks = saved;
  // A lambda turned into a plain function pointer cannot capture, but it can use a static. The
  // value is assigned on its own line because a static's initialiser runs only once, and a
  // repeated run may have another field index.
  static int valueField = -1;
  valueField = value_;
  // A null list reports -1, while any other counts as having entries.
  hooks.LookupStyleCount = [](const ARTStyleList_t* list) { return list ? 2 : -1; };
  hooks.LookupRepCode = [](const ARTStyleList_t*, GDBLayer_t* layer, int id, int* code) {
    const int v = GDBGetFieldValue(layer, id, valueField)->i;
    // Returning 0 means no entry, and the code is left unset, so it must not be read.
    if (v == 4) return 0;
    *code = v % 2 ? 7 : 8;
    return 1;
  };
  GDBSetStyleHooks(&hooks);
  static char styles;
  // The two hooks above only test this pointer or ignore it, so the address of any object will do
  // for them.
  ARTStyleList_t* list = reinterpret_cast<ARTStyleList_t*>(&styles);
  ShapeGroup g;
  EXPECT_EQ(g.RSTGrouping(list), 0);  // no groups yet
  g.SetShapeIds(layer_, 0);
  EXPECT_EQ(g.RSTGrouping(nullptr), 0);
  ASSERT_EQ(g.RSTGrouping(list), 1);
  using G = std::vector<std::pair<int, std::vector<int>>>;
  // Values 1 and 3 both map to code 7 and value 2 to code 8. The shape without an entry gets a
  // group of its own rather than being dropped or failing the pass.
  EXPECT_EQ(Groups(g), (G{{0, {a, c}}, {0, {b}}, {0, {d}}}));
  // The hooks are shared by the whole process, so later tests would otherwise look up codes
  // through this test's static field index.
  GDBSetStyleHooks(&saved);
}

// A topology built from lines: chains follow the node layer's arc lists,
// clusters the areas on the two sides of each arc.
TEST_F(ShapeGroupTest, TopologicalChainsAndClusters) {
  GDBLayer_t* arcs = GDBCreateTopoLayers(fp_, "", 1, "", 1, "");
  ASSERT_NE(arcs, nullptr);
  GDBLayer_t *nodes = nullptr, *areas = nullptr;
  // The creating call hands back only the arc layer; the node and area layers are reached through
  // it.
  ASSERT_EQ(GDBGetTopoLayers(arcs, nullptr, &nodes, &areas), 1);
  auto arc = [&](Line vertices) {
    const int id = GDBCreateShape(arcs, -1);
    GDBSetVertices(arcs, id, static_cast<int>(vertices.size()), vertices.data());
    return id;
  };
  // A, B and C meet at (10, 0), D continues B; two squares share the side
  // x = 30 above them and a third lies apart.
  const int a = arc({{0, 0, 0}, {10, 0, 0}}), b = arc({{10, 0, 0}, {20, 0, 0}}), c = arc({{10, 0, 0}, {10, -10, 0}}),
            d = arc({{20, 0, 0}, {25, -5, 0}});
  // This arc is the shared side. The next two each run round the remaining three sides of a
  // square, one to the right and one to the left, and the last arc closes the third square by
  // itself.
  arc({{30, 50, 0}, {30, 60, 0}});
  arc({{30, 60, 0}, {40, 60, 0}, {40, 50, 0}, {30, 50, 0}});
  arc({{30, 50, 0}, {20, 50, 0}, {20, 60, 0}, {30, 60, 0}});
  arc({{100, 0, 0}, {100, 10, 0}, {110, 10, 0}, {110, 0, 0}, {100, 0, 0}});
  // The nodes and areas come from this build, so it must follow the last arc and precede both
  // groupings.
  ASSERT_NE(GDBPolig(arcs, nodes, areas, nullptr, nullptr), 0);

  ShapeGroup chains;
  const int lines[] = {a, b, c, d};
  ASSERT_EQ(chains.SetShapeIds(arcs, lines, 4), 1);
  ASSERT_EQ(chains.ArcGrouping(nullptr, nullptr), 1);
  // Three arcs meet at (10, 0), so the chain breaks there, while (20, 0) joins only b and d.
  EXPECT_EQ(Partition(chains), (std::set<std::set<int>>{{a}, {b, d}, {c}}));
  // Arcs of a topology get their own type, not the one used for plain lines.
  for (auto& group : Groups(chains)) EXPECT_EQ(group.first, SHAPEGROUP_TOPO_ARCS);

  ShapeGroup clusters;
  ASSERT_EQ(clusters.SetShapeIds(areas, 0), 1);
  ASSERT_EQ(clusters.AreaGrouping(nullptr, nullptr), 1);
  // The build assigns the area ids, so the test compares sizes only. A multiset keeps equal sizes
  // apart, which a set would merge.
  std::multiset<size_t> sizes;
  for (auto& group : Groups(clusters)) sizes.insert(group.second.size());
  // The two squares with a common side form one cluster and the distant one another; the
  // surroundings add no group.
  EXPECT_EQ(sizes, (std::multiset<size_t>{1, 2})) << GDBGetNumShapes(areas) << " areas";
  ShapeGroup stopped;
  stopped.SetShapeIds(areas, 0);
  EXPECT_EQ(stopped.AreaGrouping(Stop, nullptr), 0);
  GDBUnlinkTopoLayers(arcs);
}

// The style library's own look-ups, as its start-up gives them to the
// grouping; the hooks it sets are put back after.
TEST_F(ShapeGroupTest, StyleCodesOfTheStyleLibrary) {
  // All three sets of hooks must be read before the library starts, or the copies would already
  // hold its own.
  const GDBStyleHooks styles = GDBGetStyleHooks();
  const GDBVectorUpgradeHooks upgrade = GDBGetVectorUpgradeHooks();
  const GDBSchemaHooks schema = GDBGetSchemaHooks();
  OMXInitLayer();
  ARTInitSystem();
  ARTStyleList_t* list = ARTAllocStyleList();
  RSTCreateLut(list);
  // Two keys share code 5, which shows that shapes are grouped by code and not by the text of the
  // key.
  for (auto [key, code] : {std::pair<const char*, int>{"Roads", 5}, {"Lanes", 5}, {"Rivers", 6}})
    LUTAddEntry(list->lut, key, key, code, nullptr, -1);
  // From here on the shape's NAME is the key looked up in the table.
  ASSERT_EQ(LUTSetRepCodeField(layer_, "NAME"), 1);
  std::vector<int> ids;
  for (const char* key : {"Roads", "Rivers", "Lanes", "Unknown", "Roads"}) ids.push_back(Add({{0, 0, 0}}, key));
  ShapeGroup groups;
  ASSERT_EQ(groups.SetShapeIds(layer_, 0), 1);
  ARTStyleList_t* bare = ARTAllocStyleList();
  // The refusal must leave the groups alone, since the same object is grouped with the full list
  // just below.
  EXPECT_EQ(groups.RSTGrouping(bare), 0);  // no look-up table
  ARTDestroyStyleList(bare);
  ASSERT_EQ(groups.RSTGrouping(list), 1);
  using G = std::vector<std::pair<int, std::vector<int>>>;
  // Roads, Lanes and the second Roads share code 5, Rivers has 6, and Unknown is not in the table,
  // so it stands alone.
  EXPECT_EQ(Groups(groups), (G{{0, {ids[0], ids[2], ids[4]}}, {0, {ids[1]}}, {0, {ids[3]}}}));
  ARTDestroyStyleList(list);
  // Put back so that later tests in the same process run with the hooks they expect.
  GDBSetStyleHooks(&styles);
  GDBSetVectorUpgradeHooks(&upgrade);
  GDBSetSchemaHooks(&schema);
}

}  // namespace shapegroup_test
