/*
 * Follows shapes on their way between caller and driver, where values are converted, text is
 * trimmed, read-only fields are guarded, and measures, coordinate fields and the quadtree are
 * brought up to date. Each test plants raw shapes in the fake driver, reads or writes through the
 * layer, then looks at both sides. A field's conversion factor multiplies on the way to the caller
 * and divides on the way back, so the same value has a different number on each side.
 */
#include "base/gdb/vector/shapeupkeep.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/findquery.h"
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
  // The field list must be set before Open, which takes it over for the new data set. The running
  // number gives every layer its own data set, even when one test asks for several.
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
    // The first request for an id creates the shape, and later ones return the same object.
    // Raising nextId keeps a new shape from being given an id already in use.
    if (!slot) slot = GDBShapeAlloc(layer);
    if (id >= seg.nextId) seg.nextId = id + 1;
    return slot;
  }
  static void SetVertices(GDBShape* s, std::vector<GDBVertex> v) {
    std::free(s->pasVertices);
    s->nVertices = static_cast<int>(v.size());
    // One vertex more than needed is allocated, so an empty list does not ask malloc for zero
    // bytes.
    s->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * (v.size() + 1)));
    std::memcpy(s->pasVertices, v.data(), sizeof(GDBVertex) * v.size());
  }
  static void SetText(GDBField* f, const char* text) {
    // The old string is freed before the new one is copied, so text must not point into the field
    // being replaced.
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
  // The default list is released first, since the shape owns it. The new one starts with its
  // count: one element, the 8.
  std::free(raw->pasRecord[3].l);
  raw->pasRecord[3].l = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
  raw->pasRecord[3].l[0] = 1;
  raw->pasRecord[3].l[1] = 8;

  const GDBShape* user = GDBGetShapeRef(layer, 0);
  ASSERT_NE(user, nullptr);
  // 10 stored * 0.3048 = 3.048 for the caller.
  EXPECT_DOUBLE_EQ(user->pasRecord[0].d, 3.048);
  EXPECT_EQ(user->pasRecord[1].i, -3);  // toward zero
  EXPECT_STREQ(user->pasRecord[2].s, "two words");
  EXPECT_EQ(user->pasRecord[3].l[1], 8);  // lists are never converted
  EXPECT_EQ(raw->pasRecord[0].d, 10);     // the driver's own shape is left alone

  // A direct write gives the driver stored units and leaves the caller's
  // shape in user units.
  layer->bDirectWrite = 1;
  // The copy is made before the flush, because user points at a shape the layer holds and may not
  // outlive it.
  GDBShape* mine = GDBShapeCopy(layer, user);
  GDBFlushCache(layer);
  SetText(&mine->pasRecord[2], " padded ");
  mine->pasRecord[1].i = 3;
  GDBSetShape(layer, 0, mine);
  // The driver's shape is looked up again, as the write may have replaced the object raw points
  // to.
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
  // With direct writing off, the driver gets the change only from this flush: 6.096 / 0.3048 = 20.
  GDBFlushCache(layer);
  EXPECT_NEAR(SegmentOf(layer).shapes[0]->pasRecord[0].d, 20, 1e-12);
}

// A layer written straight through whose driver keeps its own shapes:
// every way of reading gives the values in user units, as often as it
// reads, and leaves the driver's record as stored; a write stores what it
// is given.
TEST_F(UpkeepTest, ReadsOfALayerWrittenThroughLeaveTheStoredValues) {
  struct Case {
    const char* name;
    std::function<void(GDBLayer_t*)> act;
    double feet;  // in user units after the act; the driver holds half
    // Reading leaves the stored blanks alone, while a write stores the trimmed text, hence two
    // different expectations.
    const char* storedLabel;
  };
  const Case cases[] = {
      {"shape reference",
       [](GDBLayer_t* l) {
         const GDBField* whole = GDBGetFieldValue(l, 0, 1);
         ASSERT_NE(whole, nullptr);
         GDBGetShapeRef(l, 0);
         EXPECT_EQ(whole->i, 10);  // a value taken earlier stays valid
       },
       20, "  label  "},
      {"shape copy", [](GDBLayer_t* l) { GDBShapeFree(l, GDBGetShape(l, 0)); }, 20, "  label  "},
      {"quadtree build",
       [](GDBLayer_t* l) {
         // The old tree is dropped first, so that every pass builds a new one and reads the shape
         // for it.
         GDBDequadLayer(l);
         GDBEnquadLayer(l);
       },
       20, "  label  "},
      {"search",
       [](GDBLayer_t* l) {
         // The rectangle encloses the line from 1,1 to 2,2, so the search has to read and report
         // exactly this shape.
         const GDBVertex lo = {0, 0, 0}, hi = {5, 5, 0};
         int count = 0;
         std::free(GDBQueryLayer(l, &count, nullptr, 0, GDB_SEARCH_RECTANGLE, &lo, &hi));
         EXPECT_EQ(count, 1);
       },
       20, "  label  "},
      {"write of a new value",
       [](GDBLayer_t* l) {
         GDBShape* s = GDBGetShape(l, 0);
         s->pasRecord[0].d = 30;
         GDBSetShape(l, 0, s);
         GDBShapeFree(l, s);
       },
       30, "label"},
      {"write of the reference changed in place",
       [](GDBLayer_t* l) {
         // Here the shape written is the very one the layer handed out. Converting it in place for
         // the driver would leave 15 instead of 30 for the next reader.
         GDBShape* s = GDBGetShapeRef(l, 0);
         s->pasRecord[0].d = 30;
         GDBSetShape(l, 0, s);
       },
       30, "label"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GDBLayer_t* layer =
        LayerWith({{"Feet", GDB_FIELD_DOUBLE}, {"Whole", GDB_FIELD_INTEGER}, {"Label", GDB_FIELD_STRING}});
    GDBSetFieldConversionValue(layer, 0, "2");
    GDBSetFieldConversionValue(layer, 1, "2");
    GDBShape* raw = Stored(layer, 0);
    SetVertices(raw, {{1, 1, 0}, {2, 2, 0}});
    raw->pasRecord[0].d = 10;
    raw->pasRecord[1].i = 5;
    SetText(&raw->pasRecord[2], "  label  ");
    layer->bDirectWrite = 1;
    // Repeating the act exposes a conversion that is applied twice: a stored 10 reads as 20, but
    // would read as 40 if the first pass had changed the driver's record.
    for (int pass = 0; pass < 3; ++pass) {
      c.act(layer);
      const GDBShape* user = GDBGetShapeRef(layer, 0);
      ASSERT_NE(user, nullptr);
      EXPECT_EQ(user->pasRecord[0].d, c.feet);
      EXPECT_EQ(user->pasRecord[1].i, 10);
      EXPECT_STREQ(user->pasRecord[2].s, "label");
      EXPECT_EQ(user->nVertices, 2);
      EXPECT_EQ(GDBGetValue(layer, 0, 1), 10);
      const GDBShape* stored = SegmentOf(layer).shapes[0];
      EXPECT_EQ(stored->pasRecord[0].d, c.feet / 2);
      EXPECT_EQ(stored->pasRecord[1].i, 5);
      EXPECT_STREQ(stored->pasRecord[2].s, c.storedLabel);
    }
  }
}

// A record read past the caches, from a driver that keeps it, is given in
// user units too, and the driver's stays as stored.
TEST_F(UpkeepTest, RecordsReadPastTheCachesAreInUserUnits) {
  GDBLayer_t* layer = LayerWith({{"Whole", GDB_FIELD_INTEGER}});
  GDBSetFieldConversionValue(layer, 0, "2");
  Stored(layer, 0)->pasRecord[0].i = 5;
  struct RecordSlot {
    // Replaces the driver's GetRecord slot for this test and puts the old one back when the scope
    // ends. The replacement returns the driver's own record, not a copy, so any conversion done in
    // place would show up in the stored shape.
    explicit RecordSlot(GDBInfo_s* info) : info(info), saved(info->GetRecord) {
      info->GetRecord = [](GDBLayer_t* l, int id) -> GDBField* {
        auto& shapes = SegmentOf(l).shapes;
        auto it = shapes.find(id);
        return it == shapes.end() ? nullptr : it->second->pasRecord;
      };
    }
    ~RecordSlot() { info->GetRecord = saved; }
    GDBInfo_s* info;
    GDBField* (*saved)(GDBLayer_t*, int);
  } slot(layer->psInfo);
  // If the first read doubled the stored 5 in place, the second would give 20 instead of 10.
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(GDBGetValue(layer, 0, 0), 10);
    EXPECT_EQ(SegmentOf(layer).shapes[0]->pasRecord[0].i, 5);
  }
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
  // The refused write has changed nothing: the layer still gives the old value 1, although the
  // caller's shape holds 2.
  EXPECT_EQ(GDBGetShapeRef(layer, 0)->pasRecord[1].i, 1);

  // This flag lifts the guard for all fields of the layer, so the same shape that was refused
  // above now goes through.
  layer->nFlags |= GDB_LAYER_ALL_WRITABLE;
  EXPECT_TRUE(IMPTrap([&] { GDBSetShape(layer, 0, shape); }));
  EXPECT_EQ(GDBGetShapeRef(layer, 0)->pasRecord[1].i, 2);
  layer->nFlags &= ~GDB_LAYER_ALL_WRITABLE;

  shape->pasRecord[1].i = 5;
  // The setting takes no layer and thus applies everywhere. The previous value is kept and
  // restored, or read-only fields would stay unguarded for later tests.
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
  // The line from 0,0 to 3,4 has length 5.
  EXPECT_EQ(stored->pasRecord[1].d, 5);
  EXPECT_EQ(GDBIsNoData(layer, &stored->pasRecord[2], 2), 1);

  // A polygon: Area (times its factor) and Perimeter; Length stays.
  GDBShapeFree(layer, shape);
  // The shape is read afresh so that it carries the Length just stored; the older copy would bring
  // back its former value.
  shape = GDBGetShape(layer, 0);
  SetVertices(shape, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}});
  GDBSetShape(layer, 0, shape);
  stored = GDBGetShapeRef(layer, 0);
  // The unit square has area 1, times the factor 2, and a perimeter of 4.
  EXPECT_EQ(stored->pasRecord[0].d, 2);
  EXPECT_EQ(stored->pasRecord[1].d, 5);
  EXPECT_EQ(stored->pasRecord[2].f, 4);

  // Point and table layers keep no measures.
  GDBShapeFree(layer, shape);
  shape = GDBGetShape(layer, 0);
  // The type changes before the write. The 2 by 2 square would otherwise give an area of 8; the
  // stored 2 shows that nothing was measured.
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
  // Checked first, since a refused designation would make the coordinate checks below fail for the
  // wrong reason.
  ASSERT_EQ(layer->nXCoordField, 0);
  Stored(layer, 0);
  GDBShape* shape = GDBGetShape(layer, 0);
  SetVertices(shape, {{-2.7, 4.5, 0}});
  GDBSetShape(layer, 0, shape);
  // -2.7 is cut toward zero to -2, not rounded to -3, while the double field next to it keeps 4.5
  // exactly.
  EXPECT_EQ(GDBGetShapeRef(layer, 0)->pasRecord[0].i, -2);
  EXPECT_EQ(GDBGetShapeRef(layer, 0)->pasRecord[1].d, 4.5);
  GDBShapeFree(layer, shape);
}

TEST_F(UpkeepTest, QuadTreeFollowsWritesAndDeletions) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}});
  // The two lines lie in opposite corners of the layer, so a small search box can meet only one of
  // them.
  SetVertices(Stored(layer, 0), {{0, 0, 0}, {1, 1, 0}});
  SetVertices(Stored(layer, 1), {{99, 99, 0}, {100, 100, 0}});
  GDBEnquadLayer(layer);
  GDBQuadTree* tree = layer->psQuadTree;
  ASSERT_NE(tree, nullptr);
  // Collects the ids a search reports. The search struct carries the position from call to call
  // until -1 ends it, so each walk starts with a new one and reads the tree's root again.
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
  // The moved shape must be gone from its old place as well as found at the new one; a stale entry
  // would still be reported here.
  EXPECT_TRUE(walk({0, 0, 0}, {2, 2, 0}).empty());
  EXPECT_EQ(walk({97, 97, 0}, {100, 100, 0}).size(), 2u);

  GDBDeleteShape(layer, 1);
  EXPECT_EQ(walk({97, 97, 0}, {100, 100, 0}), std::vector<int>{0});
  // GDBDeleteShape has already taken shape 1 out of the tree, so a second removal finds nothing
  // and returns null.
  EXPECT_EQ(GDBQuadTreeDelete(tree, 1), nullptr);
  GDBDequadLayer(layer);
  EXPECT_EQ(layer->psQuadTree, nullptr);
}

}  // namespace

}  // namespace shapeupkeep_test
