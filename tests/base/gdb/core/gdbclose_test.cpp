/*
 * Drives closing, syncing and the vector layer calls against fake drivers whose counters and
 * stored segments show what reached them. "VEC:" names lead to a driver that works in layers and
 * shapes, "OLD:" and "OLDN:" names to ones that move records in windows. The cases follow shapes
 * from creation through the layer's cache to the driver, and pin the order at close: held shapes,
 * the driver's close, then the file object. Fakes and hooks are shared state, so cases that
 * replace a driver slot or install hooks put them back.
 */
#include "base/gdb/core/gdbclose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../vector/vectorfakes.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"

namespace gdbclose_test {

using namespace vecfakes;

namespace {

class CloseTest : public VectorTest {
 protected:
  // The old-style segments live outside the fixture, so they are emptied here to keep one case's
  // records from showing up in the next.
  void SetUp() override {
    VectorTest::SetUp();
    gOld().clear();
  }
  // Writes one-vertex shapes through the layer as a creating program does.
  static void WritePoints(GDBLayer_t* layer, int count) {
    // Needs an empty layer, since ids must come out as 0, 1, 2 and so on. Shape k sits at (k, 2k)
    // with group k % 7, which lets a later check work out any record from its number.
    for (int k = 0; k < count; ++k) {
      int id = GDBCreateShape(layer, -1);
      ASSERT_EQ(id, k);
      GDBShape* s = GDBShapeAlloc(layer);
      // Allocated with malloc because the shape takes the array over; the GDBShapeFree below is
      // its only release here.
      s->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex)));
      s->pasVertices[0] = {1.0 * k, 2.0 * k, 0};
      s->nVertices = 1;
      s->pasRecord[0].i = k;      // attribute
      s->pasRecord[1].i = k % 7;  // group
      GDBSetShape(layer, id, s);
      GDBShapeFree(layer, s);
    }
  }
  // Coordinates are a flat run of x, y pairs. A single pair makes type 2, anything else type 1;
  // the group is ten times the attribute, so attribute 6 gives group 60.
  static OldRecord Record(std::vector<double> xy, int attribute) {
    OldRecord r;
    r.xy = xy;
    r.type = xy.size() == 2 ? 2 : 1;
    r.attribute = attribute;
    r.group = attribute * 10;
    return r;
  }
};

TEST_F(CloseTest, ClosingASharedHandleDropsOneReference) {
  FILE* a = Open("VEC:shared");
  FILE* b = GDBOpen("VEC:shared", "r+");
  ASSERT_EQ(a, b);
  ASSERT_EQ(fpGetRefCount(a), 2);
  GDBClose(a);
  EXPECT_TRUE(fpValidate(a));
  EXPECT_EQ(fpGetRefCount(a), 1);
  EXPECT_EQ(gCount.close, 0);
  GDBClose(a);
  EXPECT_EQ(gCount.close, 1);
  EXPECT_FALSE(fpValidate(a));
}

TEST_F(CloseTest, ClosingAnUnknownHandleIsTrappedError29) {
  // The address of a local is sure not to be an open handle. The error is recorded as fatal, yet
  // control has to come back for the checks to run.
  int bogus = 0;
  GDBClose(reinterpret_cast<FILE*>(&bogus));
  EXPECT_EQ(imp_errno, 29);
  EXPECT_EQ(imp_errtype, IMP_FATAL);
}

TEST_F(CloseTest, ChangesHeldTillCommitReachTheDriverAtClose) {
  FILE* fp = Open("VEC:held");
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  // With this flag set the layer keeps changes to itself, which is why three GDBSetShape calls
  // leave the driver's count at 0.
  layer->nModifyCacheFlags = 1;
  for (int k = 0; k < 3; ++k) {
    int id = GDBCreateShape(layer, -1);
    GDBShape* s = MakeShape(layer, {{1, 1, 0}});
    GDBSetShape(layer, id, s);
    GDBShapeFree(layer, s);
  }
  EXPECT_EQ(gCount.setShape, 0);
  // The file object goes last, after the shapes and the driver's close.
  static std::vector<int> seen;
  // Static because the hook is a plain function pointer and its lambda can capture nothing. It
  // stores the counters as they stand when the file object goes, so {3, 1} proves the order.
  seen.clear();
  GDBFileObjectHooks hooks = {};
  hooks.DestroyFileObject = [](FILE*) { seen = {gCount.setShape, gCount.close}; };
  GDBSetFileObjectHooks(&hooks);
  GDBClose(fp);
  GDBSetFileObjectHooks(nullptr);
  EXPECT_EQ(gCount.setShape, 3);
  EXPECT_EQ(gCount.close, 1);
  EXPECT_EQ(seen, (std::vector<int>{3, 1}));
}

// A held shape the driver fails to write at close: the other shapes, of
// that layer and the file's other layer, still reach it, the driver is
// closed (it finishes or removes its files) and so is the handle, and the
// caller gets the write's error.
TEST_F(CloseTest, AShapeThatFailsToBeWrittenAtCloseStillLetsTheDriverClose) {
  FILE* fp = Open("VEC:failing");
  static std::vector<std::string> written;
  written.clear();
  GDBInfo_s* info = GDBGetFormatInfo(kVec);
  ASSERT_NE(info, nullptr);
  const auto formerSetShape = info->SetShape;
  // The error raised for "bad" leaves this slot before the push_back, so that name never enters
  // the list of written shapes.
  info->SetShape = [](GDBLayer_t* layer, int id, const GDBShape* shape) {
    const char* name = shape->pasRecord[GDBGetFieldIndex(layer, "Name")].s;
    if (name && std::strcmp(name, "bad") == 0) IMPError(4, IMP_ERROR, "Unable to write `%s'.\n", "failing");
    written.push_back(std::to_string(layer->nSegment) + " " + (name ? name : ""));
    return VecSetShape(layer, id, shape);
  };
  for (const auto& [segment, names] :
       std::vector<std::pair<int, std::vector<const char*>>>{{1, {"first", "bad", "third"}}, {2, {"other"}}}) {
    GDBLayer_t* layer = GDBGetLayer(fp, segment);
    ASSERT_NE(layer, nullptr);
    layer->nModifyCacheFlags = 1;
    for (const char* name : names) {
      const int id = GDBCreateShape(layer, -1);
      GDBShape* s = MakeShape(layer, {{1, 1, 0}}, name);
      GDBSetShape(layer, id, s);
      GDBShapeFree(layer, s);
    }
  }
  ASSERT_EQ(written, std::vector<std::string>{});
  static int destroyed;
  destroyed = 0;
  GDBFileObjectHooks hooks = {};
  hooks.DestroyFileObject = [](FILE*) { ++destroyed; };
  GDBSetFileObjectHooks(&hooks);
  // Cleared first so that the number read after the close can only come from the close itself.
  IMPSetErrno(0);
  const int result = GDBCloseHandle(fp);
  const int error = IMPErrno();
  const std::string text = IMPErrString() ? IMPErrString() : "";
  GDBSetFileObjectHooks(nullptr);
  info->SetShape = formerSetShape;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(error, 4);
  EXPECT_NE(text.find("Unable to write `failing'"), std::string::npos) << text;
  // Sorted because the order in which layers and shapes are flushed is not part of what is
  // checked.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"1 first", "1 third", "2 other"}));
  EXPECT_EQ(gCount.close, 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(fpValidate(fp)) << "the handle is closed";
}

TEST_F(CloseTest, OldStyleLayerReadsRecordsThroughTheWindow) {
  FILE* fp = Open("OLD:read");
  OldSegment& seg = OldSeg(fp, 3);
  seg.records = {Record({1, 2}, 5), Record({0, 0, 3, 4, 6, 0}, 6), Record({9, 9}, 7)};

  GDBLayer_t* layer = GDBGetLayer(fp, 3);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(GDBGetLayer(fp, 3), layer);
  EXPECT_EQ(GDBOldGetLayer(fp, 2), nullptr);
  EXPECT_EQ(GDBGetFieldName(layer, 0), std::string("Attribute"));
  EXPECT_EQ(GDBGetFieldName(layer, 1), std::string("Group"));
  EXPECT_EQ(GDBGetNumShapes(layer), 3);
  GDBVertex mn, mx;
  GDBGetExtents(layer, &mn, &mx);
  // These bounds cannot come from the records, whose x and y both span 0 to 9. They are the ones
  // the driver reports, taken without scanning shapes.
  EXPECT_EQ(mn.x, 1);
  EXPECT_EQ(mn.y, 10);
  EXPECT_EQ(mx.x, 5);
  EXPECT_EQ(mx.y, 60);

  std::vector<int> ids;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
  const GDBShape* s = GDBGetShapeRef(layer, 1);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->nVertices, 3);
  EXPECT_EQ(s->pasVertices[2].x, 6);
  EXPECT_EQ(s->pasRecord[0].i, 6);
  EXPECT_EQ(s->pasRecord[1].i, 60);
  EXPECT_EQ(GDBGetShapeRef(layer, 3), nullptr);

  ProjInfo_t projection;
  GDBGetProjectionInfo(layer, &projection);
  EXPECT_EQ(std::strncmp(projection.geosys, "UTM", 3), 0);
}

TEST_F(CloseTest, UnreadableVectorInformationFallsBackToMeter) {
  FILE* fp = Open("OLD:broken");
  // Set after the open and before the first GDBGetLayer, so the failure strikes while the layer is
  // being built. The layer must still appear, with no shapes.
  gOldInfoFails = true;
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(GDBGetNumShapes(layer), 0);
  EXPECT_EQ(layer->sExtentMax.x, 1);
  ProjInfo_t projection;
  GDBGetProjectionInfo(layer, &projection);
  EXPECT_EQ(std::strncmp(projection.geosys, "METRE", 5), 0) << projection.geosys;
}

TEST_F(CloseTest, OldStyleWritesPassInWindowsOf4000AndTheRestAtClose) {
  for (const char* name : {"OLD:write", "OLDN:write"}) {
    SCOPED_TRACE(name);
    FILE* fp = Open(name);
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    WritePoints(layer, 4000);
    OldSegment& seg = OldSeg(fp, 1);
    EXPECT_TRUE(seg.writeBatches.empty());
    // The window holds 4000 records, so filling it writes nothing; creating one more pushes the
    // full window out and starts the next at id 4000.
    int id = GDBCreateShape(layer, -1);  // the 4001st
    EXPECT_EQ(id, 4000);
    EXPECT_EQ(seg.writeBatches, std::vector<int>{4000});
    EXPECT_EQ(seg.infoWrites, 1);
    // These shapes are created but never set, and still count as records: ids 4000 to 4999 make
    // the batch of 1000 written at close.
    for (int k = 4001; k < 5000; ++k) GDBCreateShape(layer, -1);
    GDBClose(fp);
    EXPECT_EQ(seg.writeBatches, (std::vector<int>{4000, 1000}));
    ASSERT_EQ(seg.records.size(), 5000u);
    EXPECT_EQ(seg.records[3999].xy, (std::vector<double>{3999, 7998}));
    EXPECT_EQ(seg.records[3999].group, 3999 % 7);
    EXPECT_EQ(seg.records[3999].type, 2);
  }
}

TEST_F(CloseTest, RecordWindowOverALayerDriver) {
  FILE* fp = Open("VEC:compat");
  GDBLayer_t* layer = GDBGetLayer(fp, 2);
  // The ids have gaps on purpose: the record window counts positions, so records 0, 1 and 2 are
  // shapes 0, 4 and 9.
  Seed(layer, 0, {{1, 1, 0}}, 3);
  Seed(layer, 4, {{2, 5, 0}, {3, 6, 0}}, 4);
  Seed(layer, 9, {{-1, 0, 0}, {0, 0, 0}, {0, 9, 0}}, 5);

  GDBVecInfo info = {};
  ASSERT_EQ(GDBVectorInfo(fp, 0, 2, &info), 1);
  EXPECT_EQ(info.structureCount, 3);
  EXPECT_EQ(info.vertexCount, 6);
  EXPECT_EQ(info.xMin, -1);
  EXPECT_EQ(info.yMax, 9);
  EXPECT_EQ(std::strncmp(info.geosys, "UTM", 3), 0);

  int counts[3] = {}, types[3] = {}, groups[3] = {}, attributes[3] = {};
  double* positions[3] = {};
  double buffer[8] = {};
  // Room for 4 vertices: the third record (3 vertices) does not fit.
  EXPECT_EQ(GDBVectorIO(&info, 0, 0, 3, counts, types, groups, attributes, positions, buffer, 8), 2);
  // Records one and two take 1 + 2 vertices, or 6 of the 8 doubles; the third would need 6 more.
  // The second therefore starts at buffer + 2, and buffer[5] is the y of its last vertex.
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(types[0], 2);
  EXPECT_EQ(types[1], 1);
  EXPECT_EQ(positions[1], buffer + 2);
  EXPECT_EQ(buffer[5], 6);
  // Starting at position 2, the record that did not fit before now has the buffer to itself, 6
  // doubles of 8. The positions array may be null.
  EXPECT_EQ(GDBVectorIO(&info, 0, 2, 1, counts, types, groups, attributes, nullptr, buffer, 8), 1);
  EXPECT_EQ(counts[0], 3);
  // A mode of 1 transfers nothing over a layer driver, and the three seeded shapes stay as they
  // were.
  EXPECT_EQ(GDBVectorIO(&info, 1, 0, 1, counts, types, groups, attributes, nullptr, buffer, 8), 0);
  EXPECT_EQ(SegmentOf(layer).shapes.size(), 3u);
}

TEST_F(CloseTest, SyncFromInsideTheDriversSyncBacksOut) {
  FILE* fp = Open("VEC:recursive");
  GDBInfo_s* info = GDBGetFormatInfo(kVec);
  auto slot = info->Sync;
  // The replacement calls GDBSync on the handle already being synced, which would recurse without
  // end if the inner call did not back out. The second outer call reaching the driver shows that
  // the guard is lifted afterwards.
  info->Sync = [](FILE* f) {
    ++gCount.sync;
    GDBSync(f);
    return 1;
  };
  GDBSync(fp);
  EXPECT_EQ(gCount.sync, 1);
  GDBSync(fp);
  EXPECT_EQ(gCount.sync, 2);
  info->Sync = slot;
}

}  // namespace

}  // namespace gdbclose_test
