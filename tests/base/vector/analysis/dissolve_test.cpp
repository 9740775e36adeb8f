// The dissolve framework through a small dissolve of its own: one output
// shape per group holding the group's vertices. Empty inputs, the whole
// layer when all is selected, grouping by one, two or no key fields, the
// destination kinds and their refusals, progress in twentieths, multi-part
// shapes and the unused ids.
#include "base/vector/analysis/dissolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeupkeep.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/shapegroup.h"
#include "testsupport.h"

namespace dissolve_test {

namespace {

// Follows the run protocol: one output shape per group holding the
// group's vertices. Types 0, 7 and 8 end with the replacement of the old
// layer; a cancel or a failure part-way leaves it alone.
class TestDissolve : public DLLayer {
 public:
  using DLLayer::AddDataToInPlaceLayer;
  using DLLayer::AddNewFieldsToTargetLayer;
  using DLLayer::AddRasterChannel;
  using DLLayer::AdvanceProcessMonitor;
  using DLLayer::CopyLayer;
  using DLLayer::CreateNewLayer;
  using DLLayer::CreateOutputLayer;
  using DLLayer::DLAddRingToShape;
  using DLLayer::GetOutFileType;
  using DLLayer::Groups;
  using DLLayer::IsFileToModify;
  using DLLayer::MergedMembers;
  using DLLayer::OperateType;
  using DLLayer::OutLayerDef;
  using DLLayer::ReleaseNodeLayer;
  using DLLayer::RingIndex;
  using DLLayer::SetLayerFromExistingFile;
  using DLLayer::ShapeCount;
  using DLLayer::StartProcessMonitor;
  using DLLayer::TargetLayerDef;
  using DLLayer::UnusedIds;
  using DLLayer::UseAllShapes;
  explicit TestDissolve(DLWindowState* state) : DLLayer(state) {}

  DLOutLayerType outKind = DL_OUT_PLAIN;
  int resultKind = 0;       // what ReplaceOldLayers is given
  int failAtGroup = -1;     // the work raises an error on reaching it
  unsigned resultType = 0;  // the layer type given to the result
  bool withAreas = false;   // the result gets an area layer of one area
  std::string tempName;     // the temporary file, once made

  // Runs the checks that can refuse before the first call that creates anything, so a refused run
  // leaves the files as they were. OperateType is stored on the way, and the tests read it
  // afterwards to see how far a refused run came.
  GDBLayer_t* StartDissolve() override {
    if (ShapeCount == 0) return nullptr;
    // Builds the grouping that the loop below walks, so it has to succeed before Groups is used.
    if (!GetAttrGroupData(nullptr, 0)) return nullptr;
    OperateType = GetOutFileType();
    if (OperateType == DL_OP_INVALID) return nullptr;
    // A new file has nothing to ask yet; for an existing one this question comes before
    // SetTargetFile, which is the step that may create layers.
    if (OperateType != DL_OP_NEW_FILE && !IsFileToModify(OutLayerDef.GetFILEPtr())) return nullptr;
    if (!SetTargetFile(OperateType, outKind)) return nullptr;
    // In these three cases the result is first built in a temporary file and then moved over the
    // old layer by FinishReplacement. The other cases write straight into their final layer.
    const bool replaces = OperateType == DL_OP_IN_PLACE || OperateType == DL_OP_SAME_FILE_REPLACE_LAYER ||
                          OperateType == DL_OP_OTHER_FILE_REPLACE_LAYER;
    // Noted before the work starts, so that a test can look for the file even when the run ends in
    // an error.
    if (replaces) tempName = fp2filename(TargetLayerDef.GetFILEPtr());
    // SetTargetFile has already given a new file its layer, which is found in OutLayerDef; the
    // other cases ask GetOutLayer for one.
    GDBLayer_t* out = OperateType == DL_OP_NEW_FILE ? OutLayerDef.GetGDBLayer() : GetOutLayer(outKind);
    if (!out) return nullptr;
    StartProcessMonitor("@Dissolving:Dissolving");
    bool complete = true;
    int group = 0;
    // The loop handles the first group before it asks for another. That needs at least one group,
    // which the test of ShapeCount at the top provides.
    Groups->MoveToFirstGroup();
    do {
      // The number is compared before it is raised, so failAtGroup 1 raises the error at the
      // second group, when one output shape is already written. The default -1 matches no group.
      if (group++ == failAtGroup) IMPError(11, IMP_ERROR, "%s", "the work failed half-way");
      std::vector<GDBVertex> all;
      std::set<int> members;
      for (int k = 0; k < Groups->GetNumberShapeIds(); ++k) {
        int n = 0;
        // Each call hands out the next member of the current group, so it is made once per turn
        // and its result kept.
        const int member = Groups->GetShapeId();
        members.insert(member);
        const GDBVertex* v = GDBGetVerticesRef(InputGDBLayer, member, &n);
        all.insert(all.end(), v, v + n);
      }
      const int id = GDBCreateShape(out, -1);
      GDBSetVertices(out, id, static_cast<int>(all.size()), all.data());
      // Records which input shapes went into this output shape. AddDataToInPlaceLayer uses such a
      // map to decide which old field values an output shape can keep.
      if (OperateType == DL_OP_IN_PLACE) MergedMembers[id] = members;
      // A 0 from the monitor means the user stopped the run. The groups written so far stay in the
      // temporary layer, and the cleared flag tells FinishReplacement that the result is not
      // whole.
      if (!AdvanceProcessMonitor(Groups->GetNumberShapeIds(), "@Dissolving:Dissolving")) {
        complete = false;
        break;
      }
    } while (Groups->MoveToNextGroup());
    if (!replaces) return out;
    // The type and the area layer are put on the temporary layer before the replacement, which
    // takes both over from there.
    if (resultType) GDBSetLayerType(out, resultType);
    if (withAreas) AddAreaLayer(out);
    return FinishReplacement(resultKind, complete);
  }

 private:
  // An area layer of one area beside the temporary arcs and nodes.
  static void AddAreaLayer(GDBLayer_t* arcs) {
    // Needs arcs that already have a node layer, hence an outKind of DL_OUT_TOPO_ARCS; the node
    // layer is reached through psTopo.
    FILE* temp = GDBLayer2fp(arcs);
    GDBLayer_t* nodes = arcs->psTopo->psNodeLayer;
    const int node = GDBCreateShape(nodes, -1);
    const GDBVertex at{1, 1, 0};
    GDBSetVertices(nodes, node, 1, &at);
    GDBLayer_t* areas = GDBCreateLayer(temp, "Area-Dissolved", "", "");
    GDBAddField(areas, "ArcIdList", GDB_FIELD_COUNTED_INT, nullptr);
    GDBCreateShape(areas, -1);
    GDBSetLayerType(areas, GDB_LTYPE_TOPO_AREAS);
    // The three layers refer to each other both ways: arcs and nodes each name the areas, and the
    // areas name both of them.
    GDBSetVectorLayerREF(arcs, "AREA_REF", areas);
    GDBSetVectorLayerREF(nodes, "AREA_REF", areas);
    GDBSetVectorLayerREF(areas, "ARC_REF", arcs);
    GDBSetVectorLayerREF(areas, "NODE_REF", nodes);
    // The arcs and nodes were linked as a pair without areas. That link is taken off first so that
    // all three can be linked together.
    GDBUnlinkTopoLayers(arcs);
    ASSERT_EQ(GDBLinkTopoLayers(arcs, nodes, areas), 1);
  }
};

// A progress function that notes each fraction and lets the run go on. Its data must point to a
// vector of doubles, as it is used without a null test.
int Record(double fraction, const char*, void* data) {
  static_cast<std::vector<double>*>(data)->push_back(fraction);
  return 1;
}

// Memory files of 10 by 10: the input file with a layer "Zones" of five
// point shapes (ZONE A B A C B, KIND 1 1 2 1 1), and an output file.
class DissolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    in_ = GDBCreate(GDB_FORMAT_MEMORY, "dissolve-in", 10, 10, 0, 1, "");
    out_ = GDBCreate(GDB_FORMAT_MEMORY, "dissolve-out", 10, 10, 0, 1, "");
    ASSERT_TRUE(in_ && out_);
    zones_ = GDBCreateLayer(in_, "Zones", "", "");
    zone_ = GDBAddField(zones_, "ZONE", GDB_FIELD_STRING, nullptr);
    kind_ = GDBAddField(zones_, "KIND", GDB_FIELD_INTEGER, nullptr);
    const char* zones[] = {"A", "B", "A", "C", "B"};
    const int kinds[] = {1, 1, 2, 1, 1};
    for (int k = 0; k < 5; ++k) {
      const int id = GDBCreateShape(zones_, -1);
      const GDBVertex v{double(k), double(k), 0};
      // Shape k lies at (k, k), so a vertex in a result tells which input shape it came from.
      GDBSetVertices(zones_, id, 1, &v);
      GDBField f;
      f.s = const_cast<char*>(zones[k]);
      GDBSetFieldValue(zones_, id, zone_, f);
      f.i = kinds[k];
      GDBSetFieldValue(zones_, id, kind_, f);
    }
    state_.InputLayer = LayerDef(in_, LAYERDEF_VECTOR, GDBLayer2Segment(zones_), 0);
    // The layer number -1 asks for a new layer in the given file; tests that want another
    // destination replace this definition.
    state_.OutputLayer = LayerDef(out_, LAYERDEF_VECTOR, -1, 0);
    state_.LayerName = "Dissolved";
  }
  void TearDown() override {
    GDBClose(out_);
    GDBClose(in_);
  }
  // The group sizes of the run's grouping.
  static std::vector<int> GroupSizes(TestDissolve& d) {
    // Goes back to the first group, as StartDissolve has left the grouping at its last one. The
    // sizes are sorted because the order of the groups is not what these tests check.
    std::vector<int> sizes;
    d.Groups->MoveToFirstGroup();
    do sizes.push_back(d.Groups->GetNumberShapeIds());
    while (d.Groups->MoveToNextGroup());
    std::sort(sizes.begin(), sizes.end());
    return sizes;
  }
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  GDBLayer_t* zones_ = nullptr;
  int zone_ = -1, kind_ = -1;
  DLWindowState state_;
};

TEST_F(DissolveTest, AnEmptyInputGivesNullAndCreatesNothing) {
  GDBLayer_t* empty = GDBCreateLayer(in_, "Empty", "", "");
  state_.InputLayer = LayerDef(in_, LAYERDEF_VECTOR, GDBLayer2Segment(empty), 0);
  // The number of vector segments is taken before the run, so a layer created and left behind
  // would show.
  const int before = GDBSegCount(out_, GDB_SEG_VECTOR);
  TestDissolve d(&state_);
  EXPECT_EQ(d.StartDissolve(), nullptr);
  EXPECT_EQ(GDBSegCount(out_, GDB_SEG_VECTOR), before);
}

TEST_F(DissolveTest, GroupsByAllKeyFieldsTogetherOrAsOneGroup) {
  TestDissolve none(&state_);
  GDBLayer_t* one = none.StartDissolve();
  ASSERT_NE(one, nullptr);
  // With no key field, all five shapes fall into one group.
  EXPECT_EQ(GroupSizes(none), std::vector<int>({5}));
  EXPECT_EQ(GDBGetNumShapes(one), 1);

  state_.InputLayer.SetAttDef(zone_, AGGR_BASED_ON, -1, nullptr, GDBField{});
  // A field that is to be summed is not a key: KIND differs between the two shapes of zone A, yet
  // they stay together in the next run.
  state_.InputLayer.SetAttDef(kind_, AGGR_SUM, -1, nullptr, GDBField{});
  TestDissolve byZone(&state_);
  ASSERT_NE(byZone.StartDissolve(), nullptr);
  // Zones A and B have two shapes each and C has one, which sorted gives 1, 2, 2.
  EXPECT_EQ(GroupSizes(byZone), std::vector<int>({1, 2, 2}));

  // Turns the second definition, KIND, from a sum into a key, so the next run groups by both
  // fields.
  state_.InputLayer.GetAttDefs()[1].Set(kind_, AGGR_BASED_ON);
  TestDissolve byBoth(&state_);
  GDBLayer_t* both = byBoth.StartDissolve();
  ASSERT_NE(both, nullptr);
  // A1 and A2 part: (A,1) (B,1)x2 (A,2) (C,1).
  EXPECT_EQ(byBoth.Groups->GetNumberGroups(), 4);
  EXPECT_EQ(GDBGetNumShapes(both), 4);
}

TEST_F(DissolveTest, SelectedOnlyWithAllSelectedTakesTheWholeLayer) {
  state_.SelectedOnly = 1;
  const int all[] = {0, 1, 2, 3, 4};
  GDBSetLayerSelection(zones_, all, 5);
  // All five shapes are selected, so the restriction to the selection has no effect and the run
  // counts as one over the whole layer.
  EXPECT_EQ(TestDissolve(&state_).UseAllShapes, 1);
  // Passes the same array with a count of 2, which selects shapes 0 and 1.
  GDBSetLayerSelection(zones_, all, 2);
  TestDissolve part(&state_);
  EXPECT_EQ(part.UseAllShapes, 0);
  ASSERT_NE(part.StartDissolve(), nullptr);
  // No key fields are set, so the two selected shapes form a single group.
  EXPECT_EQ(GroupSizes(part), std::vector<int>({2}));
  GDBSetLayerSelection(zones_, nullptr, 0);
}

TEST_F(DissolveTest, TheDestinationDecidesTheOperateType) {
  GDBLayer_t* other = GDBCreateLayer(in_, "Other", "", "");
  GDBLayer_t* there = GDBCreateLayer(out_, "There", "", "");
  const int input = GDBLayer2Segment(zones_);
  // The same file with the input's own number is in place, another number is a replacement, -1 is
  // a new layer, and no file at all means a new file.
  struct Case {
    FILE* fp;
    int number;
    DLOperateType expected;
  } cases[] = {
      {in_, input, DL_OP_IN_PLACE},
      {in_, -1, DL_OP_SAME_FILE_NEW_LAYER},
      {out_, -1, DL_OP_OTHER_FILE_NEW_LAYER},
      {in_, GDBLayer2Segment(other), DL_OP_SAME_FILE_REPLACE_LAYER},
      {out_, GDBLayer2Segment(there), DL_OP_OTHER_FILE_REPLACE_LAYER},
      {nullptr, -1, DL_OP_NEW_FILE},
  };
  for (const Case& c : cases) {
    state_.OutputLayer = LayerDef(c.fp, LAYERDEF_VECTOR, c.number, 0);
    EXPECT_EQ(TestDissolve(&state_).GetOutFileType(), c.expected) << c.number;
  }
  // A new layer is written straight through, not held in a cache.
  state_.OutputLayer = LayerDef(out_, LAYERDEF_VECTOR, -1, 0);
  // The TestDissolve object is gone after this statement; the layer lives on because it belongs to
  // the open file.
  GDBLayer_t* made = TestDissolve(&state_).StartDissolve();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(GDBLayer2fp(made), out_);
  EXPECT_EQ(made->bDirectWrite, 1);
  EXPECT_STREQ(made->pszName, "Dissolved");

  const int copy = GDBSegCount(out_, GDB_SEG_VECTOR);
  EXPECT_EQ(TestDissolve(&state_).CopyLayer(in_, input, out_, 0), 1);
  ASSERT_EQ(GDBSegCount(out_, GDB_SEG_VECTOR), copy + 1);
  // A number far beyond the layers of this file names no segment, and the copy reports 0.
  EXPECT_EQ(TestDissolve(&state_).CopyLayer(in_, input + 40, out_, 0), 0);
}

TEST_F(DissolveTest, AnIncompatibleOrUnmodifiableOutputStopsBeforeWriting) {
  ProjInfo_t p;
  InitProjInfo(&p, 0);
  std::strcpy(p.geosys, "METRE");
  // The layer is in metres and the output file in degrees. That mismatch alone has to stop the
  // run.
  GDBSetProjectionInfo(zones_, &p);
  std::strcpy(p.geosys, "LONG");
  GDBProjectionIO(out_, 1, &p);
  const int before = GDBSegCount(out_, GDB_SEG_VECTOR);
  TestDissolve d(&state_);
  EXPECT_EQ(d.StartDissolve(), nullptr);
  // The refusal is already made while the destination is being classified, so the run ends before
  // any layer is created.
  EXPECT_EQ(d.OperateType, DL_OP_INVALID);
  EXPECT_EQ(GDBSegCount(out_, GDB_SEG_VECTOR), before);

  // A format that cannot modify its files in place takes no new layer.
  std::strcpy(p.geosys, "METRE");
  // The output now agrees with the layer, which leaves the format's capability as the one reason
  // for a refusal.
  GDBProjectionIO(out_, 1, &p);
  GDBInfo_s* info = GDBGetFormatInfo(GDB_FORMAT_MEMORY);
  // The format record is shared by all memory files of the process. It is put back right after the
  // run, or the later tests would meet a format that refuses changes.
  const int32_t saved = info->Caps.CanModifyAttributes;
  info->Caps.CanModifyAttributes = 0;
  TestDissolve refused(&state_);
  EXPECT_EQ(refused.StartDissolve(), nullptr);
  info->Caps.CanModifyAttributes = saved;
  // Here the destination was classified normally, and the run stopped at the later question
  // whether the file can be modified.
  EXPECT_EQ(refused.OperateType, DL_OP_OTHER_FILE_NEW_LAYER);
  EXPECT_EQ(GDBSegCount(out_, GDB_SEG_VECTOR), before);
}

TEST_F(DissolveTest, ANewFileIsNeverMadeOverAnExistingOne) {
  TempDir dir;
  // An empty output definition leaves OutputFileName to decide the destination.
  state_.OutputLayer = LayerDef();
  state_.OutputFileName = dir.file("taken.pix");
  // The unnamed stream is closed at the end of the statement, so the file exists on disk with one
  // byte when the run looks for it.
  std::ofstream(state_.OutputFileName) << "x";
  TestDissolve taken(&state_);
  EXPECT_EQ(taken.CreateOutputLayer(DL_OUT_PLAIN), nullptr);

  state_.OutputFileName = dir.file("new.pix");
  TestDissolve made(&state_);
  GDBLayer_t* layer = made.StartDissolve();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(made.OperateType, DL_OP_NEW_FILE);
  EXPECT_EQ(GDBGetNumShapes(layer), 1);
  // The run leaves the new file open for its caller, who reaches it through the returned layer and
  // closes it.
  GDBClose(GDBLayer2fp(layer));
}

TEST_F(DissolveTest, AnExistingDestinationOfTheOtherKindOrOwnTopologyFails) {
  IDBRegister();
  TempDir dir;
  FILE* raster = IDBCreate(dir.file("raster.zyq").c_str(), 10, 10, 1, 0, 0, 0, "BAND");
  ASSERT_NE(raster, nullptr);
  TestDissolve d(&state_);
  // Channel 1 is a raster, no place for a vector input's result.
  EXPECT_EQ(d.SetLayerFromExistingFile(raster, 1), nullptr);
  // A refused destination must not stay behind in OutLayerDef, where a later step would take it
  // for a valid one.
  EXPECT_EQ(d.OutLayerDef.GetFILEPtr(), nullptr);
  GDBClose(raster);

  GDBLayer_t* arcs = GDBCreateTopoLayers(in_, "", 1, "", 0, "");
  ASSERT_NE(arcs, nullptr);
  // Works on a copy, so the fixture's own state keeps its input layer.
  DLWindowState topo = state_;
  topo.InputLayer = LayerDef(in_, LAYERDEF_VECTOR, GDBLayer2Segment(arcs), 0);
  TestDissolve ownTopology(&topo);
  // The node layer belongs to the same topology as the input arcs, so replacing it would destroy
  // part of what is being read.
  EXPECT_EQ(ownTopology.SetLayerFromExistingFile(in_, GDBLayer2Segment(arcs->psTopo->psNodeLayer)), nullptr);
  EXPECT_EQ(ownTopology.OutLayerDef.GetFILEPtr(), nullptr);
  // A layer of the same file outside that topology is accepted and returned as it is.
  EXPECT_EQ(ownTopology.SetLayerFromExistingFile(in_, GDBLayer2Segment(zones_)), zones_);
  GDBUnlinkTopoLayers(arcs);
}

TEST_F(DissolveTest, ProgressComesInTwentieths) {
  std::vector<double> seen;
  state_.Progress = Record;
  struct Case {
    int shapes;
    void* data;
    size_t calls;
  } cases[] = {{4, nullptr, 0}, {4, &seen, 4}, {64, &seen, 20}};
  for (const Case& c : cases) {
    seen.clear();
    state_.ProgressData = c.data;
    TestDissolve d(&state_);
    // Sets the count by hand, so the monitor is tested without any dissolving.
    d.ShapeCount = c.shapes;
    ASSERT_EQ(d.StartProcessMonitor("@Dissolving:Dissolving"), 1);
    // Reports made while starting are taken off, so the expected numbers cover the advancing calls
    // alone.
    const size_t opening = seen.size();
    for (int k = 0; k < c.shapes; ++k) d.AdvanceProcessMonitor(1, "@Dissolving:Dissolving");
    EXPECT_EQ(seen.size() - opening, c.calls) << c.shapes;
    if (c.shapes == 4 && c.data) {
      // Skips the opening report; four shapes then step by a quarter each.
      EXPECT_EQ(std::vector<double>(seen.begin() + 1, seen.end()), std::vector<double>({0.25, 0.5, 0.75, 1.0}));
    }
  }
}

TEST_F(DissolveTest, RingsAppendWithTheirStartsAndUnusedIdsComeAscending) {
  GDBLayer_t* parts = GDBCreateLayer(in_, "Parts", "", "");
  GDBAddField(parts, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  TestDissolve d(&state_);
  // RingStart is the first field of the layer, so its index is 0.
  d.RingIndex = 0;
  GDBShape* shape = GDBShapeAlloc(parts);
  // Six vertices are enough for the longest ring; the shorter ones use the front of the same
  // array.
  std::vector<GDBVertex> v(6, GDBVertex{1, 2, 3});
  for (int n : {4, 5, 6}) d.DLAddRingToShape(shape, v.data(), n);
  EXPECT_EQ(shape->nVertices, 15);
  const int32_t* rings = shape->pasRecord[0].l;
  ASSERT_NE(rings, nullptr);
  // The first number is the count of a counted list, here 2. The starts follow: the second ring
  // begins at 4 and the third at 4 + 5 = 9. The first ring's start at 0 is not listed.
  EXPECT_EQ(std::vector<int32_t>(rings, rings + 3), std::vector<int32_t>({2, 4, 9}));
  GDBShapeFree(parts, shape);

  // The ids go in unsorted, so the ascending result shows an order made by the container or the
  // function and not by the caller.
  for (int id : {9, 2, 5}) d.UnusedIds[id] = 1;
  int* ids = nullptr;
  ASSERT_EQ(d.GetUnUsedShapeIds(&ids), 3);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), std::vector<int>({2, 5, 9}));
  // The array is handed over to the caller, who releases it with free.
  free(ids);
}

TEST_F(DissolveTest, TwoSourceFieldsMatchingOneTargetFieldMapTheFirstOnly) {
  GDBLayer_t* source = GDBCreateLayer(in_, "Source", "", "");
  // Matches the existing KIND in spite of the different case.
  GDBAddField(source, "kind", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(source, "Area", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(source, "KIN", GDB_FIELD_INTEGER, nullptr);
  std::map<int, int> fields;
  ASSERT_EQ(TestDissolve(&state_).AddNewFieldsToTargetLayer(zones_, source, fields), 1);
  // "kind" takes KIND; "KIN" would match it too, finds it taken and gets a
  // field of its own.
  ASSERT_EQ(GDBGetNumFields(zones_), 4);
  // The map leads from source index to target index: field 0 goes to the existing KIND, while Area
  // and KIN are appended as 2 and 3 after the two fields already there.
  EXPECT_EQ(fields, (std::map<int, int>{{0, kind_}, {1, 2}, {2, 3}}));
  EXPECT_STREQ(GDBGetFieldName(zones_, 2), "Area");
  EXPECT_EQ(GDBGetFieldType(zones_, 2), GDB_FIELD_DOUBLE);
  EXPECT_STREQ(GDBGetFieldName(zones_, 3), "KIN");
}

// ---- in place: the result replaces the input only when it is whole ----

const char* kPinned = "ZYQ_DISSOLVE_TEST_DIR";

// A native file holding the layer "Zones" of five points, zones A B A C B.
void WriteNativeZones(const std::string& path) {
  FILE* fp = IDBCreate(path.c_str(), 10, 10, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* zones = GDBCreateLayer(fp, "Zones", "", "");
  const int zone = GDBAddField(zones, "ZONE", GDB_FIELD_STRING, nullptr);
  const char* names[] = {"A", "B", "A", "C", "B"};
  for (int k = 0; k < 5; ++k) {
    const int id = GDBCreateShape(zones, -1);
    const GDBVertex v{double(k), double(k), 0};
    GDBSetVertices(zones, id, 1, &v);
    GDBField f;
    f.s = const_cast<char*>(names[k]);
    GDBSetFieldValue(zones, id, zone, f);
  }
  // Closing writes the layer out, so the caller can open the file afresh by its path.
  GDBClose(fp);
}

// Each shape of "Zones" as "<zone>:<vertex count>" ("" without the field).
std::vector<std::string> ZonesOf(FILE* fp) {
  std::vector<std::string> seen;
  // Looks the layer up by name, so a result that lost the name "Zones" would read as an empty list
  // and fail the comparison.
  GDBLayer_t* layer = GDBGetLayer(fp, GDBLayerNameToSeg(fp, "Zones"));
  if (!layer) return seen;
  const int zone = GDBGetFieldIndex(layer, "ZONE");
  for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) {
    const GDBShape* shape = GDBGetShapeRef(layer, id);
    // Both a missing field and a null string are read as an empty zone, which is how a result
    // without zone values shows up as ":2".
    const GDBField* value = zone >= 0 ? GDBGetFieldValue(layer, id, zone) : nullptr;
    seen.push_back(std::string(value && value->s ? value->s : "") + ":" + std::to_string(shape->nVertices));
  }
  return seen;
}

// The state of a file that was not replaced: five shapes of one vertex. A completed run has three,
// of 2, 2 and 1 vertices for zones A, B and C.
const std::vector<std::string> kUntouched = {"A:1", "B:1", "A:1", "C:1", "B:1"};

// Stops the run at its second report.
int CancelSecond(double, const char*, void* data) { return ++*static_cast<int*>(data) < 2; }

// The run's steps happen in this process; what is on disk afterwards is
// read by a process of its own, which finds the folder through kPinned.
TEST(DissolveInPlace, OnlyAWholeResultReplacesTheInputOnDisk) {
  IDBRegister();
  TempDir own;
  const char* pinned = getenv(kPinned);
  // The first process uses a folder of its own and pins it in the environment; the reading process
  // finds the variable set and uses the same folder.
  const std::string dir = pinned ? pinned : own.path();
  ScopedEnv pin(kPinned, dir.c_str());
  struct Case {
    const char* name;
    int failAtGroup;
    bool cancel;
    std::vector<std::string> expected;
  } cases[] = {
      {"done.zyq", -1, false, {":2", ":2", ":1"}},
      {"cancelled.zyq", -1, true, kUntouched},
      {"failed.zyq", 1, false, kUntouched},
  };
  // Skipped in the reading process, which must not write the files again before it looks at them.
  if (!pinned) {
    for (const Case& c : cases) {
      const std::string path = dir + "/" + c.name;
      WriteNativeZones(path);
      FILE* fp = GDBOpen(path.c_str(), "r+");
      ASSERT_NE(fp, nullptr);
      DLWindowState state;
      const int segment = GDBLayerNameToSeg(fp, "Zones");
      state.InputLayer = LayerDef(fp, LAYERDEF_VECTOR, segment, 0);
      // Field 0 is ZONE, so there are three groups, and an error at group 1 comes when one of them
      // is already written.
      state.InputLayer.SetAttDef(0, AGGR_BASED_ON, -1, nullptr, GDBField{});
      state.OutputLayer = LayerDef(fp, LAYERDEF_VECTOR, segment, 0);
      state.LayerName = "Dissolved";
      int reports = 0;
      if (c.cancel) {
        state.Progress = CancelSecond;
        state.ProgressData = &reports;
      }
      std::string temp;
      GDBLayer_t* result = nullptr;
      {
        // The object lives in a block of its own, so its destructor has run before the temporary
        // file and the transfer state are checked.
        TestDissolve d(&state);
        d.failAtGroup = c.failAtGroup;
        // The trap catches the raised error and lets the test go on. It gives 1 when the run
        // returned normally, which a cancelled run does as well.
        const int ran = IMPTrapHere([&] { result = d.StartDissolve(); });
        EXPECT_EQ(ran == 1, c.failAtGroup < 0) << c.name << ": " << (imp_errstring ? imp_errstring : "");
        EXPECT_EQ(d.OperateType, DL_OP_IN_PLACE);
        // Copied out, as the name is needed after the object is gone.
        temp = d.tempName;
      }
      // A result is due in the completed case alone; the two others return null and leave the
      // layer untouched.
      EXPECT_EQ(result != nullptr, c.expected != kUntouched) << c.name;
      // The layer keeps its place: the returned pointer is the one the file has for the old
      // segment number.
      if (result) EXPECT_EQ(result, GDBGetLayer(fp, segment));
      // An empty name would make the next check pass without having looked for any real file.
      ASSERT_FALSE(temp.empty());
      EXPECT_FALSE(DKCheck(temp.c_str())) << c.name << ": the temporary file " << temp << " is left";
      EXPECT_EQ(GDBGetTransferInProgress(), 0);
      GDBClose(fp);
    }
  }
  IN_FRESH_PROCESS([&] {
    IDBRegister();
    for (const Case& c : cases) {
      FILE* fp = GDBOpen((dir + "/" + c.name).c_str(), "r");
      ASSERT_NE(fp, nullptr) << c.name;
      EXPECT_EQ(ZonesOf(fp), c.expected) << c.name;
      GDBClose(fp);
    }
  });
}

// An in-place dissolve of "Zones" in a native file of its own, open for
// update.
struct NativeInPlace {
  // Members are destroyed after the destructor's body has run, so the file is closed before its
  // folder is removed.
  TempDir dir;
  FILE* fp = nullptr;
  int segment = -1;
  GDBLayer_t* zones = nullptr;
  DLWindowState state;
  NativeInPlace() {
    IDBRegister();
    const std::string path = dir.file("zones.zyq");
    WriteNativeZones(path);
    fp = GDBOpen(path.c_str(), "r+");
    EXPECT_NE(fp, nullptr);
    segment = GDBLayerNameToSeg(fp, "Zones");
    zones = GDBGetLayer(fp, segment);
    state.InputLayer = LayerDef(fp, LAYERDEF_VECTOR, segment, 0);
    // Input and output are the same layer, which makes the run an in-place one.
    state.OutputLayer = state.InputLayer;
    state.LayerName = "Dissolved";
  }
  ~NativeInPlace() {
    if (fp) GDBClose(fp);
  }
  NativeInPlace(const NativeInPlace&) = delete;
  NativeInPlace& operator=(const NativeInPlace&) = delete;
};

// Fails the second shape created in a layer that carries the marker
// journal, once.
GDBVectorEditHooks gSavedEditHooks;
int gCreated = 0;
// Counts the creations, reported as kind 1, and raises the error at exactly the second. The
// equality matters: the creations that follow, when the old layer is put back, have to succeed.
void FailSecondCreation(GDBLayer_t*, int kind, int, const GDBShape*) {
  if (kind == 1 && ++gCreated == 2) IMPError(11, IMP_ERROR, "%s", "no room for the shape");
}

TEST(DissolveInPlace, AFailedReplacementPutsTheLayerBackAndKeepsTheResult) {
  NativeInPlace native;
  FILE* fp = native.fp;
  GDBLayer_t* zones = native.zones;
  // Makes sure the layer has its rendering object, whose batch mode is set here and compared at
  // the end.
  ASSERT_NE(fp2TYRNFile(fp)->GetLayerRef(116, native.segment), nullptr);
  // Switched off beforehand, so the check after the run shows that a failed replacement restores
  // the mode it found.
  TYRNVectorLayerSetBatchMode(zones, 0);
  DLWindowState& state = native.state;
  state.InputLayer.SetAttDef(0, AGGR_BASED_ON, -1, nullptr, GDBField{});

  gSavedEditHooks = GDBGetVectorEditHooks();
  // Starts from the current hooks and changes one entry, so the other edit hooks work as usual.
  GDBVectorEditHooks failing = gSavedEditHooks;
  failing.JournalAdd = FailSecondCreation;
  GDBSetVectorEditHooks(&failing);
  static int marker;
  // The journal pointer is just an address that makes the layer count as journalled. Nothing may
  // read it as a journal, which holds while the replaced hook ignores its layer argument.
  zones->psUndoJournal = reinterpret_cast<GDBUndoJournal*>(&marker);
  gCreated = 0;
  std::string temp;
  Warnings warnings;
  {
    TestDissolve d(&state);
    // The call is made without a trap: the error raised in the hook must be caught inside the
    // replacement and come back as a null result.
    EXPECT_EQ(d.StartDissolve(), nullptr);
    temp = d.tempName;
  }
  // Taken off before the real hooks return, since those would treat the marker as a true journal.
  zones->psUndoJournal = nullptr;
  GDBSetVectorEditHooks(&gSavedEditHooks);

  // Shows that the failure struck in the middle of the copy, so there was something to put back.
  EXPECT_GE(gCreated, 2) << "the copy failed before it began";
  EXPECT_EQ(ZonesOf(fp), kUntouched);
  EXPECT_EQ(GDBGetTransferInProgress(), 0);
  EXPECT_EQ(TYRNVectorLayerGetBatchMode(zones), 0);
  // The warning names the kept file, which still holds the result.
  ASSERT_EQ(warnings.seen.size(), 1u);
  // The user can find the kept result by this message alone, so it must contain the file name.
  EXPECT_NE(warnings.seen[0].find(temp), std::string::npos) << warnings.seen[0];
  FILE* kept = GDBOpen(temp.c_str(), "r");
  ASSERT_NE(kept, nullptr);
  // The result, and the layer as it was before the replacement.
  std::multiset<int> shapes;
  for (int seg = GDBSegNext(kept, GDB_SEG_VECTOR, 0); seg > 0; seg = GDBSegNext(kept, GDB_SEG_VECTOR, seg))
    shapes.insert(GDBGetNumShapes(GDBGetLayer(kept, seg)));
  // The three shapes are the result for zones A, B and C; the five are the copy of the old layer.
  EXPECT_EQ(shapes, (std::multiset<int>{3, 5}));
  GDBClose(kept);
  // The run leaves this file behind on purpose, so the test removes it itself.
  GDBDelete(GDB_FORMAT_NATIVE, temp.c_str());
}

// Only the native format holds topologies.
TEST(DissolveInPlace, AnAreaResultOverAPlainLayerMakesItTheArcsOfANewTopology) {
  NativeInPlace native;
  FILE* fp = native.fp;
  const int segment = native.segment;
  GDBLayer_t* zones = native.zones;
  TestDissolve d(&native.state);
  d.outKind = DL_OUT_TOPO_ARCS;
  // Works together with the topological outKind above, which provides the node layer that
  // AddAreaLayer reaches through the arcs.
  d.withAreas = true;
  d.resultKind = 3;
  // The old layer object is kept and filled with the result, so pointers held elsewhere stay
  // valid.
  ASSERT_EQ(d.StartDissolve(), zones);
  EXPECT_EQ(GDBIsTopoLayer(zones), GDB_TOPO_ARCS);
  // No key field is set, so the five points became a single shape.
  EXPECT_EQ(GDBGetNumShapes(zones), 1);
  EXPECT_GE(GDBGetFieldIndex(zones, "StartNodeId"), 0);
  ASSERT_NE(zones->psTopo, nullptr);
  GDBLayer_t* nodes = zones->psTopo->psNodeLayer;
  GDBLayer_t* areas = zones->psTopo->psAreaLayer;
  ASSERT_TRUE(nodes && areas);
  // Named like the layer they join, as a name was given.
  EXPECT_STREQ(nodes->pszName, "Zones");
  EXPECT_STREQ(areas->pszName, "Zones");
  // The one node is the one AddAreaLayer created; both side layers have moved into the file with
  // their contents.
  EXPECT_EQ(GDBGetNumShapes(nodes), 1);
  EXPECT_EQ(GDBGetNumShapes(areas), 1);
  EXPECT_EQ(GDBGetLayerType(nodes, 0), unsigned(GDB_LTYPE_TOPO_NODES));
  EXPECT_EQ(GDBGetLayerType(areas, 0), unsigned(GDB_LTYPE_TOPO_AREAS));
  // The stored reference must lead to the same layer as the link in memory, or the topology would
  // be lost when the file is opened again.
  EXPECT_EQ(GDBGetLayerFromREF(fp, GDBFetchMetaDataEntry(fp, GDB_SEG_VECTOR, segment, "NODE_REF")), nodes);
  EXPECT_EQ(GDBGetLayerFromREF(fp, GDBFetchMetaDataEntry(fp, GDB_SEG_VECTOR, segment, "AREA_REF")), areas);
  EXPECT_EQ(GDBGetTransferInProgress(), 0);
  EXPECT_FALSE(DKCheck(d.tempName.c_str()));
}

// Arcs with their nodes, or points, over a plain layer of a native file.
TEST(DissolveInPlace, ArcAndPointResultsOverAPlainLayer) {
  struct Case {
    int kind;
    DLOutLayerType out;
    int topology;
    // Not a topology in the second case: points replace the plain layer and no node layer is
    // expected.
    unsigned type;
  } cases[] = {{1, DL_OUT_TOPO_ARCS, GDB_TOPO_ARCS, GDB_LTYPE_TOPO_ARCS}, {2, DL_OUT_PLAIN, 0, GDB_LTYPE_POINTS}};
  for (const Case& c : cases) {
    NativeInPlace native;
    FILE* fp = native.fp;
    GDBLayer_t* zones = native.zones;
    TestDissolve d(&native.state);
    d.outKind = c.out;
    d.resultKind = c.kind;
    ASSERT_EQ(d.StartDissolve(), zones) << c.kind;
    EXPECT_EQ(GDBGetNumShapes(zones), 1) << c.kind;
    EXPECT_EQ(GDBGetLayerType(zones, 0), c.type) << c.kind;
    EXPECT_EQ(GDBIsTopoLayer(zones), c.topology) << c.kind;
    if (c.topology) {
      ASSERT_TRUE(zones->psTopo && zones->psTopo->psNodeLayer);
      GDBLayer_t* nodes = zones->psTopo->psNodeLayer;
      // The node layer takes the LayerName of the run here, unlike the area result above, whose
      // layers are named after "Zones".
      EXPECT_STREQ(nodes->pszName, "Dissolved");
      EXPECT_EQ(GDBGetLayerFromREF(fp, GDBFetchMetaDataEntry(fp, GDB_SEG_VECTOR, native.segment, "NODE_REF")), nodes);
    }
    EXPECT_FALSE(DKCheck(d.tempName.c_str()));
  }
}

TEST_F(DissolveTest, APlainResultOverTopologicalArcsDropsTheTopology) {
  GDBLayer_t* arcs = GDBCreateTopoLayers(in_, "", 1, "", 1, "");
  ASSERT_NE(arcs, nullptr);
  ASSERT_TRUE(arcs->psTopo && arcs->psTopo->psNodeLayer && arcs->psTopo->psAreaLayer);
  // The segment numbers are noted now, because the run deletes both layers and their pointers may
  // not be used afterwards.
  const int nodes = GDBLayer2Segment(arcs->psTopo->psNodeLayer);
  const int areas = GDBLayer2Segment(arcs->psTopo->psAreaLayer);
  // Two arcs without a key field merge into one, so the count after the run tells the result from
  // the old contents.
  for (int k = 0; k < 2; ++k) {
    const GDBVertex line[] = {{double(k), 0, 0}, {double(k), 1, 0}};
    GDBSetVertices(arcs, GDBCreateShape(arcs, -1), 2, line);
  }
  const int segment = GDBLayer2Segment(arcs);
  ASSERT_NE(fp2TYRNFile(in_)->GetLayerRef(116, segment), nullptr);
  TYRNVectorLayerSetBatchMode(arcs, 0);
  state_.InputLayer = LayerDef(in_, LAYERDEF_VECTOR, segment, 0);
  state_.OutputLayer = state_.InputLayer;
  TestDissolve d(&state_);
  // Marks the result as plain arcs; with resultKind left at 0 the replacement must then remove the
  // topology.
  d.resultType = GDB_LTYPE_ARCS;
  ASSERT_EQ(d.StartDissolve(), arcs);
  EXPECT_EQ(arcs->psTopo, nullptr);
  EXPECT_EQ(GDBGetNumShapes(arcs), 1);
  EXPECT_STREQ(GDBFetchMetaDataEntry(in_, GDB_SEG_VECTOR, segment, "LAYER_TYPE"), "ARCS");
  // Any of these entries left behind would point to a layer that no longer exists.
  for (const char* key : {"ARC_REF", "AREA_REF", "NODE_REF"})
    EXPECT_EQ(GDBFetchMetaDataEntry(in_, GDB_SEG_VECTOR, segment, key), nullptr) << key;
  EXPECT_FALSE(GDBSegExist(in_, GDB_SEG_VECTOR, nodes));
  EXPECT_FALSE(GDBSegExist(in_, GDB_SEG_VECTOR, areas));
  EXPECT_EQ(GDBGetTransferInProgress(), 0);
  EXPECT_EQ(TYRNVectorLayerGetBatchMode(arcs), 0);
}

TEST_F(DissolveTest, AResultWrittenBackReusesTheShapesInOrder) {
  GDBLayer_t* dissolved = GDBCreateLayer(out_, "Dissolved", "", "");
  GDBAddField(dissolved, "Total", GDB_FIELD_INTEGER, nullptr);
  for (int k = 0; k < 2; ++k) {
    const int id = GDBCreateShape(dissolved, -1);
    const GDBVertex v[] = {{10.0 + k, 0, 0}, {10.0 + k, 1, 0}};
    GDBSetVertices(dissolved, id, 2, v);
    GDBField total;
    // The totals 100 and 101 tell the two output shapes apart after they are written back.
    total.i = 100 + k;
    GDBSetFieldValue(dissolved, id, 0, total);
  }
  TestDissolve d(&state_);
  // Output 1 is the single shape 0, whose record output 0 reuses first.
  d.MergedMembers = {{0, {1, 2}}, {1, {0}}};
  std::map<int, int> ids;
  ASSERT_EQ(d.AddDataToInPlaceLayer(dissolved, zones_, ids), 1);
  EXPECT_EQ(ids, (std::map<int, int>{{0, 0}, {1, 1}}));
  // Two of the five records are reused, and the other three have to go.
  ASSERT_EQ(GDBGetNumShapes(zones_), 2);
  const int total = GDBGetFieldIndex(zones_, "Total");
  ASSERT_GE(total, 0);
  // Shapes 1 and 2 differ in zone (B and A) and in kind (1 and 2), and the merged shape gets the
  // no-data values for both fields.
  EXPECT_STREQ(GDBGetFieldValue(zones_, 0, zone_)->s, "NoData");
  EXPECT_EQ(GDBGetFieldValue(zones_, 0, kind_)->i, INT32_MIN);
  // Output 1 comes from a single shape and so keeps that shape's values, A and 1, though it now
  // sits in record 1.
  EXPECT_STREQ(GDBGetFieldValue(zones_, 1, zone_)->s, "A");
  EXPECT_EQ(GDBGetFieldValue(zones_, 1, kind_)->i, 1);
  EXPECT_EQ(GDBGetFieldValue(zones_, 0, total)->i, 100);
  EXPECT_EQ(GDBGetFieldValue(zones_, 1, total)->i, 101);
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(zones_, 1, &n);
  ASSERT_EQ(n, 2);
  // Vertices move along with the fields: output 1 was made at x = 10 + 1.
  EXPECT_EQ(v[0].x, 11.0);
}

TEST_F(DissolveTest, RasterDestinationsAndTheReleasedNodeLayer) {
  IDBRegister();
  TempDir dir;
  FILE* raster = IDBCreate(dir.file("classes.zyq").c_str(), 8, 6, 1, 0, 0, 0, "BAND");
  ASSERT_NE(raster, nullptr);
  // An array and not a literal, as the function takes a writable buffer that it fills when
  // reading; the argument 1 writes and 0 reads.
  char landUse[] = "Land use";
  GDBChanDescIO(raster, 1, 1, landUse);
  DLWindowState state;
  state.InputLayer = LayerDef(raster, LAYERDEF_IMAGE, 1, 0);
  state.LayerName = "Classes";
  state.OutputFileName = dir.file("out.zyq");
  TestDissolve d(&state);

  GDBLayer_t* table = d.AddRasterChannel(raster, 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(GDBChanNum(raster), 2);
  // The file had one channel, so the added one is number 2 and becomes the output.
  EXPECT_EQ(d.OutLayerDef.GetIndex(), 2);
  EXPECT_EQ(d.OutLayerDef.GetType(), LAYERDEF_IMAGE);
  char text[GDB_DESCRIPTION_SIZE] = "";
  GDBChanDescIO(raster, 0, 2, text);
  // The new channel takes over the description of channel 1, the input.
  EXPECT_STREQ(text, "Land use");
  EXPECT_STREQ(table->pszName, "Classes");
  EXPECT_GE(GDBGetFieldIndex(table, "PixelValue"), 0);
  // The join is read back from the file, which shows that the table was attached to the new
  // channel.
  GDBJoinInfo_t* joins = GDBRasterReadJoins(raster, 2);
  ASSERT_NE(joins, nullptr);
  EXPECT_EQ(joins->psLayer, table);
  GDBDestroyJoinInfo(joins);

  GDBLayer_t* vector = d.CreateNewLayer(DL_OUT_RASTER);
  ASSERT_NE(vector, nullptr);
  // The new file becomes the output in place of the raster used before; the test closes it below.
  FILE* made = d.OutLayerDef.GetFILEPtr();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(GDBChanNum(made), 1);
  // The width comes from the input raster, which is 8 pixels wide.
  EXPECT_EQ(GDBChanXSize(made), 8);
  EXPECT_EQ(GDBChanType(made, 1), 1);
  GDBChanDescIO(made, 0, 1, text);
  EXPECT_STREQ(text, "New Layer");
  EXPECT_STREQ(vector->pszName, "Vector");
  EXPECT_EQ(GDBGetFieldType(vector, GDBGetFieldIndex(vector, "PixelValue")), GDB_FIELD_INTEGER);
  GDBClose(made);

  // A node layer kept in a memory file for the run is let go with it.
  FILE* memory = GDBCreate(GDB_FORMAT_MEMORY, "InMemory", 512, 512, 0, 1, "");
  // Arcs and nodes lie in two different files, so letting go of the memory file has to break the
  // link between them first.
  GDBLayer_t* arcs = GDBCreateLayer(in_, "Arcs", "", "");
  GDBLayer_t* nodes = GDBCreateLayer(memory, "Nodes", "", "");
  GDBAddField(arcs, "StartNodeId", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(arcs, "EndNodeId", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(nodes, "ArcIdList", GDB_FIELD_COUNTED_INT, nullptr);
  GDBSetLayerType(arcs, GDB_LTYPE_TOPO_ARCS);
  GDBSetLayerType(nodes, GDB_LTYPE_TOPO_NODES);
  GDBSetVectorLayerREF(arcs, "NODE_REF", nodes);
  GDBSetVectorLayerREF(nodes, "ARC_REF", arcs);
  ASSERT_EQ(GDBLinkTopoLayers(arcs, nodes, nullptr), 1);
  EXPECT_EQ(d.ReleaseNodeLayer(memory, arcs), 1);
  ASSERT_NE(arcs->psTopo, nullptr);
  // Just the node side is cleared. The arcs keep their topology record, which still names them,
  // and that is why they are unlinked separately.
  EXPECT_EQ(arcs->psTopo->psNodeLayer, nullptr);
  EXPECT_EQ(arcs->psTopo->psArcLayer, arcs);
  GDBUnlinkTopoLayers(arcs);
  GDBClose(raster);
}

// Temporary names are made in the working folder.
size_t TemporaryFiles() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().extension() == ".tmp") ++n;
  return n;
}

TEST_F(DissolveTest, ATemporaryFileWhoseLayerCannotBeMadeIsDeleted) {
  // A folder of its own to count in: other cases running beside this one
  // make temporary files in the shared working folder.
  TempDir work;
  // The working folder belongs to the whole process, so the old one is kept for the way back.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(work.path());
  // Goes back on any way out of the test, a failed assertion included. It is declared after the
  // TempDir and so destroyed before it, which means the folder is left before it is removed.
  struct Back {
    std::filesystem::path to;
    ~Back() { std::filesystem::current_path(to); }
  } back{previous};
  // An in-place run is one of those that need a temporary file.
  state_.OutputLayer = state_.InputLayer;
  GDBInfo_s* info = GDBGetFormatInfo(GDB_FORMAT_MEMORY);
  auto* const create = info->CreateLayer;
  // Without this function no layer can be made in a memory data set. The record is shared by the
  // whole process, so the saved pointer is put back further down.
  info->CreateLayer = nullptr;
  const size_t before = TemporaryFiles();
  TestDissolve d(&state_);
  EXPECT_EQ(d.StartDissolve(), nullptr);
  // The definition must be emptied too, or it would keep a handle to a file that is closed.
  EXPECT_EQ(d.TargetLayerDef.GetFILEPtr(), nullptr);
  EXPECT_EQ(TemporaryFiles(), before);
  // A memory data set that goes is no reason to delete a disk file that
  // happens to have its name.
  TempDir dir;
  DLWindowState toNewFile = state_;
  // The second run goes to a new file by name, and that name is already taken by a file on disk.
  toNewFile.OutputLayer = LayerDef();
  toNewFile.OutputFileName = dir.file("user.pix");
  WriteFile(toNewFile.OutputFileName, "the user's");
  EXPECT_EQ(TestDissolve(&toNewFile).StartDissolve(), nullptr);
  info->CreateLayer = create;
  // The contents are compared, not just the existence, so a file deleted and made again would be
  // noticed.
  EXPECT_EQ(ReadFile(toNewFile.OutputFileName), "the user's");
}

}  // namespace

}  // namespace dissolve_test
