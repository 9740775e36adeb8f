// Style previews: fitting a style to the picture, drawing into memory and
// onto a pixmap, and the preview closing with its element.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../../base/omxrst/rsttablefixture.h"
#include "../../wux/win/pixfixture.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/vds.h"
#include "cv/mapmodel/rstpreview.h"
#include "gearkit/gdidevice.h"
#include "wux/image.h"

namespace rstpreview_test {

namespace {

using rsttest::Owned;
using rsttest::Table;

// The colours are kept until the process ends, so a part may hold on to the pointer. Each one is
// allocated separately, because growth of the vector would otherwise move the colours handed out
// earlier.
const OMXColor2_t* Rgb(uint8_t r, uint8_t g, uint8_t b) {
  static std::vector<std::unique_ptr<OMXColor2_t>> kept;
  kept.push_back(std::make_unique<OMXColor2_t>());
  OMXColor2_t* c = kept.back().get();
  c->space = OMX_RGB;
  c->c.byte[0] = r;
  c->c.byte[1] = g;
  c->c.byte[2] = b;
  return c;
}

// Styles 1 (a 10 x 10 mm square symbol), 2 (a blue area fill), 3 (a red
// vector text) and 4 (a 3 mm wide green line).
Table* MakeTable() {
  // The comma expression runs the registrations once, on the first call, and ends in true to give
  // the static a value. They come before the font lookup and the memory data set below.
  static bool ready = (ARTInitSystem(), GDIRegisterDevices(), MRYRegister(), OMXInitFont(), true);
  (void)ready;
  const OMXFont_t* font = OMXGetFirstFont();
  EXPECT_NE(font, nullptr);
  auto* t = new Table(1, "Preview", 0);
  t->CreateGroup("g", 0, 0);
  EXPECT_EQ(ARTCreateSymbolDataSet(t->GetREPStyleList(), "previewsyms", GDB_FORMAT_MEMORY), 1);
  GDBLayer_t* symbols = t->GetREPStyleList()->symbols[0].layer;
  // The first corner is repeated to close the outline. From -5 to 5 round the origin makes the 10
  // mm that the zoom figures below build on.
  const GDBVertex square[5] = {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, {-5, -5, 0}};
  const int32_t shape = GDBCreateShape(symbols, -1);
  GDBSetVertices(symbols, shape, 5, square);
  EXPECT_NE(ARTSetSymbolUsingIndex(t->GetREPStyleList(), 1, "square", &shape, 1, 0), 0);

  ARTSymbolStruct_t symbol{1, nullptr};
  ARTStyle_t* point = ARTBuildStyle("point", 1, 0, 0, nullptr);
  ARTAddPart(point, REPCreatePointSymbolPart(1, Rgb(0, 0, 0), 1, &symbol, 0));
  t->AddStyle(point, "point", 0);
  ARTStyle_t* area = ARTBuildStyle("area", 2, 0, 0, nullptr);
  ARTAddPart(area, REPCreatePolygonFillPart(1, Rgb(0, 0, 255), 100));
  t->AddStyle(area, "area", 0);
  ARTStyle_t* text = ARTBuildStyle("text", 3, 0, 0, nullptr);
  // The expectation on the font does not stop the function, so a missing font is passed on as a
  // null name.
  ARTAddPart(text, REPCreateVectorTextPart(1, Rgb(255, 0, 0), font ? font->name : nullptr, 3, nullptr));
  t->AddStyle(text, "text", 0);
  ARTStyle_t* line = ARTBuildStyle("line", 4, 0, 0, nullptr);
  ARTAddPart(line, REPCreateLineSolidPart(1, Rgb(0, 160, 0), 3, 0, 0, 0));
  t->AddStyle(line, "line", 0);
  return t;
}

// Packs one pixel as 0xRRGGBB from three separate planes stored row by row: (50, 25) in a picture
// 100 wide is byte 2550 of each. The position is not checked, and the preview must still have its
// context.
uint32_t Pixel(const RSTPreview& p, int x, int y) {
  const VDS_t* v = p.GetContext();
  const size_t at = static_cast<size_t>(y) * v->pixWidth + x;
  return (uint32_t{v->planes[0][at]} << 16) | (uint32_t{v->planes[1][at]} << 8) | v->planes[2][at];
}

// Counts exact matches only; a blended shade of the colour is left out.
int CountColour(const RSTPreview& p, uint32_t colour) {
  int n = 0;
  for (int y = 0; y < p.GetContext()->pixHeight; ++y)
    for (int x = 0; x < p.GetContext()->pixWidth; ++x) n += Pixel(p, x, y) == colour;
  return n;
}

TEST(RSTPreviewMemory, FitsSymbolsKeepsTheZoomForOneCodeAndDrawsEveryKind) {
  Owned<Table> t(MakeTable());
  // Without an element the preview draws into memory at the size given here.
  RSTPreview p(nullptr, 100, 50);
  ASSERT_NE(p.GetContext(), nullptr);
  EXPECT_EQ(p.GetZoom(), 1.0);
  EXPECT_NEAR(p.GetPixelsPerMM(), 1 / 0.254, 1e-12);
  int w = 0, h = 0;
  p.GetSizeMM(&w, &h);
  EXPECT_EQ(w, 25);  // 25.4 mm
  EXPECT_EQ(h, 13);  // 12.7 mm
  EXPECT_EQ(CountColour(p, 0xFFFFFF), 100 * 50) << "a new preview is cleared";

  // 12.7 mm high: 0.95 of it over a 10 mm symbol.
  p.DrawStyle(t.get(), 1.0, 1, -1, nullptr, 0, nullptr, 0, 6);
  // The height decides: 12.7 * 0.95 / 10 = 1.2065, while the width alone would allow 25.4 * 0.95 /
  // 10 = 2.413.
  EXPECT_NEAR(p.GetZoom(), 1.2065, 1e-9);
  EXPECT_EQ(p.GetLastRepCode(), 1);
  p.DrawStyle(t.get(), 1.0, 1, -1, nullptr, 0, nullptr, 0, 6);
  // Fitting again from the zoomed height of 12.7 / 1.2065 = 10.53 mm would give 1.0, so a repeated
  // draw must leave the zoom alone.
  EXPECT_NEAR(p.GetZoom(), 1.2065, 1e-9) << "a second draw of the code keeps the fit";
  p.GetSizeMM(&w, &h);
  EXPECT_EQ(h, 11);  // 12.7 / 1.2065
  // The square's outline, 10 mm at 4.75 pixels a millimetre, round the
  // middle; the middle itself stays clear.
  EXPECT_EQ(Pixel(p, 50, 25), 0xFFFFFFu);
  // The outline is about 4 * 47.5 = 190 pixels long, so 100 leaves room for differences in how it
  // is drawn.
  EXPECT_GT(CountColour(p, 0), 100);
  // The square reaches only about 24 pixels to each side of the middle, from x = 26 to 74.
  EXPECT_EQ(Pixel(p, 5, 25), 0xFFFFFFu);

  // A new code starts from zoom 1; drawing without fitting keeps it.
  p.DrawPart(t.get(), 1.0, 2, -1, nullptr, 0, nullptr, 0, 6);
  EXPECT_EQ(p.GetZoom(), 1.0);
  EXPECT_EQ(p.GetLastRepCode(), 2);
  EXPECT_EQ(Pixel(p, 50, 25), 0x0000FFu) << "the area fills the rectangle round the middle";
  EXPECT_EQ(Pixel(p, 5, 5), 0xFFFFFFu);

  // Text position 3 anchors the sample text in the middle.
  p.DrawStyle(t.get(), 1.0, 3, -1, nullptr, 0, nullptr, 3, 6);
  EXPECT_GT(CountColour(p, 0xFF0000), 100) << "a text style draws its sample text";

  p.DrawStyle(t.get(), 1.0, 4, -1, nullptr, 0, nullptr, 0, 6);
  EXPECT_NEAR(p.GetZoom(), 12.7 * 0.5 / 3, 1e-9) << "a line fills half the height";
  EXPECT_GT(CountColour(p, 0x00A000), 100);

  // Bad input draws nothing and keeps the picture.
  const int before = CountColour(p, 0x00A000);
  // An unknown code, then a part index beyond the style's single part, then no table at all.
  p.DrawStyle(t.get(), 1.0, 99, -1, nullptr, 0, nullptr, 0, 6);
  p.DrawStyle(t.get(), 1.0, 4, 3, nullptr, 0, nullptr, 0, 6);
  p.DrawStyle(nullptr, 1.0, 4, -1, nullptr, 0, nullptr, 0, 6);
  EXPECT_EQ(CountColour(p, 0x00A000), before);
  // A refused code must not be remembered, or the next draw of style 4 would count as a new code
  // and lose its zoom.
  EXPECT_EQ(p.GetLastRepCode(), 4);

  // The caller owns the image but not its pixels, which belong to the preview's device, so the
  // image has to go before the preview does.
  std::unique_ptr<WUXImage> image(p.GetImage());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetXSize(), 100);
  EXPECT_EQ(image->GetYSize(), 50);
  EXPECT_EQ(image->GetRedData(), p.GetContext()->planes[0]) << "the image lies over the device's planes";
}

class RSTPreviewPixmap : public PixmapTest {};

TEST_F(RSTPreviewPixmap, DrawsOnThePixmapAndClosesWithIt) {
  Owned<Table> t(MakeTable());
  WUXPixmap* pixmap = Make(100, 50);
  NWTestPumpUntilIdle(1000);
  // The size given differs from the pixmap's 100 x 50 on purpose, so that the next check can tell
  // which one was used.
  RSTPreview p(pixmap, 10, 10);
  ASSERT_NE(p.GetContext(), nullptr);
  EXPECT_EQ(p.GetContext()->pixWidth, 100) << "the element's size, not the one given";
  p.DrawStyle(t.get(), 1.0, 2, -1, nullptr, 0, nullptr, 0, 3);
  EXPECT_EQ(Front(pixmap, 50, 25), 0x0000FFu);
  EXPECT_EQ(Front(pixmap, 5, 5), 0xFFFFFFu);
  p.DrawFrame();
  // The frame is read from the pixmap only after a flush of the device.
  OMXFlush(p.GetContext());
  EXPECT_EQ(Front(pixmap, 10, 25), 0u) << "the frame's left side at a tenth of the width";
  std::unique_ptr<WUXImage> image(p.GetImage());
  ASSERT_NE(image, nullptr);
  // The same middle pixel as above, row 25 and column 50, now read through the image's blue plane.
  EXPECT_EQ(image->GetBlueData()[25 * 100 + 50], 255);

  window_->DestroyNow();
  // The window is already gone, so the fixture must not be left with a pointer to it.
  window_ = nullptr;
  // The preview outlives its element: it drops both pointers when the element goes, and later
  // calls have to cope with having no device.
  EXPECT_EQ(p.GetContext(), nullptr);
  EXPECT_EQ(p.GetElement(), nullptr);
  p.DrawStyle(t.get(), 1.0, 1, -1, nullptr, 0, nullptr, 0, 6);  // nothing to draw on
  EXPECT_EQ(p.GetImage(), nullptr);
}

}  // namespace

}  // namespace rstpreview_test
