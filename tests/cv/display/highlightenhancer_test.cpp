/*
 * Checks how selected shapes and raster cells are highlighted under different selection
 * preferences. The vector tests draw a shape into a small memory raster and read its green plane;
 * the raster tests ask for the colour and the hatch cell, and render a tile through that cell.
 * Enhancers take their preferences at construction or on an announced change, so the order of
 * WPrefSet and construction matters. The preference store, the find-file hook and the hatch
 * pattern outlive a single object, hence the frees, restores and inner scopes.
 */
#include "cv/display/vectorhighlightenhancer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../../base/omxrst/memraster.h"
#include "../../base/render/renderers/byterender_testutil.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/repbuilders.h"
#include "base/xom/omxcolor.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/rst.h"
#include "eventlog.h"
#include "gearkit/wpref.h"

namespace highlightenhancer_test {

namespace {

using memraster::MemRaster;

constexpr int kSize = 40;

// Reads plane 1, whose rows are pixWidth bytes apart. The highlight is pure green by default, so a
// nonzero value means that the highlight reached the pixel.
uint8_t Green(const MemRaster& r, int x, int y) { return r.vds->planes[1][x + y * r.vds->pixWidth]; }

// Selection preferences from an empty store, and a style table whose
// symbol file holds symbol 1, a 6 x 6 square ring about its origin.
class HighlightEnhancerTest : public testing::Test {
 protected:
  // Starts by emptying the preference store, so that nothing set by an earlier test leaks in. A
  // failed assertion here skips the test body but not TearDown().
  void SetUp() override {
    WPrefFree();
    ARTInitSystem();
    MRYRegister();
    table = new RST(1, "Points", 0);
    if (!table->GetGroupById(0)) table->CreateGroup("Group", 0, 0);
    ARTStyleList_t* list = table->GetREPStyleList();
    ASSERT_EQ(ARTCreateSymbolDataSet(list, "highlightsyms", GDB_FORMAT_MEMORY), 1);
    GDBLayer_t* symbols = list->symbols[0].layer;
    // The first vertex is repeated at the end to close the ring.
    const GDBVertex ring[5] = {{-3, -3, 0}, {3, -3, 0}, {3, 3, 0}, {-3, 3, 0}, {-3, -3, 0}};
    const int32_t shape = GDBCreateShape(symbols, -1);
    GDBSetVertices(symbols, shape, 5, ring);
    ASSERT_NE(ARTSetSymbolUsingIndex(list, 1, "square", &shape, 1, 0), 0);
    fp = GDBCreate(GDB_FORMAT_MEMORY, "selected", 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    layer = GDBCreateLayer(fp, "L", "D", "");
  }
  // fp may still be null if SetUp() stopped early. The symbol data set is closed through the
  // table's style list, so this has to come before the table is destroyed.
  void TearDown() override {
    if (fp) GDBClose(fp);
    ARTCloseSymbolDataSetUsingIndex(table->GetREPStyleList(), 0);
    table->DestroyNow();
    WPrefFree();
  }
  int32_t AddShape(const GDBVertex* vertices, int count) {
    const int32_t id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, count, vertices);
    return id;
  }
  // The pixels of a line drawn at the distance about (20, 20).
  static bool Ring(const MemRaster& r, int d) {
    // Samples only the four points straight left, right, above and below the centre; for d = 3
    // these are (17, 20), (23, 20), (20, 17) and (20, 23).
    return Green(r, 20 - d, 20) && Green(r, 20 + d, 20) && Green(r, 20, 20 - d) && Green(r, 20, 20 + d);
  }

  RST* table = nullptr;
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
};

// A polygon fills at the opacity in the fill pass and outlines in the
// outline pass; without a fill colour it is only outlined.
TEST_F(HighlightEnhancerTest, PolygonsFillThenOutline) {
  const GDBVertex square[5] = {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}, {10, 30, 0}, {10, 10, 0}};
  TYRNHighlightItem item;
  item.layer = layer;
  item.shapeId = AddShape(square, 5);
  struct Case {
    const char* fillSet;
    bool filled;
  };
  for (const Case& c : {Case{"True", true}, Case{nullptr, false}}) {
    SCOPED_TRACE(c.fillSet ? c.fillSet : "fill unset");
    // Drops the previous case's settings; otherwise a fill colour set there would still hold in
    // the unset case.
    WPrefFree();
    WPrefSet("PolygonSelectionOpacity", "40");
    if (c.fillSet) WPrefSet("PolygonSelectionFillColorSet", c.fillSet);
    TYRNVectorHighlightEnhancer enhancer(nullptr, "VECTOR_HIGHLIGHT", nullptr);
    MemRaster r(kSize, kSize);
    r.vds->speed |= OMX_SPEED_PATTERN;
    // Kept to show that without a fill colour the device's transparency is left as it was.
    const double opaque = r.vds->transparency;
    enhancer.SetDrawingPass(0);
    enhancer.DrawSelectedShape(square, 5, item, r.vds, TYRNHighlightPlacement{});
    EXPECT_EQ(Green(r, 20, 20) != 0, c.filled) << "inside after the fill pass";
    // The preference is an opacity in percent while the device holds a transparency: 40 gives 1 -
    // 40 / 100 = 0.6.
    EXPECT_EQ(r.vds->transparency, c.fillSet ? 0.6 : opaque);
    // The second pass draws on the same raster, so the inside keeps whatever the fill pass put
    // there.
    enhancer.SetDrawingPass(1);
    enhancer.DrawSelectedShape(square, 5, item, r.vds, TYRNHighlightPlacement{});
    // Column 10 is the square's left edge, halfway down.
    EXPECT_EQ(Green(r, 10, 20), 255) << "the outline";
    EXPECT_EQ(Green(r, 20, 20) != 0, c.filled) << "the outline pass leaves the inside";
  }
}

// A point drawn by a symbol part shows the symbol's outline; the square
// about the point comes only with "PointSelectionHighlightPoint".
TEST_F(HighlightEnhancerTest, SymbolPointsShowTheirOutlineAndTheSquareOnlyWhenAsked) {
  ARTSymbolStruct_t symbol{1, nullptr};
  // The part's own colour has no green, so green around the point can come only from the
  // highlight.
  OMXColor2_t black{};
  black.space = OMX_RGB;
  ARTStyle_t* style = ARTBuildStyle("point", 1, 0, 0, nullptr);
  ARTAddPart(style, REPCreatePointSymbolPart(1, &black, 1, &symbol, 0));
  const GDBVertex ground{20, 20, 0};
  TYRNHighlightItem item;
  item.layer = layer;
  item.shapeId = AddShape(&ground, 1);
  item.style = style;
  item.part = 0;
  item.table = table;
  TYRNHighlightPlacement placement;
  placement.height = kSize;
  // With kSize 40 the flipped row is 40 - 20 = 20, so the device point has the same numbers as the
  // ground point and Ring() can look about (20, 20).
  const GDBVertex device{20, kSize - 20, 0};
  struct Case {
    const char* highlightPoint;
    bool square;
  };
  for (const Case& c : {Case{"False", false}, Case{"True", true}}) {
    SCOPED_TRACE(c.highlightPoint);
    WPrefFree();
    WPrefSet("PointSelectionHighlightVertices", "True");
    WPrefSet("PointSelectionHighlightPoint", c.highlightPoint);
    TYRNVectorHighlightEnhancer enhancer(nullptr, "VECTOR_HIGHLIGHT", nullptr);
    MemRaster r(kSize, kSize);
    enhancer.DrawSelectedShape(&device, 1, item, r.vds, placement);
    // The symbol's sides lie 3 units from its origin, which here come out as 3 pixels.
    EXPECT_TRUE(Ring(r, 3)) << "the symbol's outline";
    EXPECT_EQ(Ring(r, 5), c.square) << "the square 5 pixels about the point";
    EXPECT_FALSE(Green(r, 20, 20)) << "the point itself is not filled";
  }
  ARTDestroyStyle(style);
}

// A preference change announced on the map reloads the enhancer, which
// passes the announcement on to its renderer.
TEST_F(HighlightEnhancerTest, APreferenceChangeOnTheMapReloads) {
  const GDBVertex line[2] = {{5, 20, 0}, {35, 20, 0}};
  TYRNHighlightItem item;
  item.layer = layer;
  item.shapeId = AddShape(line, 2);
  auto* map = new TYRNObject(nullptr, "Map");
  auto* enhancer = new TYRNVectorHighlightEnhancer(nullptr, "VECTOR_HIGHLIGHT", map);
  ModelEventLog passedOn;
  // The log listens to the enhancer and not to the map, so the count below shows that the event
  // was passed on.
  passedOn.Watch(enhancer, JSelectionPreferenceChangeEvent::Code);
  // Set after construction on purpose: the enhancer must go on using the old colour until the
  // change is announced.
  WPrefSet("LineSelectionColorSet", "False");
  {
    MemRaster r(kSize, kSize);
    enhancer->DrawSelectedShape(line, 2, item, r.vds, TYRNHighlightPlacement{});
    EXPECT_EQ(Green(r, 20, 20), 255) << "the colour read at construction";
  }
  map->SendEvent(new JSelectionPreferenceChangeEvent(map));
  Pump();
  EXPECT_EQ(passedOn.Count(JSelectionPreferenceChangeEvent::Code), 1);
  // A fresh raster, as the line drawn earlier would hide that nothing is drawn now.
  MemRaster r(kSize, kSize);
  enhancer->DrawSelectedShape(line, 2, item, r.vds, TYRNHighlightPlacement{});
  EXPECT_EQ(Green(r, 20, 20), 0) << "the line colour is off now";
  enhancer->DestroyNow();
  map->DestroyNow();
  Pump();
}

// The raster highlight is the plain colour without a hatch file, and the
// hatch file's symbol cell with one.
TEST_F(HighlightEnhancerTest, RasterHighlightIsSolidWithoutAHatchFile) {
  {
    TYRNRasterHighlightEnhancer enhancer(nullptr, "RASTER_HIGHLIGHT", nullptr);
    // Starts at 1 in every channel, so that the zeros expected for red and blue must really have
    // been written.
    unsigned char rgb[3] = {1, 1, 1};
    ASSERT_EQ(enhancer.GetRGBColor(&rgb[0], &rgb[1], &rgb[2]), 1);
    // The length is given explicitly because the first byte is zero and would otherwise end the
    // string at once.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rgb), 3), std::string("\x00\xff\x00", 3));
    // The -1 shows that the width is set to 0 even when no pattern is returned.
    int w = -1, h = -1;
    EXPECT_EQ(TYRNRasterHighlightEnhancer::GetPattern(&w, &h), nullptr);
    EXPECT_EQ(w, 0);
  }
  // The hatch file is found among the configuration files by its name.
  IMPFindFileFunc saved = IMPOverrideFindFileFunc([](const char*, const char* name) -> char* {
    // Other names get null, which is what makes "missing.sym" a missing file further down.
    return std::strcmp(name, "highlightsyms") == 0 ? strdup(name) : nullptr;
  });
  WPrefSet("RasterSelectionHatchesFile", "highlightsyms");
  WPrefSet("RasterSelectionHatches", "1");
  WPrefSet("RasterSelectionSize", "2");
  {
    // The pattern is read through a static method but lasts only as long as an enhancer does, so
    // the inner scope ends this one before the next check.
    TYRNRasterHighlightEnhancer enhancer(nullptr, "RASTER_HIGHLIGHT", nullptr);
    int w = 0, h = 0;
    const unsigned char* bits = TYRNRasterHighlightEnhancer::GetPattern(&w, &h);
    ASSERT_NE(bits, nullptr);
    EXPECT_GT(w, 1);
    EXPECT_GT(h, 1);
  }
  int w = -1, h = -1;
  EXPECT_EQ(TYRNRasterHighlightEnhancer::GetPattern(&w, &h), nullptr) << "gone with the last enhancer";
  // The hatch number and size stay set from before; only the file is changed.
  WPrefSet("RasterSelectionHatchesFile", "missing.sym");
  {
    TYRNRasterHighlightEnhancer enhancer(nullptr, "RASTER_HIGHLIGHT", nullptr);
    EXPECT_EQ(TYRNRasterHighlightEnhancer::GetPattern(&w, &h), nullptr) << "a missing hatch file stays solid";
  }
  // The override is global, so the former function is put back for later tests.
  IMPOverrideFindFileFunc(saved);
}

// With a hatch the raster highlight paints only the pixels whose cell bit
// is set.
using bytetest::kH;
using bytetest::kPixels;
using bytetest::kW;
class HatchTest : public bytetest::ByteRenderTest {};

TEST_F(HatchTest, TheRasterHighlightPaintsTheHatchCellOnly) {
  WPrefFree();
  ARTInitSystem();
  MRYRegister();
  auto* table = new RST(1, "Hatch", 0);
  ARTStyleList_t* list = table->GetREPStyleList();
  ASSERT_EQ(ARTCreateSymbolDataSet(list, "hatchcell", GDB_FORMAT_MEMORY), 1);
  GDBLayer_t* symbols = list->symbols[0].layer;
  const GDBVertex corner[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  // A lone vertex that stretches the symbol's extents to 2 x 2, twice the side of the square in
  // its corner.
  const GDBVertex far[1] = {{2, 2, 0}};
  const int32_t shapes[2] = {GDBCreateShape(symbols, -1), GDBCreateShape(symbols, -1)};
  GDBSetVertices(symbols, shapes[0], 5, corner);
  GDBSetVertices(symbols, shapes[1], 1, far);
  ASSERT_NE(ARTSetSymbolUsingIndex(list, 1, "corner", shapes, 2, 0), 0);
  IMPFindFileFunc saved = IMPOverrideFindFileFunc([](const char*, const char* name) -> char* {
    return std::strcmp(name, "hatchcell") == 0 ? strdup(name) : nullptr;
  });
  WPrefSet("RasterSelectionHatchesFile", "hatchcell");
  WPrefSet("RasterSelectionHatches", "1");
  WPrefSet("RasterSelectionSize", "4");
  auto* parent = new TYRNObject(nullptr, "Highlight");
  // No pointer is kept; the enhancer is left to its parent, which has to outlive the rendering
  // because the pattern goes with the last enhancer.
  new TYRNRasterHighlightEnhancer(parent, "RASTER_HIGHLIGHT", nullptr);
  int w = 0, h = 0;
  const unsigned char* cell = TYRNRasterHighlightEnhancer::GetPattern(&w, &h);
  ASSERT_NE(cell, nullptr);
  // Pixel 7 holds 2 and the others 3. Only 3 is flagged as selected below, so pixel 7 must stay
  // blank whatever its cell bit says.
  TYRNTileLayer* in = Input(1, [](int i) { return i == 7 ? 2 : 3; });
  TYRNTile* out[3];
  for (TYRNTile*& o : out) {
    o = Ready(MakeLayer(kW, kH, 1, kW, 3, 0, "Out", kH));
    std::memset(o->GetDataRef(), 0, kPixels);
  }
  int flags[256] = {};
  flags[3] = 1;
  auto* render = new TYRNHighlight_8U(parent, "Highlight_8U", nullptr);
  render->SetSelection(flags, 256, nullptr);
  const XOMRect rect(0, 0, kW, kH);
  render->RenderOutput(out[0], out[1], out[2], TileOf(in), nullptr, nullptr, &rect);
  std::string painted, expected;
  for (int i = 0; i < kPixels; ++i) {
    // The cell repeats across the tile, and its bits are packed without row padding, lowest bit
    // first. In a cell 4 wide, column 5 of row 1 gives n = 1 + 1 * 4 = 5, which is bit 5 of byte
    // 0; n = 10 would be bit 2 of byte 1.
    const int n = (i % kW) % w + ((i / kW) % h) * w;
    expected += i != 7 && ((cell[n >> 3] >> (n & 7)) & 1) ? '#' : '.';
    painted += out[1]->GetDataRef()[i] == 255 ? '#' : '.';
  }
  EXPECT_EQ(painted, expected);
  // Guards against a blank cell, with which two empty pictures would compare equal.
  EXPECT_NE(expected.find('#'), std::string::npos);
  EXPECT_NE(expected.find('.'), std::string::npos);
  render->DestroyNow();
  parent->DestroyNow();
  IMPOverrideFindFileFunc(saved);
  // Closed by way of the table's style list, so before the table goes.
  ARTCloseSymbolDataSetUsingIndex(list, 0);
  table->DestroyNow();
  WPrefFree();
}

}  // namespace

}  // namespace highlightenhancer_test
