#include "base/gdb/topo/topoeditcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "../vector/memoryfixture.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "topofakes.h"

namespace topoeditcheck_test {

using namespace topofakes;

namespace {

typedef std::vector<GDBVertex> Line;

int Crossing(const Line& a, const Line& b) {
  return GDBIsTopologicallyCrossing(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
}
int SelfCrossing(const Line& a) {
  return GDBIsTopologicallyCrossing(a.data(), static_cast<int>(a.size()), a.data(), static_cast<int>(a.size()));
}

// Stands in for the spatial query: every arc of the layer the ring crosses.
int* CrossingArcs(GDBLayer_t* arcs, const GDBVertex* ring, int ringCount, int* count) {
  std::vector<int> ids;
  for (int id = GDBGetFirst(arcs); id != -1; id = GDBGetNext(arcs, id)) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, id, &n);
    if (v && GDBIsTopologicallyCrossing(ring, ringCount, v, n)) ids.push_back(id);
  }
  int* out = static_cast<int*>(std::malloc(sizeof(int) * (ids.size() + 1)));
  for (size_t i = 0; i < ids.size(); ++i) out[i] = ids[i];
  *count = static_cast<int>(ids.size());
  return out;
}

class EditCheckTest : public TopoTest {
 protected:
  void SetUp() override {
    TopoTest::SetUp();
    gNextFields = {};
    t_.fp = Open("VEC:editcheck");
    gData()[t_.fp].segments[3];
    t_.arcs = GDBGetLayer(t_.fp, 1);
    t_.nodes = GDBGetLayer(t_.fp, 2);
    t_.areas = GDBGetLayer(t_.fp, 3);
    // Two squares sharing the side from (10, 0) to (10, 10), and an
    // unrelated arc to their right.
    Put(t_.arcs, 0, {{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}});
    Put(t_.arcs, 1, {{10, 10, 0}, {10, 0, 0}});
    Put(t_.arcs, 2, {{10, 10, 0}, {20, 10, 0}, {20, 0, 0}, {10, 0, 0}});
    Put(t_.arcs, 3, {{30, 0, 0}, {30, 10, 0}});
    ASSERT_GE(GDBPolig(t_.arcs, t_.nodes, t_.areas, nullptr, nullptr), 2);
    GDBFlushCache(t_.nodes);
    for (int id = GDBGetFirst(t_.areas); id != -1; id = GDBGetNext(t_.areas, id)) {
      std::vector<int32_t> arcs = List(t_.areas, id);
      if (std::find(arcs.begin(), arcs.end(), 0) != arcs.end()) left_ = id;
    }
    ASSERT_NE(-1, left_);
    GDBEditCheckHooks hooks = {};
    hooks.SpatialOpCrosses = CrossingArcs;
    GDBSetEditCheckHooks(&hooks);
  }
  void TearDown() override {
    GDBSetEditCheckHooks(nullptr);
    TopoTest::TearDown();
  }
  int RingCorrect(const Line& ring) {
    return GDBIsTopologicallyCorrect(t_.areas, left_, ring.data(), static_cast<int>(ring.size()), nullptr, 0, nullptr);
  }
  Topo t_;
  int left_ = -1;
};

}  // namespace

TEST(TopologicalCrossing, SegmentsThatMeet) {
  struct Case {
    const char* what;
    Line a, b;
    int want;
  } cases[] = {
      {"closed ring meets its first segment only at the closing vertex",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
       {},
       0},
      {"non-adjacent segments touch", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 0, 0}}, {}, 1},
      {"bow tie", {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}}, {}, 1},
      {"turning back along the previous segment", {{0, 0, 0}, {10, 0, 0}, {5, 0, 0}}, {}, 1},
      {"two lines crossing", {{0, 0, 0}, {10, 10, 0}}, {{0, 10, 0}, {10, 0, 0}}, 1},
      {"two lines apart", {{0, 0, 0}, {1, 1, 0}}, {{0, 10, 0}, {10, 0, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, c.b.empty() ? SelfCrossing(c.a) : Crossing(c.a, c.b));
  }
}

TEST_F(EditCheckTest, AreaBoundaryMayMeetOnlyItsOwnArcs) {
  EXPECT_EQ(1, RingCorrect({{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}));
  // Pulled out across the unrelated arc.
  EXPECT_EQ(0, RingCorrect({{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {35, 10, 0}, {35, 5, 0}, {10, 0, 0}}));
  // Sliding along the neighbour's arc from the shared node (10, 0).
  EXPECT_EQ(0, RingCorrect({{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {15, 0, 0}, {10, 0, 0}}));
  // Without the spatial query there is no answer, and no pass.
  GDBSetEditCheckHooks(nullptr);
  EXPECT_EQ(0, RingCorrect({{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}));
}

TEST_F(EditCheckTest, HolesMustStayInside) {
  Line outer = {{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
  auto WithHole = [&](Line hole) {
    Line all = outer;
    all.insert(all.end(), hole.begin(), hole.end());
    GDBShape shape = {all.data(), static_cast<int32_t>(all.size()), nullptr};
    int32_t starts[2] = {1, static_cast<int32_t>(outer.size())};
    return GDBIsTopoShapeValid(t_.areas, left_, &shape, starts);
  };
  EXPECT_EQ(1, WithHole({{2, 2, 0}, {2, 3, 0}, {3, 3, 0}, {3, 2, 0}, {2, 2, 0}}));
  EXPECT_EQ(0, WithHole({{2, 2, 0}, {2, 3, 0}, {3, 3, 0}, {-1, 2, 0}, {2, 2, 0}}));
  EXPECT_EQ(0, WithHole({{40, 40, 0}, {40, 41, 0}, {41, 41, 0}, {41, 40, 0}, {40, 40, 0}}));
}

TEST(EditSelfTest, MemoryRoundTripPasses) {
  MemoryFilesScope memory;
  EXPECT_EQ(1, GDBEditSelfTest());
  // The grouping test runs through the geometry layer's service.
  EXPECT_EQ(1, GDBUnitTesting());
  GDBEditCheckHooks failing = {};
  failing.ShapeGroupTest = [] { return 0; };
  GDBSetEditCheckHooks(&failing);
  EXPECT_EQ(0, GDBUnitTesting());
  GDBSetEditCheckHooks(nullptr);
}

}  // namespace topoeditcheck_test
