/*
 * Copies vector layers between in-memory data sets and checks the ids, fields, ring starts and
 * topology references that arrive. The fixture opens a VEC source and creates an empty memory
 * destination; a test fills the source, runs one of the copy calls and reads the result back
 * through the layer functions or the fake driver's own map. Destination segment 0 asks for a new
 * segment, whose number is returned, while -1 means failure with the reason in imp_errno and
 * imp_errstring. Two more small drivers stand for destinations that treat vectors differently.
 */
#include "base/gdb/vector/vectorcopy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../topo/topofakes.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "memoryfixture.h"

namespace vectorcopy_test {

using namespace topofakes;

namespace {

enum { kNoVectors = 199 };

// A representation-style data set "RST:<name>" with one layer, and a data
// set "NOV:<name>" whose format keeps no vector layers.
struct StyleDriver {
  // The driver slots are lambdas without captures, so their shared state sits in function statics.
  // There is one layer for the whole process: a second RST data set open at the same time would
  // get the first one's layer.
  static GDBLayer_t*& Layer() {
    static GDBLayer_t* layer = nullptr;
    return layer;
  }
  static int& Created() {
    static int n = 0;
    return n;
  }
  static void Register() {
    // Runs before each test of the fixture; the slots are filled only when GDBRegister hands back
    // an entry.
    if (GDBInfo_s* info = GDBRegister(GDB_FORMAT_RST)) {
      info->Test = [](const GDBTestInfo* p) {
        return p->kind == GDB_PROBE_MISSING && std::strncmp(p->path, "RST:", 4) == 0 ? 1 : 0;
      };
      info->Open = [](const char* path, const char*) {
        FILE* fp = static_cast<FILE*>(fpAlloc(path, GDB_FORMAT_RST, nullptr));
        fpSETflag(fp, FPF_WRITE);
        return fp;
      };
      info->Close = [](FILE* fp) {
        // Clearing the pointer after the free makes the next GetLayer allocate a layer tied to its
        // own file handle.
        GDBLayerFree(Layer());
        Layer() = nullptr;
        return fpDealloc(fp);
      };
      info->GetLayer = [](FILE* fp, int) {
        if (!Layer()) Layer() = GDBLayerAlloc(fp);
        Layer()->nSegment = 1;
        return Layer();
      };
      // Ignores the wanted id and just counts, which lets a test prove that no shape was written.
      info->CreateShape = [](GDBLayer_t*, int) { return ++Created(); };
    }
    if (GDBInfo_s* info = GDBRegister(kNoVectors)) {
      info->Test = [](const GDBTestInfo* p) {
        return p->kind == GDB_PROBE_MISSING && std::strncmp(p->path, "NOV:", 4) == 0 ? 1 : 0;
      };
      // This format gets no layer or shape slots at all, which is what the copy has to notice.
      info->Open = [](const char* path, const char*) { return static_cast<FILE*>(fpAlloc(path, kNoVectors, nullptr)); };
      info->Close = [](FILE* fp) { return fpDealloc(fp); };
    }
  }
};

class VectorCopyTest : public TopoTest {
 protected:
  // The memory scope has to exist before the destination is created and is deleted only after that
  // data set is closed, so TearDown runs in the reverse order.
  void SetUp() override {
    TopoTest::SetUp();
    memory_ = new MemoryFilesScope();
    StyleDriver::Register();
    source = Open("VEC:source");
    layer = GDBGetLayer(source, 1);
    mem = GDBCreate(GDB_FORMAT_MEMORY, "copies", 512, 512, 0, 1, "");
  }
  void TearDown() override {
    GDBClose(mem);
    delete memory_;
    TopoTest::TearDown();
  }
  static std::set<int> Ids(GDBLayer_t* l) {
    std::set<int> ids;
    for (int id = GDBGetFirst(l); id != -1; id = GDBGetNext(l, id)) ids.insert(id);
    return ids;
  }
  // Replaces the string of field 0 in the stored shape, which must therefore be a string field;
  // the old string is freed first because the record owns it. The shape is changed in the driver's
  // map, past the layer functions.
  static void PutName(GDBLayer_t* l, int id, const char* name) {
    Seed(l, id, {{double(id), 1, 0}});
    GDBShape* s = SegmentOf(l).shapes[id];
    std::free(s->pasRecord[0].s);
    s->pasRecord[0].s = strdup(name);
  }
  MemoryFilesScope* memory_ = nullptr;
  FILE* source = nullptr;
  GDBLayer_t* layer = nullptr;
  FILE* mem = nullptr;
};

// Global because Record is passed as a plain function pointer; a test clears it before copying.
std::vector<double> gFractions;
int Record(double fraction, const char*, void*) {
  gFractions.push_back(fraction);
  return 1;
}

}  // namespace

TEST_F(VectorCopyTest, OntoItselfKeepsIdsAndFields) {
  PutName(layer, 3, "a");
  PutName(layer, 5, "b");
  int fields = layer->nFields;
  EXPECT_EQ(1, GDBVectorCp(source, 1, source, 1, nullptr, 0));
  EXPECT_EQ((std::set<int>{3, 5}), Ids(layer));
  EXPECT_EQ(fields, layer->nFields);
}

TEST_F(VectorCopyTest, FastPathReportsEveryHundredthAndWidensStrings) {
  // Shape 17 alone has a long name. Its 13 characters set the width expected of the copied Name
  // field at the end.
  for (int id = 0; id < 250; ++id) PutName(layer, id, id == 17 ? "a longer name" : "x");
  gFractions.clear();
  GDBVectorCpOps ops = {};
  ops.Progress = Record;
  int segment = GDBVectorCp(source, 1, mem, 0, &ops, 0);
  ASSERT_GT(segment, 0) << imp_errno << " " << imp_errstring;
  GDBLayer_t* copy = GDBGetLayer(mem, segment);
  EXPECT_EQ(250u, Ids(copy).size());
  ASSERT_GE(gFractions.size(), 6u);
  EXPECT_EQ(-1.0, gFractions[0]);
  EXPECT_DOUBLE_EQ(0.0, gFractions[1]);
  EXPECT_DOUBLE_EQ(0.008, gFractions[2]);
  EXPECT_DOUBLE_EQ(0.016, gFractions[3]);
  // 250 shapes divided by 100 in integers gives a step of 2, and 2/250 is the 0.008 seen above.
  // That makes 125 steps; the other three reports include the opening -1.
  EXPECT_EQ(125u + 3u, gFractions.size());
  EXPECT_DOUBLE_EQ(1.0, gFractions.back());
  int decimals = 0, right = 0;
  EXPECT_EQ(13, GDBGetFieldWidth(copy, GDBGetFieldIndex(copy, "Name"), &decimals, &right));
}

TEST_F(VectorCopyTest, SpecialDestinations) {
  PutName(layer, 0, "a");
  FILE* styles = Open("RST:styles");
  ASSERT_NE(styles, nullptr);
  // The counter is static and outlives a test, so it is reset here. The copy then reports success
  // for segment 1 without creating a shape.
  StyleDriver::Created() = 0;
  EXPECT_EQ(1, GDBVectorCp(source, 1, styles, 1, nullptr, 0));
  EXPECT_EQ(0, StyleDriver::Created());

  FILE* none = Open("NOV:plain");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(-1, GDBVectorCp(source, 1, none, 0, nullptr, 0));
  EXPECT_EQ(338, imp_errno);
  EXPECT_NE(std::string(imp_errstring).find("NOV:plain"), std::string::npos);

  // The source has only segments 1 and 2, so its driver returns no layer for 42.
  EXPECT_EQ(-1, GDBVectorCp(source, 42, mem, 0, nullptr, 0));
  EXPECT_EQ(42, imp_errno);
}

TEST_F(VectorCopyTest, RingsBecomeShapesWhereTheDestinationKeepsNoRingStarts) {
  GDBLayer_t* rings = GDBCreateLayer(mem, "rings", "", "");
  GDBAddField(rings, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  ASSERT_EQ(4, GDBCreateShape(rings, 4));
  std::vector<GDBVertex> v;
  // Three closed triangles of four vertices each, shifted by 10 in x: vertices 0 to 3, 4 to 7 and
  // 8 to 11.
  for (int r = 0; r < 3; ++r)
    for (GDBVertex p : {GDBVertex{0, 0, 0}, GDBVertex{1, 0, 0}, GDBVertex{1, 1, 0}, GDBVertex{0, 0, 0}})
      v.push_back({p.x + 10 * r, p.y, 0});
  GDBShape* shape = GDBShapeAlloc(rings);
  shape->pasVertices = GDBVertexCopy(v.data(), 12);
  shape->nVertices = 12;
  // The first number counts those that follow: two starts, at vertices 4 and 8. The first ring's
  // start at 0 is not listed.
  int32_t starts[3] = {2, 4, 8};
  std::free(shape->pasRecord[0].l);
  shape->pasRecord[0].l = GDBCountedIntListCopy(starts);
  GDBSetShape(rings, 4, shape);
  GDBShapeFree(rings, shape);

  gRefuseFieldChanges = true;  // the destination cannot take a RingStart field
  GDBLayer_t* target = GDBGetLayer(source, 2);
  ASSERT_EQ(2, GDBVectorCp(mem, rings->nSegment, source, 2, nullptr, 0));
  // The check below reads the driver's map directly, so cached shapes have to be written out
  // first.
  GDBFlushCache(target);
  std::set<int> ids = Ids(target);
  ASSERT_EQ(3u, ids.size());
  // The lowest id is the source's 4, and the three rings need three ids in all.
  EXPECT_EQ(4, *ids.begin());
  for (int id : ids) EXPECT_EQ(4, SegmentOf(target).shapes[id]->nVertices);
}

TEST_F(VectorCopyTest, TopologicalAreasBecomeWholePolygonsWithoutTopology) {
  // VecOpen copies this list when the data set is opened, so it must be emptied before Open for
  // the layers to start without fields.
  gNextFields = {};
  Topo t;
  t.fp = Open("VEC:topocopy");
  // Subscripting the map creates segment 3. VecOpen makes only 1 and 2, and VecGetLayer returns
  // null for a segment that is not there yet.
  gData()[t.fp].segments[3];
  t.arcs = GDBGetLayer(t.fp, 1);
  t.nodes = GDBGetLayer(t.fp, 2);
  t.areas = GDBGetLayer(t.fp, 3);
  // The arcs outline two squares of side 10 that share the edge x = 10. Arc 1 is that shared edge,
  // arc 0 runs round the left square and arc 2 round the right one, all meeting at (10,0) and
  // (10,10).
  Put(t.arcs, 0, {{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}});
  Put(t.arcs, 1, {{10, 10, 0}, {10, 0, 0}});
  Put(t.arcs, 2, {{10, 10, 0}, {20, 10, 0}, {20, 0, 0}, {10, 0, 0}});
  ASSERT_GE(GDBPolig(t.arcs, t.nodes, t.areas, nullptr, nullptr), 2);
  GDBFlushCache(t.areas);
  GDBFlushCache(t.arcs);
  GDBFlushCache(t.nodes);

  int ringStartBefore = t.areas->nRingStartField;
  int segment = GDBVectorCp(t.fp, 3, mem, 0, nullptr, 0);
  ASSERT_GT(segment, 0) << imp_errno << " " << imp_errstring;
  GDBLayer_t* copy = GDBGetLayer(mem, segment);
  int ringStart = GDBGetFieldIndex(copy, "RingStart");
  ASSERT_GE(ringStart, 0);
  EXPECT_EQ(GDB_FIELD_COUNTED_INT, GDBGetFieldType(copy, ringStart));
  int polygons = 0;
  // Shapes with fewer than four vertices are passed over, since a closed polygon needs at least
  // that many; the two squares remain.
  for (int id = GDBGetFirst(copy); id != -1; id = GDBGetNext(copy, id))
    if (GDBGetShapeRef(copy, id)->nVertices >= 4) ++polygons;
  EXPECT_EQ(2, polygons);
  // The source's field roles are back as they were.
  EXPECT_EQ(ringStartBefore, t.areas->nRingStartField);

  // All three layers copied together name each other.
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  ASSERT_EQ(1, GDBCopyTopoLayers(mem, t.arcs, &arcs, "", t.nodes, &nodes, "", t.areas, &areas, "", nullptr));
  ASSERT_TRUE(arcs && nodes && areas);
  // The references must resolve inside the destination to the new copies, not to the layers they
  // came from.
  EXPECT_EQ(nodes, GDBGetLayerFromREF(mem, GDBFetchMetaDataEntry(mem, GDB_SEG_VECTOR, arcs->nSegment, "NODE_REF")));
  EXPECT_EQ(arcs, GDBGetLayerFromREF(mem, GDBFetchMetaDataEntry(mem, GDB_SEG_VECTOR, areas->nSegment, "ARC_REF")));

  // The whole-polygon copy drops the topology and renames a clashing field.
  GDBLayer_t* target = GDBCreateLayer(mem, "target", "", "");
  // Same name but another type than the integer Value added to the areas below, so the incoming
  // field has to take the name Value-1.
  GDBAddField(target, "Value", GDB_FIELD_STRING, nullptr);
  GDBField zero;
  zero.i = 0;
  GDBAddField(t.areas, "Value", GDB_FIELD_INTEGER, &zero);
  int whole = GDBCopyWholePolygonLayer(t.fp, 3, mem, target->nSegment, nullptr);
  ASSERT_EQ(target->nSegment, whole);
  EXPECT_GE(GDBGetFieldIndex(target, "Value-1"), 0);
  EXPECT_GE(GDBGetFieldIndex(target, "RingStart"), 0);
  EXPECT_STREQ("WHOLE_POLYGONS", GDBFetchMetaDataEntry(mem, GDB_SEG_VECTOR, whole, "LAYER_TYPE"));
  EXPECT_EQ(nullptr, GDBFetchMetaDataEntry(mem, GDB_SEG_VECTOR, whole, "ARC_REF"));
  EXPECT_EQ(nullptr, GDBFetchMetaDataEntry(mem, GDB_SEG_VECTOR, whole, "NODE_REF"));
}

TEST_F(VectorCopyTest, UnlinkedTopologiesAreRefused) {
  Topo t = Make();
  GDBLayer_t* arcs = nullptr;
  // The refusal returns 0 and leaves the output pointer null.
  EXPECT_EQ(0, GDBCopyTopoLayers(mem, t.arcs, &arcs, "", t.nodes, nullptr, "", t.areas, nullptr, "", nullptr));
  EXPECT_NE(std::string(imp_errstring).find("Topological layers must be linked before"), std::string::npos);
  EXPECT_EQ(nullptr, arcs);
}

}  // namespace vectorcopy_test
