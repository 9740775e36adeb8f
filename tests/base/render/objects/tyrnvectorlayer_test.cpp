// Vector layer objects over the in-memory vector driver of the data access
// tests: batch mode and shape change events, locking, projections held
// till commit, commit and discard of held shape changes, undo and redo of
// shape edits, layers created through the file object, and a GDBLayer_t
// freed before its object.
#include "base/render/objects/tyrnvectorlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../gdb/vector/vectorfakes.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/vector/shapes.h"
#include "base/proj/geosys.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "render_testutil.h"

namespace tyrnvectorlayer_test {

namespace {

using vecfakes::gCount;
using vecfakes::gData;
using vecfakes::SegmentOf;

int gProjectionWrites = 0;

// Stands in for the driver's slot. Only the geosys text is kept, so that is what the tests can
// compare after a write.
int SetProjection(GDBLayer_t* layer, const ProjInfo_t* projection) {
  ++gProjectionWrites;
  SegmentOf(layer).geosys = projection->geosys;
  return 1;
}

// The new segment gets the number after the highest one, so the file must already have a segment.
// The name and description are ignored here; the caller has to fill them into the layer.
GDBLayer_t* CreateLayerSlot(FILE* fp, const char*, const char*, const char*) {
  vecfakes::DataSet& ds = gData()[fp];
  const int segment = ds.segments.rbegin()->first + 1;
  ds.segments[segment];
  return vecfakes::VecGetLayer(fp, segment);
}

// What a JVectorChangeEvent carried: the inner event's code (0 without
// one), the shape id and whether the outer event has a shape.
struct Change {
  int inner;
  int id;
  bool shape;
  bool operator==(const Change& o) const { return inner == o.inner && id == o.id && shape == o.shape; }
};
std::vector<Change> gChanges;
// Copies plain values out of the event, so that the list can be compared after the callbacks have
// returned.
void RecordChange(XOMEvent* e) {
  auto* change = static_cast<JVectorChangeEvent*>(e);
  gChanges.push_back(
      {change->GetEvent() ? change->GetEvent()->GetCode() : 0, change->GetShapeId(), change->GetShape() != nullptr});
}

class VectorLayerTest : public vecfakes::VectorTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, because the format record patched below is looked up by its
    // driver code. The slots are replaced before a test opens its file.
    VectorTest::SetUp();
    TYRNInstallDataAccessHooks();
    GDBInfo_s* record = GDBGetFormatInfo(vecfakes::kVec);
    record->SetProjectionInfo = SetProjection;
    record->CreateLayer = CreateLayerSlot;
    gProjectionWrites = 0;
    gChanges.clear();
  }
  void TearDown() override {
    VectorTest::TearDown();
    // The fixture above takes the vector hooks away; later tests of this
    // program find them installed again.
    TYRNInstallDataAccessHooks();
  }
  // Fetches the object through the file object, with the same 116 that keys the metadata of the
  // segment. The class is checked before the cast, which by itself checks nothing.
  TYRNVectorLayer* LayerObject(FILE* fp, int segment) {
    TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(116, segment);
    EXPECT_TRUE(layer && layer->IsA("TYRNVectorLayer"));
    return static_cast<TYRNVectorLayer*>(layer);
  }
  // Gives an empty list for a missing shape as well as for one without vertices. Tests that must
  // tell them apart call GDBGetShapeRef themselves.
  static std::vector<double> Xs(GDBLayer_t* layer, int id) {
    std::vector<double> xs;
    if (const GDBShape* s = GDBGetShapeRef(layer, id))
      for (int i = 0; i < s->nVertices; ++i) xs.push_back(s->pasVertices[i].x);
    return xs;
  }
  // The layer does not take over the shape passed in, so it is freed here after the call.
  void Set(GDBLayer_t* layer, int id, std::vector<GDBVertex> vertices) {
    GDBShape* shape = MakeShape(layer, vertices);
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  }
};

TEST_F(VectorLayerTest, ShapeChangesAreAnnouncedOutsideBatchMode) {
  FILE* fp = Open("VEC:events");
  TYRNVectorLayer* object = LayerObject(fp, 1);
  GDBLayer_t* layer = object->GetGDBLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer, GDBGetLayer(fp, 1));
  EXPECT_EQ(layer->poOwner, object);
  EXPECT_STREQ(object->GetNameRef(), "SEG_VEC_1");
  // Immediate delivery runs the callback inside the call that changes the shape, so the record can
  // be checked right after it.
  object->AddCallback(JVectorChangeEvent::Code, RecordChange, EvImmediate, nullptr, nullptr);

  EXPECT_EQ(object->GetBatchMode(), 1) << "a new layer is in batch mode";
  EXPECT_EQ(TYRNVectorLayerGetBatchMode(layer), 1);
  // Passing -1 leaves the choice of the id to the layer. This shape is created silently and serves
  // as the one deleted later.
  const int quiet = GDBCreateShape(layer, -1);
  EXPECT_TRUE(gChanges.empty());

  // The flag is switched here through the layer and further down through the object; both ways
  // reach the same setting.
  TYRNVectorLayerSetBatchMode(layer, 0);
  EXPECT_EQ(TYRNVectorLayerGetBatchMode(layer), 0);
  const int id = GDBCreateShape(layer, -1);
  Set(layer, id, {{1, 2, 0}});
  GDBField value;
  value.i = 7;
  GDBSetFieldValue(layer, id, GDBGetFieldIndex(layer, "Value"), value);
  GDBDeleteShape(layer, quiet);
  // One event is expected for each of the four calls, in call order. Creating and modifying carry
  // the shape, while a field change and a deletion carry only its id.
  EXPECT_EQ(gChanges, (std::vector<Change>{{JVLYRShapeCreatedEvent::Code, id, true},
                                           {JVLYRShapeModifiedEvent::Code, id, true},
                                           {JVLYRShapeFieldModifiedEvent::Code, id, false},
                                           {JVLYRShapeDeletedEvent::Code, quiet, false}}));

  gChanges.clear();
  object->SetBatchMode(1);
  Set(layer, id, {{3, 4, 0}});
  EXPECT_TRUE(gChanges.empty());

  // The other notifications go out whatever the batch mode.
  rendertest::EventLog log;
  log.Watch(object);
  TYRNVectorLayerExtentsChanged(object);
  TYRNVectorLayerSelectionChanged(object, 4);
  TYRNVectorLayerSelectableChanged(object);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"SEG_VEC_1:755", "SEG_VEC_1:738", "SEG_VEC_1:771"}));
}

TEST_F(VectorLayerTest, NodeAndTopologyNodeLayersAreLocked) {
  FILE* fp = Open("VEC:locks");
  TYRNFile* file = fp2TYRNFile(fp);
  struct Case {
    const char* name;
    const char* layerType;  // LAYER_TYPE metadata, or null
    int locked;
  } cases[] = {{"roads", nullptr, 0},
               {"nodes_1", nullptr, 1},
               {"NODE", nullptr, 1},
               {"arcs", "TOPO_NODES", 1},
               {"arcs", "TOPO_ARCS", 0}};
  // The cases reuse segment 2, so everything that decides the lock is set anew on each pass: the
  // name, the cached type and the metadata. A name starting with node locks in either case, and so
  // does the type TOPO_NODES, whereas TOPO_ARCS does not.
  for (const Case& c : cases) {
    GDBLayer_t* layer = GDBGetLayer(fp, 2);
    // The layer owns its name as a malloc block, so the old one is freed and the new one made with
    // strdup.
    std::free(layer->pszName);
    layer->pszName = strdup(c.name);
    layer->nLayerType = -1;
    layer->bTypeInMetadata = 1;
    gData()[fp].metadata[{116, 2}].clear();
    if (c.layerType) gData()[fp].metadata[{116, 2}].push_back(std::string("LAYER_TYPE: ") + c.layerType);
    // The object of the former name and type is destroyed, so that the next lookup builds a new
    // one that works out its lock from the values just set.
    file->GetLayerRef(116, 2)->DestroyNow();
    TYRNVectorLayer* object = LayerObject(fp, 2);
    EXPECT_EQ(object->IsLocked(), c.locked) << c.name << " " << (c.layerType ? c.layerType : "");
    EXPECT_EQ(object->IsEditable(), !c.locked);
  }
}

TEST_F(VectorLayerTest, ProjectionChangesAreWrittenAtOnceOrAtCommit) {
  FILE* fp = Open("VEC:proj");
  TYRNVectorLayer* object = LayerObject(fp, 1);
  GDBLayer_t* layer = object->GetGDBLayer();
  ProjInfo_t read;
  const int utm = DecodeGeosys("UTM 11 S E000", nullptr);
  EXPECT_EQ(GDBGetProjectionInfo(layer, &read), utm);
  // A vector layer has no pixel grid, so the projection read back has its origin at 0 and a pixel
  // size of 1.
  EXPECT_EQ(read.ul_x, 0);
  EXPECT_EQ(read.pixel_x, 1);
  EXPECT_STREQ(object->GetGeorefRef()->GetNameRef(), "VectorProjection");

  ProjInfo_t other;
  InitProjInfo(&other, 0);
  Geosys2ProjInfo(&other, "UTM 12 S E000", 0, 0, 1, 1);
  EXPECT_EQ(GDBSetProjectionInfo(layer, &other), 0);
  EXPECT_EQ(gProjectionWrites, 1) << "written at once";
  // The codes are compared and not the texts, as the same system can be written with different
  // spacing.
  EXPECT_EQ(DecodeGeosys(SegmentOf(layer).geosys.c_str(), nullptr), DecodeGeosys("UTM 12 S E000", nullptr));

  object->SetHoldTillCommit(1);
  Geosys2ProjInfo(&other, "UTM 13 S E000", 0, 0, 1, 1);
  GDBSetProjectionInfo(layer, &other);
  EXPECT_EQ(gProjectionWrites, 1) << "held";
  EXPECT_EQ(object->GetGeorefModified(), 1);
  EXPECT_NE(object->GetModified(), 0);
  EXPECT_EQ(GDBGetProjectionInfo(layer, &read), DecodeGeosys("UTM 13 S E000", nullptr)) << "the held projection";
  // Discarding drops the held zone 13 and reads the driver again, which still has zone 12 from the
  // write made at once.
  object->DiscardChanges();
  EXPECT_EQ(GDBGetProjectionInfo(layer, &read), DecodeGeosys("UTM 12 S E000", nullptr)) << "read back";
  EXPECT_EQ(object->GetModified(), 0);
  // The variable still holds zone 13, so the same change is held a second time and this time
  // committed, which makes the second write.
  GDBSetProjectionInfo(layer, &other);
  object->Commit();
  EXPECT_EQ(gProjectionWrites, 2);
  EXPECT_EQ(DecodeGeosys(SegmentOf(layer).geosys.c_str(), nullptr), DecodeGeosys("UTM 13 S E000", nullptr));
  EXPECT_EQ(object->GetModified(), 0);

  // A null layer is answered with the error code 11, where the successful calls above return 0.
  EXPECT_EQ(GDBSetProjectionInfo(nullptr, &other), 11);
}

TEST_F(VectorLayerTest, DriversWithoutProjectionSlotsGiveMetres) {
  GDBInfo_s* record = GDBGetFormatInfo(vecfakes::kVec);
  // Both slots are emptied before the file is opened, so the layer has no driver projection from
  // the start.
  record->GetProjectionInfo = nullptr;
  record->SetProjectionInfo = nullptr;
  FILE* fp = Open("VEC:metres");
  GDBLayer_t* layer = LayerObject(fp, 1)->GetGDBLayer();
  ProjInfo_t read;
  const int code = GDBGetProjectionInfo(layer, &read);
  ProjInfo_t other;
  InitProjInfo(&other, 0);
  Geosys2ProjInfo(&other, "UTM 12 S E000", 0, 0, 1, 1);
  const int result = GDBSetProjectionInfo(layer, &other);
  const int after = GDBGetProjectionInfo(layer, &read);
  // SetUp fills in the SetProjectionInfo slot for each test but not this one, so it is put back by
  // hand. The results are kept in variables and checked once the shared record is whole again.
  record->GetProjectionInfo = vecfakes::VecProjection;
  EXPECT_EQ(code, 4);
  EXPECT_EQ(code, DecodeGeosys("METRE", nullptr));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(after, 4) << "the change is ignored";
}

TEST_F(VectorLayerTest, HeldShapeChangesWaitForCommitOrGo) {
  FILE* fp = Open("VEC:hold");
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNVectorLayer* object = LayerObject(fp, 1);
  GDBLayer_t* layer = object->GetGDBLayer();
  Seed(layer, 0, {{0, 0, 0}, {1, 1, 0}});
  gData()[fp].metadata[{116, 1}] = {"Extents: 0 0 1 1", "Keep: yes"};
  // Holding is switched on at the file and has to reach the layer object that already exists.
  file->SetHoldTillCommit(1);
  EXPECT_EQ(object->GetHoldTillCommit(), 1);

  Set(layer, 0, {{5, 5, 0}, {9, 9, 0}});
  // Creating a shape goes to the driver even while changes are held, because the id comes from
  // there. Only the vertices set afterwards wait for the commit.
  const int added = GDBCreateShape(layer, -1);
  Set(layer, added, {{2, 2, 0}});
  EXPECT_EQ(gCount.setShape, 0);
  EXPECT_NE(object->GetModified(), 0);
  EXPECT_NE(file->GetModified(), 0);
  object->DiscardChanges();
  EXPECT_EQ(gCount.setShape, 0);
  EXPECT_EQ(Xs(layer, 0), (std::vector<double>{0, 1}));
  EXPECT_TRUE(Xs(layer, added).empty()) << "the driver made the shape empty; its vertices were held";
  EXPECT_EQ(object->GetModified(), 0);

  Set(layer, 0, {{5, 5, 0}, {9, 9, 0}});
  file->Commit();
  // One write is expected, for shape 0. The vertices of the added shape were discarded earlier and
  // must not turn up in this commit.
  EXPECT_EQ(gCount.setShape, 1);
  EXPECT_EQ(Xs(layer, 0), (std::vector<double>{5, 9}));
  EXPECT_EQ(object->GetModified(), 0);
  EXPECT_EQ(gData()[fp].metadata[std::make_pair(116, 1)], (std::vector<std::string>{"Keep: yes"}))
      << "extents older than the shapes are dropped";
}

TEST_F(VectorLayerTest, DiscardEmptiesTheSelection) {
  FILE* fp = Open("VEC:selection");
  TYRNVectorLayer* object = LayerObject(fp, 1);
  GDBLayer_t* layer = object->GetGDBLayer();
  // The selection is planted directly in the layer, which announces nothing, so the event checked
  // below can come only from the discard.
  layer->panSelection = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
  layer->panSelection[0] = 3;
  layer->nSelection = 1;
  // A lambda without captures is needed for a plain callback pointer, and it can reach a local
  // variable only if that is static. The start value 0 differs from the -1 expected for an emptied
  // selection.
  static int value = 0;
  object->AddCallback(
      JSelectionChangeEvent::Code, [](XOMEvent* e) { value = static_cast<JSelectionChangeEvent*>(e)->value; },
      EvImmediate, nullptr, nullptr);
  object->DiscardChanges();
  EXPECT_EQ(layer->nSelection, 0);
  EXPECT_EQ(value, -1);
}

TEST_F(VectorLayerTest, UndoReplaysShapeEditsAndRedoReappliesThem) {
  FILE* fp = Open("VEC:undo");
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNVectorLayer* object = LayerObject(fp, 1);
  GDBLayer_t* layer = object->GetGDBLayer();
  Seed(layer, 5, {{50, 0, 0}});
  // Enabling undo on the file also enables it for its layer object, as the next check shows.
  file->EnableUndo(1);
  EXPECT_TRUE(object->IsUndoEnabled());
  TYRNUndoManager* undo = TYRNUndoManager::Get();
  const int64_t before = undo->GetMemUsed();

  undo->StartNewUndoStep("@Create:Create");
  // The object is marked in each step before its first edit, so that the edits after it are
  // journalled for that step.
  object->UndoMark();
  const int id = GDBCreateShape(layer, -1);
  Set(layer, id, {{1, 0, 0}});
  undo->StartNewUndoStep("@Move:Move");
  object->UndoMark();
  Set(layer, id, {{2, 0, 0}});
  GDBDeleteShape(layer, 5);
  EXPECT_GT(undo->GetMemUsed(), before) << "the journal counts against the undo quota";

  // Undoing the move reverses both of its edits: the vertex goes from 2 back to 1, and shape 5
  // returns with its 50.
  ASSERT_EQ(undo->Undo(), 1);
  EXPECT_EQ(Xs(layer, id), (std::vector<double>{1}));
  EXPECT_EQ(Xs(layer, 5), (std::vector<double>{50})) << "the deleted shape is back";
  ASSERT_EQ(undo->Undo(), 1);
  EXPECT_EQ(GDBGetShapeRef(layer, id), nullptr);
  // The redo must bring the shape back under its old id, because the later steps refer to it by
  // that id.
  ASSERT_EQ(undo->Redo(), 1);
  EXPECT_EQ(Xs(layer, id), (std::vector<double>{1}));
  ASSERT_EQ(undo->Redo(), 1);
  EXPECT_EQ(Xs(layer, id), (std::vector<double>{2}));
  EXPECT_EQ(GDBGetShapeRef(layer, 5), nullptr);
  ASSERT_EQ(undo->Undo(), 1);
  EXPECT_EQ(Xs(layer, 5), (std::vector<double>{50}));

  // Committed, the undone state is what the driver holds.
  file->Commit();
  EXPECT_EQ(Xs(layer, id), (std::vector<double>{1}));
  EXPECT_EQ(SegmentOf(layer).shapes.count(5), 1u);
  file->EnableUndo(0);
  // Turning undo off for the file frees the journals of its layers, so the manager's count returns
  // to the value taken before the first step.
  EXPECT_EQ(undo->GetMemUsed(), before) << "every journal is freed";
}

TEST_F(VectorLayerTest, LayersMadeThroughTheFileObjectGetTheirObjects) {
  FILE* fp = Open("VEC:create");
  TYRNFile* file = fp2TYRNFile(fp);
  // Static for the sake of the captureless callback, which stores the layer announced by the
  // event.
  static TYRNLayer* added = nullptr;
  file->AddCallback(
      JDataLayerAddedEvent::Code, [](XOMEvent* e) { added = static_cast<JDataLayerAddedEvent*>(e)->GetLayer(); },
      EvImmediate, nullptr, nullptr);
  GDBLayer_t* layer = file->CreateLayer("roads", "Road network", "");
  ASSERT_NE(layer, nullptr);
  // The driver slot ignored both texts, so finding them here shows that the creation path above
  // the driver filled them in.
  EXPECT_STREQ(layer->pszName, "roads");
  EXPECT_STREQ(layer->pszDescription, "Road network");
  ASSERT_NE(added, nullptr);
  // The fake file starts with segments up to 2, so the new one is number 3, and the object name is
  // made from it.
  EXPECT_STREQ(added->GetNameRef(), "SEG_VEC_3");
  EXPECT_EQ(static_cast<TYRNVectorLayer*>(added)->GetGDBLayer(), layer);
  char* full = added->GetFullDescription(0, 1);
  EXPECT_NE(std::string(full).find("roads:Road network"), std::string::npos) << full;
  // The description is returned as a malloc block that belongs to the caller.
  std::free(full);
}

TEST_F(VectorLayerTest, ALayerFreedBeforeItsObjectLeavesItDetached) {
  FILE* fp = Open("VEC:freed");
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNVectorLayer* object = LayerObject(fp, 1);
  GDBLayer_t* layer = object->GetGDBLayer();
  file->EnableUndo(1);
  TYRNUndoManager::Get()->StartNewUndoStep("@Edit:Edit");
  object->UndoMark();
  // This leaves a journal behind, so that the layer goes away while there are still edits to undo.
  Set(layer, GDBCreateShape(layer, -1), {{1, 1, 0}});
  // The extra reference keeps the object alive through the close, which otherwise takes it along
  // with the file object.
  object->IncReferenceCount();
  GDBClose(fp);  // the driver frees its layers, then the file object goes
  // The registry is asked whether the pointer still names a live object before anything is called
  // on it.
  ASSERT_TRUE(GetTYRNRegistry()->Verify(object, "TYRNVectorLayer"));
  EXPECT_EQ(object->GetGDBLayer(), nullptr);
  EXPECT_EQ(object->GetModified(), 0);
  TYRNUndoManager::Get()->Undo();  // nothing left to replay into
  // The reference taken above is given back first, and then the object is destroyed, as its file
  // is no longer there to do it.
  object->DecReferenceCount();
  object->DestroyNow();
}

}  // namespace

}  // namespace tyrnvectorlayer_test
