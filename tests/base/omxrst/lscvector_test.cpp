/*
 * Checks how vector layers are tidied for rendering: the choice of an unused field name, the byte
 * size of a shape, and the merging of shapes linked by child lists into one shape with rings. The
 * first fixture works on fake layers with the file object hooks taken out, the second on a native
 * file with them installed. Those hooks and the fatal error setting outlive a test, so the
 * fixtures save and restore what they must. The merge test writes a file, opens it for update to
 * trigger the change, then reads it back from disk.
 */
#include "base/omxrst/lscvector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../gdb/vector/vectorfakes.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/render/objects/tyrnfile.h"
#include "testsupport.h"

namespace lscvector_test {

using namespace vecfakes;

namespace {

class LSCVectorTest : public VectorTest {
 protected:
  // The fake layers live without the rendering library's file objects.
  void SetUp() override {
    // Saved before they are cleared, and cleared before the base fixture and the open below, so
    // that no layer here is opened with hooks in place.
    saved_ = GDBGetFileObjectHooks();
    GDBSetFileObjectHooks(nullptr);
    VectorTest::SetUp();
    // Must be set before Open, which takes the fake layer's fields from it. "00000000" is already
    // taken here, so the name generator has to go on to "00000001".
    gNextFields = {{"Name", GDB_FIELD_STRING}, {"00000000", GDB_FIELD_INTEGER}, {"ChildList", GDB_FIELD_COUNTED_INT}};
    layer_ = GDBGetLayer(Open("VEC:lsc"), 1);
    ASSERT_NE(layer_, nullptr);
    ASSERT_GE(layer_->nChildListField, 0);
  }
  void TearDown() override {
    // The fakes are torn down first, while the hooks are still absent, as they were when the layer
    // was opened.
    VectorTest::TearDown();
    GDBSetFileObjectHooks(&saved_);
  }
  GDBLayer_t* layer_ = nullptr;
  GDBFileObjectHooks saved_;
};

TEST_F(LSCVectorTest, UniqueFieldNameAndShapeSize) {
  char* name = LSCGenerateUniqueGDBFieldName(layer_);
  EXPECT_STREQ(name, "00000001");
  // The name is handed over in malloc'd memory and belongs to the caller.
  std::free(name);

  Seed(layer_, 1, {{0, 0, 0}, {1, 0, 0}});
  GDBShape* shape = GDBGetShape(layer_, 1);
  ASSERT_NE(shape, nullptr);
  // Three values, two vertices, "seed" and its terminator, one list field.
  EXPECT_EQ(LSCGetGDBSize(shape, layer_), 3 * 8 + 2 * 24 + 5 + 4);
  GDBShapeFree(layer_, shape);
}

// ---- child lists of a native file ----

// Layers of native files live under the rendering library's file objects.
class ChildListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TYRNInstallDataAccessHooks();
    // IMPFatal hands back the previous setting, which TearDown puts back.
    fatal_ = IMPFatal(0);
  }
  void TearDown() override { IMPFatal(fatal_); }
  int fatal_ = 0;
};

// A shape of `n` vertices along y = base, with a child list (none when empty).
void AddShape(GDBLayer_t* layer, double base, int n, std::vector<int32_t> list) {
  // Ids are expected to run 0, 1, 2 and so on in order of creation; the child lists below refer to
  // shapes by these numbers.
  const int id = GDBCreateShape(layer, -1);
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->nVertices = n;
  // One vertex more than needed, so that a shape with n = 0 still gets a real allocation.
  shape->pasVertices = static_cast<GDBVertex*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(GDBVertex)));
  for (int i = 0; i < n; ++i) shape->pasVertices[i] = {static_cast<double>(i), base, 0.0};
  GDBField& children = shape->pasRecord[GDBGetFieldIndex(layer, "ChildList")];
  // The fresh record already owns a list, which must go before the pointer is replaced.
  std::free(children.l);
  // A counted list starts with its length: {0, 1, 2} is stored as {3, 0, 1, 2}, and an empty list
  // as {0}.
  list.insert(list.begin(), static_cast<int32_t>(list.size()));
  children.l = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * list.size()));
  std::copy(list.begin(), list.end(), children.l);
  GDBSetShape(layer, id, shape);
  GDBShapeFree(layer, shape);
}

TEST_F(ChildListTest, OpeningForUpdateTurnsChildListsIntoRings) {
  TempDir dir;
  const std::string path = dir.file("children.zyq");
  IDBClose(IDBCreate(path.c_str(), 4, 4, 1, 0, 0, 0, "BAND"));
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "PARCELS", "Parcels", nullptr);
  ASSERT_NE(layer, nullptr);
  // The layer pointer does not outlast GDBClose, so the segment number is kept to find the layer
  // again.
  const int segment = layer->nSegment;
  ASSERT_EQ(GDBAddField(layer, "Name", GDB_FIELD_STRING, nullptr), 0);
  ASSERT_EQ(GDBAddField(layer, "ChildList", GDB_FIELD_COUNTED_INT, nullptr), 1);
  ASSERT_EQ(layer->nChildListField, 1);
  AddShape(layer, 0, 4, {0, 1, 2});  // 0: parent of 1 and 2
  AddShape(layer, 1, 3, {0});        // 1
  AddShape(layer, 2, 5, {0});        // 2
  AddShape(layer, 3, 2, {});         // 3: on its own
  // 4 names itself, a missing shape and shape 1 again (already merged),
  // and has a child without vertices.
  AddShape(layer, 4, 3, {4, 4, 99, 1, 5});
  AddShape(layer, 5, 0, {4});  // 5
  GDBSyncLayer(layer);
  GDBClose(fp);

  // Nothing is done between this open and close: opening for update is itself what converts the
  // layer. The read-only open after it shows that the result reached the disk.
  fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  layer = GDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->nChildListField, -1);
  EXPECT_LT(GDBGetFieldIndex(layer, "ChildList"), 0);
  ASSERT_GE(GDBGetFieldIndex(layer, "RingStart"), 0);
  std::vector<int> ids;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  // Shapes 1 and 2 went into 0, and 5, which has no vertices, is gone as well.
  EXPECT_EQ(ids, (std::vector<int>{0, 3, 4}));
  // AddShape put each shape at y equal to its id, so a ring's y tells which shape it came from:
  // shape 0 holds its own 4 vertices, then 3 from shape 1 and 5 from shape 2.
  struct Case {
    int id;
    std::vector<int> ringSizes;
    std::vector<double> ringBases;
  } cases[] = {{0, {4, 3, 5}, {0, 1, 2}}, {3, {2}, {3}}, {4, {3}, {4}}};
  for (const Case& c : cases) {
    GDBShape* shape = GDBGetShape(layer, c.id);
    ASSERT_NE(shape, nullptr) << c.id;
    ASSERT_EQ(GDBGetRingCount(layer, shape, nullptr), static_cast<int>(c.ringSizes.size())) << c.id;
    for (size_t r = 0; r < c.ringSizes.size(); ++r) {
      int first = 0, last = -1;
      ASSERT_TRUE(GDBGetRingInfo(layer, shape, static_cast<int>(r), &first, &last, nullptr));
      // Both ends are inclusive, hence the added one.
      EXPECT_EQ(last - first + 1, c.ringSizes[r]) << c.id << " ring " << r;
      EXPECT_EQ(shape->pasVertices[first].y, c.ringBases[r]) << c.id << " ring " << r;
    }
    GDBShapeFree(layer, shape);
  }
  GDBClose(fp);
}

}  // namespace

}  // namespace lscvector_test
