/*
 * Drives a layer's shape calls against a fake vector driver whose counters and shape table show
 * what really reached it. Tests seed shapes straight into the driver, act through the layer and
 * compare the two views. With nModifyCacheFlags set to 1, writes and deletions stay pending until
 * GDBFlushCache; otherwise a one-entry cache passes its shape on as soon as another one is
 * written. Extents and the shape count are remembered between calls, so several tests also count
 * reads and metadata writes.
 */
#include "base/gdb/vector/shapes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/low/cchcache.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "vectorfakes.h"

namespace shapes_test {

using namespace vecfakes;

namespace {

// Opens a fresh data set for each test and takes its first layer. The base SetUp has to run before
// Open, and a failed assertion here keeps the test body from running with null pointers.
class ShapesTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    fp_ = Open("VEC:shapes");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBGetLayer(fp_, 1);
    ASSERT_NE(layer_, nullptr);
  }
  // Changes wait in the modify cache until committed.
  void HoldTillCommit() { layer_->nModifyCacheFlags = 1; }
  // Turns a missing entry into an empty string, because a std::string must not be built from a
  // null pointer.
  std::string Entry(const char* key) {
    const char* v = GDBFetchMetaDataEntry(fp_, 116, 1, key);
    return v ? v : "";
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
};

// Deletes the whole layer, so the walk has to step over five pending deletions in a row and still
// end with -1.
TEST_F(ShapesTest, WalkSkipsDeletionsHeldTillCommit) {
  HoldTillCommit();
  for (int id = 0; id < 5; ++id) Seed(layer_, id, {{1.0 * id, 2, 0}});
  for (int id = 0; id < 5; ++id) EXPECT_EQ(GDBDeleteShape(layer_, id), 1);
  EXPECT_EQ(gCount.deleteShape, 0);
  EXPECT_EQ(VecGetNext(layer_, -1), 0);  // the driver still lists them
  EXPECT_EQ(GDBGetFirst(layer_), -1);
  EXPECT_EQ(GDBGetShapeRef(layer_, 3), nullptr);

  // The five deletions reach the driver only now, one call for each shape.
  GDBFlushCache(layer_);
  EXPECT_EQ(gCount.deleteShape, 5);
  EXPECT_EQ(GDBGetFirst(layer_), -1);
}

TEST_F(ShapesTest, CreateChangeDeleteUndeleteThroughHeldCache) {
  HoldTillCommit();
  int created = 0, deleted = 0;
  GDBVectorLayerHooks hooks = {};
  // The hook lambdas capture nothing so that they can be stored as plain function pointers; static
  // pointers give them access to this test's counters.
  static int* gCreated;
  static int* gDeleted;
  gCreated = &created;
  gDeleted = &deleted;
  hooks.ShapeCreated = [](GDBLayer_t*, int, GDBShape*) { ++*gCreated; };
  hooks.ShapeDeleted = [](GDBLayer_t*, int, GDBShape* old) {
    ASSERT_NE(old, nullptr);
    ++*gDeleted;
  };
  GDBSetVectorLayerHooks(&hooks);
  layer_->poOwner = reinterpret_cast<TYRNVectorLayer*>(layer_);  // any owner object

  // An id of -1 asks for the next free one, which is 0 in an empty layer.
  int id = GDBCreateShape(layer_, -1);
  ASSERT_EQ(id, 0);
  EXPECT_EQ(created, 1);
  GDBShape* shape = MakeShape(layer_, {{1, 1, 0}, {4, 5, 0}}, "road", 7);
  GDBSetShape(layer_, id, shape);
  // The caller keeps ownership of its shape. Reading the pending shape after this free shows that
  // the layer holds its own copy.
  GDBShapeFree(layer_, shape);
  EXPECT_EQ(gCount.setShape, 0);
  const GDBShape* pending = GDBGetShapeRef(layer_, id);
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(pending->nVertices, 2);
  EXPECT_STREQ(pending->pasRecord[0].s, "road");

  EXPECT_EQ(GDBDeleteShape(layer_, id), 1);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(GDBGetShapeRef(layer_, id), nullptr);
  // With a null shape, the one kept at deletion comes back with both its vertices, and the event
  // sent is the same as for a creation.
  EXPECT_EQ(GDBUnDeleteShape(layer_, id, nullptr), id);
  EXPECT_EQ(created, 2);
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer_, id, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(v[1].y, 5);

  // A replacement takes the place of the shape kept at deletion.
  EXPECT_EQ(GDBDeleteShape(layer_, id), 1);
  GDBShape* other = MakeShape(layer_, {{9, 9, 0}}, "other", 1);
  EXPECT_EQ(GDBUnDeleteShape(layer_, id, other), id);
  GDBShapeFree(layer_, other);
  EXPECT_STREQ(GDBGetShapeRef(layer_, id)->pasRecord[0].s, "other");

  GDBFlushCache(layer_);
  // Create, set, two deletions and two restorations end in a single driver write that carries the
  // final state.
  EXPECT_EQ(gCount.setShape, 1);
  ASSERT_EQ(SegmentOf(layer_).shapes.count(id), 1u);
  EXPECT_EQ(SegmentOf(layer_).shapes[id]->pasVertices[0].x, 9);
  // The pointer was cast from something that is no owner object, so it is cleared before the
  // fixture is torn down.
  layer_->poOwner = nullptr;
}

TEST_F(ShapesTest, BoundedCacheWritesThroughAndDeletesOnce) {
  SegmentOf(layer_).strictDelete = true;  // deleting a missing shape fails
  Seed(layer_, 0, {{0, 0, 0}});
  Seed(layer_, 1, {{1, 1, 0}});
  GDBShape* a = MakeShape(layer_, {{5, 5, 0}});
  // This change stays in the cache. The driver sees it only when shape 1 needs the single entry.
  GDBSetShape(layer_, 0, a);
  EXPECT_EQ(gCount.setShape, 0);
  GDBSetShape(layer_, 1, a);  // the one-entry cache gives shape 0 to the driver
  EXPECT_EQ(gCount.setShape, 1);
  GDBShapeFree(layer_, a);

  // This layer cannot hold changes, so the deletion below goes to the driver at once instead of
  // leaving a marker.
  EXPECT_EQ(GDBLayerCanHoldTillCommit(layer_), 0);
  EXPECT_EQ(GDBDeleteShape(layer_, 0), 1);
  EXPECT_EQ(gCount.deleteShape, 1);
  // A second deletion of shape 0 would raise an error because of strictDelete, so the flush must
  // not send it again.
  ASSERT_TRUE(IMPTrap([&] { GDBFlushCache(layer_); })) << imp_errstring;
  EXPECT_EQ(gCount.deleteShape, 1);
  EXPECT_EQ(GDBGetFirst(layer_), 1);
}

TEST_F(ShapesTest, DeleteWithoutDriverSlotIsError11) {
  GDBInfo_s* info = layer_->psInfo;
  auto slot = info->DeleteShape;
  info->DeleteShape = nullptr;
  EXPECT_FALSE(IMPTrap([&] { GDBDeleteShape(layer_, 0); }));
  // The slot is put back before the checks, so the driver table is whole again for whatever uses
  // it next.
  info->DeleteShape = slot;
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::strstr(imp_errstring, "Cannot delete a shape for this format."), nullptr);
}

TEST_F(ShapesTest, SetVerticesInPlaceOrThroughCopy) {
  HoldTillCommit();
  Seed(layer_, 4, {{0, 0, 0}});
  GDBVertex line[] = {{0, 0, 0}, {3, 4, 0}, {6, 8, 1}};
  GDBSetVertices(layer_, 4, 3, line);  // read, changed, stored as pending
  int count = 0;
  EXPECT_EQ(GDBGetVerticesRef(layer_, 4, &count)[2].z, 1);
  EXPECT_EQ(count, 3);
  GDBSetVertices(layer_, 4, 1, line + 1);  // the pending shape, in place
  GDBVertex* copy = GDBGetVertices(layer_, 4, &count);
  // The count drops from 3 to 1; the assertion guards the read of copy[0] that follows. The copy
  // belongs to the caller, who frees it.
  ASSERT_EQ(count, 1);
  EXPECT_EQ(copy[0].x, 3);
  std::free(copy);
  EXPECT_EQ(gCount.setShape, 0);

  // Setting vertices needs an existing shape to read and change. An unknown id is an error, and no
  // new shape is made.
  EXPECT_FALSE(IMPTrap([&] { GDBSetVertices(layer_, 99, 3, line); }));
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::strstr(imp_errstring, "Shape 99 apparently doesn't exist."), nullptr);

  GDBDeleteShape(layer_, 4);  // a deletion marker counts as missing
  EXPECT_FALSE(IMPTrap([&] { GDBSetVertices(layer_, 4, 3, line); }));
  EXPECT_EQ(GDBGetVerticesRef(layer_, 4, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(ShapesTest, VertexCopyOfNothingIsAValidBlock) {
  // Zero vertices still give a non-null block, so a caller can tell an empty result from a failed
  // allocation and free it as usual.
  GDBVertex* none = GDBVertexCopy(nullptr, 0);
  EXPECT_NE(none, nullptr);
  std::free(none);
  // Starts at 7 to show that the call overwrites the count with 0 even when the shape is missing.
  int count = 7;
  GDBVertex* missing = GDBGetVertices(layer_, 42, &count);
  EXPECT_EQ(count, 0);
  std::free(missing);
}

TEST_F(ShapesTest, WritingToAReadOnlyFileIsError46) {
  FILE* ro = Open("VEC:readonly", "r");
  GDBLayer_t* layer = GDBGetLayer(ro, 1);
  GDBShape* s = GDBShapeAlloc(layer);
  EXPECT_FALSE(IMPTrap([&] { GDBSetShape(layer, 0, s); }));
  EXPECT_EQ(imp_errno, 46);
  // Unlike GDBSetShape, this call reports the read-only file through its return value, which is
  // why it needs no trap.
  EXPECT_EQ(GDBUnDeleteShape(layer, 0, s), -1);
  GDBShapeFree(layer, s);
}

// A lone point gets a margin on every side: 1/7200, about 0.000139, at 10,20 but 0.5 at 500,20. A
// line without width or height grows by half its length to each side, so x 5 with y 0 to 10
// becomes x 0 to 10, and y 7 with x 0 to 4 becomes y 5 to 9. Extents that have both width and
// height stay as they are.
TEST_F(ShapesTest, ExtentsArePaddedAsSpecified) {
  struct Case {
    std::vector<GDBVertex> vertices;
    GDBVertex min, max;
  } cases[] = {
      {{{10, 20, 0}}, {9.999861111111111, 19.999861111111111, 0}, {10.000138888888889, 20.000138888888889, 0}},
      {{{500, 20, 0}}, {499.5, 19.5, 0}, {500.5, 20.5, 0}},
      {{{5, 0, 0}, {5, 10, 0}}, {0, 0, 0}, {10, 10, 0}},
      {{{0, 7, 0}, {4, 7, 0}}, {0, 5, 0}, {4, 9, 0}},
      {{{1, 2, 0}, {-3, 8, 0}, {5, -1, 0}}, {-3, -1, 0}, {5, 8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices.size());
    // All cases reuse shape 0 of one layer. The driver's shapes are freed, the cache is flushed
    // and the extents are marked stale, so that nothing from the previous case can answer for the
    // next.
    for (auto& [id, shape] : SegmentOf(layer_).shapes) GDBShapeFree(layer_, shape);
    SegmentOf(layer_).shapes.clear();
    GDBFlushCache(layer_);
    Seed(layer_, 0, c.vertices);
    layer_->bExtentsStale = 1;
    GDBVertex mn, mx;
    EXPECT_EQ(GDBCalcExtents(layer_, &mn, &mx), 1);
    EXPECT_NEAR(mn.x, c.min.x, 1e-12);
    EXPECT_NEAR(mn.y, c.min.y, 1e-12);
    EXPECT_NEAR(mx.x, c.max.x, 1e-12);
    EXPECT_NEAR(mx.y, c.max.y, 1e-12);
    // A successful calculation clears the mark, so later calls can use the kept extents.
    EXPECT_EQ(layer_->bExtentsStale, 0);
  }
}

TEST_F(ShapesTest, ExtentsAreKeptInMetadataAtFullPrecision) {
  Seed(layer_, 0, {{0.1234567890123, 1, 0}, {1234567.0987654321, 2.5, 0}});
  GDBVertex mn, mx;
  ASSERT_EQ(GDBCalcExtents(layer_, &mn, &mx), 1);
  EXPECT_EQ(GDBGetNumShapes(layer_), 1);
  std::string stored = Entry("Extents");
  double x0, y0, x1, y1;
  ASSERT_EQ(std::sscanf(stored.c_str(), "%lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4) << stored;
  // The comparison is exact, so the text entry must hold enough digits for a double to survive the
  // trip out and back.
  EXPECT_EQ(x0, 0.1234567890123);
  EXPECT_EQ(x1, 1234567.0987654321);

  // A new layer handle trusts the entry without reading any shape.
  GDBLayer_t* fresh = GDBLayerAlloc(fp_);
  // A handle from GDBLayerAlloc does not know its segment yet; the number is needed to find that
  // layer's metadata entry.
  fresh->nSegment = 1;
  int reads = gCount.getShape + gCount.getNext;
  ASSERT_EQ(GDBCalcExtents(fresh, &mn, &mx), 1);
  EXPECT_EQ(gCount.getShape + gCount.getNext, reads);
  EXPECT_EQ(mn.x, 0.1234567890123);
  EXPECT_EQ(mx.x, 1234567.0987654321);
  GDBLayerFree(fresh);

  // An edit makes the layer walk its shapes again.
  GDBShape* s = MakeShape(layer_, {{-50, -60, 0}});
  GDBSetShape(layer_, 0, s);
  GDBShapeFree(layer_, s);
  ASSERT_EQ(GDBCalcExtents(layer_, &mn, &mx), 1);
  // The edited shape is a single point, so its x of -50 is lowered by the 1/7200 margin. The old
  // stored extents would have given 0.123 here.
  EXPECT_EQ(mn.x, -50.000138888888889);
}

TEST_F(ShapesTest, LayerWithoutVerticesHasZeroExtents) {
  Seed(layer_, 0, {});
  GDBVertex mn, mx;
  // A shape without vertices adds nothing to the extents: the call returns 0, yet both corners are
  // set to zero and recorded.
  EXPECT_EQ(GDBCalcExtents(layer_, &mn, &mx), 0);
  EXPECT_EQ(mn.x, 0);
  EXPECT_EQ(mx.y, 0);
  EXPECT_EQ(Entry("Extents"), "0 0 0 0");
  int writes = gCount.metaWrites;
  layer_->bExtentsStale = 1;
  EXPECT_EQ(GDBCalcExtents(layer_, &mn, &mx), 0);
  EXPECT_EQ(gCount.metaWrites, writes);  // the stored zeros stand
}

TEST_F(ShapesTest, ShapeCountIsCountedOnceAndKept) {
  // The gaps between the ids show that shapes are counted, not derived from the highest id: 2, 5
  // and 9 give 3.
  for (int id : {2, 5, 9}) Seed(layer_, id, {{0, 0, 0}});
  EXPECT_EQ(GDBGetNumShapes(layer_), 3);
  int walks = gCount.getNext;
  EXPECT_EQ(GDBGetNumShapes(layer_), 3);
  EXPECT_EQ(gCount.getNext, walks);
  // The new id is one past the highest, and the kept count goes from 3 to 4.
  EXPECT_EQ(GDBCreateShape(layer_, -1), 10);
  EXPECT_EQ(GDBGetNumShapes(layer_), 4);
}

TEST_F(ShapesTest, OverallExtentsAndDisplaySizeOfAVectorFile) {
  Seed(layer_, 0, {{1000, 500, 0}, {3000, 1500, 0}});
  GDBLayer_t* second = GDBGetLayer(fp_, 2);
  Seed(second, 0, {{1500, 1000, 0}});
  int width = 0, height = 0;
  // The two layers together span 2000 by 1000, the second one lying inside the first. The longer
  // side becomes 768 and the other keeps the ratio: 768 * 1000 / 2000 = 384.
  EXPECT_EQ(GDBGetVecAdjustedXYSize(fp_, &width, &height), 1);
  EXPECT_EQ(width, 768);
  EXPECT_EQ(height, 384);

  SegmentOf(second).geosys = "LONG/LAT E012";
  ProjInfo_t projection;
  // Once the layers disagree on their coordinate system the call returns 0, but the projection is
  // still filled in, here with a METRE system.
  EXPECT_EQ(GDBGetOverallExtents(fp_, &projection), 0);
  EXPECT_EQ(std::strncmp(projection.geosys, "METRE", 5), 0) << projection.geosys;
}

TEST_F(ShapesTest, FatShapesCarryTheirFieldsToAnotherLayout) {
  Seed(layer_, 3, {{1, 2, 3}}, 42);
  GDBFatShape* fat = GDBGetFatShape(layer_, 3);
  ASSERT_NE(fat, nullptr);
  EXPECT_EQ(fat->nFields, 2);
  EXPECT_EQ(GDBGetFatShape(layer_, -1), nullptr);
  EXPECT_EQ(GDBGetFatShape(layer_, 77), nullptr);

  // The list applies to the next data set opened, so it has to be set before Open. Its order and
  // types differ from the source: fields are matched by name, so Value arrives as 42.0 in first
  // place, NAME gets its text, and Extra, which has no source, becomes an empty string.
  gNextFields = {{"Value", GDB_FIELD_DOUBLE}, {"Extra", GDB_FIELD_STRING}, {"NAME", GDB_FIELD_STRING}};
  FILE* other = Open("VEC:other");
  GDBLayer_t* target = GDBGetLayer(other, 1);
  GDBSetFatShape(target, 0, fat, nullptr);
  const GDBShape* s = GDBGetShapeRef(target, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pasRecord[0].d, 42.0);
  EXPECT_STREQ(s->pasRecord[1].s, "");
  EXPECT_STREQ(s->pasRecord[2].s, "seed");
  EXPECT_EQ(s->pasVertices[0].z, 3);
  GDBFatShapeFree(fat);

  // A newly allocated fat shape takes the target's field layout, with no vertices and zeroed
  // values.
  GDBFatShape* empty = GDBFatShapeAlloc(target);
  EXPECT_EQ(empty->nVertices, 0);
  EXPECT_EQ(empty->pasRecord[0].d, 0.0);
  GDBFatShapeFree(empty);
}

TEST_F(ShapesTest, CurrentAreaTakesCornersInAnyOrder) {
  GDBVertex a = {10, -5, 0}, b = {-2, 7, 0}, mn, mx;
  GDBSetCurrentAreaExtents(&a, &b);
  GDBGetCurrentAreaExtents(&mn, &mx);
  EXPECT_EQ(mn.x, -2);
  EXPECT_EQ(mn.y, -5);
  EXPECT_EQ(mx.x, 10);
  EXPECT_EQ(mx.y, 7);
  GDBSetCurrentAreaHasFixedExtents(1);
  EXPECT_EQ(GDBCurrentAreaHasFixedExtents(), 1);
  // The flag belongs to no layer or file, so it would carry over into later tests if it stayed
  // set.
  GDBSetCurrentAreaHasFixedExtents(0);
}

TEST_F(ShapesTest, FileDescriptionLine) {
  FILE* report = std::tmpfile();
  FILE* saved = Report;
  Report = report;
  GDBFileDesc(fp_);
  // Report is a global stream. It is restored before any assertion can leave the test and before
  // the temporary file is closed.
  Report = saved;
  std::rewind(report);
  char line[200] = {};
  ASSERT_NE(std::fgets(line, sizeof line, report), nullptr);
  std::fclose(report);
  EXPECT_STREQ(line, "VEC:shapes                              [     0PIC     512P     512L]\n");
}

TEST_F(ShapesTest, CallableOpenChecksTheAccessWord) {
  char name[64];
  // The name is padded with blanks to its full 64 characters and has no terminating null, the way
  // Fortran passes a string.
  std::memset(name, ' ', sizeof name);
  std::memcpy(name, "VEC:callable", 12);
  int unit = -1;
  // "UpDaTe" opens for update; the data set is not a native raster file.
  EXPECT_FALSE(IMPTrap([&] { gdbope_(name, "UpDa", &unit); }));
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::strstr(imp_errstring, "is not ZYQDSK"), nullptr);
  // An unknown access word ends the whole process with status 1, so this call has to run in a
  // child process.
  EXPECT_EXIT(gdbope_(name, "WRIT", &unit), ::testing::ExitedWithCode(1), "");
}

}  // namespace

}  // namespace shapes_test
