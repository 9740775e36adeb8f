// Minimum-area elimination on whole-polygon and styled polygon layers:
// ring areas, the kept and removed shapes and rings, and the whole
// polygons written to a plain output.
#include "base/vector/analysis/minarea.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "wholepolys.h"

namespace minarea_test {

namespace {

using wholepolys::Ring;
using wholepolys::Square;

// Polygons go into a fresh in-memory layer through Add, the elimination runs on that layer, and
// Ids reads back what is left in layer order. With a null output the input layer itself is
// thinned; with an output layer the kept shapes land there. In both cases the layer to be written
// gets its writable flag just before the run. The ring area test is apart from this: it builds
// bare vertex arrays and calls the two area functions directly.
class MinAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "minarea", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    in_ = GDBCreateLayer(fp_, "Polygons", "", "");
    GDBAddField(in_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    GDBAddField(in_, "REPCode", GDB_FIELD_INTEGER, nullptr);
    GDBSetLayerType(in_, GDB_LTYPE_WHOLE_POLYGONS);
  }
  void TearDown() override { GDBClose(fp_); }
  // The code is set after the polygon is stored, since it needs the new id. It only matters to the
  // styled run, which matches it to a style's code.
  int Add(const std::vector<Ring>& rings, int code = 0) {
    const int id = wholepolys::AddPolygon(in_, rings);
    GDBSetRepCode(in_, id, code);
    return id;
  }
  std::vector<int> Ids(GDBLayer_t* layer) {
    std::vector<int> ids;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
    return ids;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* in_ = nullptr;
};

TEST_F(MinAreaTest, RingAreasAndTheirCloseTest) {
  struct Case {
    const char* what;
    std::vector<GDBVertex> ring;
    double area, topoArea;
  };
  // The three rings are the same 2 x 2 square and differ only in the last vertex. A gap of 1e-11
  // still gives 4 from both functions; at 1e-10 GetAreaSize answers -1 while GetAreaSizeTopo still
  // gives 4. The gap lies along the bottom edge, so it encloses no area of its own.
  const Case cases[] = {
      {"a closed square", {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}}, 4, 4},
      {"ends 1e-11 apart: closed", {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {1e-11, 0, 0}}, 4, 4},
      {"ends 1e-10 apart: not a closed shape", {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {1e-10, 0, 0}}, -1, 4},
  };
  for (const Case& c : cases) {
    for (int topo = 0; topo < 2; ++topo) {
      GDBShape shape{static_cast<GDBVertex*>(malloc(sizeof(GDBVertex) * c.ring.size())),
                     static_cast<int32_t>(c.ring.size()), nullptr};
      std::copy(c.ring.begin(), c.ring.end(), shape.pasVertices);
      const double got = topo ? GetAreaSizeTopo(3, &shape) : GetAreaSize(3, &shape);
      EXPECT_NEAR(got, topo ? c.topoArea : c.area, 1e-9) << c.what;
      free(shape.pasVertices);
    }
  }
  EXPECT_EQ(GetAreaSize(-1, nullptr), -1);
}

TEST_F(MinAreaTest, InPlaceSmallPolygonsAndRingsGoAndTheMinimumStays) {
  // The outer rings measure 1, 4 and 100 against a minimum of 4. The test is strict: an area equal
  // to the minimum stays.
  const int small = Add({Square(0, 0, 1)});
  const int exact = Add({Square(5, 0, 2)});  // area 4, the minimum
  const int holed = Add({Square(10, 0, 10), Square(11, 1, 1), Square(13, 3, 3)});
  in_->nFlags |= GDB_LAYER_WRITABLE;
  // A null output asks for the in-place run, and the layer returned is the one that was written.
  ASSERT_EQ(GDBMinAreaLayerTopo(in_, 0, 0, nullptr, 0, 1, 4), in_);
  EXPECT_EQ(Ids(in_), (std::vector<int>{exact, holed}));
  (void)small;
  EXPECT_EQ(GDBGetRingCount(in_, GDBGetShapeRef(in_, holed), nullptr), 2) << "the 1 x 1 hole goes, the 3 x 3 stays";
}

TEST_F(MinAreaTest, APlainOutputKeepsWholePolygonsWithTheirHoles) {
  Add({Square(0, 0, 1)});
  // The kept polygon is found in the output under its input id, although the smaller one before it
  // was dropped. Its hole has area 1, below the minimum, yet stays here, unlike in the in-place
  // run.
  const int holed = Add({Square(10, 0, 10), Square(11, 1, 1)});
  GDBLayer_t* out = GDBCreateLayer(fp_, "Kept", "", "");
  GDBAddField(out, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  out->nFlags |= GDB_LAYER_WRITABLE;
  ASSERT_EQ(GDBMinAreaLayerTopo(in_, 0, 0, out, 0, 1, 4), out);
  ASSERT_EQ(Ids(out), (std::vector<int>{holed}));
  EXPECT_EQ(GDBGetRingCount(out, GDBGetShapeRef(out, holed), nullptr), 2);
}

TEST_F(MinAreaTest, ShapesOfLineOnlyStylesAreLeftAlone) {
  ARTInitSystem();
  ARTStyleList_t* styles = ARTAllocStyleList();
  ARTStyle_t* area = ARTBuildStyle("area", 1, 0, 0, nullptr);
  // A fill part makes style 1 an area style; style 2 gets nothing but a line part.
  ARTAddPart(area, REPCreatePolygonFillPart(1, nullptr, 100));
  ARTAddStyle(styles, area);
  ARTStyle_t* line = ARTBuildStyle("line", 2, 0, 0, nullptr);
  ARTAddPart(line, REPCreateLineSolidPart(1, nullptr, 0.0, 0, 0, 0.0));
  ARTAddStyle(styles, line);
  // This shape and the next are equal 1 x 1 squares, so only their codes, 1 and 2, can decide
  // which one goes.
  const int smallArea = Add({Square(0, 0, 1)}, 1);
  const int smallLine = Add({Square(5, 0, 1)}, 2);
  const int bigArea = Add({Square(10, 0, 5)}, 1);
  in_->nFlags |= GDB_LAYER_WRITABLE;
  ASSERT_EQ(GDBMinAreaLayer(in_, 0, 0, nullptr, 0, 1, 4, styles), in_);
  EXPECT_EQ(Ids(in_), (std::vector<int>{smallLine, bigArea}));
  (void)smallArea;
  EXPECT_EQ(GDBMinAreaLayer(in_, 0, 0, nullptr, 0, 1, 4, nullptr), nullptr) << "a style list is required";
  ARTDestroyStyleList(styles);
}

}  // namespace

}  // namespace minarea_test
