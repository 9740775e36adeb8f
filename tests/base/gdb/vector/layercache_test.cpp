/*
 * Tests the caches between a layer and its driver: how large they become, when pending shapes are
 * written back and how a layer comes to hold its changes until commit. Two small drivers are
 * registered, of which one can clear a layer. They offer shapes without vertices and log the ids
 * written to them, so a test changes shapes through the layer and then looks in the log to see
 * what has reached the driver. That log is global and is reset before each test.
 */
#include "base/gdb/vector/layercache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/cchcache.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"

namespace layercache_test {

namespace {

// A vector driver whose layer has shapes 1..gShapes (no vertices) and
// which records what it is given: 177 with ClearLayer, 178 without.
enum { kVectors = 177, kNoClear = 178 };

// Read by both NextShape and GetShape. Clearing the layer does not lower it, as ClearLayer merely
// counts its calls.
int gShapes = 0;
std::vector<int> gWritten;
int gCleared = 0;

// Any previous id below 1 starts the walk at shape 1. With 500 shapes, 500 leads to 501, which is
// past the end and gives -1.
int NextShape(GDBLayer_t*, int previous) {
  int next = previous < 1 ? 1 : previous + 1;
  return next <= gShapes ? next : -1;
}

// The valid ids share one static shape, so its address says nothing about which id was asked for.
GDBShape* GetShape(GDBLayer_t*, int id) {
  static GDBShape shape = {nullptr, 0, nullptr};
  return id >= 1 && id <= gShapes ? &shape : nullptr;
}

void Register() {
  for (int format : {kVectors, kNoClear}) {
    GDBInfo_s* r = GDBRegister(format);
    if (!r) continue;
    std::strcpy(r->ShortName, format == kVectors ? "VEC" : "VNC");
    r->GetNextShapeId = NextShape;
    r->GetShape = GetShape;
    r->SetShape = [](GDBLayer_t*, int id, const GDBShape*) {
      gWritten.push_back(id);
      return 1;
    };
    // The other format goes without the function, which makes GDBClearLayer answer 0 for it below.
    if (format == kVectors)
      r->ClearLayer = [](GDBLayer_t*) {
        ++gCleared;
        return 1;
      };
  }
}

class LayerCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Register();
    // IMPFatal returns the former setting, which TearDown puts back.
    fatal_ = IMPFatal(0);
    gShapes = 500;
    gWritten.clear();
    gCleared = 0;
  }
  void TearDown() override {
    // Layers go before the files they were allocated on.
    for (GDBLayer_t* layer : layers_) GDBLayerFree(layer);
    for (FILE* fp : files_) fpDealloc(fp);
    // The read cache size holds for the whole process and would otherwise carry over into the next
    // test.
    GDBResetReadCacheSize();
    IMPFatal(fatal_);
  }
  GDBLayer_t* Layer(int format = kVectors) {
    FILE* fp = static_cast<FILE*>(fpAlloc("vectors", format, nullptr));
    fpSETflag(fp, FPF_WRITE);
    files_.push_back(fp);
    layers_.push_back(GDBLayerAlloc(fp));
    return layers_.back();
  }
  std::vector<FILE*> files_;
  std::vector<GDBLayer_t*> layers_;
  int fatal_ = 0;
};

bool Bounded(const CCHCache* cache) { return cache->flags & GDB_CACHE_BOUNDED; }

TEST_F(LayerCacheTest, DefaultsHoldChangesAndReadAsManyShapesAsTheLayerHas) {
  GDBLayer_t* layer = Layer();
  // -1 leaves each setting at its default. The read cache is then bounded at the layer's 500
  // shapes, while the modify cache is unbounded so that it can hold changes.
  GDBCreateLayerCaches(layer, -1, -1, -1, -1);
  ASSERT_NE(layer->psReadCache, nullptr);
  EXPECT_TRUE(Bounded(layer->psReadCache));
  EXPECT_EQ(layer->psReadCache->size, 500);
  EXPECT_FALSE(Bounded(layer->psModifyCache));
  EXPECT_EQ(GDBLayerCanHoldTillCommit(layer), 1);
  ASSERT_NE(layer->psDeletedCache, nullptr);
  EXPECT_EQ(layer->psDeletedCache->flags, layer->psModifyCache->flags);

  // A layer capacity of 7 wins over the process size. With 0 or 1 the smaller of process size and
  // shape count applies: 200 of 500 gives 200, and 40000 against 500 gives 500.
  struct Case {
    int processSize, layerCapacity, expected;
  } cases[] = {{200, 0, 200}, {40000, 7, 7}, {40000, 1, 500}};
  for (const Case& c : cases) {
    GDBSetReadCacheSize(c.processSize);
    GDBLayer_t* other = Layer();
    other->nReadCacheSize = c.layerCapacity;
    GDBCreateLayerCaches(other, -1, -1, -1, -1);
    EXPECT_EQ(other->psReadCache->size, c.expected) << c.processSize << " " << c.layerCapacity;
  }
  EXPECT_EQ(GDBGetReadCacheSize(), 40000);
  GDBSetReadCacheSize(12);
  EXPECT_EQ(GDBGetReadCacheSize(), 12);
  GDBResetReadCacheSize();
  EXPECT_EQ(GDBGetReadCacheSize(), 40000);
}

TEST_F(LayerCacheTest, ChangedCachesAreWrittenBackAndMadeAnew) {
  GDBLayer_t* layer = Layer();
  GDBShape shape = {nullptr, 0, nullptr};
  GDBSetShape(layer, 3, &shape);  // pending in the first-use modify cache
  EXPECT_TRUE(gWritten.empty());
  GDBCreateLayerCaches(layer, -1, -1, -1, -1);
  // Replacing the caches must first write what is pending, or the change to shape 3 would be lost.
  EXPECT_EQ(gWritten, (std::vector<int>{3}));

  // The same settings again change nothing.
  CCHCache* modify = layer->psModifyCache;
  CCHCache* read = layer->psReadCache;
  GDBCreateLayerCaches(layer, -1, -1, -1, -1);
  // The same pointers show that the caches were kept, not rebuilt with equal settings.
  EXPECT_EQ(layer->psModifyCache, modify);
  EXPECT_EQ(layer->psReadCache, read);

  // A bounded read cache of another capacity replaces only the read cache.
  GDBCreateLayerCaches(layer, -1, -1, -1, 20);
  // The modify cache must survive, since replacing it would force a write of held changes.
  EXPECT_EQ(layer->psModifyCache, modify);
  EXPECT_EQ(layer->psReadCache->size, 20);

  // Nothing for a direct-write layer.
  GDBLayer_t* direct = Layer();
  direct->bDirectWrite = 1;
  GDBCreateLayerCaches(direct, -1, -1, -1, -1);
  EXPECT_EQ(direct->psModifyCache, nullptr);
  GDBCreateLayerCaches(nullptr, -1, -1, -1, -1);
}

TEST_F(LayerCacheTest, HoldingTillCommit) {
  GDBLayer_t* direct = Layer();
  direct->bDirectWrite = 1;
  GDBLayerHoldTillCommit(direct);
  // A direct-write layer has no modify cache; holding ends direct writing and creates one.
  EXPECT_EQ(direct->bDirectWrite, 0);
  ASSERT_NE(direct->psModifyCache, nullptr);
  EXPECT_EQ(direct->psModifyCache->size, 2);
  EXPECT_EQ(direct->nModifyCacheFlags, 0);
  EXPECT_EQ(GDBLayerCanHoldTillCommit(direct), 1);

  GDBLayer_t* bounded = Layer();
  // The caches made on first use are bounded, so here holding has to lift the limit of an existing
  // cache.
  GDBEnsureLayerCaches(bounded);
  ASSERT_TRUE(Bounded(bounded->psModifyCache));
  GDBLayerHoldTillCommit(bounded);
  EXPECT_EQ(GDBLayerCanHoldTillCommit(bounded), 1);
  // This field is 0 for the first layer and 1 here although both can hold, so ask
  // GDBLayerCanHoldTillCommit instead of reading it.
  EXPECT_EQ(bounded->nModifyCacheFlags, 1);
  // Held changes stay pending: two shapes in a cache of capacity 1.
  GDBShape shape = {nullptr, 0, nullptr};
  GDBSetShape(bounded, 1, &shape);
  GDBSetShape(bounded, 2, &shape);
  EXPECT_TRUE(gWritten.empty());
  EXPECT_EQ(CCHGetNumEntries(bounded->psModifyCache), 2);
}

TEST_F(LayerCacheTest, ClearingWritesPendingShapesThenEmptiesTheLayer) {
  GDBLayer_t* layer = Layer();
  GDBCreateLayerCaches(layer, -1, -1, -1, -1);
  GDBShape shape = {nullptr, 0, nullptr};
  GDBSetShape(layer, 4, &shape);
  // A plain read, to put one entry in the read cache that clearing has to drop.
  GDBGetShapeRef(layer, 9);
  EXPECT_EQ(CCHGetNumEntries(layer->psReadCache), 1);
  EXPECT_EQ(GDBClearLayer(layer), 1);
  EXPECT_EQ(gWritten, (std::vector<int>{4}));
  EXPECT_EQ(gCleared, 1);
  EXPECT_EQ(CCHGetNumEntries(layer->psReadCache), 0);
  EXPECT_EQ(CCHGetNumEntries(layer->psModifyCache), 0);
  // The driver still offers 500 shapes, so the 0 has to come from the layer's own count.
  EXPECT_EQ(GDBGetNumShapes(layer), 0);

  GDBLayer_t* other = Layer(kNoClear);
  EXPECT_EQ(GDBClearLayer(other), 0);
  EXPECT_EQ(GDBGetNumShapes(other), 0);
}

}  // namespace

}  // namespace layercache_test
