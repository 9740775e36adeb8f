#include "base/render/renderers/pctbyterenders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/render/objects/tyrnpct.h"
#include "base/render/renderers/pixeloperators.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/rect.h"
#include "byterender_testutil.h"

namespace pctbyterenders_test {

namespace {

using namespace bytetest;

constexpr unsigned char kUnder = 7;

// A single-input renderer with the ports the two factories read.
class SingleRenderer : public TYRNRenderer {
 public:
  explicit SingleRenderer(bool bitmap) : TYRNRenderer(nullptr, "Single"), bitmap(bitmap) {
    const char* ports[] = {"PCTImage", "PCT", "AOI", "PixelOperator", "BitmapColor"};
    for (int i = 0; i < 5; ++i) SetPort(new TYRNRenderPort(this, ports[i], 0, 1, "TYRNObject"), i);
  }
  void Set(const char* port, TYRNObject* object) { GetPortInfoRef(port)->SetLayer(object, 0); }
  void RenderImage(TYRNTile*, TYRNTile*, TYRNTile*, const XOMRect*) override {}
  TYRNByteRendererFactory* GetFactory() override {
    if (bitmap) return TYRNByteBitRendererFactory::Instance();
    return TYRNBytePCTRendererFactory::Instance();
  }
  bool bitmap;
};

// Takes every pixel it is handed, writes nothing.
class RecordingOperator : public TYRNPixelOperator {
 public:
  RecordingOperator() : TYRNPixelOperator(nullptr, "Recording") {}
  struct Call {
    int index;
    unsigned char overRed, overGreen, overBlue;
    double raw[3];
  };
  void DrawPixel(unsigned char*, int, unsigned char, unsigned char, double, PIXELRawValue) override {
    ADD_FAILURE() << "a pseudo-colour or bitmap render hands the three channels together";
  }
  void DrawPixel(unsigned char*, unsigned char*, unsigned char*, int index, unsigned char, unsigned char, unsigned char,
                 unsigned char overRed, unsigned char overGreen, unsigned char overBlue, double rawRed, double rawGreen,
                 double rawBlue) override {
    calls.push_back({index, overRed, overGreen, overBlue, {rawRed, rawGreen, rawBlue}});
  }
  int GetValue() const override { return 0; }
  std::vector<Call> calls;
};

TYRNPCTEntry Entry(double boundary, int r, int g, int b, int visible = 1) {
  TYRNPCTEntry e;
  e.dfBoundary = boundary;
  e.red = static_cast<unsigned char>(r);
  e.green = static_cast<unsigned char>(g);
  e.blue = static_cast<unsigned char>(b);
  e.visibility = visible;
  return e;
}

class PCTByteRenderTest : public ByteRenderTest {
 protected:
  void SetUp() override {
    ByteRenderTest::SetUp();
    for (int c = 0; c < 3; ++c) out[c] = Ready(MakeLayer(kW, kH, 1, kW, 3, 0, "Out", kH));
    for (TYRNTile* t : out) std::memset(t->GetDataRef(), kUnder, kPixels);
    // Values 0, 1 and 2 fall exactly on entries; 1 is hidden.
    pct = Own(new TYRNPCT(nullptr, "Table"));
    const TYRNPCTEntry entries[] = {Entry(0, 10, 20, 30), Entry(1, 40, 50, 60, 0), Entry(2, 70, 80, 90)};
    pct->SetEntries(3, entries);
  }
  template <class T>
  T* Own(T* object) {
    owned.push_back(object);
    return object;
  }
  SingleRenderer* Renderer(TYRNTileLayer* in, bool bitmap = false) {
    SingleRenderer* r = Own(new SingleRenderer(bitmap));
    r->Set("PCTImage", in);
    if (!bitmap) r->Set("PCT", pct);
    return r;
  }
  // Creates, renders and destroys one byte render as a renderer does; the
  // name it was given, or "" when the factory had none.
  std::string Draw(SingleRenderer* r, TYRNTileLayer* in, XOMRect rect = XOMRect(0, 0, kW, kH)) {
    TYRNByteRender* made = r->GetFactory()->CreateByteRenderer(r, TileOf(in), nullptr, nullptr);
    if (!made) return "";
    std::string name = made->GetNameRef();
    if (auto* p = dynamic_cast<TYRNPCTByteRender*>(made))
      p->RenderOutput(out[0], out[1], out[2], TileOf(in), nullptr, nullptr, &rect);
    else
      static_cast<TYRNBitByteRender*>(made)->RenderOutput(out[0], out[1], out[2], TileOf(in), nullptr, nullptr, &rect);
    made->DestroyNow();
    return name;
  }
  std::vector<int> Pixel(int i) const {
    return {out[0]->GetDataRef()[i], out[1]->GetDataRef()[i], out[2]->GetDataRef()[i]};
  }

  TYRNTile* out[3];
  TYRNPCT* pct;
  const std::vector<int> under{kUnder, kUnder, kUnder}, first{10, 20, 30}, third{70, 80, 90};
};

// Every input type gets its class, named as the factory names it, and
// draws the table's colours; a hidden entry leaves the pixel, and only the
// rectangle is drawn.
TEST_F(PCTByteRenderTest, EachTypeDrawsVisibleEntriesInsideTheRectangle) {
  const struct {
    int type;
    const char* name;
    const char* cls;
  } cases[] = {{1, "PCT_8U", "TYRNPCT_8U"},
               {2, "PCT_16S", "TYRNPCT_16S"},
               {3, "PCT_16U", "TYRNPCT_16U"},
               {4, "PCT_32R", "TYRNPCT_32R"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (TYRNTile* t : out) std::memset(t->GetDataRef(), kUnder, kPixels);
    TYRNTileLayer* in = Input(c.type, [](int p) { return p % 3; });
    SingleRenderer* r = Renderer(in);
    TYRNByteRender* made = r->GetFactory()->CreateByteRenderer(r, TileOf(in), nullptr, nullptr);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetClassName(), c.cls);
    EXPECT_TRUE(GetTYRNRegistry()->Verify(made, "TYRNPCTByteRender"));
    made->DestroyNow();
    EXPECT_EQ(Draw(r, in, XOMRect(1, 1, 3, 2)), c.name);
    for (int p = 0; p < kPixels; ++p) {
      const int x = p % kW, y = p / kW;
      const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
      const auto want = !inside || p % 3 == 1 ? under : p % 3 == 0 ? first : third;
      EXPECT_EQ(Pixel(p), want) << p;
    }
  }
}

// Pixels whose mask bit is clear keep their bytes; an empty table port
// draws nothing.
TEST_F(PCTByteRenderTest, InvalidPixelsAndMissingTableLeaveTheOutput) {
  TYRNTileLayer* in = Input(1, [](int) { return 0; });
  TYRNMask* mask = TileOf(in)->GetMaskRef();
  mask->Clear(2, 1);
  mask->SetNotAllClearAndNotAllSet();
  SingleRenderer* r = Renderer(in);
  Draw(r, in);
  for (int p = 0; p < kPixels; ++p) EXPECT_EQ(Pixel(p), p == kW + 2 ? under : first) << p;

  for (TYRNTile* t : out) std::memset(t->GetDataRef(), kUnder, kPixels);
  r->GetPortInfoRef("PCT")->SetLayer(nullptr, 0);
  EXPECT_EQ(Draw(r, in), "");
  for (int p = 0; p < kPixels; ++p) EXPECT_EQ(Pixel(p), under) << p;
}

// Inside the AOI the table's colour exactly, outside the bytes under it
// exactly: a bitmap AOI by its bits, an 8-bit one by its non-zero bytes.
// The AOI tile stays locked only while the render lives.
TEST_F(PCTByteRenderTest, AreaOfInterestKeepsOutsidePixelsExactly) {
  auto insideOf = [](int p) { return p % 4 == 1 || p == 6; };
  for (int aoiType : {10, 1}) {
    SCOPED_TRACE(aoiType);
    for (TYRNTile* t : out)
      for (int p = 0; p < kPixels; ++p) t->GetDataRef()[p] = static_cast<unsigned char>(200 + p);
    TYRNTileLayer* in = Input(1, [](int) { return 2; });
    TYRNTileLayer* aoi = Input(aoiType, [&](int p) { return insideOf(p) ? (aoiType == 1 ? p + 1 : 1) : 0; });
    SingleRenderer* r = Renderer(in);
    r->Set("AOI", aoi);
    TYRNByteRender* made = r->GetFactory()->CreateByteRenderer(r, TileOf(in), nullptr, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(TileOf(aoi)->GetLockCount(), 1);
    const XOMRect all(0, 0, kW, kH);
    static_cast<TYRNPCTByteRender*>(made)->RenderOutput(out[0], out[1], out[2], TileOf(in), nullptr, nullptr, &all);
    made->DestroyNow();
    EXPECT_EQ(TileOf(aoi)->GetLockCount(), 0);
    for (int p = 0; p < kPixels; ++p) EXPECT_EQ(Pixel(p), insideOf(p) ? third : std::vector<int>(3, 200 + p)) << p;
  }
}

// With a pixel operator nothing is written and the AOI has no effect: every
// visible, valid pixel goes to the operator with its raw value.
TEST_F(PCTByteRenderTest, PixelOperatorTakesEveryVisiblePixelWhateverTheAOI) {
  TYRNTileLayer* in = Input(3, [](int p) { return p % 3; });
  TYRNTileLayer* aoi = Input(10, [](int) { return 0; });
  RecordingOperator* op = Own(new RecordingOperator);
  SingleRenderer* r = Renderer(in);
  r->Set("AOI", aoi);
  r->Set("PixelOperator", op);
  Draw(r, in);
  std::vector<int> indices;
  for (const auto& c : op->calls) {
    indices.push_back(c.index);
    EXPECT_EQ(c.raw[0], c.index % 3);
    EXPECT_EQ(c.raw[2], c.index % 3);
    EXPECT_EQ(c.overGreen, c.index % 3 == 0 ? 20 : 80);
  }
  std::vector<int> want;
  for (int p = 0; p < kPixels; ++p)
    if (p % 3 != 1) want.push_back(p);
  EXPECT_EQ(indices, want);
  for (int p = 0; p < kPixels; ++p) EXPECT_EQ(Pixel(p), under) << p;
}

// A bitmap through the table shows entry 0 for clear bits and entry 1 for
// set bits even though entry 1 is hidden, and hands -1.0 as raw value.
TEST_F(PCTByteRenderTest, BitmapThroughTheTableShowsEntriesZeroAndOne) {
  TYRNTileLayer* in = Input(10, [](int p) { return p % 2; });
  SingleRenderer* r = Renderer(in);
  EXPECT_EQ(Draw(r, in), "PCT_BIT");
  const std::vector<int> second{40, 50, 60};
  for (int p = 0; p < kPixels; ++p) EXPECT_EQ(Pixel(p), p % 2 ? second : first) << p;

  RecordingOperator* op = Own(new RecordingOperator);
  r->Set("PixelOperator", op);
  Draw(r, in, XOMRect(0, 0, 2, 1));
  ASSERT_EQ(op->calls.size(), 2u);
  for (const auto& c : op->calls)
    for (double raw : c.raw) EXPECT_EQ(raw, -1.0);
}

// Set, valid bits take the colour object's colour (red without one); clear
// bits, invalid pixels and pixels outside the AOI keep their bytes.
TEST_F(PCTByteRenderTest, BitmapRenderDrawsSetValidBitsInItsColour) {
  TYRNTileLayer* in = Input(10, [](int p) { return p % 2; });
  TYRNMask* mask = TileOf(in)->GetMaskRef();
  mask->Clear(1, 0);
  mask->SetNotAllClearAndNotAllSet();
  SingleRenderer* r = Renderer(in, true);
  const std::vector<int> red{255, 0, 0}, colour{1, 2, 3};
  EXPECT_EQ(Draw(r, in), "Bitmap");
  for (int p = 0; p < kPixels; ++p) EXPECT_EQ(Pixel(p), p % 2 && p != 1 ? red : under) << p;

  for (TYRNTile* t : out) std::memset(t->GetDataRef(), kUnder, kPixels);
  r->Set("BitmapColor", Own(new TYRNColor(nullptr, "Colour", static_cast<unsigned char>(1),
                                          static_cast<unsigned char>(2), static_cast<unsigned char>(3))));
  TYRNTileLayer* aoi = Input(1, [](int p) { return p < 10 ? 1 : 0; });
  r->Set("AOI", aoi);  // the render owns the combined bitmap
  Draw(r, in);
  EXPECT_EQ(TileOf(aoi)->GetLockCount(), 0);
  for (int p = 0; p < kPixels; ++p) EXPECT_EQ(Pixel(p), p % 2 && p != 1 && p < 10 ? colour : under) << p;

  RecordingOperator* op = Own(new RecordingOperator);
  r->Set("PixelOperator", op);
  Draw(r, in);
  ASSERT_EQ(op->calls.size(), 4u);  // 3, 5, 7, 9
  for (const auto& c : op->calls) {
    EXPECT_EQ(c.overBlue, 3);
    for (double raw : c.raw) EXPECT_EQ(raw, -1.0);
  }
}

TEST_F(PCTByteRenderTest, BothFactoriesAreSingleInstancesNamedAlike) {
  TYRNByteRendererFactory* pctFactory = TYRNBytePCTRendererFactory::Instance();
  TYRNByteRendererFactory* bitFactory = TYRNByteBitRendererFactory::Instance();
  ASSERT_TRUE(pctFactory && bitFactory);
  EXPECT_NE(static_cast<void*>(pctFactory), static_cast<void*>(bitFactory));
  EXPECT_EQ(TYRNBytePCTRendererFactory::Instance(), pctFactory);
  for (TYRNByteRendererFactory* f : {pctFactory, bitFactory}) {
    EXPECT_STREQ(f->GetNameRef(), "PCTRenderFactory");
    EXPECT_EQ(f->GetParent(), nullptr);
  }
  bitFactory->DestroyNow();
  TYRNByteBitRendererFactory* again = TYRNByteBitRendererFactory::Instance();
  ASSERT_TRUE(again);
  EXPECT_TRUE(GetTYRNRegistry()->Verify(again, "TYRNByteBitRendererFactory"));
}

}  // namespace

}  // namespace pctbyterenders_test
