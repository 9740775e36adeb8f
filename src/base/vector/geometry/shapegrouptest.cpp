// The grouping self-test: nine fixed layers grouped by attributes, by
// chains of lines and by touching areas, plain and topological, each
// compared with its expected groups.
#include <algorithm>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/shapegroup.h"

namespace {

// Runs the three vector groupings on small fixed layers and checks the groups they give. For each
// entry of a case table, RunCase builds an in-memory layer, pairing shape i of a coordinate set
// with row i of the attribute table, and runs one grouping on it. Topological cases first build a
// topology from the lines, and area cases then group the built area layer instead of the drawn
// one. The groups are read through the object's cursor and compared with the expected lists.
struct Row {
  int test1;
  const char* test2;
  float test3;
  double test4;
};

// Row i belongs to shape i of whichever set is in use, so a case can take at most ten shapes. The
// first six integers are 10, 20, 10, 30, 20, 10, which is why field 0 is expected to give {0, 2,
// 5}, {1, 4}, {3}.
const Row kRows[] = {{10, "canada", 332.22f, 424.4332},  {20, "usa", 5434, 2345.124},  {10, "canada", 0.33f, 0.342245},
                     {30, "china", 332.22f, 24555.3455}, {20, "canada", 22, 67123},    {10, "china", 0.33f, 0.342245},
                     {10, "china", 0.33f, 0.32432},      {1, "china", 0.33f, 0.32432}, {1, "china", 0.33f, 0.32432},
                     {1, "china", 0.33f, 0.32432}};

using Shape = std::vector<double>;  // x, y of five vertices

// Closed rings. Squares 0 and 1 share the edge x = 20, squares 1 and 2 the edge x = 30, shape 3
// stands alone and shape 5 lies inside shape 4.
const std::vector<Shape> kSetA = {
    {10, 10, 10, 20, 20, 20, 20, 10, 10, 10},           {20, 10, 30, 10, 30, 20, 20, 20, 20, 10},
    {30, 10, 30, 20, 40, 20, 40, 10, 30, 10},           {100, 100, 130, 150, 140, 130, 120, 100, 100, 100},
    {500, 500, 530, 550, 540, 530, 520, 500, 500, 500}, {510, 510, 525, 535, 520, 515, 515, 512, 510, 510}};
const std::vector<Shape> kSetB = {{10, 10, 13, 11, 15, 12, 18, 14, 20, 15}, {20, 15, 22, 12, 26, 16, 27, 18, 30, 20},
                                  {40, 16, 33, 20, 38, 17, 35, 22, 30, 20}, {40, 16, 44, 18, 45, 30, 49, 35, 50, 40},
                                  {20, 15, 22, 11, 24, 10, 25, 7, 26, 5},   {32, 9, 30, 10, 28, 12, 27, 13, 26, 5},
                                  {40, 16, 38, 14, 35, 12, 34, 11, 32, 9},  {10, 10, 11, 6, 15, 2, 17, 11, 20, 15},
                                  {50, 40, 46, 43, 44, 45, 42, 48, 40, 50}, {40, 50, 38, 40, 35, 35, 34, 33, 30, 20}};
const std::vector<Shape> kSetC = {{20, 20, 10, 20, 10, 15, 10, 10, 20, 10},
                                  {20, 20, 20, 18, 20, 15, 20, 13, 20, 10},
                                  {20, 20, 21, 18, 24, 22, 27, 17, 30, 20},
                                  {20, 10, 21, 8, 24, 12, 27, 7, 30, 10},
                                  {30, 20, 30, 18, 30, 15, 30, 13, 30, 10},
                                  {30, 20, 40, 20, 50, 15, 40, 10, 30, 10},
                                  kSetA[3],
                                  kSetA[4],
                                  kSetA[5]};

enum Kind { kAttr, kArcs, kAreas, kTopoArcs, kTopoAreas };

struct Case {
  Kind kind;
  // Index of the field to split by; used by kAttr alone.
  int field;
  const std::vector<Shape>* set;
  int count;
  // Expected ids, in the order the cursor yields groups and ids. For kTopoAreas the numbers are
  // placeholders and only the group sizes count.
  std::vector<std::vector<int>> groups;
};

bool RunCase(const Case& c) {
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "vector", 512, 512, 0, 1, "");
  if (!fp) return false;
  std::vector<std::vector<int>> found;
  // Set only after the last step, so every early return from the lambda counts as a failed case
  // while the file is still closed below.
  bool ok = false;
  IMPTrap([&] {
    GDBLayer_t* layer = GDBCreateLayer(fp, "TestLayer", "", "");
    GDBAddField(layer, "test1", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(layer, "test2", GDB_FIELD_STRING, nullptr);
    GDBAddField(layer, "test3", GDB_FIELD_FLOAT, nullptr);
    GDBAddField(layer, "test4", GDB_FIELD_DOUBLE, nullptr);
    for (int i = 0; i < c.count; ++i) {
      const Shape& s = (*c.set)[static_cast<size_t>(i)];
      GDBVertex v[5];
      for (int k = 0; k < 5; ++k) v[k] = {s[2 * k], s[2 * k + 1], 0};
      const int id = GDBCreateShape(layer, -1);
      GDBSetVertices(layer, id, 5, v);
      GDBField f{};
      f.i = kRows[i].test1;
      GDBSetFieldValue(layer, id, 0, f);
      // The field member is a plain char pointer, but it points to a string literal here and must
      // not be written through.
      f.s = const_cast<char*>(kRows[i].test2);
      GDBSetFieldValue(layer, id, 1, f);
      f.f = kRows[i].test3;
      GDBSetFieldValue(layer, id, 2, f);
      f.d = kRows[i].test4;
      GDBSetFieldValue(layer, id, 3, f);
    }
    GDBLayer_t* grouped = layer;
    if (c.kind == kTopoArcs || c.kind == kTopoAreas) {
      if (!GDBPolig(layer, nullptr, nullptr)) return;
      if (c.kind == kTopoAreas) {
        GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
        if (GDBGetTopoLayers(layer, &arcs, &nodes, &areas) != 1 || !areas) return;
        grouped = areas;
      }
    }
    ShapeGroup group;
    // Gives 0 for a layer without ids, so a topology build that yields no areas fails the case
    // here.
    if (!group.SetShapeIds(grouped, 0)) return;
    int result = 0;
    if (c.kind == kAttr)
      result = group.AttrGrouping(&c.field, 1, nullptr, nullptr);
    else if (c.kind == kArcs || c.kind == kTopoArcs)
      result = group.ArcGrouping(nullptr, nullptr);
    else
      result = group.AreaGrouping(nullptr, nullptr);
    if (!result) return;
    group.MoveToFirstGroup();
    // A do loop fits because a successful load leaves at least one group, and MoveToNextGroup
    // gives 0 while standing on the last one.
    do {
      std::vector<int> ids;
      for (int id = group.GetShapeId(); id != -1; id = group.GetShapeId()) ids.push_back(id);
      found.push_back(ids);
    } while (group.MoveToNextGroup());
    ok = true;
    // The link record of a built topology goes with its layers.
    if (c.kind == kTopoArcs || c.kind == kTopoAreas) GDBUnlinkTopoLayers(layer);
  });
  GDBClose(fp);
  if (!ok) return false;
  // Vector equality also checks order: the right groups in another sequence fail.
  if (c.kind != kTopoAreas) return found == c.groups;
  // Area ids and their order are the topology builder's own: the groups
  // compare by their sizes.
  auto sizes = [](const std::vector<std::vector<int>>& groups) {
    std::vector<size_t> out;
    for (const auto& g : groups) out.push_back(g.size());
    // Sorting makes the comparison independent of group order: {0}, {1, 2} expects the sizes 1 and
    // 2, whichever comes first.
    std::sort(out.begin(), out.end());
    return out;
  };
  return sizes(found) == sizes(c.groups);
}

}  // namespace

int ShapeGroup::Test() {
  MRYRegister();
  const Case cases[] = {
      {kAttr, 0, &kSetA, 6, {{0, 2, 5}, {1, 4}, {3}}},
      {kAttr, 1, &kSetA, 6, {{0, 2, 4}, {1}, {3, 5}}},
      {kAttr, 2, &kSetA, 6, {{0, 3}, {1}, {2, 5}, {4}}},
      {kAttr, 3, &kSetA, 6, {{0}, {1}, {2, 5}, {3}, {4}}},
      {kArcs, 0, &kSetB, 7, {{0}, {1, 2}, {3}, {4, 5, 6}}},
      {kAreas, 0, &kSetA, 6, {{0, 1, 2}, {3}, {4, 5}}},
      {kTopoArcs, 0, &kSetB, 10, {{0, 7}, {1}, {2}, {3, 8, 9}, {4, 5, 6}}},
      {kTopoAreas, 0, &kSetB, 10, {{0}, {1, 2}}},
      {kTopoAreas, 0, &kSetC, 9, {{0, 1}, {2}, {3, 4, 5}}},
  };
  for (const Case& c : cases)
    if (!RunCase(c)) return 0;
  return 1;
}
