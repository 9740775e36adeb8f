/*
 * Tests how layer handles are given out and described: expansion of joined layers, layer and shape
 * types, copying of field structure, and finding, creating or deleting layers. A join provider,
 * installed through hooks, decides by file name which layers have joins, and calls GDBGetLayer
 * again from inside an expansion to exercise recursion. The other tests work on small layers with
 * chosen fields and metadata in the fake driver. The hooks and the join suppression are
 * process-wide, so TearDown resets them before the files are closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerjoins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "vectorfakes.h"

namespace layerhandle_test {

using namespace vecfakes;

namespace {

// A join provider: every "VEC:self..." layer joins back to itself, every
// "VEC:chain<k>" layer to "VEC:chain<k+1>"; the joined views are
// "VEC:view<n>" data sets without joins.
struct JoinProvider {
  // Counts expansions; a recursion that is not stopped would show up here.
  int accessCalls = 0;
  std::vector<FILE*> opened;
  std::vector<std::pair<GDBLayer_t*, GDBLayer_t*>> joinedEvents;
};
// The hooks are lambdas without captures and reach the current test's provider through this
// pointer, which SetUp sets.
JoinProvider* gJoins = nullptr;

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
bool Starts(FILE* fp, const char* prefix) { return std::string(fp2filename(fp)).rfind(prefix, 0) == 0; }

// Remembers the handle, because the code that asked for the file belongs to the hooks and the
// fixture has to close it.
FILE* OpenTracked(const std::string& name) {
  FILE* fp = GDBOpen(name.c_str(), "r+");
  if (fp) gJoins->opened.push_back(fp);
  return fp;
}

GDBJoinHooks ProviderHooks() {
  GDBJoinHooks h = {};
  // The views match neither prefix and so have no joins, which ends the expansion there.
  h.GetNumberJoins = [](FILE* fp, int, int) { return Starts(fp, "VEC:self") || Starts(fp, "VEC:chain") ? 1 : 0; };
  h.AccessLayerWithJoins = [](GDBLayer_t* layer) -> FILE* {
    ++gJoins->accessCalls;
    FILE* fp = layer->fp;
    // Opening the joined table hands out its layer, with its own joins.
    if (Starts(fp, "VEC:self")) {
      // Asks for the very layer being expanded; GDBGetLayer must notice this and not expand it a
      // second time.
      GDBGetLayer(fp, layer->nSegment);
    } else {
      // Reads the number after the prefix: "VEC:chain1" gives 1 and opens "VEC:chain2", whose
      // layer is expanded in turn.
      int k = std::atoi(fp2filename(fp) + std::strlen("VEC:chain"));
      if (FILE* next = OpenTracked("VEC:chain" + std::to_string(k + 1))) GDBGetLayer(next, 1);
    }
    // The count is read after the nested calls above, so the name carries the number reached by
    // then and not that of this call.
    return OpenTracked("VEC:view" + std::to_string(gJoins->accessCalls));
  };
  return h;
}

class LayerHandleTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    savedObjects_ = GDBGetFileObjectHooks();
    gJoins = &joins_;
  }
  void TearDown() override {
    GDBSetJoinHooks(nullptr);
    GDBSetJoinSuppression(0);
    GDBSetFileObjectHooks(&savedObjects_);
    for (auto& [fp, ds] : gData())
      for (auto& [n, seg] : ds.segments)
        if (seg.layer) seg.layer->poOwner = nullptr;
    // Hands the provider's files to the base fixture, which must happen before its TearDown runs.
    opened_.insert(opened_.end(), joins_.opened.begin(), joins_.opened.end());
    VectorTest::TearDown();
  }
  void InstallJoins() {
    GDBJoinHooks hooks = ProviderHooks();
    GDBSetJoinHooks(&hooks);
    // Starts from the saved hooks, so that just LayerJoined differs.
    GDBFileObjectHooks objects = savedObjects_;
    objects.LayerJoined = [](FILE*, int, GDBLayer_t* plain, GDBLayer_t* joined) {
      gJoins->joinedEvents.push_back({plain, joined});
    };
    GDBSetFileObjectHooks(&objects);
  }
  GDBLayer_t* LayerWith(std::vector<FieldSpec> fields, std::vector<std::string> metadata = {}) {
    gNextFields = fields;
    fp_ = Open(("VEC:handle" + std::to_string(++count_)).c_str());
    // Set before GDBGetLayer, so the entries are in place when the layer is first asked for.
    gData()[fp_].metadata[{116, 1}] = metadata;
    return GDBGetLayer(fp_, 1);
  }
  JoinProvider joins_;
  GDBFileObjectHooks savedObjects_ = {};
  FILE* fp_ = nullptr;
  int count_ = 0;
};

TEST_F(LayerHandleTest, ALayerJoinedBackToItselfExpandsOnceAndHandsOverItsOwner) {
  FILE* fp = Open("VEC:self1");
  // The plain layer, with an owner object, as it was handed out before.
  GDBSetJoinSuppression(1);
  GDBLayer_t* plain = GDBGetLayer(fp, 1);
  ASSERT_NE(plain, nullptr);
  // Any distinct address will do: the owner is merely compared, not used.
  TYRNVectorLayer* owner = reinterpret_cast<TYRNVectorLayer*>(&joins_);
  plain->poOwner = owner;
  // The call returns the previous setting, which shows that suppression was on.
  EXPECT_EQ(GDBSetJoinSuppression(0), 1);

  InstallJoins();
  GDBLayer_t* joined = GDBGetLayer(fp, 1);
  ASSERT_NE(joined, nullptr);
  // One expansion, although the hook asked for the same layer again from inside it.
  EXPECT_EQ(joins_.accessCalls, 1);
  EXPECT_TRUE(Starts(joined->fp, "VEC:view"));
  // The owner moves from the plain layer to the joined one, so the two never share it; the event
  // then names both layers.
  EXPECT_EQ(joined->poOwner, owner);
  EXPECT_EQ(plain->poOwner, nullptr);
  ASSERT_EQ(joins_.joinedEvents.size(), 1u);
  EXPECT_EQ(joins_.joinedEvents[0].first, plain);
  EXPECT_EQ(joins_.joinedEvents[0].second, joined);

  // With joins suppressed the plain layer comes back.
  GDBSetJoinSuppression(1);
  EXPECT_EQ(GDBGetLayer(fp, 1), plain);
  EXPECT_EQ(joins_.accessCalls, 1);
}

TEST_F(LayerHandleTest, AChainOfJoinsStopsExpandingAtTheEleventhLevel) {
  InstallJoins();
  FILE* fp = Open("VEC:chain1");
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  // chain1 to chain10 are expanded and chain11 comes back plain, which stops the recursion after
  // ten calls.
  EXPECT_EQ(joins_.accessCalls, 10);
  EXPECT_TRUE(Starts(layer->fp, "VEC:view"));
  // Between calls nothing is left on the expansion stack.
  GDBLayer_t* again = GDBGetLayer(Open("VEC:chain30"), 1);
  ASSERT_NE(again, nullptr);
  // The second chain gets its full ten levels, from 30 to 39. Leftovers of the first would have
  // cut it short.
  EXPECT_EQ(joins_.accessCalls, 20);
}

TEST_F(LayerHandleTest, StoredLayerTypesAreReadByPrefix) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}});
  // Extra characters after a known name are accepted, case does not matter, and LAYERTYPE works
  // like LAYER_TYPE. A name cut short can fail: TOPO_AREA gives 0, TOPO_AREAS gives 2.
  struct Case {
    const char* entry;
    unsigned type;
  } cases[] = {{"LAYER_TYPE: TOPO_ARCSX", 1}, {"LAYER_TYPE: POINTSET", 5},   {"LAYER_TYPE: TOPO_AREA", 0},
               {"LAYER_TYPE: table", 7},      {"LAYER_TYPE: topo_nodes", 3}, {"LAYER_TYPE: WHOLE_POLY", 4},
               {"LAYER_TYPE: TOPO_AREAS", 2}, {"LAYERTYPE: ARCS", 6}};
  for (const Case& c : cases) {
    gData()[fp_].metadata[{116, 1}] = {c.entry};
    // -1 means not yet known. Without this reset the type found for the previous case would be
    // kept.
    layer->nLayerType = -1;
    layer->bTypeInMetadata = 1;
    EXPECT_EQ(GDBGetLayerType(layer, 0), c.type) << c.entry;
  }
  EXPECT_EQ(GDBGetLayerType(nullptr, 1), 0u);
}

TEST_F(LayerHandleTest, ShapesClassifyByTheirVertices) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}});
  // The last vertex misses the first by 5e-10 in x and y and still closes the ring. In shape 2 the
  // gap is 1e-9, which is too wide, so that shape is a line.
  Seed(layer, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5e-10, -5e-10, 0}});
  Seed(layer, 2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1e-9, 0, 0}});
  // Two vertices at the same place make a line, not an area or a point.
  Seed(layer, 3, {{0, 0, 0}, {0, 0, 0}});
  Seed(layer, 4, {{3, 4, 0}});
  Seed(layer, 5, {});
  // Entry 0 is a filler, so that shape ids can be used as indexes.
  int expected[] = {0, GDB_SHAPE_AREA, GDB_SHAPE_LINE, GDB_SHAPE_LINE, GDB_SHAPE_POINT, GDB_SHAPE_NONE};
  for (int id = 1; id <= 5; ++id) EXPECT_EQ(GDBGetShapeType(layer, id), expected[id]) << id;
  // Mixed shapes: inspection finds no common type and keeps that answer.
  EXPECT_EQ(GDBGetLayerType(layer, 1), 0u);
  // 0 records that the shapes were inspected and differ, unlike -1, which leaves the question
  // open.
  EXPECT_EQ(layer->nLayerType, 0);
  EXPECT_STREQ(GDBGetLayerTypeName(layer), NLSLookup("@@Unstructured"));
}

TEST_F(LayerHandleTest, ForgettingTheTypeLetsItBeDerivedAndCounted) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}});
  Seed(layer, 1, {{0, 0, 0}});
  Seed(layer, 2, {{1, 1, 0}});
  EXPECT_EQ(GDBSetLayerType(layer, GDB_LTYPE_ARCS), 0);
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp_, 116, 1, "LAYER_TYPE"), "ARCS");
  // The stored type wins over inspection: both shapes are points, yet the answer is ARCS.
  EXPECT_EQ(GDBGetLayerType(layer, 1), 6u);

  GDBSetLayerType(layer, static_cast<unsigned>(-1));
  EXPECT_EQ(GDBFetchMetaDataEntry(fp_, 116, 1, "LAYER_TYPE"), nullptr);
  // With 0 the shapes are not inspected, so the type stays unknown; with 1 below they are, and the
  // two points give 5.
  EXPECT_EQ(GDBGetLayerType(layer, 0), 0u);
  EXPECT_EQ(layer->nLayerType, -1);
  EXPECT_EQ(GDBGetLayerType(layer, 1), 5u);
  int points = -1, lines = -1, areas = -1;
  GDBGetNumOfShapesByType(layer, &points, &lines, &areas);
  EXPECT_EQ(points, 2);
  EXPECT_EQ(lines + areas, 0);

  // Kept up to date while shapes go.
  GDBDeleteShape(layer, 2);
  GDBGetNumOfShapesByType(layer, &points, &lines, &areas);
  EXPECT_EQ(points, 1);
  // -1 leaves that count as it is, so the points stay at 1.
  EXPECT_EQ(GDBSetNumOfShapesByType(layer, -1, 0, 0), layer);
  GDBGetNumOfShapesByType(layer, &points, &lines, &areas);
  EXPECT_EQ(points, 1);
}

TEST_F(LayerHandleTest, CopiedStructureRenamesFieldsOfAnotherType) {
  GDBLayer_t* source = LayerWith({{"Name", GDB_FIELD_STRING}, {"Area", GDB_FIELD_DOUBLE}, {"Id", GDB_FIELD_INTEGER}});
  GDBSetFieldDesc(source, 0, "the name");
  GDBSetFieldFormat(source, 0, "%-30s");
  GDBSetAreaField(source, "Area");
  // Name clashes with an integer field and Name-1 is taken, so the text field must arrive as
  // Name-2. Id agrees in name and type and is not added again.
  GDBLayer_t* target =
      LayerWith({{"Name", GDB_FIELD_INTEGER}, {"Name-1", GDB_FIELD_DOUBLE}, {"Id", GDB_FIELD_INTEGER}});

  EXPECT_EQ(GDBCopyLayerStructure(source, target), target);
  std::vector<std::string> names;
  for (int i = 0; i < GDBGetNumFields(target); ++i) names.push_back(GDBGetFieldName(target, i));
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Name-1", "Id", "Name-2", "Area"}));
  EXPECT_EQ(GDBGetFieldType(target, 3), GDB_FIELD_STRING);
  EXPECT_STREQ(target->pasFieldDefn[3].pszDescription, "the name");
  EXPECT_STREQ(target->pasFieldDefn[3].pszFormat, "%-30s");
  // The area field is the source's field 1 but lands at 4 in the target, so the number must be
  // translated, not copied.
  EXPECT_EQ(target->nAreaField, 4);

  // A driver that refuses fields: they are passed over.
  GDBLayer_t* refusing = LayerWith({{"Other", GDB_FIELD_STRING}});
  gRefuseFieldChanges = true;
  // The target is returned even though nothing could be added, so the result does not show whether
  // fields were left out.
  EXPECT_EQ(GDBCopyLayerStructure(source, refusing), refusing);
  EXPECT_EQ(GDBGetNumFields(refusing), 1);
}

TEST_F(LayerHandleTest, CreatingDeletingAndFindingLayers) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}});
  // No file object to create the layer through.
  GDBFileObjectHooks none = savedObjects_;
  none.CreateLayer = nullptr;
  GDBSetFileObjectHooks(&none);
  EXPECT_EQ(GDBCreateLayer(fp_, "new", "", ""), nullptr);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_EQ(GDBCreateLayer(nullptr, "new", "", ""), nullptr);

  EXPECT_EQ(GDBDeleteLayer(fp_, 1), 338);
  EXPECT_EQ(GDBDeleteLayer(nullptr, 1), 11);

  GDBLayer_t* second = GDBGetLayer(fp_, 2);
  // The name is heap memory belonging to the layer, so the old one is freed and the new one
  // allocated with strdup.
  std::free(second->pszName);
  second->pszName = strdup("Roads");
  // The lookup ignores case and gives the segment number, or -1 when no layer has the name.
  EXPECT_EQ(GDBLayerNameToSeg(fp_, "ROADS"), 2);
  EXPECT_EQ(GDBLayerNameToSeg(fp_, "Rivers"), -1);

  // Without a SetUpdateMode slot the driver's default mode is the only one.
  int defaultMode = layer->psInfo->Caps.UpdateModeDefault;
  EXPECT_EQ(GDBSetUpdateMode(layer, defaultMode), 1);
  EXPECT_EQ(GDBSetUpdateMode(layer, defaultMode + 1), 0);
}

}  // namespace

}  // namespace layerhandle_test
