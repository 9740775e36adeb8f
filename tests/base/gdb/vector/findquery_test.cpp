#include "base/gdb/vector/findquery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../topo/topofakes.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"

namespace findquery_test {

using namespace topofakes;

namespace {

std::vector<int> Ids(int* ids, int count) {
  std::vector<int> out(ids, ids + count);
  std::free(ids);
  return out;
}
// The ids GDBQueryLayer answers on layer_, as a vector.
#define QUERY(...)                                           \
  [&] {                                                      \
    int count_ = -1;                                         \
    int* ids_ = GDBQueryLayer(layer_, &count_, __VA_ARGS__); \
    return Ids(ids_, ids_ ? count_ : 0);                     \
  }()

// Lines, squares and points over 0..100 (ids 1..7); the two vertical
// lines cross the middle, so a quadtree keeps them together at its root,
// in id order.
class FindTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    gNextFields = {{"Value", GDB_FIELD_INTEGER}};
    layer_ = GDBGetLayer(Open("VEC:find"), 1);
    ASSERT_NE(layer_, nullptr);
    Seed(layer_, 1, {{49, 40, 0}, {49, 60, 0}});
    Seed(layer_, 2, {{51, 40, 0}, {51, 60, 0}});
    Seed(layer_, 3, {{10, 10, 0}, {30, 10, 0}});
    Seed(layer_, 4, square_);
    Seed(layer_, 5, {{80, 70, 0}, {90, 70, 0}, {90, 80, 0}, {80, 80, 0}, {80, 70, 0}});
    Seed(layer_, 6, {{5, 95, 0}});
    Seed(layer_, 7, {{95, 5, 0}});
  }
  void TearDown() override {
    GDBSetUseBoundary(1);
    GDBSetUseInside(0);
    GDBSetWhollyWithin(0);
    VectorTest::TearDown();
  }
  std::vector<GDBVertex> square_ = {{70, 70, 0}, {80, 70, 0}, {80, 80, 0}, {70, 80, 0}, {70, 70, 0}};
  GDBLayer_t* layer_ = nullptr;
};

TEST_F(FindTest, SearchesGiveTheSameAnswersWithAndWithoutAQuadtree) {
  const GDBVertex mid = {50, 50, 0}, nearA = {49.5, 50, 0}, onC = {20, 10, 0}, corner = {0, 0, 0}, far = {35, 15, 0},
                  nearPoint = {5, 90, 0};
  for (bool quad : {false, true}) {
    SCOPED_TRACE(quad ? "with a quadtree" : "without a quadtree");
    if (quad) {
      GDBEnquadLayer(layer_);
      ASSERT_NE(layer_->psQuadTree, nullptr);
    }
    int n = 0;
    // Equal distances: the shape visited later.
    EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_NEAREST, &mid), (std::vector<int>{2}));
    // A point on a line: that line at distance 0.
    double distance = -1;
    EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_NEAREST_DISTANCE, &onC, &distance), (std::vector<int>{3}));
    EXPECT_EQ(distance, 0.0);
    distance = -1;
    std::free(GDBQueryLayer(layer_, &n, nullptr, 0, GDB_SEARCH_NEAREST_DISTANCE, &mid, &distance));
    EXPECT_DOUBLE_EQ(distance, 1.0);
    // Corners in either order.
    EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_RECTANGLE, &corner, &far), (std::vector<int>{3}));
    EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_RECTANGLE, &far, &corner), (std::vector<int>{3}));
    // The search polygon's own shape is never found; the square sharing
    // an edge with it is found only with use boundary.
    EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_POLYGON, square_.data(), 5), (std::vector<int>{5}));
    GDBSetUseBoundary(0);
    EXPECT_EQ(GDBQueryLayer(layer_, &n, nullptr, 0, GDB_SEARCH_POLYGON, square_.data(), 5), nullptr);
    EXPECT_EQ(n, 0);
    GDBSetUseBoundary(1);
    // Within a radius, sorted by distance, and excluding ids.
    EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_RADIUS, &nearPoint, 6.0), (std::vector<int>{6}));
    EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_RADIUS_SORTED, &nearA, 5.0), (std::vector<int>{1, 2}));
    const int skip[] = {2};
    EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_NEAREST_EXCLUDING, &mid, skip, 1), (std::vector<int>{1}));
    EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_RADIUS_EXCLUDING, &nearA, 5.0, 1, skip), (std::vector<int>{1}));
    // Candidates limit what is tested.
    const int only[] = {3, 1};
    EXPECT_EQ(QUERY(only, 2, GDB_SEARCH_NEAREST, &mid), (std::vector<int>{1}));
    // Every shape.
    std::free(GDBQueryLayer(layer_, &n, nullptr, 0, GDB_SEARCH_ALL));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(GDBQueryLayer(layer_, &n, nullptr, 0, 42), nullptr);
  }
}

// A rectangle search decides a shape whose first vertex lies inside at
// once and every wholly-within search from the vertices alone; shapes
// crossing the edge, lying on it, or without vertices must answer as the
// full test does, with and without a quadtree (which files a shape
// without vertices under the layer's extents).
TEST_F(FindTest, RectangleSearchOfShapesInsideAcrossAndWithoutVertices) {
  Seed(layer_, 10, {{20, 20, 0}, {30, 25, 0}});  // inside
  Seed(layer_, 11, {{5, 22, 0}, {25, 22, 0}});   // into it from outside
  Seed(layer_, 12, {{25, 23, 0}, {45, 23, 0}});  // out of it from inside
  Seed(layer_, 13, {{25, 5, 0}, {25, 45, 0}});   // across, no vertex inside
  Seed(layer_, 14, {{60, 60, 0}, {61, 61, 0}});  // outside
  Seed(layer_, 15, {});                          // no vertices
  Seed(layer_, 16, {{15, 30, 0}, {10, 30, 0}});  // from a point on the edge
  Seed(layer_, 17, {{35, 35, 0}});               // a point inside
  Seed(layer_, 18, {{40, 30, 0}});               // a point on the edge
  const GDBVertex lo = {15, 15, 0}, hi = {40, 40, 0}, everywhere0 = {-1000, -1000, 0}, everywhere1 = {1000, 1000, 0};
  struct Case {
    bool wholly;
    const GDBVertex *a, *b;
    std::vector<int> found;  // in id order
  };
  const std::vector<Case> cases = {
      {false, &lo, &hi, {10, 11, 12, 13, 16, 17, 18}},
      {true, &lo, &hi, {10, 17}},
      {false, &everywhere0, &everywhere1, {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 16, 17, 18}},
      {true, &everywhere0, &everywhere1, {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 16, 17, 18}},
  };
  for (bool quad : {false, true}) {
    if (quad) GDBEnquadLayer(layer_);
    for (size_t k = 0; k < cases.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << (quad ? "with" : "without") << " a quadtree, case " << k);
      GDBSetWhollyWithin(cases[k].wholly ? 1 : 0);
      // Three times: the quadtree packs its nodes after a few searches.
      for (int pass = 0; pass < 3; ++pass) {
        std::vector<int> ids = QUERY(nullptr, 0, GDB_SEARCH_RECTANGLE, cases[k].a, cases[k].b);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, cases[k].found);
      }
    }
  }
}

// A layer written straight through hands the search the driver's own
// shapes; testing their vertices must leave their records as stored, even
// where a field's values are converted to other units when read.
TEST_F(FindTest, SearchesOfALayerWrittenThroughLeaveTheStoredRecords) {
  const int field = GDBGetFieldIndex(layer_, "Value");
  ASSERT_GE(field, 0);
  Seed(layer_, 10, {{20, 20, 0}, {30, 25, 0}}, 3);
  Seed(layer_, 11, {{5, 22, 0}, {25, 22, 0}}, 5);  // decided by its second vertex
  GDBSetFieldConversionValue(layer_, field, "2");
  layer_->bDirectWrite = 1;
  const GDBVertex lo = {15, 15, 0}, hi = {40, 40, 0};
  auto stored = [&] {
    return std::vector<int>{SegmentOf(layer_).shapes[10]->pasRecord[field].i,
                            SegmentOf(layer_).shapes[11]->pasRecord[field].i};
  };
  for (bool quad : {false, true}) {
    SCOPED_TRACE(quad ? "with a quadtree" : "without a quadtree");
    if (quad) GDBEnquadLayer(layer_);
    const std::vector<int> before = stored();
    for (int pass = 0; pass < 3; ++pass) {
      std::vector<int> ids = QUERY(nullptr, 0, GDB_SEARCH_RECTANGLE, &lo, &hi);
      EXPECT_EQ(ids, (std::vector<int>{10, 11}));
      GDBSearchCriteria* c = GDBSetSearchCriteria(layer_, GDB_SEARCH_RECTANGLE, &lo, &hi);
      EXPECT_EQ(GDBFindFirst(c, nullptr, 0), 10);
      EXPECT_EQ(GDBFindNext(c, nullptr, 0), 11);
      GDBReleaseCriteria(c);
    }
    EXPECT_EQ(stored(), before);
  }
}

TEST_F(FindTest, QuadtreeSearchWithoutATreeGivesEveryShape) {
  const GDBVertex a = {94, 4, 0}, b = {96, 6, 0};
  int n = 0;
  std::free(GDBQueryLayer(layer_, &n, nullptr, 0, GDB_SEARCH_QUADTREE, &a, &b));
  EXPECT_DOUBLE_EQ(GDBGetLayerTolerance(layer_), 0.005);
  EXPECT_EQ(n, 7);
}

TEST_F(FindTest, NearestSearchYieldsOneIdAndOptionsAreRestored) {
  const GDBVertex mid = {50, 50, 0};
  GDBSearchCriteria* c = GDBSetSearchCriteria(layer_, GDB_SEARCH_NEAREST, &mid);
  EXPECT_EQ(GDBFindFirst(c, nullptr, 0), 2);
  EXPECT_EQ(GDBFindNext(c, nullptr, 0), -1);
  EXPECT_EQ(GDBFindFirst(c, nullptr, 0), 2);
  GDBReleaseCriteria(c);

  EXPECT_EQ(GDBSetUseInside(1), 0);
  EXPECT_EQ(GDBSetUseInside(0), 1);
  EXPECT_EQ(GDBSetWhollyWithin(1), 0);
  EXPECT_EQ(GDBSetWhollyWithin(0), 1);
  // With use inside, a point inside a square finds it within any radius.
  const GDBVertex inside = {75, 75, 0};
  GDBSetUseInside(1);
  EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_RADIUS, &inside, 1.0), (std::vector<int>{4}));

  EXPECT_EQ(GDBFindNearestVertex(layer_, 4, GDBVertex{79, 79, 0}), 2);
  EXPECT_EQ(GDBFindNearestVertex(layer_, 4, GDBVertex{70, 70, 0}), 0);  // first of two equal vertices
  EXPECT_EQ(GDBFindNearestVertex(layer_, 99, GDBVertex{0, 0, 0}), -1);
}

std::vector<std::string> gTrace;
std::vector<std::string> gWarnings;
int gDriverError = 0;

int* TypedQuery(GDBLayer_t*, int* count, const int*, int, int kind, va_list) {
  if (gDriverError) IMPError(gDriverError, IMP_ERROR, "driver query %d failed", kind);
  int* ids = static_cast<int*>(std::malloc(sizeof(int)));
  ids[0] = 77;
  *count = 1;
  return ids;
}

TEST_F(FindTest, DriverQueriesAndTrappedErrors) {
  GDBInfo_s driver = *layer_->psInfo;
  driver.Caps.TypedQueryPushDown = 1;
  driver.TypedQuery = TypedQuery;
  GDBInfo_s* saved = layer_->psInfo;
  layer_->psInfo = &driver;
  GDBEnsureLayerCaches(layer_);
  InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
  const GDBVertex mid = {50, 50, 0};
  int n = 0;
  gDriverError = 0;
  EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_NEAREST, &mid), (std::vector<int>{77}));
  gDriverError = 201;  // the driver cannot: the generic search answers
  EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_NEAREST, &mid), (std::vector<int>{2}));
  EXPECT_TRUE(gWarnings.empty());
  gDriverError = 55;
  EXPECT_EQ(GDBQueryLayer(layer_, &n, nullptr, 0, GDB_SEARCH_NEAREST, &mid), nullptr);
  ASSERT_EQ(gWarnings.size(), 1u);
  EXPECT_NE(gWarnings[0].find("driver query 1 failed"), std::string::npos);
  PopIMPWarningHandler();
  layer_->psInfo = saved;

  // An error in the search itself is traced, never passed on.
  gTrace.clear();
  DebugHandler former = InstallDebugHandler([](const char* text) { gTrace.push_back(text); });
  int former_mode = DebugON();
  n = 5;
  EXPECT_EQ(GDBQueryLayer(layer_, &n, nullptr, 0, GDB_SEARCH_QUERY, "(Value = "), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(gTrace.empty());
  if (!former_mode) DebugOFF();
  InstallDebugHandler(former);
  // A good query runs through the same search.
  SegmentOf(layer_).shapes[5]->pasRecord[0].i = 3;
  EXPECT_EQ(QUERY(nullptr, 0, GDB_SEARCH_QUERY, "Value = 3"), (std::vector<int>{5}));
}

// Rectangle and polygon searches of a layer with a quadtree take their
// candidates from the boxes it keeps; they must find what the shape by
// shape walk of GDBFindFirst/GDBFindNext finds, in its order, and what a
// layer without a quadtree finds. Crowded corners give nodes of many ids;
// shapes on the middle lines sit at the root.
class BoxSearchTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    gNextFields = {{"Value", GDB_FIELD_INTEGER}};
    layer_ = GDBGetLayer(Open("VEC:boxes"), 1);
    ASSERT_NE(layer_, nullptr);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> corner(0, 6), far(0, 99), size(0, 0.5);
    int id = 0;
    for (; id < 300; ++id) {
      const double x = corner(random), y = corner(random), w = size(random), h = size(random);
      if (id % 3 == 0) Seed(layer_, id, {{x, y, 0}});
      if (id % 3 == 1) Seed(layer_, id, {{x, y, 0}, {x + w, y + h, 0}});
      if (id % 3 == 2) Seed(layer_, id, {{x, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}, {x + w, y, 0}, {x, y, 0}});
    }
    for (; id < 400; ++id) {
      const double v = far(random);
      Seed(layer_, id,
           id % 2 ? std::vector<GDBVertex>{{49.5, v, 0}, {50.5, v + 1, 0}}
                  : std::vector<GDBVertex>{{v, 49.75, 0}, {v + 0.25, 50.25, 0}});
    }
    Seed(layer_, id++, {{0.1, 0.1, 0}, {0.3, 0.1, 0}});  // a float cannot hold 0.1 or 0.3
    Seed(layer_, id++, {{0, 0, 0}, {100, 100, 0}});
    GDBEnquadLayer(layer_);
    ASSERT_NE(layer_->psQuadTree, nullptr);
  }
  void TearDown() override {
    GDBSetUseBoundary(1);
    GDBSetWhollyWithin(0);
    VectorTest::TearDown();
  }
  struct Search {
    int type;
    GDBVertex a, b;  // the corners, or the lower left and upper right of a diamond
  };
  std::vector<int> Walked(const Search& s) {
    std::vector<GDBVertex> diamond = Diamond(s);
    GDBSearchCriteria* c = s.type == GDB_SEARCH_RECTANGLE
                               ? GDBSetSearchCriteria(layer_, s.type, &s.a, &s.b)
                               : GDBSetSearchCriteria(layer_, s.type, diamond.data(), static_cast<int>(diamond.size()));
    std::vector<int> ids;
    for (int id = GDBFindFirst(c, nullptr, 0); id != -1; id = GDBFindNext(c, nullptr, 0)) ids.push_back(id);
    GDBReleaseCriteria(c);
    return ids;
  }
  std::vector<int> Queried(const Search& s, const int* candidates = nullptr, int count = 0) {
    std::vector<GDBVertex> diamond = Diamond(s);
    int n = 0;
    int* ids = s.type == GDB_SEARCH_RECTANGLE ? GDBQueryLayer(layer_, &n, candidates, count, s.type, &s.a, &s.b)
                                              : GDBQueryLayer(layer_, &n, candidates, count, s.type, diamond.data(),
                                                              static_cast<int>(diamond.size()));
    return Ids(ids, ids ? n : 0);
  }
  static std::vector<GDBVertex> Diamond(const Search& s) {
    const double mx = (s.a.x + s.b.x) / 2, my = (s.a.y + s.b.y) / 2;
    return {{s.a.x, my, 0}, {mx, s.b.y, 0}, {s.b.x, my, 0}, {mx, s.a.y, 0}, {s.a.x, my, 0}};
  }
  // Every search answers as the walk does and as the layer does without
  // its quadtree (which answers in id order).
  void Check(const std::vector<Search>& searches, const char* when) {
    std::vector<std::vector<int>> answers;
    for (const Search& s : searches) {
      SCOPED_TRACE(::testing::Message() << when << ": type " << s.type << " " << s.a.x << "," << s.a.y << " " << s.b.x
                                        << "," << s.b.y);
      const std::vector<int> walked = Walked(s);
      // Three times: a node is packed only after a few searches.
      for (int pass = 0; pass < 3; ++pass) ASSERT_EQ(Queried(s), walked);
      answers.push_back(walked);
    }
    GDBQuadTree* tree = layer_->psQuadTree;
    layer_->psQuadTree = nullptr;
    for (size_t k = 0; k < searches.size(); ++k) {
      std::vector<int> plain = Queried(searches[k]), sorted = answers[k];
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(plain, sorted) << when << ": search " << k;
    }
    layer_->psQuadTree = tree;
  }
  GDBLayer_t* layer_ = nullptr;
};

TEST_F(BoxSearchTest, BoxSearchesFindWhatTheWalkFinds) {
  const double justAbove = std::nextafter(0.3, 1.0), justBelow = std::nextafter(0.1, 0.0);
  std::vector<Search> searches = {
      {GDB_SEARCH_RECTANGLE, {0.3, 0.05, 0}, {1, 1, 0}},               // touches the short line's end
      {GDB_SEARCH_RECTANGLE, {justAbove, 0.05, 0}, {1, 1, 0}},         // just past it
      {GDB_SEARCH_RECTANGLE, {0, 0, 0}, {justBelow, justBelow, 0}},    // just short of it
      {GDB_SEARCH_RECTANGLE, {0.2, 0.1, 0}, {0.2, 0.1, 0}},            // a point on it
      {GDB_SEARCH_RECTANGLE, {2, -1, 0}, {2, 10, 0}},                  // no width
      {GDB_SEARCH_RECTANGLE, {49.9, 0, 0}, {50.1, 100, 0}},            // along the middle
      {GDB_SEARCH_RECTANGLE, {-1e300, -1e300, 0}, {1e300, 1e300, 0}},  // beyond a float's range
      {GDB_SEARCH_RECTANGLE, {200, 200, 0}, {300, 300, 0}},            // off the layer
      {GDB_SEARCH_POLYGON, {0, 0, 0}, {6, 6, 0}},
      {GDB_SEARCH_POLYGON, {1, 1, 0}, {3, 2, 0}},
      {GDB_SEARCH_POLYGON_TOUCH, {0.5, 0.5, 0}, {5, 5, 0}},
  };
  std::mt19937 random(5);
  std::uniform_real_distribution<double> where(-1, 7), size(0, 3);
  for (int k = 0; k < 30; ++k) {
    const double x = where(random), y = where(random);
    const int type = k % 3 == 0 ? GDB_SEARCH_POLYGON : GDB_SEARCH_RECTANGLE;
    searches.push_back({type, {x, y, 0}, {x + size(random), y + size(random), 0}});
  }
  Check(searches, "as seeded");
  GDBSetUseBoundary(0);
  GDBSetWhollyWithin(1);
  Check(searches, "wholly within, without boundary");
  GDBSetUseBoundary(1);
  GDBSetWhollyWithin(0);

  // Edits between searches: shapes mirrored across the crowded corner
  // (most stay in their node), then shapes moved far and deleted; the
  // boxes follow them.
  std::uniform_int_distribution<int> pick(0, 299);
  auto edit = [&](bool within) {
    for (int k = 0; k < 20; ++k) {
      const int id = pick(random);
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer_, id, &count);
      if (!v || count == 0) continue;
      std::vector<GDBVertex> moved(v, v + count);
      for (GDBVertex& p : moved) p.x = within ? 6 - p.x : p.x + 60;
      if (!within && k % 2)
        GDBDeleteShape(layer_, id);
      else
        GDBSetVertices(layer_, id, count, moved.data());
    }
  };
  edit(true);
  Check(searches, "after moves within the corner");
  edit(false);
  Check(searches, "after moves out and deletions");

  // Candidates still limit what is tested, in the walk's order.
  const Search s = {GDB_SEARCH_RECTANGLE, {0, 0, 0}, {6, 6, 0}};
  std::vector<int> all = Walked(s), some;
  for (size_t k = 0; k < all.size(); k += 3) some.push_back(all[k]);
  std::vector<int> candidates(some.rbegin(), some.rend());
  candidates.push_back(399);  // on the middle line, outside the rectangle
  EXPECT_EQ(Queried(s, candidates.data(), static_cast<int>(candidates.size())), some);
}

class NearestAreaTest : public TopoTest {};

TEST_F(NearestAreaTest, NearestAreaIsTheAreaHoldingThePoint) {
  Topo t = Make(true);
  // Area 0: a square with a hole that is area 1; arc 2 has no area at all.
  Arc(t, 0, {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {0, 0, 0}}, 0, 0, -1, 0);
  Arc(t, 1, {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}, {20, 20, 0}}, 1, 1, 1, 0);
  Arc(t, 2, {{200, 0, 0}, {210, 0, 0}}, 2, 3, -1, -1);
  PutList(t.areas, 0, {0, -1, 1});
  PutList(t.areas, 1, {1});
  ASSERT_EQ(GDBLinkTopoLayers(t.arcs, t.nodes, t.areas), 1);
  struct Case {
    GDBVertex point;
    int area;
  } cases[] = {
      {{10, 10, 0}, 0},   // nearest arc 0: only its right area is set and holds the point
      {{50, 50, 0}, 1},   // nearest arc 1: its left area holds the point
      {{15, 50, 0}, 0},   // nearest arc 1, but the point lies in its right area
      {{205, 1, 0}, -1},  // an arc without areas gives none
  };
  for (const Case& c : cases) {
    GDBSearchCriteria* criteria = GDBSetSearchCriteria(t.areas, GDB_SEARCH_NEAREST_AREA, &c.point);
    EXPECT_EQ(GDBFindFirst(criteria, nullptr, 0), c.area) << c.point.x << "," << c.point.y;
    EXPECT_EQ(GDBFindNext(criteria, nullptr, 0), -1);
    GDBReleaseCriteria(criteria);
  }
}

TEST(LayerGeometry, ClipVectorKeepsThePartInside) {
  struct Case {
    double x1, y1, x2, y2;
    int inside;
    double cx1, cy1, cx2, cy2;
  } cases[] = {
      {-5, 5, 15, 5, 1, 0, 5, 10, 5},       // crosses both sides
      {2, 2, 3, 3, 1, 2, 2, 3, 3},          // wholly inside
      {-5, -5, -1, 20, 0, -5, -5, -1, 20},  // left of the box
      {-5, 5, 5, 15, 1, 0, 10, 0, 10},      // touches the corner only
      {0, 0, 10, 0, 1, 0, 0, 10, 0},        // on the lower edge: kept whole
      {10, 2, 10, 8, 1, 10, 2, 10, 8},      // on the right edge
      {-5, -5, 15, 15, 1, 0, 0, 10, 10},    // diagonal through: cut at both ends
      {-3, 8, 7, 18, 0, -3, 8, 7, 18},      // passes outside the upper-left corner
      {12, -4, 16, 2, 0, 12, -4, 16, 2},    // passes outside the lower-right corner
  };
  for (const Case& c : cases) {
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(ClipVector(&x1, &y1, &x2, &y2, 0, 10, 0, 10), c.inside);
    EXPECT_DOUBLE_EQ(x1, c.cx1);
    EXPECT_DOUBLE_EQ(y1, c.cy1);
    EXPECT_DOUBLE_EQ(x2, c.cx2);
    EXPECT_DOUBLE_EQ(y2, c.cy2);
  }
  double x1 = 1, y1 = 1, x2 = 2, y2 = 2;
  EXPECT_EQ(ClipVector(&x1, &y1, &x2, &y2, 10, 0, 0, 10), 0);  // inverted rectangle
  // A rectangle of no width or no height holds no part of any segment.
  x1 = 5, y1 = 0, x2 = 5, y2 = 10;
  EXPECT_EQ(ClipVector(&x1, &y1, &x2, &y2, 5, 5, 0, 10), 0);
  EXPECT_EQ(ClipVector(&x1, &y1, &x2, &y2, 0, 10, 3, 3), 0);
  EXPECT_EQ(x1, 5);
  EXPECT_EQ(y2, 10);
}

TEST(LayerGeometry, Clip3DVectorFollowsZToTheCut) {
  struct Case {
    double p[6];
    double xmin, xmax, ymin, ymax;
    int inside;
    double q[6];
  } cases[] = {
      {{-1, 0, 0, 1, 0, 10}, 0, 2, -1, 1, 1, {0, 0, 5, 1, 0, 10}},
      {{0, -4, 0, 0, 4, 8}, -1, 1, -2, 2, 1, {0, -2, 2, 0, 2, 6}},   // cut below and above
      {{3, 5, 1, 1, 1, 3}, 0, 2, 0, 4, 1, {2, 3, 2, 1, 1, 3}},       // first point above, then right
      {{-3, 0, 0, -1, 0, 1}, 0, 2, -1, 1, 0, {-3, 0, 0, -1, 0, 1}},  // wholly left
      {{0, 5, 0, 2, 6, 0}, 0, 2, -1, 1, 0, {0, 5, 0, 2, 6, 0}},      // wholly above
  };
  for (const Case& c : cases) {
    double v[6];
    std::copy(c.p, c.p + 6, v);
    EXPECT_EQ(Clip3DVector(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], c.xmin, c.xmax, c.ymin, c.ymax), c.inside);
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(v[k], c.q[k]) << k;
  }
}

}  // namespace

}  // namespace findquery_test
