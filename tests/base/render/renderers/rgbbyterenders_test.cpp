/*
 * Tests that draw three input tiles into three output tiles through the RGB byte renders, and
 * check the factory that picks the render class. The fixture fills its outputs with a known byte
 * before drawing, so a pixel left alone can be told from a drawn one. Some tests go through the
 * factory with a small composite renderer whose ports carry images, tables, area of interest and
 * operator; others construct the render classes directly. In both cases the render is destroyed by
 * hand after drawing. The last two tests cover the factory's lifetime and the clean-up after an
 * error.
 */
#include "base/render/renderers/rgbbyterenders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "byterender_testutil.h"
#include "testsupport.h"

namespace rgbbyterenders_test {

namespace {

using namespace bytetest;

// Fill byte of the output tiles. A position that still holds 7 after a draw counts as not written.
constexpr unsigned char kUnder = 7;

// A colour-composite renderer with the ports of the RGB renderer, in its
// order, drawing each tile as the RGB renderer does: input tiles locked,
// a byte render from the factory, RenderOutput, the byte render destroyed
// and the locks given back, also when an error unwinds.
class CompositeRenderer : public TYRNRenderer {
 public:
  CompositeRenderer() : TYRNRenderer(nullptr, "Composite") {
    const struct {
      const char* name;
      int minimum, maximum;
      const char* layerClass;
    } ports[] = {{"RedImage", 1, 1, "TYRNTileLayer"},
                 {"GreenImage", 1, 1, "TYRNTileLayer"},
                 {"BlueImage", 1, 1, "TYRNTileLayer"},
                 {"RedLUT", 0, 1, "TYRNLUT"},
                 {"GreenLUT", 0, 1, "TYRNLUT"},
                 {"BlueLUT", 0, 1, "TYRNLUT"},
                 {"AOI", 0, 1, "TYRNTileLayer"},
                 {"VDS", -1, -1, "VDS"},
                 {"PixelOperator", 0, 1, "TYRNPixelOperator"}};
    // The bound must match the number of rows in the table above, and a row's place in that table
    // becomes its port index.
    for (int i = 0; i < 9; ++i)
      SetPort(new TYRNRenderPort(this, ports[i].name, ports[i].minimum, ports[i].maximum, ports[i].layerClass), i);
  }
  void Set(const char* port, TYRNObject* object) { GetPortInfoRef(port)->SetLayer(object, 0); }

  // All three inputs are fetched at the column and row of the red output tile, so the green and
  // blue outputs are taken to sit at that same position.
  void RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) override {
    // The pointers start as null so that, if fetching the second or third tile fails, the
    // destructor gives back just the locks already taken.
    struct Locks {
      TYRNTile* tiles[3] = {nullptr, nullptr, nullptr};
      ~Locks() {
        for (TYRNTile* t : tiles)
          if (t) t->DecLockCount();
      }
    } in;
    const char* images[3] = {"RedImage", "GreenImage", "BlueImage"};
    for (int c = 0; c < 3; ++c)
      in.tiles[c] =
          static_cast<TYRNTileLayer*>(TYRNPortObject(this, images[c]))->GetTileRef(red->GetCol(), red->GetRow(), 1);
    // Declared after the locks and therefore destroyed before them: the byte render is gone by the
    // time its input tiles are unlocked.
    struct Made {
      TYRNByteRender* render;
      ~Made() {
        if (render) render->DestroyNow();
      }
    } made{GetFactory()->CreateByteRenderer(this, in.tiles[0], in.tiles[1], in.tiles[2])};
    // The cast gives null both for a missing render and for one that is not an RGB render, and
    // then nothing is drawn.
    if (auto* rgb = dynamic_cast<TYRNRGBByteRender*>(made.render))
      rgb->RenderOutput(red, green, blue, in.tiles[0], in.tiles[1], in.tiles[2], part);
  }
  TYRNByteRendererFactory* GetFactory() override { return TYRNByteRGBRendererFactory::Instance(); }
};

// Takes every pixel it is handed, writes nothing.
class RecordingOperator : public TYRNPixelOperator {
 public:
  RecordingOperator() : TYRNPixelOperator(nullptr, "Recording") {}
  // One channel of one pixel as the operator received it: the byte already in the output, the byte
  // the render would have written, and the input value before mapping.
  struct Call {
    int index, channel;  // channel -1: the three-channel form
    unsigned char under, over;
    double raw;
  };
  void DrawPixel(unsigned char*, int index, unsigned char under, unsigned char over, double raw,
                 PIXELRawValue channel) override {
    calls.push_back({index, channel, under, over, raw});
  }
  void DrawPixel(unsigned char*, unsigned char*, unsigned char*, int index, unsigned char underRed,
                 unsigned char underGreen, unsigned char underBlue, unsigned char overRed, unsigned char overGreen,
                 unsigned char overBlue, double rawRed, double rawGreen, double rawBlue) override {
    // The three-channel form is split into three entries in red, green, blue order, so a pixel
    // adds three calls whether the render hands it over at once or channel by channel.
    calls.push_back({index, -1, underRed, overRed, rawRed});
    calls.push_back({index, -1, underGreen, overGreen, rawGreen});
    calls.push_back({index, -1, underBlue, overBlue, rawBlue});
  }
  int GetValue() const override { return 0; }
  std::vector<Call> calls;
};

// Builds a 256-byte table from a LUT, or the identity table when there is none. The memory comes
// from malloc and is passed to a byte render's constructor; the tests do not free it themselves.
unsigned char* NewTable(const TYRNLUT* lut) {
  auto* t = static_cast<unsigned char*>(std::malloc(256));
  // 256 entries over the inputs 0 to 255, that is one entry for each byte value.
  if (lut)
    lut->GetClassicLUT(t, 0, 255, 256);
  else
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  return t;
}

// Fixture with one output layer and tile per channel, in the order red, green, blue. LUTs and
// renderers made through its helpers are put on the owned list, so the tests do not destroy them.
class RGBByteRenderTest : public ByteRenderTest {
 protected:
  void SetUp() override {
    ByteRenderTest::SetUp();
    for (int c = 0; c < 3; ++c) {
      outLayers[c] = MakeLayer(kW, kH, 1, kW, 3, 0, "Out", kH);
      out[c] = Ready(outLayers[c]);
    }
    ResetOutputs();
  }
  // The entries are pairs of input and output value; {0, 0}, {100, 300} for instance maps 50 to
  // 150.
  TYRNLUT* Lut(std::vector<TYRNLUTEntry> entries) {
    TYRNLUT* lut = new TYRNLUT(nullptr, "Lut");
    owned.push_back(lut);
    lut->SetEntries(static_cast<int>(entries.size()), entries.data());
    return lut;
  }
  CompositeRenderer* Renderer() {
    auto* r = new CompositeRenderer;
    owned.push_back(r);
    return r;
  }
  // Needed before a draw whose untouched pixels matter, because bytes from an earlier draw would
  // otherwise pass for freshly drawn ones.
  void ResetOutputs() {
    for (TYRNTile* t : out) std::memset(t->GetDataRef(), kUnder, kPixels);
  }
  // Pixels are counted row by row, so i is y * kW + x.
  unsigned char At(int c, int i) { return out[c]->GetDataRef()[i]; }
  // The rectangle is taken by value so that callers can pass a temporary and its address still
  // holds for the whole call. Left out, it covers the full tile.
  void Draw(TYRNRGBByteRender* r, TYRNTile* const* in, XOMRect rect = XOMRect(0, 0, kW, kH)) {
    r->RenderOutput(out[0], out[1], out[2], in[0], in[1], in[2], &rect);
  }

  // Index 0 is red, 1 green and 2 blue; out[c] is the tile belonging to outLayers[c].
  TYRNTileLayer* outLayers[3];
  TYRNTile* out[3];
};

// The factory's choice: class, object name and trace, over its selection
// rows.
TEST_F(RGBByteRenderTest, FactoryChoosesTheClassByTypesAndMappings) {
  // The first table maps each byte to itself, the second turns 0 into 255 and 255 into 0. The rows
  // rely on that difference: the first alone on red still gives the plain copying class, the
  // second gives the LUT class.
  TYRNLUT* lut = Lut({{0, 0}, {255, 255}});
  TYRNLUT* other = Lut({{0, 255}, {255, 0}});
  struct Case {
    // The rows pair 1 with 8 bit unsigned, 2 with 16 bit signed, 3 with 16 bit unsigned and 4 with
    // 32 bit real. The row with 10 shows that a render is still created for a bitmap channel.
    int types[3];
    bool oneLayer;    // one layer on all three channels (types[0])
    int luts;         // 0 none, 1 red only, 2 three different, 3 one on all three, 4 red only inverting
    bool aoi, holes;  // an AOI layer; a cleared mask bit in green
    const char* cls;
    const char* name;
    const char* trace;
  } cases[] = {
      {{1, 1, 1}, false, 0, false, false, "TYRNRGB_8U", "8U", ""},
      {{1, 1, 1}, false, 0, false, true, "TYRNRGB_8U_Generic", "8U_GENERIC", "Rendering generic 8 bit unsigned.\n"},
      {{1, 1, 1}, false, 4, false, false, "TYRNRGB_8U_LUT", "8U_LUT", "Rendering 8 bit unsigned, conventional LUT.\n"},
      // Tables that change no byte: copied.
      {{1, 1, 1}, false, 1, false, false, "TYRNRGB_8U", "8U", ""},
      {{1, 1, 1}, false, 2, false, true, "TYRNRGB_8U_Generic", "8U_GENERIC", "Rendering generic 8 bit unsigned.\n"},
      {{1, 1, 1},
       true,
       3,
       false,
       false,
       "TYRNRGB_8U_LUT_BW",
       "8U_LUT_BW",
       "Rendering B&W 8 bit unsigned, conventional LUT.\n"},
      {{1, 1, 1}, true, 3, true, false, "TYRNRGB_8U_Generic", "8U_GENERIC", "Rendering generic 8 bit unsigned.\n"},
      {{3, 3, 3}, false, 0, false, false, "TYRNRGB_16U", "16U", "Rendering 16 bit unsigned, no LUT.\n"},
      {{3, 3, 3}, false, 2, false, false, "TYRNRGB_16U_LUT", "16U_LUT", "Rendering 16 bit unsigned with LUT.\n"},
      {{3, 3, 3},
       true,
       3,
       false,
       false,
       "TYRNRGB_16U_LUT_BW",
       "16U_LUT_BW",
       "Rendering B&W 16 bit unsigned with LUT.\n"},
      {{3, 3, 3}, false, 1, false, false, "TYRNRGB_16U_Generic", "16U_GENERIC", "Rendering generic 16 bit unsigned.\n"},
      {{3, 3, 3}, false, 0, false, true, "TYRNRGB_16U_Generic", "16U_GENERIC", "Rendering generic 16 bit unsigned.\n"},
      {{2, 2, 2}, false, 0, false, false, "TYRNRGB_16S", "16S", "Rendering 16 bit signed, no LUT.\n"},
      {{2, 2, 2}, false, 2, false, false, "TYRNRGB_16S_LUT", "16S_LUT", "Rendering 16 bit signed with LUT.\n"},
      {{2, 2, 2}, true, 3, false, false, "TYRNRGB_16S_LUT_BW", "16S_LUT_BW", "Rendering B&W 16 bit signed with LUT.\n"},
      {{2, 2, 2}, false, 0, true, false, "TYRNRGB_16S_Generic", "16S_GENERIC", "Rendering generic 16 bit signed.\n"},
      {{4, 4, 4}, false, 0, false, false, "TYRNRGB_32R", "32R", "Rendering 32 bit real, no LUT.\n"},
      {{4, 4, 4}, false, 2, false, false, "TYRNRGB_32R_LUT", "32R_LUT", "Rendering 32 bit real with LUT.\n"},
      {{4, 4, 4}, true, 3, false, false, "TYRNRGB_32R_LUT_BW", "32R_LUT_BW", "Rendering B&W 32 bit real with LUT.\n"},
      {{4, 4, 4}, false, 3, false, true, "TYRNRGB_32R_Generic", "32R_GENERIC", "Rendering generic 32 bit real.\n"},
      {{1, 3, 3}, false, 0, false, false, "TYRNRGB_Mixed", "RGBMIXED", "Rendering each channel seperately.\n"},
      {{1, 1, 10}, false, 0, false, false, "TYRNRGB_Mixed", "RGBMIXED", "Rendering each channel seperately.\n"},
  };
  TraceCapture traces(1);
  TYRNByteRGBRendererFactory::Instance();  // registers the class
  // The mode is set by class name, so it follows the call that registers the class. It is put back
  // to 0 after the loop to keep later tests quiet.
  GetTYRNRegistry()->SetDebugMode("TYRNByteRGBRendererFactory", 2);
  for (const Case& c : cases) {
    const std::string row = std::string(c.cls) + " / " + c.trace;
    CompositeRenderer* r = Renderer();
    TYRNTileLayer* layers[3];
    // With oneLayer the three channels hold the same layer pointer, not three equal layers. The
    // B&W rows need this together with one shared LUT.
    for (int i = 0; i < 3; ++i) layers[i] = c.oneLayer && i > 0 ? layers[0] : Input(c.types[i], [](int) { return 1; });
    const char* images[3] = {"RedImage", "GreenImage", "BlueImage"};
    const char* lutPorts[3] = {"RedLUT", "GreenLUT", "BlueLUT"};
    for (int i = 0; i < 3; ++i) {
      r->Set(images[i], layers[i]);
      if (c.luts == 1 && i == 0) r->Set(lutPorts[i], lut);
      if (c.luts == 4 && i == 0) r->Set(lutPorts[i], other);
      // Green gets a table unlike that of red and blue, so the channels do not share one mapping
      // and the rows expect a plain LUT class or a generic one, not a B&W class.
      if (c.luts == 2) r->Set(lutPorts[i], i == 1 ? other : lut);
      if (c.luts == 3) r->Set(lutPorts[i], lut);
    }
    // This area contains 1 everywhere and so excludes no pixel. The generic class these rows
    // expect follows from an area being attached, not from pixels being left out.
    if (c.aoi) r->Set("AOI", Input(1, [](int) { return 1; }));
    // The bit must be cleared before the factory is called, since the mask takes part in the
    // choice of class. Rows with holes use separate layers, so red and blue stay complete.
    if (c.holes) TileOf(layers[1])->GetMaskRef()->Clear(3u);
    // Drops the text of earlier rows; otherwise a trace from a previous creation could satisfy the
    // search below.
    traces.clear();
    TYRNByteRender* made = TYRNByteRGBRendererFactory::Instance()->CreateByteRenderer(
        r, TileOf(layers[0]), TileOf(layers[1]), TileOf(layers[2]));
    // Stops the test on null, because the checks that follow call methods on the result.
    ASSERT_TRUE(made) << row;
    EXPECT_STREQ(made->GetClassName(), c.cls) << row;
    EXPECT_STREQ(made->GetNameRef(), c.name) << row;
    EXPECT_EQ(made->GetParent(), r) << row;
    // Confirms through the registry the base class that the next line's static_cast depends on.
    EXPECT_TRUE(GetTYRNRegistry()->IsA(c.cls, "TYRNRGBByteRender")) << row;
    EXPECT_EQ(static_cast<TYRNRGBByteRender*>(made)->GetPixelOperation(), nullptr) << row;
    // An empty trace in a row means that no text containing "Rendering" may appear.
    if (*c.trace)
      EXPECT_NE(traces.text().find(c.trace), std::string::npos) << row << " traced " << traces.text();
    else
      EXPECT_EQ(traces.text().find("Rendering"), std::string::npos) << traces.text();
    made->DestroyNow();
  }
  GetTYRNRegistry()->SetDebugMode("TYRNByteRGBRendererFactory", 0);

  // 16U with a red LUT only: red through it, green and blue by their high
  // byte, every pixel drawn.
  {
    CompositeRenderer* r = Renderer();
    TYRNTileLayer* layers[3];
    const char* images[3] = {"RedImage", "GreenImage", "BlueImage"};
    for (int i = 0; i < 3; ++i) {
      // The wanted byte sits in the high half and 99 in the low half. Green pixel 2 is 12 * 256 +
      // 99 = 3171 and must come out as 12, with the 99 dropped.
      layers[i] = Input(3, [i](int p) { return (10 * i + p) * 256 + 99; });
      r->Set(images[i], layers[i]);
    }
    // Both ends are 250, so red is 250 whatever its input; a red channel taken by its high byte
    // would give p instead.
    r->Set("RedLUT", Lut({{0, 250}, {65535, 250}}));
    TYRNTile* tiles[3] = {TileOf(layers[0]), TileOf(layers[1]), TileOf(layers[2])};
    TYRNByteRender* made = TYRNByteRGBRendererFactory::Instance()->CreateByteRenderer(r, tiles[0], tiles[1], tiles[2]);
    ASSERT_STREQ(made->GetClassName(), "TYRNRGB_16U_Generic");
    ResetOutputs();
    Draw(static_cast<TYRNRGBByteRender*>(made), tiles);
    made->DestroyNow();
    for (int p = 0; p < kPixels; ++p) {
      EXPECT_EQ(At(0, p), 250);
      EXPECT_EQ(At(1, p), 10 + p);
      EXPECT_EQ(At(2, p), 20 + p);
    }
  }

  // The renderer's operator goes to the byte render.
  CompositeRenderer* r = Renderer();
  TYRNTileLayer* in = Input(1, [](int) { return 1; });
  for (const char* port : {"RedImage", "GreenImage", "BlueImage"}) r->Set(port, in);
  RecordingOperator* op = new RecordingOperator;
  owned.push_back(op);
  // The operator is attached before the render is created, since the factory passes it on at
  // creation.
  r->Set("PixelOperator", op);
  TYRNByteRender* made =
      TYRNByteRGBRendererFactory::Instance()->CreateByteRenderer(r, TileOf(in), TileOf(in), TileOf(in));
  EXPECT_EQ(static_cast<TYRNRGBByteRender*>(made)->GetPixelOperation(), op);
  made->DestroyNow();
}

// Rows wider than the vector steps: every pixel of the area through its
// channel's table, whatever its place in a step, and nothing outside.
TEST_F(RGBByteRenderTest, WideRowsGoThroughTheirTablesPixelForPixel) {
  // 203 is not a multiple of 16, 32 or 64, so a row leaves a remainder after steps of those sizes,
  // and successive rows start at different offsets.
  const int w = 203, h = 3;
  TYRNTile* ins[3];
  TYRNTile* outs[3];
  unsigned char* tables[3];
  for (int c = 0; c < 3; ++c) {
    ins[c] = Ready(MakeLayer(w, h, 1, w, 3, 0, "WideIn", h));
    outs[c] = Ready(MakeLayer(w, h, 1, w, 3, 0, "WideOut", h));
    // Steps of 7 modulo 256 visit all byte values within 256 pixels, and 609 pixels go round more
    // than twice. Pixel 40 of green is 280 + 91 = 371, stored as 115.
    for (int i = 0; i < w * h; ++i) ins[c]->GetDataRef()[i] = static_cast<unsigned char>(i * 7 + c * 91);
    tables[c] = static_cast<unsigned char*>(std::malloc(256));
    // The three mappings differ so that a swapped table or a skipped lookup shows. Input 100
    // becomes 155 in red, 300 - 256 = 44 in green and 62 in blue.
    for (int v = 0; v < 256; ++v)
      tables[c][v] = static_cast<unsigned char>(c == 0 ? 255 - v : c == 1 ? v * 3 : v ^ 0x5A);
  }
  TYRNRGB_8U_LUT* render = new TYRNRGB_8U_LUT(nullptr, "wide", tables[0], tables[1], tables[2]);
  // The whole tile, then an area starting one pixel in with a width of 190, then exactly 64 pixels
  // from the middle of one row.
  for (const XOMRect& rect : {XOMRect(0, 0, w, h), XOMRect(1, 1, 190, 2), XOMRect(70, 0, 64, 1)}) {
    for (TYRNTile* t : outs) std::memset(t->GetDataRef(), kUnder, static_cast<size_t>(w * h));
    render->RenderOutput(outs[0], outs[1], outs[2], ins[0], ins[1], ins[2], &rect);
    // Mismatches are counted and reported once per rectangle, as a check per pixel could print up
    // to 1827 failures.
    int wrong = 0;
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int i = y * w + x;
          // The right and lower edges are exclusive: for the rectangle at 70 with width 64, x =
          // 133 is the last column inside.
          const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
          wrong += outs[c]->GetDataRef()[i] != (inside ? tables[c][ins[c]->GetDataRef()[i]] : kUnder);
        }
    EXPECT_EQ(wrong, 0) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
  }
  // The comparison above still reads the tables handed to this render, so it is destroyed only
  // after the last rectangle.
  render->DestroyNow();
}

// Each input value through every class of its type that maps it.
TEST_F(RGBByteRenderTest, ValuesBecomeBytesByTheirType) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Results above 255 are held at 255: input 100 maps to 300 and is written as 255, while 50 gives
  // 150.
  TYRNLUT* to300 = Lut({{0, 0}, {100, 300}});  // a stretch whose top lies above 255
  TYRNLUT* to300Wide = Lut({{0, 0}, {1000, 300}});
  struct Case {
    int type;
    double value;
    TYRNLUT* lut;
    // Without a LUT a real value is cut to an integer and keeps its low byte: 300.7 gives 300 -
    // 256 = 44, -1.5 gives 255 and -300.2 gives 512 - 300 = 212. A signed 16 bit value is shifted
    // up by 32768 before its high byte is taken, so 0 gives 128.
    int expect;  // -1: the pixel is not drawn
  } cases[] = {
      {3, 0xABCD, nullptr, 0xAB}, {2, -32768, nullptr, 0}, {2, 0, nullptr, 128},      {2, 32767, nullptr, 255},
      {4, 300.7, nullptr, 44},    {4, -1.5, nullptr, 255}, {4, -300.2, nullptr, 212}, {4, 1e30, nullptr, 0},
      {1, 100, to300, 255},       {1, 50, to300, 150},     {3, 1000, to300Wide, 255}, {2, 1000, to300Wide, 255},
      {4, 1000, to300Wide, 255},  {4, nan, nullptr, -1},   {4, inf, nullptr, -1},     {4, -inf, nullptr, -1},
      {4, nan, to300Wide, -1},    {4, inf, to300Wide, -1},
  };
  for (const Case& c : cases) {
    // Every pixel has the same value and one tile feeds all three channels, so any single pixel
    // stands for the result.
    TYRNTileLayer* layer = Input(c.type, [&](int) { return c.value; });
    TYRNTile* tile = TileOf(layer);
    TYRNTile* in[3] = {tile, tile, tile};
    TYRNLUT* l = c.lut;
    std::vector<TYRNRGBByteRender*> renders;
    switch (c.type) {
      case 1:
        // Each 8 bit argument is a separate table from NewTable. The 16 bit and real classes below
        // take the LUT object itself, which may be shared because it stays on the owned list.
        renders = {new TYRNRGB_8U_LUT(nullptr, "a", NewTable(l), NewTable(l), NewTable(l)),
                   new TYRNRGB_8U_LUT_BW(nullptr, "b", NewTable(l)),
                   new TYRNRGB_8U_Generic(nullptr, "c", NewTable(l), NewTable(l), NewTable(l), nullptr, nullptr,
                                          nullptr, 0, 0, 0)};
        break;
      case 2:
        // The cast gives both branches of the conditional a common type, as pointers to two
        // different render classes have none of their own accord.
        renders = {l ? static_cast<TYRNRGBByteRender*>(new TYRNRGB_16S_LUT(nullptr, "a", l, l, l))
                     : new TYRNRGB_16S(nullptr, "a"),
                   new TYRNRGB_16S_Generic(nullptr, "c", l, l, l, nullptr, nullptr, nullptr, 0, 0, 0)};
        // The B&W form is built around a LUT, so it joins in only for cases that have one.
        if (l) renders.push_back(new TYRNRGB_16S_LUT_BW(nullptr, "b", l));
        break;
      case 3:
        renders = {l ? static_cast<TYRNRGBByteRender*>(new TYRNRGB_16U_LUT(nullptr, "a", l, l, l))
                     : new TYRNRGB_16U(nullptr, "a"),
                   new TYRNRGB_16U_Generic(nullptr, "c", l, l, l, nullptr, nullptr, nullptr, 0, 0, 0)};
        if (l) renders.push_back(new TYRNRGB_16U_LUT_BW(nullptr, "b", l));
        break;
      default:
        renders = {l ? static_cast<TYRNRGBByteRender*>(new TYRNRGB_32R_LUT(nullptr, "a", l, l, l))
                     : new TYRNRGB_32R(nullptr, "a"),
                   new TYRNRGB_32R_Generic(nullptr, "c", l, l, l, nullptr, nullptr, nullptr, 0, 0, 0)};
        if (l) renders.push_back(new TYRNRGB_32R_LUT_BW(nullptr, "b", l));
    }
    // The mixed class is added for all types, since it handles each channel by that channel's own
    // type.
    renders.push_back(new TYRNRGB_Mixed(nullptr, "m", l, l, l, nullptr, nullptr, nullptr, 0, 0, 0));
    for (TYRNRGBByteRender* r : renders) {
      ResetOutputs();
      Draw(r, in);
      // For values that are not drawn, NaN and the infinities, the fill byte has to be still
      // there.
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(At(ch, kPixels - 1), c.expect < 0 ? kUnder : c.expect)
            << r->GetClassName() << " type " << c.type << " value " << c.value << " channel " << ch;
      r->DestroyNow();
    }
  }
}

// Every class against the drawing contract: what the rectangle covers, and
// that with an operator the render writes nothing and hands on raw values.
TEST_F(RGBByteRenderTest, EveryClassDrawsOnlyItsRectangleOrHandsPixelsToTheOperator) {
  // A single entry makes the table constant, so any input comes out as 200.
  TYRNLUT* lut = Lut({{0, 200}});
  // One render class to check: its input type, the byte it must write, with -1 standing for 100
  // plus the pixel index, and a function that constructs it.
  struct Form {
    int type;
    int expect;
    std::function<TYRNRGBByteRender*()> make;
  };
  // Chosen so that each type maps to the byte 100 + i without a LUT. Pixel 3 is 103, 103 * 256 =
  // 26368, 26368 - 32768 = -6400, or 103.5, and each of them becomes 103.
  auto value = [](int type, int i) {
    const double v = 100 + i;  // a different byte at every pixel
    return type == 1 ? v : type == 3 ? v * 256 : type == 2 ? v * 256 - 32768 : v + 0.5;
  };
  TYRNLUT* l = lut;
  const std::vector<Form> forms = {
      {1, -1, [] { return new TYRNRGB_8U(nullptr, "x"); }},
      {1, -1, [] { return new TYRNRGB_8U_WholeTile(nullptr, "x"); }},
      {1, 200, [l] { return new TYRNRGB_8U_LUT(nullptr, "x", NewTable(l), NewTable(l), NewTable(l)); }},
      {1, 200, [l] { return new TYRNRGB_8U_LUT_BW(nullptr, "x", NewTable(l)); }},
      {1, -1,
       [] {
         return new TYRNRGB_8U_Generic(nullptr, "x", NewTable(nullptr), NewTable(nullptr), NewTable(nullptr), nullptr,
                                       nullptr, nullptr, 0, 0, 0);
       }},
      {3, -1, [] { return new TYRNRGB_16U(nullptr, "x"); }},
      {3, 200, [l] { return new TYRNRGB_16U_LUT(nullptr, "x", l, l, l); }},
      {3, 200, [l] { return new TYRNRGB_16U_LUT_BW(nullptr, "x", l); }},
      {3, -1,
       [] {
         return new TYRNRGB_16U_Generic(nullptr, "x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
       }},
      {2, -1, [] { return new TYRNRGB_16S(nullptr, "x"); }},
      {2, 200, [l] { return new TYRNRGB_16S_LUT(nullptr, "x", l, l, l); }},
      {2, 200, [l] { return new TYRNRGB_16S_LUT_BW(nullptr, "x", l); }},
      {2, 200, [l] { return new TYRNRGB_16S_Generic(nullptr, "x", l, l, l, nullptr, nullptr, nullptr, 0, 0, 0); }},
      {4, -1, [] { return new TYRNRGB_32R(nullptr, "x"); }},
      {4, 200, [l] { return new TYRNRGB_32R_LUT(nullptr, "x", l, l, l); }},
      {4, 200, [l] { return new TYRNRGB_32R_LUT_BW(nullptr, "x", l); }},
      {4, -1,
       [] {
         return new TYRNRGB_32R_Generic(nullptr, "x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
       }},
      {4, -1,
       [] { return new TYRNRGB_Mixed(nullptr, "x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0); }},
      {2, 200, [l] { return new TYRNRGB_Mixed(nullptr, "x", l, l, l, nullptr, nullptr, nullptr, 0, 0, 0); }},
  };
  for (const Form& f : forms) {
    TYRNTileLayer* layer = Input(f.type, [&](int i) { return value(f.type, i); });
    TYRNTile* in[3] = {TileOf(layer), TileOf(layer), TileOf(layer)};
    auto expected = [&](int i) { return f.expect < 0 ? 100 + i : f.expect; };
    TYRNRGBByteRender* r = f.make();
    const std::string cls = r->GetClassName();
    // This class disregards the rectangle and writes the full tile, even for an empty one, so its
    // expectations differ in the first two checks.
    const bool wholeTile = cls == "TYRNRGB_8U_WholeTile";

    ResetOutputs();
    // Zero width and zero height are tried one after the other; neither may write a pixel.
    Draw(r, in, XOMRect(2, 1, 0, 3));
    Draw(r, in, XOMRect(2, 1, 3, 0));
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < kPixels; ++i)
        EXPECT_EQ(At(c, i), wholeTile ? expected(i) : kUnder) << cls << " empty rectangle, pixel " << i;

    ResetOutputs();
    Draw(r, in, XOMRect(3, 2, 1, 1));
    // Column 3 of row 2, the single pixel the rectangle covers. Its neighbours must keep the fill
    // byte.
    const int one = 2 * kW + 3;
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < kPixels; ++i)
        EXPECT_EQ(At(c, i), i == one || wholeTile ? expected(i) : kUnder) << cls << " one pixel, pixel " << i;

    // A rectangle reaching past the tile draws what lies inside.
    ResetOutputs();
    Draw(r, in, XOMRect(-2, -2, 100, 100));
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < kPixels; ++i) EXPECT_EQ(At(c, i), expected(i)) << cls << " large rectangle, pixel " << i;

    // The operator lives on the stack and the render holds a pointer to it; the render is
    // destroyed at the end of the loop body, before the operator goes out of scope.
    RecordingOperator op;
    r->SetPixelOperation(&op);
    ResetOutputs();
    Draw(r, in);
    // Three entries for each pixel, one per channel, whichever DrawPixel form the class calls.
    ASSERT_EQ(op.calls.size(), size_t{3 * kPixels}) << cls;
    for (const RecordingOperator::Call& call : op.calls) {
      EXPECT_EQ(call.under, kUnder) << cls;
      EXPECT_EQ(call.over, expected(call.index)) << cls << " pixel " << call.index;
      // Exact comparison works because the inputs are whole numbers or end in .5, which a 32 bit
      // real holds without rounding.
      EXPECT_EQ(call.raw, value(f.type, call.index)) << cls << " pixel " << call.index;
    }
    // The recording operator writes nothing, so a changed byte could only come from the render.
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < kPixels; ++i) EXPECT_EQ(At(c, i), kUnder) << cls << " wrote a byte itself";
    r->DestroyNow();
  }
}

// Through the factory with a renderer: whole tiles copied exactly, and a
// cleared mask bit keeps only that channel's byte, whatever the types.
TEST_F(RGBByteRenderTest, MasksKeepTheirChannelOnly) {
  struct Case {
    int types[3];
  } cases[] = {{{1, 1, 1}}, {{3, 3, 3}}, {{1, 3, 3}}, {{4, 2, 1}}};
  for (const Case& c : cases) {
    CompositeRenderer* r = Renderer();
    TYRNTileLayer* layers[3];
    const char* images[3] = {"RedImage", "GreenImage", "BlueImage"};
    for (int i = 0; i < 3; ++i) {
      const int t = c.types[i];
      layers[i] = Input(t, [t, i](int p) {
        // Gives the byte 10 * i + p in every type used here. Green pixel 6 is 16, stored as 4096
        // in unsigned and as 4096 - 32768 = -28672 in signed 16 bit.
        const double v = 10 * i + p;
        return t == 1 ? v : t == 3 ? v * 256 : t == 2 ? v * 256 - 32768 : v;
      });
      r->Set(images[i], layers[i]);
    }
    // A new render is made for each draw, because the factory looks at the masks when it creates
    // one and the mask changes between the two draws.
    auto draw = [&] {
      TYRNByteRender* made = TYRNByteRGBRendererFactory::Instance()->CreateByteRenderer(
          r, TileOf(layers[0]), TileOf(layers[1]), TileOf(layers[2]));
      ResetOutputs();
      // The temporary vector lives until the end of this statement, so the pointer from data()
      // stays valid throughout the draw.
      Draw(static_cast<TYRNRGBByteRender*>(made),
           std::vector<TYRNTile*>{TileOf(layers[0]), TileOf(layers[1]), TileOf(layers[2])}.data());
      made->DestroyNow();
    };
    draw();
    for (int ch = 0; ch < 3; ++ch)
      for (int p = 0; p < kPixels; ++p) EXPECT_EQ(At(ch, p), 10 * ch + p) << c.types[0] << c.types[1] << c.types[2];

    TileOf(layers[1])->GetMaskRef()->Clear(6u);
    draw();
    // Only green may keep the fill byte at pixel 6. Red and blue are drawn there, and green's
    // neighbour at 5 shows that just one bit had an effect.
    EXPECT_EQ(At(0, 6), 6);
    EXPECT_EQ(At(1, 6), kUnder) << "the green byte stays";
    EXPECT_EQ(At(2, 6), 26);
    EXPECT_EQ(At(1, 5), 15);
  }
}

// Pixels are inside an 8-bit area of interest where its bytes are not 0;
// an AOI tile of another size than the input's lets nothing through.
TEST_F(RGBByteRenderTest, AreaOfInterestBytesCountWhenNotZero) {
  CompositeRenderer* r = Renderer();
  TYRNTileLayer* in = Input(1, [](int p) { return 50 + p; });
  for (const char* port : {"RedImage", "GreenImage", "BlueImage"}) r->Set(port, in);
  // The bytes inside the area vary (1, 2, 4, 5 and so on), so a test for one particular value such
  // as 255 would not pass.
  TYRNTileLayer* aoi = Input(1, [](int p) { return p % 3 == 0 ? 0 : p; });
  r->Set("AOI", aoi);
  TYRNByteRender* made =
      TYRNByteRGBRendererFactory::Instance()->CreateByteRenderer(r, TileOf(in), TileOf(in), TileOf(in));
  ASSERT_STREQ(made->GetClassName(), "TYRNRGB_8U_Generic");
  // Checked while the render still exists: the area has been taken over by then and its tile need
  // not stay locked until the draw.
  EXPECT_EQ(TileOf(aoi)->GetLockCount(), 0) << "the AOI tile is read at once";
  TYRNTile* tiles[3] = {TileOf(in), TileOf(in), TileOf(in)};
  Draw(static_cast<TYRNRGBByteRender*>(made), tiles);
  made->DestroyNow();
  for (int p = 0; p < kPixels; ++p) EXPECT_EQ(At(1, p), p % 3 == 0 ? kUnder : 50 + p) << p;

  TYRNTileLayer* odd = MakeLayer(kW, kH, 1, kW - 1, 3, 0, "Odd", kH);
  Ready(odd);
  // At a matching size these ones would let all pixels through, so the untouched output must come
  // from the difference in size.
  std::memset(TileOf(odd)->GetDataRef(), 1, static_cast<size_t>(TileOf(odd)->GetMemSize()));
  r->Set("AOI", odd);
  made = TYRNByteRGBRendererFactory::Instance()->CreateByteRenderer(r, TileOf(in), TileOf(in), TileOf(in));
  // The first half of the test has drawn into the same tiles, and those bytes must go before the
  // check that nothing is written.
  ResetOutputs();
  Draw(static_cast<TYRNRGBByteRender*>(made), tiles);
  made->DestroyNow();
  for (int p = 0; p < kPixels; ++p) EXPECT_EQ(At(0, p), kUnder) << p;
}

// Instance keeps returning one object until that object is destroyed, and the next call then makes
// a new one. The two pointers are not compared, since the new object may land at the old address;
// the registry is asked to verify it instead.
TEST_F(RGBByteRenderTest, OneFactoryUntilItIsDestroyed) {
  TYRNByteRGBRendererFactory* first = TYRNByteRGBRendererFactory::Instance();
  ASSERT_TRUE(first);
  EXPECT_EQ(TYRNByteRGBRendererFactory::Instance(), first);
  EXPECT_STREQ(first->GetNameRef(), "RGBRenderFactory");
  EXPECT_EQ(first->GetParent(), nullptr);
  first->DestroyNow();
  TYRNByteRGBRendererFactory* second = TYRNByteRGBRendererFactory::Instance();
  ASSERT_TRUE(second);
  EXPECT_TRUE(GetTYRNRegistry()->Verify(second, "TYRNByteRGBRendererFactory"));
  EXPECT_EQ(TYRNByteRGBRendererFactory::Instance(), second);
}

// A bitmap among the inputs is an error that reaches the caller's trap with
// every lock, bitmap and byte render given back.
TEST_F(RGBByteRenderTest, BitmapInputIsReportedAndNothingIsLeftBehind) {
  // The channel types differ and an area is attached, so the error strikes while tile locks and
  // validity bitmaps are in use.
  CompositeRenderer* r = Renderer();
  TYRNTileLayer* red = Input(1, [](int) { return 9; });
  TYRNTileLayer* green = Input(3, [](int) { return 9; });
  TYRNTileLayer* bitmap = Input(10, [](int) { return 1; });
  TYRNTileLayer* aoi = Input(1, [](int) { return 1; });
  r->Set("RedImage", red);
  r->Set("GreenImage", green);
  r->Set("BlueImage", bitmap);
  r->Set("AOI", aoi);  // owned validity bitmaps
  for (TYRNTileLayer* l : outLayers) l->Invalidate(nullptr);
  const XOMRect all(0, 0, kW, kH);
  const int ok =
      IMPTrap([&] { r->RenderImageLayer(outLayers[0], outLayers[1], outLayers[2], &all, nullptr, nullptr); });
  // IMPTrap gives 0 when the code inside it raised an error.
  EXPECT_EQ(ok, 0);
  // Must hold before the next line, which builds a std::string from this pointer.
  ASSERT_TRUE(imp_errstring);
  EXPECT_NE(std::string(imp_errstring).find("Data type is not defined."), std::string::npos) << imp_errstring;
  for (TYRNTileLayer* l : {red, green, bitmap, aoi}) EXPECT_EQ(TileOf(l)->GetLockCount(), 0);
  for (TYRNTileLayer* l : outLayers) {
    // An output tile may not be allocated at all, and then there is no lock to count.
    TYRNTile* t = l->GetAllocTileRef2(0, 0);
    EXPECT_EQ(t ? t->GetLockCount() : 0, 0);
  }
  // Byte renders are children of their renderer, so one that escaped destruction would be found
  // here.
  EXPECT_EQ(r->GetChildCount(nullptr, "TYRNByteRender"), 0);
  EXPECT_EQ(r->GetTilesToValidateBag()->GetCount(), 0);
}

}  // namespace

}  // namespace rgbbyterenders_test
