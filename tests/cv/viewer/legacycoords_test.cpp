// Window and image coordinates of the legacy image windows, clipping and
// clamping, file coordinates through source descriptions, the 8-bit views
// of wider planes, and the colour operations.

#include "cv/viewer/legacycoords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "base/raster/rgbihs.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuutil.h"

namespace legacycoords_test {

namespace {

// Handles queued events until Dispatch finds none it may take. The tests that create contexts or
// planes end with it, so that whatever their destruction queued is done before the next test.
void Pump() {
  while (XOMGetDispatcher()->Dispatch(EvAllButLowest)) {
  }
}

// A window description filled in by hand, with no window on a screen: the conversions need just
// the window size, the part of the image in view and the image size. All but the view are square,
// and the zoom is the window size over the view size.
struct Window {
  ImageWindow_t w;
  Window(int windowSize, XOMRect view, int imageSize) {
    w.windowWidth = w.windowHeight = windowSize;
    w.view = view;
    w.width = w.height = imageSize;
  }
};

TEST(LegacyCoordsTest, WindowAndImageCoordinatesFollowTheZoom) {
  Window zoomed(400, XOMRect(0, 0, 100, 100), 1000);
  double x, y;
  // The zoom is 400 / 100 = 4 and a window pixel stands for its centre: (5 + 0.5) / 4 = 1.375. The
  // value is exact in binary, so it can be compared with EXPECT_EQ.
  WindowToData(&zoomed.w, 5, 5, &x, &y);
  EXPECT_EQ(x, 1.375);
  EXPECT_EQ(y, 1.375);
  int X, Y;
  // The way back gives 1.375 * 4 = 5.5, which has to land on pixel 5 again and not on 6.
  DataToWindow(&zoomed.w, 1.375, 1.375, &X, &Y);
  EXPECT_EQ(X, 5);
  EXPECT_EQ(Y, 5);
  Window reduced(400, XOMRect(0, 0, 800, 800), 800);
  // At a zoom of one half, a window pixel covers two image pixels, and its centre (0 + 0.5) * 2
  // lies at 1.0.
  WindowToData(&reduced.w, 0, 0, &x, &y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
  // A rectangle converted to the image never reaches past its edges.
  Window edge(400, XOMRect(90, 90, 10, 10), 100);
  // Here 40 window pixels cover one image pixel and the view ends at the image's edge. The second
  // rectangle runs past the window, and the third ends at 100 + 301 = 401, one pixel beyond it.
  for (XOMRect r : {XOMRect(0, 0, 400, 400), XOMRect(395, 395, 40, 40), XOMRect(100, 7, 301, 3)}) {
    WindowRectToData(&edge.w, &r);
    EXPECT_LE(r.x + r.width, 100);
    EXPECT_LE(r.y + r.height, 100);
  }
  XOMRect r(1, 2, 3, 4);
  // A rectangle's corner and size are multiplied by the zoom of 4 alone, without the half pixel
  // used for points.
  DataRectToWindow(&zoomed.w, &r);
  EXPECT_EQ(r.x, 4);
  EXPECT_EQ(r.y, 8);
  EXPECT_EQ(r.width, 12);
  EXPECT_EQ(r.height, 16);
}

TEST(LegacyCoordsTest, ClippingToTheWindowAndClampingToTheImage) {
  Window w(100, XOMRect(0, 0, 100, 100), 100);
  // Clipping cuts off what lies outside: 30 wide from -10 leaves 20 from 0. Four times -1 stands
  // for the whole window.
  struct Clip {
    XOMRect in, out;
    int result;
  } clips[] = {{{-10, 5, 30, 10}, {0, 5, 20, 10}, 1},
               {{120, 0, 10, 10}, {120, 0, 10, 10}, 0},
               {{-1, -1, -1, -1}, {0, 0, 100, 100}, 1},
               {{90, 95, 20, 20}, {90, 95, 10, 5}, 1}};
  for (Clip& c : clips) {
    XOMRect r = c.in;
    EXPECT_EQ(ClipRectToWindow(&w.w, &r), c.result) << c.in.x;
    // A result of 0 means nothing is visible. The rectangle is not compared then, so callers
    // should not count on its contents.
    if (c.result) EXPECT_TRUE(r.x == c.out.x && r.y == c.out.y && r.width == c.out.width && r.height == c.out.height);
  }
  // Clamping moves a rectangle before it cuts it: 20 high at 90 goes to 80 and keeps its size,
  // while 200 wide cannot fit and becomes 100. The result tells whether anything changed.
  struct Clamp {
    XOMRect in, out;
    int result;
  } clamps[] = {{{-5, 90, 20, 20}, {0, 80, 20, 20}, 1},
                {{0, 0, 200, 50}, {0, 0, 100, 50}, 1},
                {{10, 10, 20, 20}, {10, 10, 20, 20}, 0}};
  for (Clamp& c : clamps) {
    XOMRect r = c.in;
    EXPECT_EQ(ClampRectToImage(&r, 100, 100), c.result);
    EXPECT_TRUE(r.x == c.out.x && r.y == c.out.y && r.width == c.out.width && r.height == c.out.height)
        << r.x << "," << r.y << "," << r.width << "," << r.height;
  }
}

TEST(LegacyCoordsTest, FileCoordinatesComeFromTheFirstFileLoadedSource) {
  WUEnsureDispatcher();
  Context_t* context = CreateNamedContext("files", 50, 50, 2);
  double x = -1, y = -1;
  // With no source loaded from a file the conversion returns 0 and leaves the outputs as they
  // were.
  EXPECT_EQ(DataToFile(context, 1, 1, &x, &y), 0);
  EXPECT_EQ(x, -1);
  // Only a bit plane was loaded from a file, at half resolution.
  context->graphicData = CreateGraphicData(2, 50, 50);
  SourceDesc_t& s = context->graphicData->sources[1];
  s.kind = 2;
  s.source = XOMRect(10, 20, 100, 100);
  s.destination = XOMRect(0, 0, 50, 50);
  // The source is twice the destination's size, so 5 becomes 10 + 5 * 2 = 20 across and 20 + 5 * 2
  // = 30 down. FileToData undoes the same steps.
  EXPECT_EQ(DataToFile(context, 5, 5, &x, &y), 1);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);
  EXPECT_EQ(FileToData(context, 20, 30, &x, &y), 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  // A plane loaded from a file comes first.
  context->planes[1]->source.kind = 2;
  context->planes[1]->source.source = XOMRect(0, 0, 50, 50);
  // The plane's source maps one to one, so 5 stays 5. The bit plane's source would have given 20.
  // The first plane has no file source and is passed over.
  EXPECT_EQ(DataToFile(context, 5, 5, &x, &y), 1);
  EXPECT_EQ(x, 5);
  SendDestroy(context);
  Pump();
}

TEST(LegacyCoordsTest, WiderPlanesAreShownThroughTheirRange) {
  WUEnsureDispatcher();
  ImageData_t* real = CreateImageData(4, 1, 4, 1);
  const float values[4] = {9.5f, 10.0f, 20.75f, 400.0f};
  std::memcpy(real->pixels, values, sizeof(values));
  // An empty range must not lead to a division by zero. The values are shifted by the minimum at a
  // scale of 1 and cut to whole numbers within 0 to 255: 20.75 gives 10, 9.5 gives 0 and 400 gives
  // 255.
  real->rangeMin = real->rangeMax = 10;
  XOMRect all(0, 0, 4, 1);
  DataView_t* view = real->access(real->accessData, real, &all, 1);
  const auto* bytes = static_cast<const uint8_t*>(view->data);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 10);
  EXPECT_EQ(bytes[3], 255);
  EXPECT_TRUE(view->owns);
  DestroyDataView(view);
  // Unsigned 16-bit planes get the same scaled view.
  ImageData_t* wide = CreateImageData(2, 1, 3, 1);
  reinterpret_cast<uint16_t*>(wide->pixels)[1] = 1000;
  wide->rangeMin = 0;
  wide->rangeMax = 2048;
  XOMRect pair(0, 0, 2, 1);
  view = wide->access(nullptr, wide, &pair, 1);
  // A range of 2048 over 256 levels makes 8 per level, and 1000 / 8 = 125.
  EXPECT_EQ(static_cast<const uint8_t*>(view->data)[1], 125);
  DestroyDataView(view);
  // An 8-bit plane is viewed in place.
  ImageData_t* bytePlane = CreateImageData(4, 3, 1, 1);
  XOMRect part(1, 1, 2, 2);
  view = bytePlane->access(nullptr, bytePlane, &part, 1);
  // The part starts at row 1, column 1 of a plane 4 wide, so at 1 * 4 + 1 = 5. The stride is the
  // plane's width, not the part's, and since the view does not own the pixels, destroying it must
  // leave them alone.
  EXPECT_EQ(view->data, bytePlane->pixels + 5);
  EXPECT_EQ(view->stride, 4);
  EXPECT_FALSE(view->owns);
  // Pixel 6 is the view's second element. It is written after the view was made, and the
  // conversion still has to see it.
  bytePlane->pixels[6] = 200;
  EXPECT_EQ(ConvertDataView(view, 4), 1);
  EXPECT_EQ(static_cast<const float*>(view->data)[1], 200.0f);
  // A view that already has the wanted type is left alone, which the result of 0 reports.
  EXPECT_EQ(ConvertDataView(view, 4), 0);
  EXPECT_EQ(ConvertDataView(view, 1), 1);
  EXPECT_EQ(static_cast<const uint8_t*>(view->data)[1], 200);
  DestroyDataView(view);
  for (ImageData_t* p : {real, wide, bytePlane}) SendDestroy(p);
  Pump();
}

TEST(LegacyCoordsTest, ColoursGoToIntensityHueSaturationAndBack) {
  int i, h, s;
  RGBtoIHS(0, 255, 0, &i, &h, &s);
  EXPECT_EQ(i, 84);
  // A turn of hue has 255 steps starting at blue, so green, a third of the way round, is at 85.
  EXPECT_EQ(h, 85);
  EXPECT_EQ(s, 255);
  RGBtoIHS(0, 0, 255, &i, &h, &s);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 255);
  XOMColor black(0, 0, 0), out;
  ColorIHSToRGB(&black, &out);
  EXPECT_EQ(out.GetRed(), 1);
  EXPECT_EQ(out.GetBlue(), 1);
  // A colour whose blue axis component vanishes (188, 80, 134) keeps its
  // hue within a turn.
  RGBtoIHS(188, 80, 134, &i, &h, &s);
  EXPECT_EQ(h, 191);
  // Greys come back as themselves; colours within one step of the 8-bit
  // hue at full saturation (a turn in 255 steps of a radius of 208).
  std::mt19937 random(285);
  // Components start at 1 because black comes back as 1, as checked above. The fixed seed makes a
  // failure repeatable.
  std::uniform_int_distribution<int> component(1, 255);
  int worst = 0;
  for (int k = 0; k < 10000; k++) {
    XOMColor colour(component(random), component(random), component(random)), ihs, back;
    ColorRGBToIHS(&colour, &ihs);
    ColorIHSToRGB(&ihs, &back);
    worst = std::max({worst, std::abs(back.GetRed() - colour.GetRed()), std::abs(back.GetGreen() - colour.GetGreen()),
                      std::abs(back.GetBlue() - colour.GetBlue())});
    const int v = colour.GetRed();
    XOMColor grey(v, v, v), grey2;
    ColorRGBToIHS(&grey, &ihs);
    ColorIHSToRGB(&ihs, &grey2);
    EXPECT_LE(std::abs(grey2.GetRed() - v), 1) << v;
    // Red and blue must be exactly equal, as even one level of difference would tint a grey.
    EXPECT_EQ(grey2.GetRed(), grey2.GetBlue());
  }
  // One hue step at that radius is 2 * pi * 208 / 255, about 5.1, which in whole levels allows 5.
  EXPECT_LE(worst, 5);
  XOMColor a(1, 2, 3), b(1, 2, 3);
  // The first colour is the source and the second the target. The result is 0 when they were
  // already equal and 1 when the target was changed.
  EXPECT_EQ(ColorAssign(&a, &b), 0);
  a.SetRGB(4, 5, 6);
  EXPECT_EQ(ColorAssign(&a, &b), 1);
  EXPECT_EQ(b.GetBlue(), 6);
}

}  // namespace

}  // namespace legacycoords_test
