#include "cv/display/thematicrenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../base/render/renderers/byterender_testutil.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/repbuilders.h"
#include "base/render/renderers/pixeloperators.h"
#include "base/render/renderers/renderport.h"
#include "base/xom/omxcolor.h"
#include "base/xom/rect.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/rst.h"
#include "polygonfilefixture.h"

namespace thematicrenderer_test {

namespace {

using namespace bytetest;

constexpr unsigned char kUnder = 7;

using polygonfiletest::Rgb;

// Takes every pixel it is handed and writes nothing.
class RecordingOperator : public TYRNPixelOperator {
 public:
  RecordingOperator() : TYRNPixelOperator(nullptr, "Recording") {}
  void DrawPixel(unsigned char*, int, unsigned char, unsigned char, double, PIXELRawValue) override {}
  void DrawPixel(unsigned char*, unsigned char*, unsigned char*, int index, unsigned char, unsigned char, unsigned char,
                 unsigned char, unsigned char, unsigned char, double, double, double) override {
    indices.push_back(index);
  }
  int GetValue() const override { return 0; }
  std::vector<int> indices;
};

// A 16-bit signed render whose cache the test can read; the factory takes
// it up as the renderer's child of that name.
template <class Render>
class Open : public Render {
 public:
  using Render::Render;
  TYRNStyleEntry* Slot(int i) const { return this->cache[i]; }
};
using Open16S = Open<TYRNThematic_16S>;

class ThematicRendererTest : public ByteRenderTest {
 protected:
  void SetUp() override {
    ByteRenderTest::SetUp();
    ARTInitSystem();
    for (int c = 0; c < 3; ++c) out[c] = Ready(MakeLayer(kW, kH, 1, kW, 3, 0, "Out", kH));
    Fill(kUnder);
    table = new RST(0, "Classes", 0);
    if (!table->GetGroupById(0)) table->CreateGroup("Group", 0, 0);
    renderer = new TYRNThematicRenderer(nullptr, "Thematic");
    owned.push_back(renderer);
    renderer->GetPortInfoRef("RSTIndirect")->SetLayer(table, 0);
  }
  void TearDown() override {
    renderer->DestroyNow();
    owned.erase(owned.begin());
    table->DestroyNow();
    ByteRenderTest::TearDown();
  }
  void Fill(unsigned char v) {
    for (TYRNTile* t : out) std::memset(t->GetDataRef(), v, kPixels);
  }
  // A style of one solid fill per (priority, colour), opacity 100 unless
  // given, filed under the key.
  ARTStyle_t* AddFill(const char* key, std::vector<std::pair<int, uint32_t>> parts, double opacity = 100) {
    std::vector<ARTPart_t*> made;
    for (auto& p : parts) {
      OMXColor2_t c = Rgb(p.second);
      made.push_back(REPCreateRasterFillPart(p.first, &c, opacity));
    }
    ARTStyle_t* style = ARTBuildStyle(key, nextCode++, 0, static_cast<int>(made.size()), made.data());
    table->AddStyle(style, key, 0);
    return table->GetStyleById(nextCode - 1);
  }
  TYRNTileLayer* Classes(int type, const std::function<double(int)>& value) {
    TYRNTileLayer* in = Input(type, value);
    renderer->GetPortInfoRef("PCTImage")->SetLayer(in, 0);
    return in;
  }
  void Render(XOMRect rect = XOMRect(0, 0, kW, kH)) { renderer->RenderImage(out[0], out[1], out[2], &rect); }
  std::vector<int> Pixel(int i) const {
    return {out[0]->GetDataRef()[i], out[1]->GetDataRef()[i], out[2]->GetDataRef()[i]};
  }

  TYRNTile* out[3];
  RST* table;
  TYRNThematicRenderer* renderer;
  int nextCode = 1;
  const std::vector<int> under{kUnder, kUnder, kUnder}, red{255, 0, 0};
};

// Every class data type keys its values as the table files them: the
// styled value draws, the unstyled one keeps its pixel, and the child
// render is the one named for the type.
TEST_F(ThematicRendererTest, EachDataTypeDrawsItsStyledClass) {
  struct Case {
    int type;
    double styled, unstyled;
    const char* key;
    const char* child;
  };
  const Case cases[] = {
      {1, 3, 5, "3", "THEMATIC_8U"},           {2, -1, 4, "-1", "THEMATIC_16S"}, {3, 40000, 2, "40000", "THEMATIC_16U"},
      {4, 2.5, 3, "2.500000", "THEMATIC_32R"}, {10, 1, 0, "1", "THEMATIC_BIT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    table->ClearAllStyles(0, 0);
    if (!table->GetGroupById(0)) table->CreateGroup("Group", 0, 0);
    AddFill(c.key, {{1, 0xFF0000}});
    Fill(kUnder);
    Classes(c.type, [&](int i) { return i % 2 ? c.styled : c.unstyled; });
    Render();
    EXPECT_EQ(Pixel(1), red);
    EXPECT_EQ(Pixel(2), under);
    EXPECT_NE(renderer->GetNamedChild(c.child), nullptr);
  }
}

// Parts draw lowest priority first; a half-opaque fill blends with the
// pixel under it and truncates.
TEST_F(ThematicRendererTest, PartsDrawByPriorityAndBlendByOpacity) {
  AddFill("1", {{5, 0x0000FF}, {1, 0xFF0000}});
  AddFill("2", {{1, 0xFF0000}}, 50);
  Classes(1, [](int i) { return i < 10 ? 1 : 2; });
  Fill(0);
  Render();
  EXPECT_EQ(Pixel(0), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(Pixel(12), (std::vector<int>{127, 0, 0}));
}

// With a pixel operator the renderer writes nothing: styled pixels reach
// the operator, unstyled ones that are not background do not.
TEST_F(ThematicRendererTest, PixelOperatorSeesStyledAndBackgroundPixels) {
  AddFill("1", {{1, 0xFF0000}});
  RecordingOperator* op = new RecordingOperator;
  owned.push_back(op);
  renderer->GetPortInfoRef("PixelOperator")->SetLayer(op, 0);
  Classes(1, [&](int i) { return i == 0 || i == 6 ? 1 : 7; });
  Render();
  EXPECT_EQ(op->indices, (std::vector<int>{0, 6}));
  EXPECT_EQ(Pixel(0), under);
}

// A clear mask bit (most significant bit first) and an AOI byte of 0 both
// keep the pixel; only the rectangle is drawn.
TEST_F(ThematicRendererTest, MaskAoiAndRectangleLimitTheDrawing) {
  AddFill("1", {{1, 0xFF0000}});
  TYRNTileLayer* in = Classes(1, [](int) { return 1; });
  TYRNMask* mask = TileOf(in)->GetMaskRef();
  mask->Clear(9u);
  mask->SetNotAllClearAndNotAllSet();
  TYRNTileLayer* aoi = Input(1, [](int i) { return i == 3 ? 0 : 1; });
  renderer->GetPortInfoRef("AOI")->SetLayer(aoi, 0);
  Render(XOMRect(0, 0, kW, 3));
  EXPECT_EQ(Pixel(8), red);
  EXPECT_EQ(Pixel(9), under);
  EXPECT_EQ(Pixel(3), under);
  EXPECT_EQ(Pixel(15), under);
  EXPECT_EQ(TileOf(aoi)->GetLockCount(), 0);
}

// A negative 16-bit value is cached at value + 65536, and the cache lasts
// from tile to tile in the same child.
TEST_F(ThematicRendererTest, SixteenBitSignedCachesNegativesHighAndReusesTheChild) {
  AddFill("-1", {{1, 0xFF0000}});
  auto* child = new Open16S(renderer, "THEMATIC_16S");
  Classes(2, [](int) { return -1; });
  Render();
  ASSERT_NE(child->Slot(65535), nullptr);
  TYRNStyleEntry* first = child->Slot(65535);
  Render();
  EXPECT_EQ(child->Slot(65535), first);
  EXPECT_EQ(renderer->GetNamedChild("THEMATIC_16S"), child);
}

// A class that the layer does not draw is cached as such and never drawn:
// its answer is not looked up again while the cache lasts.
TEST_F(ThematicRendererTest, AClassTheLayerDoesNotDrawIsLookedUpOnce) {
  AddFill("1", {{1, 0xFF0000}});
  AddFill("2", {{1, 0xFF0000}});
  auto* thematic = new TYRNMapThematicLayer(nullptr, table);
  thematic->SetClassVisible(table, "1", 0, 0);
  ASSERT_EQ(thematic->IsClassValueUsed(table, "1"), 0);
  renderer->GetPortInfoRef("ThematicObject")->SetLayer(thematic, 0);
  auto* child = new Open<TYRNThematic_8U>(renderer, "THEMATIC_8U");
  Classes(1, [](int i) { return i < 10 ? 1 : 2; });
  Render();
  EXPECT_EQ(Pixel(0), under);
  EXPECT_EQ(Pixel(12), red);
  TYRNStyleEntry* first = child->Slot(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->drawable, 0);
  thematic->SetClassVisible(table, "1", 1, 0);
  Render();
  EXPECT_EQ(child->Slot(1), first) << "no second look-up";
  EXPECT_EQ(Pixel(0), under);
  renderer->GetPortInfoRef("ThematicObject")->SetLayer(nullptr, 0);
  thematic->DestroyNow();
}

// An edit of the table reaches the next draw; a deleted style draws
// nothing and is never read again.
TEST_F(ThematicRendererTest, StyleEditsAndDeletionsReachTheNextDraw) {
  ARTStyle_t* style = AddFill("1", {{1, 0xFF0000}});
  const int code = style->id;
  Classes(1, [](int) { return 1; });
  Render();
  EXPECT_EQ(Pixel(0), red);
  OMXColor2_t blue = Rgb(0x0000FF);
  ARTPart_t* part = REPCreateRasterFillPart(1, &blue, 100);
  ARTStyle_t* edited = ARTBuildStyle("1", code, 0, 1, &part);
  table->ModifyStyle(edited, 1);
  Render();
  EXPECT_EQ(Pixel(0), (std::vector<int>{0, 0, 255}));
  table->DeleteStyle(code, -1, 1);
  Fill(kUnder);
  Render();
  EXPECT_EQ(Pixel(0), under);
}

// A pattern fill sets exactly the pixels whose cell bit is set, the cell
// running on across the tiles of a row; a symbol without shapes keeps the
// pattern drawn before it.
TEST_F(ThematicRendererTest, PatternFillsFollowTheSymbolCellAcrossTiles) {
  MRYRegister();
  ARTStyleList_t* list = table->GetREPStyleList();
  ASSERT_EQ(ARTCreateSymbolDataSet(list, "patternsyms", GDB_FORMAT_MEMORY), 1);
  GDBLayer_t* symbols = list->symbols[0].layer;
  const GDBVertex square[5] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
  const int32_t shape = GDBCreateShape(symbols, -1);
  GDBSetVertices(symbols, shape, 5, square);
  ASSERT_NE(ARTSetSymbolUsingIndex(list, 1, "square", &shape, 1, 0), 0);
  auto addPattern = [&](const char* key, int symbolId) {
    ARTSymbolStruct_t symbol{symbolId, nullptr};
    OMXColor2_t c = Rgb(0xFF0000);
    ARTPart_t* part = REPCreateRasterPatternPart(1, &c, &symbol, 2.0, 2.0, 2.0, 0.5, 0.5);
    table->AddStyle(ARTBuildStyle(key, nextCode++, 0, 1, &part), key, 0);
  };
  addPattern("1", 1);
  addPattern("2", 2);

  // The cell of that symbol, scale and spacing: 4 x 4 pixels.
  SymbolPattern cell;
  cell.symbol = 1, cell.scale = 2, cell.xSpacing = cell.ySpacing = 2, cell.xOffset = cell.yOffset = 0.5;
  ASSERT_EQ(TYRNRasteriseSymbolPattern(list, &cell, 1.0), 1);
  ASSERT_EQ(cell.width, 4);
  ASSERT_EQ(cell.height, 4);
  auto bit = [&](int col, int i) {
    const int n = (col * kW + i % kW) % cell.width + ((i / kW) % cell.height) * cell.width;
    return (cell.bits[n >> 3] >> (n & 7)) & 1;
  };

  TYRNTileLayer* in = MakeLayer(2 * kW, kH, 1, kW, 3, 0, "Wide", kH);
  TYRNTileLayer* outs[3];
  for (TYRNTileLayer*& o : outs) o = MakeLayer(2 * kW, kH, 1, kW, 3, 0, "WideOut", kH);
  renderer->GetPortInfoRef("PCTImage")->SetLayer(in, 0);
  auto draw = [&](double value, int col) {
    TYRNTile* t = in->GetTileRef2(col, 0);
    t->SetMaskByBGValue(0);
    t->SetValid(1);
    for (int i = 0; i < kPixels; ++i) TYRNStoreSample(t->GetDataRef(), 1, i, value);
    TYRNTile* o[3];
    for (int c = 0; c < 3; ++c) {
      o[c] = outs[c]->GetTileRef2(col, 0);
      std::memset(o[c]->GetDataRef(), kUnder, kPixels);
    }
    XOMRect rect(0, 0, kW, kH);
    renderer->RenderImage(o[0], o[1], o[2], &rect);
    std::string painted;
    for (int i = 0; i < kPixels; ++i) painted += o[0]->GetDataRef()[i] == 255 ? '#' : '.';
    return painted;
  };
  int set = 0;
  for (int col = 0; col < 2; ++col) {
    std::string expected;
    for (int i = 0; i < kPixels; ++i) expected += bit(col, i) ? '#' : '.', set += bit(col, i);
    EXPECT_EQ(draw(1, col), expected) << "tile " << col;
    EXPECT_EQ(draw(2, col), expected) << "tile " << col << ", a symbol without shapes";
  }
  EXPECT_GT(set, 0);
  EXPECT_LT(set, 2 * kPixels) << "the cell has clear bits";
  std::free(cell.bits);
  ARTCloseSymbolDataSetUsingIndex(list, 0);
}

// Without a table nothing is drawn.
TEST_F(ThematicRendererTest, NoTableDrawsNothing) {
  AddFill("1", {{1, 0xFF0000}});
  Classes(1, [](int) { return 1; });
  renderer->GetPortInfoRef("RSTIndirect")->SetLayer(nullptr, 0);
  Render();
  EXPECT_EQ(Pixel(0), under);
}

}  // namespace

}  // namespace thematicrenderer_test
