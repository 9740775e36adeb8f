/*
 * Tests how attributes travel between the area layers of two separately built topologies. Built
 * draws closed squares as arcs and runs the polygon build on them, Name writes a text label into
 * the areas of one topology, and the tests then pair areas across both and copy the labels over.
 * Building has to come before naming, because the areas do not exist until then. A full match
 * returns 1 and a partial match returns 0 while still delivering the pairs it found.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/topo/topoattrs.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/shapes.h"
#include "topofakes.h"

namespace topoattrs_test {

using namespace topofakes;

namespace {

using Line = std::vector<GDBVertex>;

// Five vertices for four corners: the first is repeated to close the ring. The order is up, right,
// down, left, so the inside lies on the right of the arc.
Line Square(double x, double y, double size) {
  return {{x, y, 0}, {x, y + size, 0}, {x + size, y + size, 0}, {x + size, y, 0}, {x, y, 0}};
}

class AreaAttrTest : public TopoTest {
 protected:
  // The running count gives each topology its own file name, so two can be open in one test. Arc
  // ids equal the index in lines, which the tests rely on when they compare ids.
  Topo Built(std::vector<Line> lines) {
    gNextFields = {};
    Topo t;
    t.fp = Open(("VEC:attrs" + std::to_string(++count_)).c_str());
    gData()[t.fp].segments[3];
    t.arcs = GDBGetLayer(t.fp, 1);
    t.nodes = GDBGetLayer(t.fp, 2);
    t.areas = GDBGetLayer(t.fp, 3);
    for (size_t i = 0; i < lines.size(); ++i) Put(t.arcs, static_cast<int>(i), lines[i]);
    EXPECT_EQ(GDBPolig(t.arcs, t.nodes, t.areas, nullptr, nullptr), 2);
    return t;
  }
  // Names each area of the source by the x of its first whole-polygon vertex.
  static void Name(const Topo& t) {
    // The default text is null, so an area that is never named reads back as an empty string
    // through Label.
    GDBField empty;
    empty.s = nullptr;
    GDBAddField(t.areas, "Label", GDB_FIELD_STRING, &empty);
    int field = GDBGetFieldIndex(t.areas, "Label");
    for (int id = GDBGetFirst(t.areas); id != -1; id = GDBGetNext(t.areas, id)) {
      int error = 0;
      // The whole polygon is a separate shape that has to be freed below. With Square(20, 0, 10)
      // its first vertex has x 20, giving the label "x20".
      GDBShape* whole = GDBGetWholePolygon(t.areas, id, nullptr, 1, &error);
      GDBField value;
      std::string text = "x" + std::to_string(static_cast<int>(whole->pasVertices[0].x));
      value.s = const_cast<char*>(text.c_str());
      GDBSetFieldValue(t.areas, id, field, value);
      GDBShapeFree(t.areas, whole);
    }
  }
  static std::string Label(GDBLayer_t* layer, int id) {
    const GDBField* v = GDBGetFieldValue(layer, id, GDBGetFieldIndex(layer, "Label"));
    return v && v->s ? v->s : "";
  }
};

TEST_F(AreaAttrTest, IdenticalTopologiesPairOneToOneAndCopyByName) {
  std::vector<Line> lines = {Square(0, 0, 10), Square(20, 0, 10), Square(40, 0, 5)};
  Topo source = Built(lines), destination = Built(lines);
  Name(source);
  std::vector<ShapeIdRec_tp> pairs;
  ASSERT_EQ(GDBCorrelateTopoAreas(destination.areas, source.areas, pairs), 1);
  ASSERT_EQ(pairs.size(), 3u);
  // The same lines in the same order give the same area ids, so a correct pairing matches equal
  // ids here.
  for (const ShapeIdRec_tp& p : pairs) EXPECT_EQ(p.nIdA, p.nIdB);

  // Taken before the copy, to prove that the destination keeps its own arc lists and sizes and
  // gains just the label.
  std::vector<std::vector<int32_t>> lists;
  std::vector<double> sizes;
  int areaField = GDBGetFieldIndex(destination.areas, "Area");
  for (int id = 0; id < 3; ++id) {
    lists.push_back(List(destination.areas, id));
    sizes.push_back(GDBGetValue(destination.areas, id, areaField));
  }
  ASSERT_EQ(GDBCopyTopoAreaAttributes(source.areas, destination.areas), 1);
  for (int id = 0; id < 3; ++id) {
    EXPECT_EQ(Label(destination.areas, id), Label(source.areas, id));
    EXPECT_EQ(List(destination.areas, id), lists[id]);
    EXPECT_EQ(GDBGetValue(destination.areas, id, areaField), sizes[id]);
  }
  // A suffix of _1 would mean that the source's own topology fields had been added beside the
  // destination's.
  EXPECT_EQ(GDBGetFieldIndex(destination.areas, "ArcIdList_1"), -1);
  EXPECT_EQ(GDBGetFieldIndex(destination.areas, "Area_1"), -1);

  // Indexed by source field, with the destination field as the value. Passing null instead asks
  // for the result alone.
  int map[8];
  EXPECT_EQ(GDBGetSchemaMapping(source.areas, destination.areas, nullptr), 1);
  EXPECT_EQ(GDBGetSchemaMapping(source.areas, destination.areas, map), 1);
  EXPECT_EQ(map[GDBGetFieldIndex(source.areas, "Label")], GDBGetFieldIndex(destination.areas, "Label"));
}

TEST_F(AreaAttrTest, AnAreaOutsideEveryOtherStaysUnmatchedWhileTheRestPair) {
  Topo a = Built({Square(0, 0, 10), Square(100, 100, 10)});
  Topo b = Built({Square(0, 0, 10)});
  std::vector<ShapeIdRec_tp> pairs;
  // The square at (100, 100) has no partner in b, so the result is 0, but the pair for the first
  // square is still recorded.
  EXPECT_EQ(GDBCorrelateTopoAreas(a.areas, b.areas, pairs), 0);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].nIdA, Int(a.arcs, 0, "RightAreaId"));
  Name(b);
  EXPECT_EQ(GDBCopyTopoAreaAttributes(b.areas, a.areas), 0);
  EXPECT_EQ(Label(a.areas, pairs[0].nIdA), "x0");

  // Extents of what a query picks; nothing picked leaves them alone.
  GDBVertex lo = {-1, -1, -1}, hi = {-1, -1, -1};
  // Writable arrays, since the query parameter is not const.
  char none[] = "Label = \"nothing\"";
  EXPECT_EQ(GDBCalcExtentsWithQuerry(b.areas, lo, hi, none), 0);
  EXPECT_EQ(lo.x, -1);
  char one[] = "Label = \"x0\"";
  ASSERT_EQ(GDBCalcExtentsWithQuerry(b.areas, lo, hi, one), 1);
  // A merge with the starting -1 would have left lo.x at -1, so 0 shows that the extents are
  // replaced.
  EXPECT_EQ(lo.x, 0);
  EXPECT_EQ(hi.y, 10);
}

}  // namespace

}  // namespace topoattrs_test
