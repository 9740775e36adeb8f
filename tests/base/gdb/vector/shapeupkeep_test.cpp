#include "base/gdb/vector/shapeupkeep.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "vectorfakes.h"

namespace shapeupkeep_test {

using namespace vecfakes;

namespace {

class UpkeepTest : public VectorTest {
 protected:
  GDBLayer_t* LayerWith(std::vector<FieldSpec> fields) {
    gNextFields = fields;
    std::string name = "VEC:upkeep" + std::to_string(++count_);
    FILE* fp = Open(name.c_str());
    return GDBGetLayer(fp, 1);
  }
  // A shape stored in the driver as it would be in the file.
  static GDBShape* Stored(GDBLayer_t* layer, int id) {
    Segment& seg = SegmentOf(layer);
    GDBShape*& slot = seg.shapes[id];
    if (!slot) slot = GDBShapeAlloc(layer);
    if (id >= seg.nextId) seg.nextId = id + 1;
    return slot;
  }
  static void SetVertices(GDBShape* s, std::vector<GDBVertex> v) {
    std::free(s->pasVertices);
    s->nVertices = static_cast<int>(v.size());
    s->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * (v.size() + 1)));
    std::memcpy(s->pasVertices, v.data(), sizeof(GDBVertex) * v.size());
  }
  static void SetText(GDBField* f, const char* text) {
    std::free(f->s);
    f->s = strdup(text);
  }
  int count_ = 0;
};

TEST_F(UpkeepTest, ValuesCrossTheDriverInStoredUnits) {
  GDBLayer_t* layer = LayerWith({{"Feet", GDB_FIELD_DOUBLE},
                                 {"Whole", GDB_FIELD_INTEGER},
                                 {"Label", GDB_FIELD_STRING},
                                 {"Parts", GDB_FIELD_COUNTED_INT}});
  GDBSetFieldConversionValue(layer, 0, "0.3048");
  GDBSetFieldConversionValue(layer, 1, "0.3048");
  GDBSetFieldConversionValue(layer, 3, "0.5");
  GDBShape* raw = Stored(layer, 0);
  raw->pasRecord[0].d = 10;
  raw->pasRecord[1].i = -10;
  SetText(&raw->pasRecord[2], "  two words  ");
  std::free(raw->pasRecord[3].l);
  raw->pasRecord[3].l = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
  raw->pasRecord[3].l[0] = 1;
  raw->pasRecord[3].l[1] = 8;

  const GDBShape* user = GDBGetShapeRef(layer, 0);
  ASSERT_NE(user, nullptr);
  EXPECT_DOUBLE_EQ(user->pasRecord[0].d, 3.048);
  EXPECT_EQ(user->pasRecord[1].i, -3);  // toward zero
  EXPECT_STREQ(user->pasRecord[2].s, "two words");
  EXPECT_EQ(user->pasRecord[3].l[1], 8);  // lists are never converted
  EXPECT_EQ(raw->pasRecord[0].d, 10);     // the driver's own shape is left alone

  // A direct write gives the driver stored units and leaves the caller's
  // shape in user units.
  layer->bDirectWrite = 1;
  GDBShape* mine = GDBShapeCopy(layer, user);
  GDBFlushCache(layer);
  SetText(&mine->pasRecord[2], " padded ");
  mine->pasRecord[1].i = 3;
  GDBSetShape(layer, 0, mine);
  GDBShape* written = SegmentOf(layer).shapes[0];
  EXPECT_NEAR(written->pasRecord[0].d, 10, 1e-12);
  EXPECT_EQ(written->pasRecord[1].i, 9);  // 3 / 0.3048 = 9.84 truncated
  EXPECT_STREQ(written->pasRecord[2].s, "padded");
  EXPECT_DOUBLE_EQ(mine->pasRecord[0].d, 3.048);
  EXPECT_STREQ(mine->pasRecord[2].s, " padded ");
  GDBShapeFree(layer, mine);

  // So does the write-back of the modify cache.
  layer->bDirectWrite = 0;
  GDBShape* again = GDBGetShape(layer, 0);
  again->pasRecord[0].d = 6.096;
  GDBSetShape(layer, 0, again);
  GDBShapeFree(layer, again);
  GDBFlushCache(layer);
  EXPECT_NEAR(SegmentOf(layer).shapes[0]->pasRecord[0].d, 20, 1e-12);
}

TEST_F(UpkeepTest, ReadOnlyFieldsRefuseChanges) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}, {"Value", GDB_FIELD_INTEGER}, {"Area", GDB_FIELD_DOUBLE}});
  GDBSetAreaField(layer, "Area");
  GDBSetFieldReadOnly(layer, 1, 1);
  GDBSetFieldReadOnly(layer, 2, 1);
  Stored(layer, 0)->pasRecord[1].i = 1;
  GDBShape* shape = GDBGetShape(layer, 0);
  ASSERT_NE(shape, nullptr);

  shape->pasRecord[2].d = 99;  // Area is the system's: exempt
  EXPECT_TRUE(IMPTrap([&] { GDBSetShape(layer, 0, shape); })) << imp_errstring;

  shape->pasRecord[1].i = 2;
  EXPECT_FALSE(IMPTrap([&] { GDBSetShape(layer, 0, shape); }));
  EXPECT_EQ(imp_errno, 46);
  EXPECT_NE(std::strstr(imp_errstring, "GDBSetShape() called on read-only field 'Value'\nin layer"), nullptr)
      << imp_errstring;
  EXPECT_EQ(GDBGetShapeRef(layer, 0)->pasRecord[1].i, 1);

  layer->nFlags |= GDB_LAYER_ALL_WRITABLE;
  EXPECT_TRUE(IMPTrap([&] { GDBSetShape(layer, 0, shape); }));
  EXPECT_EQ(GDBGetShapeRef(layer, 0)->pasRecord[1].i, 2);
  layer->nFlags &= ~GDB_LAYER_ALL_WRITABLE;

  shape->pasRecord[1].i = 5;
  int was = GDBSetTransferInProgress(1);
  EXPECT_TRUE(IMPTrap([&] { GDBSetShape(layer, 0, shape); }));
  GDBSetTransferInProgress(was);
  GDBShapeFree(layer, shape);
}

TEST_F(UpkeepTest, MeasuresFollowTheGeometry) {
  GDBLayer_t* layer =
      LayerWith({{"Area", GDB_FIELD_DOUBLE}, {"Length", GDB_FIELD_DOUBLE}, {"Perimeter", GDB_FIELD_FLOAT}});
  GDBSetAreaField(layer, "Area");
  GDBSetLengthField(layer, "Length");
  GDBSetPerimeterField(layer, "Perimeter");
  GDBSetFieldConversionValue(layer, 0, "2");
  Stored(layer, 0);
  GDBShape* shape = GDBGetShape(layer, 0);

  // A line: no area, so Length is kept and Area and Perimeter are no-data.
  SetVertices(shape, {{0, 0, 0}, {3, 4, 0}});
  GDBSetShape(layer, 0, shape);
  const GDBShape* stored = GDBGetShapeRef(layer, 0);
  EXPECT_EQ(GDBIsNoData(layer, &stored->pasRecord[0], 0), 1);
  EXPECT_EQ(stored->pasRecord[1].d, 5);
  EXPECT_EQ(GDBIsNoData(layer, &stored->pasRecord[2], 2), 1);

  // A polygon: Area (times its factor) and Perimeter; Length stays.
  GDBShapeFree(layer, shape);
  shape = GDBGetShape(layer, 0);
  SetVertices(shape, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}});
  GDBSetShape(layer, 0, shape);
  stored = GDBGetShapeRef(layer, 0);
  EXPECT_EQ(stored->pasRecord[0].d, 2);
  EXPECT_EQ(stored->pasRecord[1].d, 5);
  EXPECT_EQ(stored->pasRecord[2].f, 4);

  // Point and table layers keep no measures.
  GDBShapeFree(layer, shape);
  shape = GDBGetShape(layer, 0);
  GDBSetLayerType(layer, GDB_LTYPE_POINTS);
  SetVertices(shape, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}});
  GDBSetShape(layer, 0, shape);
  EXPECT_EQ(GDBGetShapeRef(layer, 0)->pasRecord[0].d, 2);
  GDBShapeFree(layer, shape);
}

TEST_F(UpkeepTest, IntegerCoordinateFieldTruncates) {
  GDBLayer_t* layer = LayerWith({{"XCoord", GDB_FIELD_INTEGER}, {"YCoord", GDB_FIELD_DOUBLE}});
  GDBSetSystemField(layer, "XCoord", 0);
  GDBSetSystemField(layer, "YCoord", 1);
  ASSERT_EQ(layer->nXCoordField, 0);
  Stored(layer, 0);
  GDBShape* shape = GDBGetShape(layer, 0);
  SetVertices(shape, {{-2.7, 4.5, 0}});
  GDBSetShape(layer, 0, shape);
  EXPECT_EQ(GDBGetShapeRef(layer, 0)->pasRecord[0].i, -2);
  EXPECT_EQ(GDBGetShapeRef(layer, 0)->pasRecord[1].d, 4.5);
  GDBShapeFree(layer, shape);
}

TEST_F(UpkeepTest, QuadTreeFollowsWritesAndDeletions) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}});
  SetVertices(Stored(layer, 0), {{0, 0, 0}, {1, 1, 0}});
  SetVertices(Stored(layer, 1), {{99, 99, 0}, {100, 100, 0}});
  GDBEnquadLayer(layer);
  GDBQuadTree* tree = layer->psQuadTree;
  ASSERT_NE(tree, nullptr);
  auto walk = [&](GDBVertex lo, GDBVertex hi) {
    GDBQuadSearch s = {tree->root, 0, lo, hi, 1};
    std::vector<int> ids;
    for (int id = GDBInclusiveSearch(&s); id != -1; id = GDBInclusiveSearch(&s)) ids.push_back(id);
    return ids;
  };
  EXPECT_EQ(walk({0, 0, 0}, {2, 2, 0}), std::vector<int>{0});

  GDBShape* moved = GDBGetShape(layer, 0);
  SetVertices(moved, {{98, 98, 0}, {99, 99, 0}});
  GDBSetShape(layer, 0, moved);
  GDBShapeFree(layer, moved);
  EXPECT_TRUE(walk({0, 0, 0}, {2, 2, 0}).empty());
  EXPECT_EQ(walk({97, 97, 0}, {100, 100, 0}).size(), 2u);

  GDBDeleteShape(layer, 1);
  EXPECT_EQ(walk({97, 97, 0}, {100, 100, 0}), std::vector<int>{0});
  EXPECT_EQ(GDBQuadTreeDelete(tree, 1), nullptr);
  GDBDequadLayer(layer);
  EXPECT_EQ(layer->psQuadTree, nullptr);
}

}  // namespace

}  // namespace shapeupkeep_test
