/*
 * Checks the in-memory vector format: raster size and refusals, segment numbering, shape slots,
 * the edit list, extents, syncing and copying. Tests make a file, add layers to it, then act on
 * shapes mostly through the general GDB calls, turning to the MRY functions or the layer's psInfo
 * table to reach the storage directly. Handles on the fixture's list are closed after the test, so
 * a handle from elsewhere must be added to it or closed by hand.
 */
#include "base/gdbfrmts/memory/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

namespace memory_test {

namespace {

class MemoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override { MRYRegister(); }
  void TearDown() override {
    for (FILE* fp : files) GDBClose(fp);
  }
  FILE* Create(const char* label, int channels = 0) {
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, label, 1000, 800, channels, 1, "");
    // A refused creation gives null and is left off the list, so TearDown closes real handles and
    // a test can go on after a refusal.
    if (fp) files.push_back(fp);
    return fp;
  }
  GDBLayer_t* NewLayer(FILE* fp) {
    GDBLayer_t* layer = GDBCreateLayer(fp, "L", "D", "");
    GDBAddField(layer, "Name", GDB_FIELD_STRING, nullptr);
    return layer;
  }
  // The shape points at the caller's array without copying it, so the vertices must live as long
  // as the shape is used.
  static GDBShape Line(GDBVertex* v, int n) { return GDBShape{v, n, nullptr}; }
  std::vector<FILE*> files;
};

std::set<int> Ids(GDBLayer_t* layer) {
  std::set<int> ids;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.insert(id);
  return ids;
}

}  // namespace

TEST_F(MemoryFileTest, CreationAnswersAFixedRasterAndRefusesChannels) {
  FILE* fp = Create("clip");
  ASSERT_NE(fp, nullptr);
  int pixels = 0, lines = 0, channels = -1;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(512, pixels);
  EXPECT_EQ(512, lines);
  EXPECT_EQ(0, channels);
  EXPECT_STREQ("clip", fp2filename(fp));

  EXPECT_EQ(Create("clip", 3), nullptr);
  EXPECT_NE(std::string(IMPErrString()).find("The MRY format does not support rasters."), std::string::npos);
  EXPECT_NE(std::string(IMPErrString()).find("now bands = 3"), std::string::npos);

  // A label is no path: opening it never finds the memory file.
  // (Another driver may take a missing path; it is never this handle.)
  FILE* opened = GDBOpen("clip", "r");
  EXPECT_NE(fp, opened);
  if (opened) GDBClose(opened);
}

TEST_F(MemoryFileTest, FilesOfOneLabelAreIndependent) {
  FILE* a = Create("temp file");
  FILE* b = Create("temp file");
  ASSERT_NE(a, b);
  NewLayer(a);
  EXPECT_EQ(1, GDBSegNext(a, GDB_SEG_VECTOR, 0));
  EXPECT_EQ(-1, GDBSegNext(b, GDB_SEG_VECTOR, 0));
}

TEST_F(MemoryFileTest, LayerIdsAreNeverReused) {
  FILE* fp = Create("InMemory");
  for (int i = 0; i < 3; ++i) NewLayer(fp);
  EXPECT_EQ(0, GDBDeleteLayer(fp, 1));
  // Segments 2 and 3 remain after the delete. The walk starts at 0 and goes 3, 2, then -1, so
  // newer layers come first, and the next layer gets 4 rather than the freed 1.
  EXPECT_EQ(3, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
  EXPECT_EQ(2, GDBSegNext(fp, GDB_SEG_VECTOR, 3));
  EXPECT_EQ(-1, GDBSegNext(fp, GDB_SEG_VECTOR, 2));
  EXPECT_EQ(4, NewLayer(fp)->nSegment);
}

TEST_F(MemoryFileTest, ShapeIdsAreSlotsAndWantedIdsAreGranted) {
  FILE* fp = Create("vector");
  GDBLayer_t* layer = NewLayer(fp);
  EXPECT_EQ(0, GDBCreateShape(layer, -1));
  EXPECT_EQ(1, GDBCreateShape(layer, -1));
  EXPECT_EQ(2, GDBCreateShape(layer, -1));
  GDBDeleteShape(layer, 1);
  EXPECT_EQ((std::set<int>{0, 2}), Ids(layer));
  EXPECT_EQ(1, GDBCreateShape(layer, -1));
  // A wanted id taken ahead of the free search, then the lowest free slot
  // again after a delete far below it.
  EXPECT_EQ(3, GDBCreateShape(layer, 3));
  EXPECT_EQ(4, GDBCreateShape(layer, -1));
  GDBDeleteShape(layer, 0);
  EXPECT_EQ(0, GDBCreateShape(layer, -1));
  EXPECT_EQ(5, GDBCreateShape(layer, -1));

  GDBLayer_t* sparse = NewLayer(fp);
  // A wanted id in an empty layer grows the table to 1001 slots, 0 to 999 of them free.
  EXPECT_EQ(1000, GDBCreateShape(sparse, 1000));
  EXPECT_EQ(-1, layer->psInfo->GetNextShapeId(sparse, 1000));
  EXPECT_EQ(-1, layer->psInfo->GetNextShapeId(sparse, 1001));  // beyond the 1001 slots
  // Id 1000 is already taken, so the wish is dropped and the lowest free slot, 0, is given instead
  // of an error.
  EXPECT_EQ(0, GDBCreateShape(sparse, 1000));

  // An id the table never granted is refused rather than written outside it.
  GDBShape empty = {nullptr, 0, nullptr};
  EXPECT_EQ(0, layer->psInfo->SetShape(sparse, 5000, &empty));
  EXPECT_EQ(0, layer->psInfo->SetShape(sparse, -2, &empty));
  EXPECT_EQ(nullptr, MRYGetShape(sparse, 5000));
}

TEST_F(MemoryFileTest, EditListRecordsChangedIds) {
  FILE* fp = Create("Memory Layer");
  GDBLayer_t* layer = NewLayer(fp);
  for (int i = 0; i < 6; ++i) GDBCreateShape(layer, -1);
  int count = -1;
  // Without MRYInitEditList there is no list: the answer is null, and the count, preset to -1, is
  // written as 0.
  EXPECT_EQ(nullptr, MRYGetEditList(layer, &count));
  EXPECT_EQ(0, count);

  MRYInitEditList(layer);
  GDBVertex v[2] = {{1, 2, 0}, {3, 4, 0}};
  GDBShape shape = Line(v, 2);
  GDBSetShape(layer, 0, &shape);
  GDBSetShape(layer, 5, &shape);
  GDBSetShape(layer, 5, &shape);
  int* ids = MRYGetEditList(layer, &count);
  // The six creations came before the list was started and do not count; shape 5 was set twice but
  // is listed once.
  ASSERT_EQ(2, count);
  std::sort(ids, ids + 2);
  EXPECT_EQ(0, ids[0]);
  EXPECT_EQ(5, ids[1]);
  std::free(ids);

  MRYClearEditList(layer);
  ids = MRYGetEditList(layer, &count);
  EXPECT_EQ(0, count);
  std::free(ids);
  MRYDestroyEditList(layer);
}

TEST_F(MemoryFileTest, AddedFieldReachesStoredRecords) {
  FILE* fp = Create("BitmapVectors");
  GDBLayer_t* layer = NewLayer(fp);
  for (int i = 0; i < 3; ++i) GDBCreateShape(layer, -1);
  MRYInitEditList(layer);
  GDBField seven;
  seven.i = 7;
  int field = GDBAddField(layer, "Count", GDB_FIELD_INTEGER, &seven);
  ASSERT_EQ(1, field);
  for (int id = 0; id < 3; ++id) EXPECT_EQ(7, MRYGetShape(layer, id)->pasRecord[field].i);
  int count = 0;
  // The list was started after the shapes were created, so the count of 3 comes from the new field
  // alone, which marks the three records as changed.
  std::free(MRYGetEditList(layer, &count));
  EXPECT_EQ(3, count);
}

TEST_F(MemoryFileTest, ExtentsGrowOnlyThroughWholeShapes) {
  FILE* fp = Create("clip");
  GDBLayer_t* layer = NewLayer(fp);
  int id = GDBCreateShape(layer, -1);
  GDBVertex inside[2] = {{0, 0, 0}, {10, 10, 0}};
  GDBShape shape = Line(inside, 2);
  GDBSetShape(layer, id, &shape);
  GDBVertex far[1] = {{100, -50, 0}};
  // SetVertices replaces the vertices without touching the extents, so the maximum x stays 10
  // until GDBSetShape stores the same point as a whole shape.
  layer->psInfo->SetVertices(layer, id, 1, far);
  EXPECT_EQ(10, layer->sExtentMax.x);
  shape = Line(far, 1);
  GDBSetShape(layer, id, &shape);
  EXPECT_EQ(100, layer->sExtentMax.x);
  EXPECT_EQ(-50, layer->sExtentMin.y);
  // The extents do not shrink: the stored shape is now the lone point 100, -50, but the minimum x
  // from the earlier line stays 0.
  EXPECT_EQ(0, layer->sExtentMin.x);
}

TEST_F(MemoryFileTest, SyncClearsTheModifiedMarks) {
  FILE* fp = Create("clip");
  GDBLayer_t* a = NewLayer(fp);
  GDBLayer_t* b = NewLayer(fp);
  GDBCreateShape(a, -1);
  GDBCreateShape(b, -1);
  // Sync takes the file, not a layer, so one call through a's table clears the marks of both.
  EXPECT_EQ(2, a->psInfo->Sync(fp));
  EXPECT_EQ(0u, a->nFlags & GDB_LAYER_MODIFIED);
  EXPECT_EQ(0u, b->nFlags & GDB_LAYER_MODIFIED);
}

TEST_F(MemoryFileTest, MemCopyKeepsIdsAndExtents) {
  FILE* fp = Create("source");
  GDBLayer_t* source = NewLayer(fp);
  GDBVertex v[2] = {{5, 6, 0}, {7, 9, 0}};
  GDBShape shape = Line(v, 2);
  for (int id : {3, 7}) {
    ASSERT_EQ(id, GDBCreateShape(source, id));
    GDBSetShape(source, id, &shape);
  }
  FILE* copyFile = GDBCreateMemCopy(source);
  ASSERT_NE(copyFile, nullptr);
  // The copy is a file of its own, not made by Create, so it is listed here for TearDown to close.
  files.push_back(copyFile);
  GDBLayer_t* copy = GDBGetLayer(copyFile, GDBSegNext(copyFile, GDB_SEG_VECTOR, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ((std::set<int>{3, 7}), Ids(copy));
  EXPECT_STREQ("L", copy->pszName);
  EXPECT_EQ(1, GDBGetFieldIndex(copy, "Name") + 1);
  EXPECT_EQ(9, copy->sExtentMax.y);

  GDBLayer_t* empty = NewLayer(fp);
  FILE* emptyCopy = GDBCreateMemCopy(empty);
  files.push_back(emptyCopy);
  GDBLayer_t* e = GDBGetLayer(emptyCopy, GDBSegNext(emptyCopy, GDB_SEG_VECTOR, 0));
  EXPECT_EQ(0, e->sExtentMin.x);
  EXPECT_EQ(0, e->sExtentMax.y);
}

}  // namespace memory_test
