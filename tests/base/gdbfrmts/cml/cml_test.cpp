// Compressed memory data sets: vertex storage, shape slots, memory
// channels and the in-memory copy of a layer.
#include "base/gdbfrmts/cml/cml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace cml_test {

namespace {

// The byte-order word of samples held in this machine's order.
constexpr int kNative = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 1 : 0;

// Shared base of the tests, with or without the id cache. Each data set is 4 x 3 pixels and named
// "scratch", a name that reappears in an error text checked below, and it stays open until
// TearDown unless the test closes it and empties the list itself.
class CMLTest : public ::testing::Test {
 protected:
  void SetUp() override { CMLRegister(); }
  void TearDown() override {
    for (FILE* fp : files_) GDBClose(fp);
  }
  FILE* Create(const char* options, int channels = 0, int dataType = 1) {
    FILE* fp = GDBCreate(GDB_FORMAT_COMPRESSED_MEMORY, "scratch", 4, 3, channels, dataType, options);
    // A refused creation gives null, which is passed on to the test but not recorded, so TearDown
    // closes real handles only.
    if (fp) files_.push_back(fp);
    return fp;
  }
  // Answers null when the data set could not be made. With no channels asked for, the data set
  // serves for vectors only.
  GDBLayer_t* Layer(const char* options) {
    FILE* fp = Create(options);
    return fp ? GDBCreateLayer(fp, "L", "D", "") : nullptr;
  }
  std::vector<FILE*> files_;
};

// Replaces the whole shape by one with these vertices. The temporary shape is freed straight after
// the call, so what the tests read back later is the layer's own copy.
void Store(GDBLayer_t* layer, int id, std::vector<GDBVertex> vertices) {
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->pasVertices = GDBVertexCopy(vertices.data(), static_cast<int>(vertices.size()));
  shape->nVertices = static_cast<int>(vertices.size());
  GDBSetShape(layer, id, shape);
  GDBShapeFree(layer, shape);
}

// Lists ids in the order the layer hands them out, which after a deletion need not be ascending;
// -1 ends the walk.
std::vector<int> Walk(GDBLayer_t* layer) {
  std::vector<int> ids;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  return ids;
}

}  // namespace

TEST_F(CMLTest, FloatStorageKeepsTheFirstStoredVertexExactly) {
  GDBLayer_t* layer = Layer("FLOAT 2D");
  ASSERT_NE(layer, nullptr) << IMPErrString();
  // Shapes made before any is written must not pin the origin at 0, where
  // single precision would lose the northing's fraction.
  ASSERT_EQ(0, GDBCreateShape(layer, -1));
  ASSERT_EQ(1, GDBCreateShape(layer, -1));
  const std::vector<GDBVertex> first = {{500000.25, 4000000.5, 7}, {500123.375, 4000456.125, 0}};
  // Shape 1 is written before shape 0, so the origin comes from the first vertex written and not
  // from the lowest id.
  Store(layer, 1, first);
  Store(layer, 0, {{512345.5, 4012345.25, 0}});
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, 1, &n);
  ASSERT_EQ(2, n);
  // The first vertex is the origin itself, so its offset is 0 and it comes back without rounding.
  EXPECT_EQ(500000.25, v[0].x);
  EXPECT_EQ(4000000.5, v[0].y);
  EXPECT_EQ(0, v[0].z);  // a 2D layer keeps no z
  // The error allowed grows with the distance from the origin, here 123.375, because a float
  // rounds by less than 1e-7 of its value. Held directly as a float, a northing of 4000456.125
  // would fall between steps of 0.25 and be off by 0.125.
  EXPECT_NEAR(500123.375, v[1].x, 123.375 * 1e-7);
  EXPECT_NEAR(4000456.125, v[1].y, 456.125 * 1e-7);
  v = GDBGetVerticesRef(layer, 0, &n);
  ASSERT_EQ(1, n);
  // Shape 0 is measured from the vertex of shape 1, about 12345 away, so its tolerance is wider.
  EXPECT_NEAR(512345.5, v[0].x, 12345.5 * 1e-7);
  EXPECT_NEAR(4012345.25, v[0].y, 12345.25 * 1e-7);

  // Double storage keeps every vertex and its z.
  GDBLayer_t* full = Layer("");
  ASSERT_EQ(0, GDBCreateShape(full, -1));
  // Neither 1/3 nor 4000000.1 survives a trip through single precision, so the exact comparisons
  // below hold only if doubles are stored.
  Store(full, 0, {{1.0 / 3, 4000000.1, 2.5}});
  v = GDBGetVerticesRef(full, 0, &n);
  EXPECT_EQ(1.0 / 3, v[0].x);
  EXPECT_EQ(4000000.1, v[0].y);
  EXPECT_EQ(2.5, v[0].z);
}

TEST_F(CMLTest, UnknownOptionWordFailsCreationNamingIt) {
  EXPECT_EQ(nullptr, Create("2D FLOAT BOGUS"));
  EXPECT_EQ(11, IMPErrno());
  EXPECT_NE(std::string(IMPErrString()).find("Illegal CML Vector Dataset creation flag:BOGUS"), std::string::npos)
      << IMPErrString();
  // Option words are accepted in lower case and in another order than above.
  EXPECT_NE(nullptr, Create("nocache float 2d"));
}

// The slot behaviour must be the same whether ids are looked up through
// the hash cache or by the remembered last lookup.
class CMLSlotTest : public CMLTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CMLSlotTest, IdsFollowTheHighestGiven) {
  GDBLayer_t* layer = Layer(GetParam());
  EXPECT_EQ(0, GDBCreateShape(layer, -1));
  EXPECT_EQ(1, GDBCreateShape(layer, -1));
  EXPECT_EQ(2, GDBCreateShape(layer, -1));
  // A free id is granted as asked, and the next automatic id follows it: 10, then 11. The gap from
  // 3 to 9 stays empty.
  EXPECT_EQ(10, GDBCreateShape(layer, 10));
  EXPECT_EQ(11, GDBCreateShape(layer, -1));
  // A wanted id already in use is not given twice.
  EXPECT_EQ(12, GDBCreateShape(layer, 1));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 10, 11, 12}), Walk(layer));
}

TEST_P(CMLSlotTest, RewritesReuseOrMoveTheVertexRun) {
  GDBLayer_t* layer = Layer(GetParam());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(i, GDBCreateShape(layer, -1));
  // The three runs lie end to end: shape 0 at 0 and 1, shape 1 at 2 to 4, shape 2 at 5, which
  // makes 6 vertices in use.
  Store(layer, 0, {{0, 0, 0}, {1, 0, 0}});
  Store(layer, 1, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
  Store(layer, 2, {{0, 2, 0}});
  CMLVertexUse use{};
  ASSERT_EQ(1, CMLGetVertexUse(layer, 1, &use));
  EXPECT_EQ(2, use.first);
  EXPECT_EQ(6, use.used);
  EXPECT_EQ(0, use.wasted);

  // Two vertices fit into the old run of three, so the start stays at 2 and the total at 6; the
  // third place is now counted as wasted.
  Store(layer, 1, {{5, 5, 0}, {6, 6, 0}});
  ASSERT_EQ(1, CMLGetVertexUse(layer, 1, &use));
  EXPECT_EQ(2, use.first);
  EXPECT_EQ(2, use.count);
  EXPECT_EQ(6, use.used);
  EXPECT_EQ(1, use.wasted);

  // Four vertices no longer fit, so the run moves to the end: it starts at 6 and the total becomes
  // 10. The two places just left join the one already wasted, making 3.
  Store(layer, 1, {{7, 7, 0}, {8, 8, 0}, {9, 9, 0}, {10, 10, 0}});
  ASSERT_EQ(1, CMLGetVertexUse(layer, 1, &use));
  EXPECT_EQ(6, use.first);
  EXPECT_EQ(10, use.used);
  EXPECT_EQ(3, use.wasted);
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, 1, &n);
  ASSERT_EQ(4, n);
  EXPECT_EQ(10, v[3].x);
  // The neighbours' runs are untouched.
  v = GDBGetVerticesRef(layer, 2, &n);
  ASSERT_EQ(1, n);
  EXPECT_EQ(2, v[0].y);
}

TEST_P(CMLSlotTest, DeletingMovesTheFinalSlotIntoTheGap) {
  GDBLayer_t* layer = Layer(GetParam());
  GDBAddField(layer, "Name", GDB_FIELD_STRING, nullptr);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(i, GDBCreateShape(layer, -1));
    Store(layer, i, {{double(i), 0, 0}, {double(i), 1, 0}});
    GDBField name;
    std::string text = "shape" + std::to_string(i);
    name.s = &text[0];
    // The field value only borrows the text, which dies at the end of this pass, so the layer must
    // take a copy. It is set after Store, which writes a new record over the shape.
    GDBSetFieldValue(layer, i, 0, name);
  }
  // Shape 0 sat in the first slot. The last slot, shape 2, is moved there, so the walk gives 2 and
  // then 1, and looking up id 2 must find its new slot with its fields and vertices.
  EXPECT_EQ(1, GDBDeleteShape(layer, 0));
  EXPECT_EQ(2, layer->psInfo->GetNextShapeId(layer, -1));
  EXPECT_EQ((std::vector<int>{2, 1}), Walk(layer));
  EXPECT_EQ(nullptr, GDBGetShapeRef(layer, 0));
  GDBShape* moved = GDBGetShapeRef(layer, 2);
  ASSERT_NE(moved, nullptr);
  EXPECT_STREQ("shape2", moved->pasRecord[0].s);
  EXPECT_EQ(2, moved->pasVertices[1].x);
  CMLVertexUse use{};
  ASSERT_EQ(1, CMLGetVertexUse(layer, 1, &use));
  // The two vertices of the deleted shape stay in the store as waste; the other runs are not
  // shifted.
  EXPECT_EQ(2, use.wasted);
  EXPECT_STREQ("shape1", GDBGetShapeRef(layer, 1)->pasRecord[0].s);
  EXPECT_EQ(3, GDBCreateShape(layer, -1));  // the deleted id's place is not reused
}

INSTANTIATE_TEST_SUITE_P(Lookups, CMLSlotTest, ::testing::Values("", "NOCACHE"));

TEST_F(CMLTest, ChannelsAreZeroedBuffersOrTheCallersOwn) {
  FILE* fp = Create("", 2, 3);
  ASSERT_NE(fp, nullptr) << IMPErrString();
  // The window starts at -1, so the zeros expected after the read must have come from the channel.
  std::vector<int32_t> window(12, -1);
  const int first = 1;
  GDBIntChanIO(fp, 0, 0, 0, 4, 3, window.data(), 4, 3, 1, &first);
  EXPECT_EQ(std::vector<int32_t>(12, 0), window);
  for (int i = 0; i < 12; ++i) window[i] = 1000 * i;
  // The second argument turns the transfer round: 0 above reads into the window, 1 here writes it
  // to the channel.
  GDBIntChanIO(fp, 1, 0, 0, 4, 3, window.data(), 4, 3, 1, &first);
  void* address = nullptr;
  int64_t pixelOffset = 0, lineOffset = 0;
  int swapped = -1;
  ASSERT_EQ(1, GDBMemChanInfo(fp, 1, &address, &pixelOffset, &lineOffset, &swapped));
  // Offsets are in bytes: a sample takes 2, and a line of 4 samples takes 8.
  EXPECT_EQ(2, pixelOffset);
  EXPECT_EQ(8, lineOffset);
  EXPECT_EQ(kNative, swapped);
  // The buffer holds the samples as this machine reads them.
  EXPECT_EQ(11000, static_cast<const uint16_t*>(address)[11]);

  // A borrowed buffer, every second sample of a wider array, is read in
  // place and outlives the data set.
  std::vector<uint16_t> mine(24);
  for (int i = 0; i < 24; ++i) mine[i] = static_cast<uint16_t>(i);
  // A step of 4 bytes takes every second 16-bit value and a line of 16 bytes spans 8 of them, so
  // the 24 values make 3 lines of 4 samples.
  CMLSetChanInfo(fp, 2, 3, mine.data(), 4, 16, kNative);
  const int second = 2;
  GDBIntChanIO(fp, 0, 1, 1, 2, 2, window.data(), 2, 2, 1, &second);
  // Sample (x, y) is value 8y + 2x. The 2 x 2 window at (1, 1) therefore reads 10 and 12, then 18
  // and 20.
  EXPECT_EQ((std::vector<int32_t>{10, 12, 18, 20}), std::vector<int32_t>(window.begin(), window.begin() + 4));

  // The data set has two channels, so 3 is out of range. The trap turns the raised error into a
  // false result, and the message stays readable afterwards.
  EXPECT_FALSE(IMPTrap([&] { CMLSetChanInfo(fp, 3, 3, mine.data(), 2, 8, 0); }));
  EXPECT_NE(std::string(IMPErrString()).find("non-existant channel\nin CMLSetChanInfo() on channel 3 of scratch"),
            std::string::npos)
      << IMPErrString();
  // The address of a plain int stands in for a handle that the library never gave out.
  int notOurs = 0;
  EXPECT_FALSE(IMPTrap([&] { CMLSetChanInfo(reinterpret_cast<FILE*>(&notOurs), 1, 3, mine.data(), 2, 8, 0); }));
  EXPECT_EQ(11, IMPErrno());
  GDBClose(fp);
  // The only data set of this test is already closed, and TearDown would otherwise close it again.
  files_.clear();
  // The vector still owns its memory after the close; had the data set freed it, the vector's
  // destructor would free it a second time.
  EXPECT_EQ(23, mine[23]);
}

TEST_F(CMLTest, CopyOfANativeLayerKeepsShapesFieldsMetadataAndProjection) {
  IDBRegister();
  TempDir dir;
  const std::string path = dir.file("source.zyq");
  FILE* src = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  ASSERT_NE(src, nullptr) << IMPErrString();
  GDBLayer_t* roads = GDBCreateLayer(src, "Roads", "Road lines", "");
  // This layer exists only as the target of the reference stored on Roads.
  GDBLayer_t* other = GDBCreateLayer(src, "Other", "", "");
  ASSERT_NE(roads, nullptr);
  ASSERT_NE(other, nullptr);
  GDBAddField(roads, "Name", GDB_FIELD_STRING, nullptr);
  GDBAddField(roads, "Lanes", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(roads, "Width", GDB_FIELD_FLOAT, nullptr);
  GDBAddField(roads, "Length", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(roads, "Parts", GDB_FIELD_COUNTED_INT, nullptr);
  // Ids with gaps show whether the copy keeps them or numbers the shapes afresh from 0.
  const int ids[] = {4, 9};
  for (int id : ids) {
    ASSERT_EQ(id, GDBCreateShape(roads, id));
    GDBShape* shape = GDBShapeAlloc(roads);
    const GDBVertex v[] = {{300000.5 + id, 5000000.25, 1}, {300010.75, 5000020.5 + id, 2}};
    shape->pasVertices = GDBVertexCopy(v, 2);
    shape->nVertices = 2;
    std::free(shape->pasRecord[0].s);
    shape->pasRecord[0].s = IMPCopyText(id == 4 ? "High Street" : "");
    shape->pasRecord[1].i = id;
    shape->pasRecord[2].f = 3.5f;
    shape->pasRecord[3].d = id * 1.25;
    std::free(shape->pasRecord[4].l);
    // A counted list holds its length in element 0, so two values need three integers: 2, id, -id.
    shape->pasRecord[4].l = static_cast<int32_t*>(std::malloc(3 * sizeof(int32_t)));
    shape->pasRecord[4].l[0] = 2;
    shape->pasRecord[4].l[1] = id;
    shape->pasRecord[4].l[2] = -id;
    GDBSetShape(roads, id, shape);
    GDBShapeFree(roads, shape);
  }
  HeapText ref(GDBBuildREF(1, path.c_str(), path.c_str(), GDB_SEG_VECTOR, other->nSegment));
  GDBSetMetaDataEntry(src, GDB_SEG_VECTOR, roads->nSegment, "ARC_REF", ref.get());
  ProjInfo_t utm;
  InitProjInfo(&utm, 0);
  std::strcpy(utm.geosys, "UTM    11 D000");
  GDBStoreProjectionInfo(roads, &utm);

  FILE* copy = GDBCreateCompMemCopy(roads, "FLOAT");
  ASSERT_NE(copy, nullptr) << IMPErrString();
  files_.push_back(copy);
  EXPECT_EQ(GDB_FORMAT_COMPRESSED_MEMORY, fp2type(copy));
  GDBLayer_t* layer = GDBGetLayer(copy, GDBSegNext(copy, GDB_SEG_VECTOR, 0));
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ("Roads", layer->pszName);
  EXPECT_STREQ("Road lines", layer->pszDescription);
  ASSERT_EQ(5, GDBGetNumFields(layer));
  EXPECT_EQ(GDB_FIELD_COUNTED_INT, GDBGetFieldType(layer, 4));
  EXPECT_EQ((std::vector<int>{4, 9}), Walk(layer));
  for (int id : ids) {
    GDBShape* shape = GDBGetShapeRef(layer, id);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(2, shape->nVertices);
    EXPECT_EQ(300000.5 + id, shape->pasVertices[0].x);  // the origin lies in the first shape
    EXPECT_NEAR(5000020.5 + id, shape->pasVertices[1].y, 0.01);
    EXPECT_STREQ(id == 4 ? "High Street" : "", shape->pasRecord[0].s);
    EXPECT_EQ(id, shape->pasRecord[1].i);
    EXPECT_EQ(3.5f, shape->pasRecord[2].f);
    EXPECT_EQ(id * 1.25, shape->pasRecord[3].d);
    ASSERT_EQ(2, shape->pasRecord[4].l[0]);
    EXPECT_EQ(-id, shape->pasRecord[4].l[2]);
  }
  // The smallest x comes from shape 4, 300000.5 + 4, and the largest y from shape 9, 5000020.5 +
  // 9.
  EXPECT_EQ(300004.5, layer->sExtentMin.x);
  EXPECT_EQ(5000029.5, layer->sExtentMax.y);
  // The reference now leads from the copy back into the source file.
  const char* moved = GDBFetchMetaDataEntry(copy, GDB_SEG_VECTOR, layer->nSegment, "ARC_REF");
  ASSERT_NE(moved, nullptr);
  GDBLRef* parsed = GDBParseREF(copy, moved);
  ASSERT_NE(parsed, nullptr) << moved;
  // Both paths are resolved before comparing, so a relative or linked spelling of the same file
  // still matches. realpath allocates its result, which HeapText releases.
  HeapText expected(realpath(path.c_str(), nullptr)), named(realpath(parsed->path, nullptr));
  EXPECT_STREQ(expected.get(), named.get()) << parsed->path;
  EXPECT_EQ(other->nSegment, parsed->number);
  GDBDestroyLRef(parsed);
  ProjInfo_t read;
  InitProjInfo(&read, 0);
  GDBGetProjectionInfo(layer, &read);
  EXPECT_STREQ(utm.geosys, read.geosys);

  // With no shapes there are no vertices to take an extent from, and the copy must report zeros.
  GDBLayer_t* empty = GDBCreateLayer(src, "Empty", "", "");
  FILE* none = GDBCreateCompMemCopy(empty, "");
  ASSERT_NE(none, nullptr);
  files_.push_back(none);
  GDBLayer_t* emptyCopy = GDBGetLayer(none, GDBSegNext(none, GDB_SEG_VECTOR, 0));
  ASSERT_NE(emptyCopy, nullptr);
  EXPECT_EQ(0, emptyCopy->sExtentMin.x);
  EXPECT_EQ(0, emptyCopy->sExtentMax.y);
  GDBClose(src);
}

}  // namespace cml_test
