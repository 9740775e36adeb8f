#include "base/gdb/vector/overlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "memoryfixture.h"

namespace overlay_test {

namespace {

int gIntersected = 0, gCleaned = 0;

// Stand-ins that leave the shapes as they are: nested squares do not cross.
const GDBVectorAnalysisHooks kPassThrough = {
    [](GDBLayer_t**, int count, IMPProgressFunc, void*) { gIntersected += count; },
    [](GDBLayer_t*, int option, IMPProgressFunc, void*) { gCleaned += option; }};

int OpenScratchSets() {
  void** list = fpFileList();
  int n = 0;
  for (void** p = list; *p; ++p)
    if (std::strcmp(fp2filename(*p), "Memory Layer") == 0) ++n;
  std::free(list);
  return n;
}

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gIntersected = gCleaned = 0;
    GDBSetVectorAnalysisHooks(&kPassThrough);
    fatal_ = IMPFatal(0);
    mem_ = GDBCreate(GDB_FORMAT_MEMORY, "overlay", 100, 100, 0, 1, "");
    ASSERT_NE(mem_, nullptr);
    a_ = Square("OUTER", "Outer squares", 0, 10);
    b_ = Square("INNER", "", 2, 4);
    arcs_ = GDBCreateLayer(mem_, "Arcs", "", nullptr);
    nodes_ = GDBCreateLayer(mem_, "Nodes", "", nullptr);
    areas_ = GDBCreateLayer(mem_, "Areas", "", nullptr);
  }
  void TearDown() override {
    GDBSetVectorAnalysisHooks(nullptr);
    // Layers made under the fixture's hooks are not in the registry whose
    // close would unlink the topology the overlay built.
    GDBUnlinkTopoLayers(arcs_);
    GDBClose(mem_);
    IMPFatal(fatal_);
  }
  // A layer of one closed square from lo to hi.
  GDBLayer_t* Square(const char* name, const char* description, double lo, double hi) {
    GDBLayer_t* layer = GDBCreateLayer(mem_, name, description, nullptr);
    const GDBVertex ring[5] = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}, {lo, lo, 0}};
    GDBShape* shape = GDBShapeAlloc(layer);
    shape->pasVertices = GDBVertexCopy(ring, 5);
    shape->nVertices = 5;
    GDBSetShape(layer, GDBCreateShape(layer, -1), shape);
    GDBShapeFree(layer, shape);
    return layer;
  }
  int fatal_ = 0;
  FILE* mem_ = nullptr;
  GDBLayer_t *a_ = nullptr, *b_ = nullptr, *arcs_ = nullptr, *nodes_ = nullptr, *areas_ = nullptr;
  MemoryFilesScope memory_;
};

TEST_F(OverlayTest, NestedSquaresGiveAreasTaggedWithTheirSources) {
  ASSERT_EQ(GDBVectorOverlay(a_, b_, arcs_, nodes_, areas_, nullptr, nullptr), 1) << imp_errstring;
  EXPECT_EQ(gIntersected, 2);
  EXPECT_EQ(gCleaned, 2);  // option 1, once per layer
  EXPECT_EQ(OpenScratchSets(), 0);
  const int first = GDBGetFieldIndex(areas_, "Layer1_OUTER");
  const int second = GDBGetFieldIndex(areas_, "Layer2_INNER");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_STREQ(areas_->pasFieldDefn[first].pszDescription, "Outer squares");
  EXPECT_EQ(areas_->pasFieldDefn[second].uDefault.i, -1);
  // The inner area lies in both squares, the ring around it in the outer only.
  std::multiset<std::pair<int, int>> tags;
  for (int id = GDBGetFirst(areas_); id != -1; id = GDBGetNext(areas_, id)) {
    const GDBShape* shape = GDBGetShapeRef(areas_, id);
    ASSERT_NE(shape, nullptr);
    tags.insert({shape->pasRecord[first].i, shape->pasRecord[second].i});
  }
  EXPECT_EQ(tags, (std::multiset<std::pair<int, int>>{{0, 0}, {0, -1}}));
}

TEST_F(OverlayTest, ScratchDataSetIsClosedOnEveryWayOut) {
  // Polygon building cancelled by the progress: a failed build.
  EXPECT_EQ(GDBVectorOverlay(
                a_, b_, arcs_, nodes_, areas_, [](double, const char*, void*) { return 0; }, nullptr),
            0);
  EXPECT_EQ(OpenScratchSets(), 0);
  // Without the vector analysis library the overlay refuses.
  GDBSetVectorAnalysisHooks(nullptr);
  EXPECT_FALSE(IMPTrap([&] { GDBVectorOverlay(a_, b_, arcs_, nodes_, areas_, nullptr, nullptr); }));
  EXPECT_EQ(imp_errno, 338);
  EXPECT_NE(std::string(imp_errstring).find("GDBIntersect"), std::string::npos) << imp_errstring;
  EXPECT_EQ(OpenScratchSets(), 0);
}

}  // namespace

}  // namespace overlay_test
