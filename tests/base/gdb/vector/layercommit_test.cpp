/*
 * Tests how changes held in a layer are committed or dropped, and two bulk updates that rewrite
 * shapes: z from a field and the system fields. Tests seed shapes straight into the fake driver's
 * data, change them through the layer, then compare the driver's data and call counts before and
 * after a sync, flush or discard. The fixture adds sync and reload functions to the shared driver
 * record and takes them out again afterwards.
 */
#include "base/gdb/vector/layercommit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "vectorfakes.h"

namespace layercommit_test {

using namespace vecfakes;

namespace {

int gLayerSyncs = 0;
int gReloads = 0;

class CommitTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    gLayerSyncs = gReloads = 0;
    info_ = GDBGetFormatInfo(kVec);
    info_->SyncVectorLayer = [](GDBLayer_t*) { return ++gLayerSyncs; };
    // Adding 6 makes the first reload answer 7, so a test can tell that the driver's own answer
    // was passed on.
    info_->FlushVectorLayer = [](GDBLayer_t*) { return ++gReloads + 6; };
  }
  void TearDown() override {
    info_->SyncVectorLayer = nullptr;
    info_->FlushVectorLayer = nullptr;
    VectorTest::TearDown();
  }
  // The running number gives each call a data set of its own; the fields must be set before Open
  // uses them.
  GDBLayer_t* LayerWith(std::vector<FieldSpec> fields) {
    gNextFields = fields;
    FILE* fp = Open(("VEC:commit" + std::to_string(++count_)).c_str());
    return GDBGetLayer(fp, 1);
  }
  static void Write(GDBLayer_t* layer, int id, std::vector<GDBVertex> v, int value = 0) {
    GDBShape* s = MakeShape(layer, v, "n", value);
    GDBSetShape(layer, id, s);
    // Freed at once, so a held change must not depend on the caller's shape.
    GDBShapeFree(layer, s);
  }
  GDBInfo_s* info_ = nullptr;
  int count_ = 0;
};

TEST_F(CommitTest, SyncWritesHeldChangesOnce) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}, {"Value", GDB_FIELD_INTEGER}});
  // Seeding bypasses the layer, so it does not count as a change and the first sync has nothing to
  // do.
  Seed(layer, 0, {{0, 0, 0}});
  Seed(layer, 1, {{1, 1, 0}});
  EXPECT_EQ(GDBSyncLayer(layer), 0);  // nothing changed
  EXPECT_EQ(gLayerSyncs, 0);

  GDBLayerHoldTillCommit(layer);
  Write(layer, 0, {{5, 5, 0}}, 1);
  // The second write replaces the first in the cache: the driver gets one call for shape 0, with
  // value 2.
  Write(layer, 0, {{6, 6, 0}}, 2);
  GDBDeleteShape(layer, 1);
  EXPECT_EQ(gCount.setShape + gCount.deleteShape, 0);
  // A sync that writes returns the layer's flags, with the modified bit already cleared; one with
  // nothing to write returns 0.
  int flags = GDBSyncLayer(layer);
  EXPECT_EQ(flags & GDB_LAYER_MODIFIED, 0);
  EXPECT_EQ(static_cast<unsigned>(flags), layer->nFlags);
  EXPECT_EQ(gCount.setShape, 1);
  EXPECT_EQ(gCount.deleteShape, 1);
  EXPECT_EQ(gLayerSyncs, 1);
  EXPECT_EQ(SegmentOf(layer).shapes.at(0)->pasRecord[1].i, 2);
  EXPECT_EQ(SegmentOf(layer).shapes.count(1), 0u);
  EXPECT_EQ(GDBSyncLayer(layer), 0);
}

TEST_F(CommitTest, DiscardOnlyWhereChangesAreHeld) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}, {"Value", GDB_FIELD_INTEGER}});
  Seed(layer, 0, {{0, 0, 0}}, 1);
  Seed(layer, 1, {{0, 0, 0}}, 1);
  // A bounded modify cache has written through already: nothing is dropped.
  Write(layer, 0, {{0, 0, 0}}, 7);
  Write(layer, 1, {{0, 0, 0}}, 8);
  EXPECT_EQ(GDBDiscardLayerChanges(layer), 0);
  EXPECT_EQ(gReloads, 0);
  EXPECT_EQ(GDBGetShapeRef(layer, 0)->pasRecord[1].i, 7);
  EXPECT_EQ(GDBGetShapeRef(layer, 1)->pasRecord[1].i, 8);

  // Flushing first makes 7 and 8 the driver's stored values, so the later discard returns shape 0
  // to 7 and not to the seeded 1.
  GDBFlushCache(layer);
  GDBLayerHoldTillCommit(layer);
  Write(layer, 0, {{0, 0, 0}}, 70);
  GDBDeleteShape(layer, 1);
  EXPECT_EQ(GDBDiscardLayerChanges(layer), 7);  // the driver's reload answer
  EXPECT_EQ(gReloads, 1);
  EXPECT_EQ(layer->nFlags & GDB_LAYER_MODIFIED, 0u);
  EXPECT_EQ(GDBGetShapeRef(layer, 0)->pasRecord[1].i, 7);
  // The pending deletion is dropped too, so shape 1 is there again.
  ASSERT_NE(GDBGetShapeRef(layer, 1), nullptr);
  EXPECT_EQ(GDBSyncLayer(layer), 0);
}

TEST_F(CommitTest, ChannelTypeNames) {
  // Names are three characters wide, hence the blank in " 8U"; types outside 1 to 4 give "N/A".
  struct Case {
    int type;
    const char* name;
  } cases[] = {{1, " 8U"}, {2, "16S"}, {3, "16U"}, {4, "32R"}, {0, "N/A"}, {7, "N/A"}, {-1, "N/A"}};
  for (const Case& c : cases) EXPECT_STREQ(GDBChanDataType2String(c.type), c.name) << c.type;
}

TEST_F(CommitTest, ZFromAFieldSkipsNoDataAndUnselected) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}, {"Value", GDB_FIELD_INTEGER}});
  Seed(layer, 0, {{0, 0, 0}, {1, 1, 0}}, 12);
  Seed(layer, 1, {{0, 0, 0}}, 13);
  Seed(layer, 2, {{0, 0, 5}}, 0);
  // A shape whose field has no data keeps its z, here 5, though its neighbours take 12 and 13.
  GDBSetFieldAsNoData(layer, SegmentOf(layer).shapes[2]->pasRecord, 1);
  GDBSetZCoordinate(layer, 1, 0);
  // The lambda below looks into the driver's data, so pending shapes must be written first.
  GDBFlushCache(layer);
  auto z = [&](int id, int vertex) { return SegmentOf(layer).shapes[id]->pasVertices[vertex].z; };
  EXPECT_EQ(z(0, 0), 12);
  EXPECT_EQ(z(0, 1), 12);
  EXPECT_EQ(z(1, 0), 13);
  EXPECT_EQ(z(2, 0), 5);

  layer->panSelection = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
  // With 1 as last argument just the selected shape 1 is updated: it takes 41, while shape 0 keeps
  // 12 although its field now says 40.
  layer->panSelection[0] = 1;
  layer->nSelection = 1;
  SegmentOf(layer).shapes[0]->pasRecord[1].i = 40;
  SegmentOf(layer).shapes[1]->pasRecord[1].i = 41;
  GDBSetZCoordinate(layer, 1, 1);
  GDBFlushCache(layer);
  EXPECT_EQ(z(0, 0), 12);
  EXPECT_EQ(z(1, 0), 41);
}

TEST_F(CommitTest, UpdateSystemFieldsRewritesEveryShape) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}, {"Area", GDB_FIELD_DOUBLE}});
  // Closed squares of side 2 and side 1, so the expected areas are 4 and 1.
  Seed(layer, 0, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}});
  Seed(layer, 1, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}});
  GDBSetAreaField(layer, "Area");
  GDBUpdateSystemFields(layer);
  // Read from the driver without a flush: the update has to write its shapes out itself.
  EXPECT_EQ(SegmentOf(layer).shapes[0]->pasRecord[1].d, 4);
  EXPECT_EQ(SegmentOf(layer).shapes[1]->pasRecord[1].d, 1);
}

}  // namespace

}  // namespace layercommit_test
