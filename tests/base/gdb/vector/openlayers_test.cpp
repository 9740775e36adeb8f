/*
 * Checks the registry that remembers which layers are open for a file. GDBGetLayer enters a layer
 * once, and closing the file, syncing it or unregistering the layer takes it out again. The
 * registry is shared by all files, so a test that looks at whether it is in use needs it empty at
 * the start. Pending writes and read caches are followed through the driver call counts in gCount.
 */
#include "base/gdb/vector/openlayers.h"

#include <gtest/gtest.h>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/cchcache.h"
#include "base/low/fptable.h"
#include "vectorfakes.h"

namespace openlayers_test {

using namespace vecfakes;

namespace {

using OpenLayersTest = VectorTest;

std::vector<GDBLayer_t*> Registered(FILE* fp) {
  GDBLayer_t* layers[16] = {};
  // The returned count is capped at 16 below, so the range cannot run past the array.
  int n = GDBGetOpenLayers(fp, layers, 16);
  return std::vector<GDBLayer_t*>(layers, layers + std::min(n, 16));
}

TEST_F(OpenLayersTest, AskingTwiceRegistersOnce) {
  FILE* fp = Open("VEC:twice");
  GDBLayer_t* a = GDBGetLayer(fp, 1);
  EXPECT_EQ(GDBGetLayer(fp, 1), a);
  GDBLayer_t* b = GDBGetLayer(fp, 2);
  EXPECT_EQ(Registered(fp), (std::vector<GDBLayer_t*>{a, b}));
}

TEST_F(OpenLayersTest, ClosingFilesEmptiesTheirEntriesAndFinallyTheRegistry) {
  ASSERT_EQ(GDBOpenLayerRegistryInUse(), 0);
  FILE* first = Open("VEC:first");
  FILE* second = Open("VEC:second");
  GDBGetLayer(first, 1);
  GDBLayer_t* kept = GDBGetLayer(second, 2);
  GDBClose(first);
  // Closing the first file leaves the second file's layer registered, which keeps the registry in
  // use.
  EXPECT_EQ(Registered(second), std::vector<GDBLayer_t*>{kept});
  EXPECT_EQ(GDBOpenLayerRegistryInUse(), 1);
  GDBClose(second);
  EXPECT_EQ(GDBOpenLayerRegistryInUse(), 0);
}

TEST_F(OpenLayersTest, LayersOfTheMemoryFormatAreNeverRegistered) {
  FILE* memory = static_cast<FILE*>(fpAlloc("memory data set", 60, nullptr));
  GDBLayer_t* layer = GDBLayerAlloc(memory);
  GDBRegisterOpenLayer(memory, layer);
  EXPECT_TRUE(Registered(memory).empty());
  GDBSync(memory);  // nothing of the layer is touched
  GDBLayerFree(layer);
  fpDealloc(memory);
}

TEST_F(OpenLayersTest, UnregisteringFlushesAndMovesTheLastLayerIntoPlace) {
  FILE* fp = Open("VEC:order");
  GDBLayer_t* layers[4];
  for (GDBLayer_t*& l : layers) {
    // Allocated by hand rather than through GDBGetLayer, so that four layers can share segment 1;
    // the test frees them itself.
    l = GDBLayerAlloc(fp);
    l->nSegment = 1;
    GDBRegisterOpenLayer(fp, l);
  }
  GDBShape* shape = MakeShape(layers[0], {{1, 2, 0}});
  GDBSetShape(layers[0], 5, shape);  // pending in the layer's modify cache
  GDBShapeFree(layers[0], shape);
  EXPECT_EQ(gCount.setShape, 0);

  GDBUnregisterOpenLayer(fp, layers[0]);
  EXPECT_EQ(gCount.setShape, 1);
  // The last layer fills the gap: {0, 1, 2, 3} without 0 becomes {3, 1, 2}, and without 1 then {3,
  // 2}. Code that walks the list must not count on the order of registration.
  EXPECT_EQ(Registered(fp), (std::vector<GDBLayer_t*>{layers[3], layers[1], layers[2]}));
  GDBUnregisterOpenLayer(fp, layers[1]);
  EXPECT_EQ(Registered(fp), (std::vector<GDBLayer_t*>{layers[3], layers[2]}));
  GDBFlushFileLayers(fp);
  for (GDBLayer_t* l : layers) GDBLayerFree(l);
}

TEST_F(OpenLayersTest, SyncDropsReadCachesAndForgetsTheLayers) {
  FILE* fp = Open("VEC:sync");
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  Seed(layer, 0, {{1, 1, 0}});
  ASSERT_NE(GDBGetShapeRef(layer, 0), nullptr);
  GDBGetShapeRef(layer, 0);
  EXPECT_EQ(gCount.getShape, 1);  // the second read came from the cache
  GDBSync(fp);
  EXPECT_EQ(gCount.sync, 1);
  EXPECT_TRUE(Registered(fp).empty());
  EXPECT_EQ(CCHGetNumEntries(layer->psReadCache), 0);
  // The layer itself outlives the sync, but its cache is empty, so this read goes to the driver
  // and the count rises to 2.
  GDBGetShapeRef(layer, 0);
  EXPECT_EQ(gCount.getShape, 2);
}

}  // namespace

}  // namespace openlayers_test
