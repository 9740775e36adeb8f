#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rstdefault.h"
#include "testsupport.h"
#include "vectorlayerfixture.h"

namespace vectorextents_test {
namespace {

using vectorlayertest::TreeBench;

// The shared table's styles draw no symbol: the box asked for keeps what
// the caller put in, whatever the shape's angle.
TEST(TYRNMapVectorLayer, APointStyleWithoutASymbolLeavesTheBoxAsPassed) {
  IN_FRESH_PROCESS([] {
    TreeBench bench("symbols");
    const GDBVertex ring[] = {{10, 760, 0}, {20, 770, 0}};
    GDBVertex min{-3, -4, 0}, max{5, 6, 0};
    bench.layer->GetPointSymbolBox(ring, 2, bench.corner, &min, &max, nullptr);
    EXPECT_EQ(std::vector<double>({min.x, min.y, max.x, max.y}), std::vector<double>({-3, -4, 5, 6}));
    bench.layer->GetPointSymbolShapeBox(bench.corner, &min, &max, nullptr);
    EXPECT_EQ(std::vector<double>({min.x, min.y, max.x, max.y}), std::vector<double>({-3, -4, 5, 6}));
  });
}

// A symbol data set in memory whose symbol `id` is one line from (0, 0)
// to (w, h), linked into the table under `name`.
void AddLineSymbol(RSTAbstract* table, const char* name, int id, double w, double h) {
  ASSERT_EQ(ARTCreateSymbolDataSet(table->GetREPStyleList(), name, GDB_FORMAT_MEMORY), 1);
  const int index = table->GetSymbolFileIndex(name);
  ASSERT_GE(index, 0);
  GDBLayer_t* symbols = table->GetREPStyleList()->symbols[index].layer;
  const GDBVertex line[] = {{0, 0, 0}, {w, h, 0}};
  const int32_t shape = GDBCreateShape(symbols, -1);
  GDBSetVertices(symbols, shape, 2, line);
  ASSERT_NE(ARTSetSymbolUsingIndex(table->GetREPStyleList(), id, "line", &shape, 1, index), 0);
}

ARTPart_t* SymbolPart(int id, const char* file) {
  static OMXColor2_t black{};
  black.space = OMX_RGB;
  ARTSymbolStruct_t symbol{id, const_cast<char*>(file)};
  return REPCreatePointSymbolPart(1, &black, 1, &symbol, 0);
}

// A point drawn with a 2 x 1 symbol in ground units: turned a quarter to
// the left about its vertex the box stands upright to its left, times the
// area's scale.
TEST(TYRNMapVectorLayer, ATurnedPointSymbolGivesTheBoxOfItsTurnedCorners) {
  IN_FRESH_PROCESS([] {
    TreeBench bench("turned");
    RSTIndirect* table = bench.table;
    REPUnits_t units = table->GetRstUnit();
    units.type = ART_UNITS_GROUND;
    table->SetRstUnit(units);
    AddLineSymbol(table, "pins", 4, 2, 1);
    ARTStyle_t* pin = ARTBuildStyle("pin", 9, 0, 0, nullptr);
    ARTAddPart(pin, SymbolPart(4, "pins"));
    table->AddStyle(pin, "pin", 0);
    GDBAddField(bench.gdb, "Turn", GDB_FIELD_DOUBLE, nullptr);
    GDBSetAngleField(bench.gdb, "Turn");
    const GDBVertex at{100, 200, 0};
    const int point = GDBCreateShape(bench.gdb, -1);
    GDBSetVertices(bench.gdb, point, 1, &at);
    LUTSetRepCode(bench.gdb, point, "pin");
    const double f = bench.area->GetScaleFactor();
    ASSERT_GT(f, 0);
    struct Case {
      double angle;
      std::vector<double> box;  // x min, y min, x max, y max
    } cases[] = {{0, {100, 200, 100 + 2 * f, 200 + f}}, {M_PI / 2, {100 - f, 200, 100, 200 + 2 * f}}};
    for (const Case& c : cases) {
      GDBSetAngle(bench.gdb, point, c.angle);
      GDBVertex min{0, 0, 0}, max{0, 0, 0};
      bench.layer->GetPointSymbolShapeBox(point, &min, &max, nullptr);
      const std::vector<double> got = {min.x, min.y, max.x, max.y};
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.box[i], 1e-9) << c.angle << " " << i;
    }
  });
}

// The default point symbol of 3 x 4 reaches its diagonal, 5, every way
// it may be turned, times the area's scale.
TEST(TYRNMapVectorLayer, ADefaultPointSymbolOfThreeByFourGivesMarginsOfFive) {
  IN_FRESH_PROCESS([] {
    TreeBench bench("margin");
    RSTDefault* table = bench.layer->GetDefaultRST();
    ASSERT_NE(table, nullptr);
    REPUnits_t units = table->GetRstUnit();
    units.type = ART_UNITS_GROUND;
    table->SetRstUnit(units);
    AddLineSymbol(table, "threebyfour", 2, 3, 4);
    ARTStyle_t* point = table->GetStyleById(0);
    ASSERT_NE(point, nullptr);
    while (point->partCount > 0) table->RemovePart(point, point->parts[0], 0);
    table->AddPart(0, SymbolPart(2, "threebyfour"), 0);
    table->SetModifiedFlag(1);
    bench.area->SetScaleFactor(3);
    double x = 0, y = 0;
    ASSERT_NE(bench.layer->GetDefaultSymbolMargin(table, 0, &x, &y), 0);
    EXPECT_NEAR(x, 15, 1e-9);
    EXPECT_NEAR(y, 15, 1e-9);
    EXPECT_EQ(bench.layer->GetDefaultSymbolMargin(bench.table, 0, &x, &y), 0) << "not a default table";
  });
}

}  // namespace
}  // namespace vectorextents_test
