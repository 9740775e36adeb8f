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
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/shapegroup.h"
#include "testsupport.h"

namespace dissolve_test {

namespace {

// Follows the run protocol up to the writing; the in-place copy-back is
// not part of it, so the layer written is the result.
class TestDissolve : public DLLayer {
 public:
  using DLLayer::AddNewFieldsToTargetLayer;
  using DLLayer::AdvanceProcessMonitor;
  using DLLayer::CopyLayer;
  using DLLayer::CreateOutputLayer;
  using DLLayer::DLAddRingToShape;
  using DLLayer::GetOutFileType;
  using DLLayer::Groups;
  using DLLayer::IsFileToModify;
  using DLLayer::OperateType;
  using DLLayer::OutLayerDef;
  using DLLayer::RingIndex;
  using DLLayer::SetLayerFromExistingFile;
  using DLLayer::ShapeCount;
  using DLLayer::StartProcessMonitor;
  using DLLayer::UnusedIds;
  using DLLayer::UseAllShapes;
  explicit TestDissolve(DLWindowState* state) : DLLayer(state) {}
  GDBLayer_t* StartDissolve() override {
    if (ShapeCount == 0) return nullptr;
    if (!GetAttrGroupData(nullptr, 0)) return nullptr;
    OperateType = GetOutFileType();
    if (OperateType == DL_OP_INVALID) return nullptr;
    if (OperateType != DL_OP_NEW_FILE && !IsFileToModify(OutLayerDef.GetFILEPtr())) return nullptr;
    if (!SetTargetFile(OperateType, DL_OUT_PLAIN)) return nullptr;
    GDBLayer_t* out = OperateType == DL_OP_NEW_FILE ? OutLayerDef.GetGDBLayer() : GetOutLayer(DL_OUT_PLAIN);
    if (!out) return nullptr;
    Groups->MoveToFirstGroup();
    do {
      std::vector<GDBVertex> all;
      for (int k = 0; k < Groups->GetNumberShapeIds(); ++k) {
        int n = 0;
        const GDBVertex* v = GDBGetVerticesRef(InputGDBLayer, Groups->GetShapeId(), &n);
        all.insert(all.end(), v, v + n);
      }
      const int id = GDBCreateShape(out, -1);
      GDBSetVertices(out, id, static_cast<int>(all.size()), all.data());
    } while (Groups->MoveToNextGroup());
    return out;
  }
};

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
      GDBSetVertices(zones_, id, 1, &v);
      GDBField f;
      f.s = const_cast<char*>(zones[k]);
      GDBSetFieldValue(zones_, id, zone_, f);
      f.i = kinds[k];
      GDBSetFieldValue(zones_, id, kind_, f);
    }
    state_.InputLayer = LayerDef(in_, LAYERDEF_VECTOR, GDBLayer2Segment(zones_), 0);
    state_.OutputLayer = LayerDef(out_, LAYERDEF_VECTOR, -1, 0);
    state_.LayerName = "Dissolved";
  }
  void TearDown() override {
    GDBClose(out_);
    GDBClose(in_);
  }
  // The group sizes of the run's grouping.
  static std::vector<int> GroupSizes(TestDissolve& d) {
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
  const int before = GDBSegCount(out_, GDB_SEG_VECTOR);
  TestDissolve d(&state_);
  EXPECT_EQ(d.StartDissolve(), nullptr);
  EXPECT_EQ(GDBSegCount(out_, GDB_SEG_VECTOR), before);
}

TEST_F(DissolveTest, GroupsByAllKeyFieldsTogetherOrAsOneGroup) {
  TestDissolve none(&state_);
  GDBLayer_t* one = none.StartDissolve();
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(GroupSizes(none), std::vector<int>({5}));
  EXPECT_EQ(GDBGetNumShapes(one), 1);

  state_.InputLayer.SetAttDef(zone_, AGGR_BASED_ON, -1, nullptr, GDBField{});
  state_.InputLayer.SetAttDef(kind_, AGGR_SUM, -1, nullptr, GDBField{});
  TestDissolve byZone(&state_);
  ASSERT_NE(byZone.StartDissolve(), nullptr);
  EXPECT_EQ(GroupSizes(byZone), std::vector<int>({1, 2, 2}));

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
  EXPECT_EQ(TestDissolve(&state_).UseAllShapes, 1);
  GDBSetLayerSelection(zones_, all, 2);
  TestDissolve part(&state_);
  EXPECT_EQ(part.UseAllShapes, 0);
  ASSERT_NE(part.StartDissolve(), nullptr);
  EXPECT_EQ(GroupSizes(part), std::vector<int>({2}));
  GDBSetLayerSelection(zones_, nullptr, 0);
}

TEST_F(DissolveTest, TheDestinationDecidesTheOperateType) {
  GDBLayer_t* other = GDBCreateLayer(in_, "Other", "", "");
  GDBLayer_t* there = GDBCreateLayer(out_, "There", "", "");
  const int input = GDBLayer2Segment(zones_);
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
  GDBLayer_t* made = TestDissolve(&state_).StartDissolve();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(GDBLayer2fp(made), out_);
  EXPECT_EQ(made->bDirectWrite, 1);
  EXPECT_STREQ(made->pszName, "Dissolved");

  const int copy = GDBSegCount(out_, GDB_SEG_VECTOR);
  EXPECT_EQ(TestDissolve(&state_).CopyLayer(in_, input, out_, 0), 1);
  ASSERT_EQ(GDBSegCount(out_, GDB_SEG_VECTOR), copy + 1);
  EXPECT_EQ(TestDissolve(&state_).CopyLayer(in_, input + 40, out_, 0), 0);
}

TEST_F(DissolveTest, AnIncompatibleOrUnmodifiableOutputStopsBeforeWriting) {
  ProjInfo_t p;
  InitProjInfo(&p, 0);
  std::strcpy(p.geosys, "METRE");
  GDBSetProjectionInfo(zones_, &p);
  std::strcpy(p.geosys, "LONG");
  GDBProjectionIO(out_, 1, &p);
  const int before = GDBSegCount(out_, GDB_SEG_VECTOR);
  TestDissolve d(&state_);
  EXPECT_EQ(d.StartDissolve(), nullptr);
  EXPECT_EQ(d.OperateType, DL_OP_INVALID);
  EXPECT_EQ(GDBSegCount(out_, GDB_SEG_VECTOR), before);

  // A format that cannot modify its files in place takes no new layer.
  std::strcpy(p.geosys, "METRE");
  GDBProjectionIO(out_, 1, &p);
  GDBInfo_s* info = GDBGetFormatInfo(GDB_FORMAT_MEMORY);
  const int32_t saved = info->Caps.CanModifyAttributes;
  info->Caps.CanModifyAttributes = 0;
  TestDissolve refused(&state_);
  EXPECT_EQ(refused.StartDissolve(), nullptr);
  info->Caps.CanModifyAttributes = saved;
  EXPECT_EQ(refused.OperateType, DL_OP_OTHER_FILE_NEW_LAYER);
  EXPECT_EQ(GDBSegCount(out_, GDB_SEG_VECTOR), before);
}

TEST_F(DissolveTest, ANewFileIsNeverMadeOverAnExistingOne) {
  TempDir dir;
  state_.OutputLayer = LayerDef();
  state_.OutputFileName = dir.file("taken.pix");
  std::ofstream(state_.OutputFileName) << "x";
  TestDissolve taken(&state_);
  EXPECT_EQ(taken.CreateOutputLayer(DL_OUT_PLAIN), nullptr);

  state_.OutputFileName = dir.file("new.pix");
  TestDissolve made(&state_);
  GDBLayer_t* layer = made.StartDissolve();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(made.OperateType, DL_OP_NEW_FILE);
  EXPECT_EQ(GDBGetNumShapes(layer), 1);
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
  EXPECT_EQ(d.OutLayerDef.GetFILEPtr(), nullptr);
  GDBClose(raster);

  GDBLayer_t* arcs = GDBCreateTopoLayers(in_, "", 1, "", 0, "");
  ASSERT_NE(arcs, nullptr);
  DLWindowState topo = state_;
  topo.InputLayer = LayerDef(in_, LAYERDEF_VECTOR, GDBLayer2Segment(arcs), 0);
  TestDissolve ownTopology(&topo);
  EXPECT_EQ(ownTopology.SetLayerFromExistingFile(in_, GDBLayer2Segment(arcs->psTopo->psNodeLayer)), nullptr);
  EXPECT_EQ(ownTopology.OutLayerDef.GetFILEPtr(), nullptr);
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
    d.ShapeCount = c.shapes;
    ASSERT_EQ(d.StartProcessMonitor("@Dissolving:Dissolving"), 1);
    const size_t opening = seen.size();
    for (int k = 0; k < c.shapes; ++k) d.AdvanceProcessMonitor(1, "@Dissolving:Dissolving");
    EXPECT_EQ(seen.size() - opening, c.calls) << c.shapes;
    if (c.shapes == 4 && c.data) {
      EXPECT_EQ(std::vector<double>(seen.begin() + 1, seen.end()), std::vector<double>({0.25, 0.5, 0.75, 1.0}));
    }
  }
}

TEST_F(DissolveTest, RingsAppendWithTheirStartsAndUnusedIdsComeAscending) {
  GDBLayer_t* parts = GDBCreateLayer(in_, "Parts", "", "");
  GDBAddField(parts, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  TestDissolve d(&state_);
  d.RingIndex = 0;
  GDBShape* shape = GDBShapeAlloc(parts);
  std::vector<GDBVertex> v(6, GDBVertex{1, 2, 3});
  for (int n : {4, 5, 6}) d.DLAddRingToShape(shape, v.data(), n);
  EXPECT_EQ(shape->nVertices, 15);
  const int32_t* rings = shape->pasRecord[0].l;
  ASSERT_NE(rings, nullptr);
  EXPECT_EQ(std::vector<int32_t>(rings, rings + 3), std::vector<int32_t>({2, 4, 9}));
  GDBShapeFree(parts, shape);

  for (int id : {9, 2, 5}) d.UnusedIds[id] = 1;
  int* ids = nullptr;
  ASSERT_EQ(d.GetUnUsedShapeIds(&ids), 3);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), std::vector<int>({2, 5, 9}));
  free(ids);
}

TEST_F(DissolveTest, TwoSourceFieldsMatchingOneTargetFieldMapTheFirstOnly) {
  GDBLayer_t* source = GDBCreateLayer(in_, "Source", "", "");
  GDBAddField(source, "kind", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(source, "Area", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(source, "KIN", GDB_FIELD_INTEGER, nullptr);
  std::map<int, int> fields;
  ASSERT_EQ(TestDissolve(&state_).AddNewFieldsToTargetLayer(zones_, source, fields), 1);
  // "kind" takes KIND; "KIN" would match it too, finds it taken and gets a
  // field of its own.
  ASSERT_EQ(GDBGetNumFields(zones_), 4);
  EXPECT_EQ(fields, (std::map<int, int>{{0, kind_}, {1, 2}, {2, 3}}));
  EXPECT_STREQ(GDBGetFieldName(zones_, 2), "Area");
  EXPECT_EQ(GDBGetFieldType(zones_, 2), GDB_FIELD_DOUBLE);
  EXPECT_STREQ(GDBGetFieldName(zones_, 3), "KIN");
}

}  // namespace

}  // namespace dissolve_test
