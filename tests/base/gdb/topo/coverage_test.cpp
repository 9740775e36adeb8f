// Coverage layers: the topology entries that describe each layer's part,
// and the node layer built from a coverage's arcs.
#include "base/gdb/topo/coverage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/cchcache.h"
#include "base/low/sidefile.h"
#include "topofakes.h"

namespace coverage_test {

namespace {

using namespace topofakes;

// Kind stores the address of one of these in a layer's pDriverData. Layers of the same kind share
// one variable, so a write through one layer's pointer would change the kind of them all.
int32_t kArcs = GDB_COVERAGE_ARCS, kPoints = GDB_COVERAGE_POINTS, kAreas = GDB_COVERAGE_AREAS,
        kTable = GDB_COVERAGE_TABLE;

// The coverage's own layer array, which the driver's GetLayer serves
// before the data set's segments, as a coverage driver's does.
GDBLayer_t*** gArray = nullptr;
// Read only while gArray is set, so the two pointers have to be set together. Both point at the
// test's own variables rather than copies, so a lookup sees an array that has moved or a count
// that has grown.
int* gArrayCount = nullptr;
GDBLayer_t* CoverageGetLayer(FILE* fp, int segment) {
  // With gArray null the loop is skipped and the lookup is plain VecGetLayer, so the hook may stay
  // installed while no array is being served.
  for (int i = 0; gArray && i < *gArrayCount; ++i) {
    GDBLayer_t* layer = (*gArray)[i];
    if (layer->fp == fp && layer->nSegment == segment) return layer;
  }
  return VecGetLayer(fp, segment);
}

class CoverageTest : public TopoTest {
 protected:
  // Also runs when an ASSERT leaves a test halfway, with GetLayer still replaced and gArray
  // pointing at a local that is gone. Both are put back before the base class takes the data sets
  // down.
  void TearDown() override {
    GDBGetFormatInfo(kVec)->GetLayer = VecGetLayer;
    gArray = nullptr;
    gArrayCount = nullptr;
    for (GDBLayer_t* layer : kinded_) layer->pDriverData = nullptr;
    TopoTest::TearDown();
  }
  // Remembers the layer so that TearDown can clear the borrowed pointer. A layer given a second
  // kind is listed twice, which only clears it twice.
  GDBLayer_t* Kind(GDBLayer_t* layer, int32_t* kind) {
    layer->pDriverData = kind;
    kinded_.push_back(layer);
    return layer;
  }
  // Arcs on segment 1 and, when asked, areas on segment 2, typed and
  // referring to each other, as a coverage driver shows them.
  Topo Coverage(bool withAreas) {
    Topo t;
    t.fp = Empty(withAreas ? 2 : 1);
    t.arcs = Kind(GDBGetLayer(t.fp, 1), &kArcs);
    AddFields(t.arcs, {{"StartNodeId", 4}, {"EndNodeId", 4}, {"LeftAreaId", 4}, {"RightAreaId", 4}});
    GDBSetLayerType(t.arcs, GDB_LTYPE_TOPO_ARCS);
    if (withAreas) {
      t.areas = Kind(GDBGetLayer(t.fp, 2), &kAreas);
      AddFields(t.areas, {{"ArcIdList", 5}});
      GDBSetLayerType(t.areas, GDB_LTYPE_TOPO_AREAS);
      // The two layers name each other, but no node layer is named; that one is left for the
      // build.
      GDBSetVectorLayerREF(t.arcs, "AREA_REF", t.areas);
      GDBSetVectorLayerREF(t.areas, "ARC_REF", t.arcs);
    }
    return t;
  }
  std::vector<GDBLayer_t*> kinded_;
};

// A missing entry becomes "(none)", since a std::string cannot be made from a null pointer.
std::string Entry(char** list, const char* key) {
  const char* value = FetchAuxEntry(list, key);
  return value ? value : "(none)";
}

}  // namespace

TEST_F(CoverageTest, EntriesTellEachLayersPart) {
  FILE* fp = Empty(4);
  GDBLayer_t* arcs = Kind(GDBGetLayer(fp, 1), &kArcs);
  GDBLayer_t* areas = Kind(GDBGetLayer(fp, 2), &kAreas);
  GDBLayer_t* nodes = GDBGetLayer(fp, 3);  // no driver data: the built node layer
  GDBLayer_t* points = Kind(GDBGetLayer(fp, 4), &kPoints);
  std::vector<GDBLayer_t*> full = {arcs, areas, nodes, points};
  std::vector<GDBLayer_t*> noAreas = {arcs, nodes};
  // A null type or reference means that the entry must be absent. For the areas of the full
  // coverage, ARC_REF must contain {VEC:1} and NODE_REF {VEC:3}, with no AREA_REF to the layer's
  // own kind.
  struct Case {
    GDBLayer_t* layer;
    std::vector<GDBLayer_t*>* coverage;
    int topology;
    const char* type;
    const char* arcRef;
    const char* areaRef;
    const char* nodeRef;
  } cases[] = {
      {points, &full, 1, "POINTS", nullptr, nullptr, nullptr},
      {areas, &full, 1, "TOPO_AREAS", "{VEC:1}", nullptr, "{VEC:3}"},
      {nodes, &full, 1, "TOPO_NODES", "{VEC:1}", "{VEC:2}", nullptr},
      {arcs, &noAreas, 1, "TOPO_ARCS", nullptr, nullptr, "{VEC:3}"},
      {arcs, &full, 0, "ARCS", nullptr, nullptr, nullptr},
      {nodes, &full, 0, nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    char** list = GDBCoverageDescribeLayer(nullptr, c.layer, c.coverage->data(), static_cast<int>(c.coverage->size()),
                                           c.topology);
    const std::string name = std::to_string(c.layer->nSegment) + "/" + std::to_string(c.topology);
    EXPECT_EQ(c.type ? c.type : "(none)", Entry(list, "LAYER_TYPE")) << name;
    const std::pair<const char*, const char*> refs[] = {
        {"ARC_REF", c.arcRef}, {"AREA_REF", c.areaRef}, {"NODE_REF", c.nodeRef}};
    for (auto& [key, part] : refs) {
      const std::string value = Entry(list, key);
      if (!part)
        EXPECT_EQ("(none)", value) << name << " " << key;
      else
        EXPECT_NE(std::string::npos, value.find(part)) << name << " " << key << " " << value;
    }
    DestroyStringList(list);
  }
  // Replaces the areas' driver data, so it has to come after the cases that still need this layer
  // as areas.
  GDBLayer_t* table = Kind(areas, &kTable);  // the same segment, read as an attribute table
  std::vector<GDBLayer_t*> tables = {table};
  char** list = GDBCoverageDescribeLayer(nullptr, table, tables.data(), 1, 1);
  EXPECT_EQ("TABLE", Entry(list, "LAYER_TYPE"));
  DestroyStringList(list);
}

TEST_F(CoverageTest, AddedNodeLayerHoldsEveryArcEndAndTheWriteFlagIsKept) {
  for (bool broken : {false, true}) {
    Topo t = Coverage(true);
    // The arcs run from node 1 to 2, 2 to 3 and 3 to 1, round the corners (0, 0), (10, 0) and (10,
    // 10).
    Arc(t, 0, {{0, 0, 0}, {10, 0, 0}}, 1, 2, -1, 1);
    Arc(t, 1, {{10, 0, 0}, {10, 10, 0}}, 2, 3, -1, 1);
    // An arc of one vertex cannot be built into nodes.
    if (broken)
      Arc(t, 2, {{10, 10, 0}}, 3, 1, -1, 1);
    else
      Arc(t, 2, {{10, 10, 0}, {0, 0, 0}}, 3, 1, -1, 1);
    PutList(t.areas, 1, {0, 1, 2});
    ASSERT_TRUE(GDBLinkTopoLayers(t.arcs, nullptr, t.areas));
    // A heap block, because the call below has to make room for a third entry through the array's
    // address.
    GDBLayer_t** array = static_cast<GDBLayer_t**>(std::malloc(2 * sizeof(GDBLayer_t*)));
    array[0] = t.arcs;
    array[1] = t.areas;
    int count = 2;
    gArray = &array;
    gArrayCount = &count;
    GDBGetFormatInfo(kVec)->GetLayer = CoverageGetLayer;
    // The coverage is read-only; building writes the node references.
    fpCLEARflag(t.fp, FPF_WRITE);
    GDBLayer_t* nodes = GDBCoverageAddNodeLayer(t.arcs, t.fp, &array, &count, t.arcs->psTopo, "Nodes", "Built");
    EXPECT_EQ(0, fpTestFlag(t.fp, FPF_WRITE)) << broken;
    // Holds in both turns: a failed build returns null, yet its layer stays in the array as
    // segment 3.
    ASSERT_EQ(3, count);
    EXPECT_EQ(3, array[2]->nSegment);
    // The driver frees the layer with the data set's segments.
    SegmentOf(array[2]).layer = array[2];
    if (broken) {
      EXPECT_EQ(nullptr, nodes);
    } else {
      ASSERT_EQ(array[2], nodes);
      EXPECT_STREQ("Nodes", nodes->pszName);
      EXPECT_EQ(GDB_TOPO_NODES, GDBIsTopoLayerLinked(nodes));
      // Node 1 is the start of arc 0 and the end of arc 2, so it lists both.
      EXPECT_EQ((std::vector<int32_t>{0, 2}), List(nodes, 1));
      EXPECT_EQ((std::vector<int32_t>{0, 1}), List(nodes, 2));
      EXPECT_EQ((std::vector<int32_t>{1, 2}), List(nodes, 3));
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(nodes, 3, &n);
      ASSERT_EQ(1, n);
      EXPECT_EQ(10, v[0].x);
      EXPECT_EQ(10, v[0].y);
      EXPECT_EQ(1, GDBGetFieldDefn(nodes, 0)->bHidden);
      // Only memory holds the nodes: all of them stay in the read cache.
      ASSERT_NE(nullptr, nodes->psReadCache);
      EXPECT_EQ(3, CCHGetNumEntries(nodes->psReadCache));
      EXPECT_EQ(3, nodes->nReadCacheSize);
      EXPECT_EQ(0, nodes->nReadCacheFlags & GDB_CACHE_BOUNDED);
      // The modify cache may never have been made; if it exists, it must hold no unsaved nodes.
      EXPECT_TRUE(!nodes->psModifyCache || CCHGetNumEntries(nodes->psModifyCache) == 0);
      EXPECT_EQ(0, nodes->sExtentMin.x);
      EXPECT_EQ(10, nodes->sExtentMax.y);
    }
    // Unlinks while CoverageGetLayer can still find the layers. gArray is then cleared before the
    // free, so that the next turn's lookups do not read the released block.
    GDBUnlinkTopoLayers(t.arcs);
    gArray = nullptr;
    std::free(array);
  }
}

}  // namespace coverage_test
