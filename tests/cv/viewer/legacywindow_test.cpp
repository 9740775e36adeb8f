// The legacy image window: zoom factors and steps, the coalescing repaint
// queue, gun ties, repaint alignment, and what the composition places in
// the window (overlays, grey through the red table, enlargement, packed
// rows).

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/omxrst/pixmap.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycompose.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacycoords.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"

namespace legacywindow_test {

namespace {

// Keeps dispatching until Dispatch returns zero, so work that a handler queues in its turn is also
// done before Pump returns.
void Pump() {
  while (XOMGetDispatcher()->Dispatch(EvAllButLowest)) {
  }
}

// A global, because RecordRepaint is installed as a plain function and has nowhere else to keep
// what it sees. SetUp empties it for each test.
std::vector<XOMRect> gRepaints;
void RecordRepaint(ImageWindow_t*, const XOMRect* r) { gRepaints.push_back(*r); }

// Pixels read as 0xRRGGBB numbers, rows run from the top down, and the colour checks below rely on
// these shifts.
PMHPreferPixmap TrueColour(int bytesPerPixel) {
  PMHPreferPixmap f{};
  f.bytesPerPixel = bytesPerPixel;
  f.depth = 24;
  f.rowAlignment = 4;
  f.redShift = 16;
  f.greenShift = 8;
  f.blueShift = 0;
  f.rowsTopDown = 1;
  return f;
}

// The window holds only the address of format_, so assigning format_ later, as the packed row test
// does, changes the window's format too.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WUEnsureDispatcher();
    gRepaints.clear();
    window_ = new ImageWindow_t;
    format_ = TrueColour(4);
    window_->pixelFormat = &format_;
  }
  // The order matters: pending events run while the window still exists, the guns let go of the
  // planes, and only then do window and planes go. The last Pump carries out the planes' queued
  // destruction.
  void TearDown() override {
    Pump();
    UntieImageFromGun(window_, 4);
    delete window_;
    for (ImageData_t* p : planes_) SendDestroy(p);
    Pump();
  }
  ImageData_t* Plane(int w, int h) {
    planes_.push_back(CreateImageData(w, h, 1, 1));
    return planes_.back();
  }
  // Fits 4-byte pixels only. The bytes are copied out because a byte buffer need not be aligned
  // for a uint32_t.
  uint32_t Placed(int x, int y) const {
    uint32_t p;
    std::memcpy(&p, &window_->placed[static_cast<size_t>((y * window_->windowWidth + x) * 4)], 4);
    return p;
  }
  ImageWindow_t* window_;
  PMHPreferPixmap format_;
  std::vector<ImageData_t*> planes_;
};

TEST_F(WindowTest, ZoomFactorsFollowTheWindowOverTheView) {
  ImageWindowInit(window_, "factors", 512, 512);
  // The factor is a power of two but not simply the ratio rounded down: 512 / 200 = 2.56 gives 2,
  // while 512 / 100 = 5.12 gives 8. A 3-pixel view reaches the top factor, 128, and a view larger
  // than the window gives 0.
  struct Case {
    int view, factor;
  } cases[] = {{512, 1}, {256, 2}, {200, 2}, {100, 8}, {3, 128}, {1024, 0}};
  for (const Case& c : cases) {
    window_->view = XOMRect(0, 0, c.view, c.view);
    EXPECT_EQ(ImageWindowSubsampleFactor(window_), c.factor) << c.view;
  }
  // The second argument is 1 to step in and 0 to step out. Both ends hold: 128 stays 128 and 0
  // stays 0.
  EXPECT_EQ(ImageWindowZoomStep(0, 1), 1);
  EXPECT_EQ(ImageWindowZoomStep(128, 1), 128);
  EXPECT_EQ(ImageWindowZoomStep(1, 0), 0);
  EXPECT_EQ(ImageWindowZoomStep(0, 0), 0);
  EXPECT_EQ(ImageWindowZoomStep(64, 0), 32);
  // Zooming out of 1:1 shows the whole image.
  TieImageToGun(window_, Plane(2048, 1024), nullptr, 4);
  window_->view = XOMRect(0, 0, 512, 512);
  ImageWindowZoom(window_, 0);
  EXPECT_EQ(window_->view.width, 2048);
  EXPECT_EQ(window_->view.height, 1024);
  EXPECT_EQ(ImageWindowSubsampleFactor(window_), 0);
  ImageWindowZoom(window_, 1);
  EXPECT_EQ(ImageWindowSubsampleFactor(window_), 1);
  EXPECT_EQ(window_->view.width, 512);
}

TEST_F(WindowTest, QueuedRepaintsMergeOnlyWhenTheyOverlapEnough) {
  ImageWindowInit(window_, "queue", 500, 500);
  window_->repaintFunctions.assign(1, RecordRepaint);
  // Initialising may already have queued repaints; they are run and forgotten here so that the
  // counts below start from nothing.
  Pump();
  gRepaints.clear();
  // Queues without dispatching, so that both rectangles of a pair are waiting together when Pump
  // starts. Merging can only be seen that way.
  auto send = [&](XOMRect r) {
    auto* e = new WRepaintEvent(window_);
    e->rect = r;
    window_->SendEvent(e);
  };
  send(XOMRect(0, 0, 10, 10));
  send(XOMRect(490, 490, 10, 10));
  Pump();
  ASSERT_EQ(gRepaints.size(), 2u);
  gRepaints.clear();
  // Bounds of 144 pixels for two of 100 are too loose to join; 121 join.
  send(XOMRect(0, 0, 10, 10));
  // The bounds run from 0 to 12 each way. Their 144 pixels are fewer than the 200 of both
  // rectangles added, so joining takes more than beating that sum.
  send(XOMRect(2, 2, 10, 10));
  Pump();
  EXPECT_EQ(gRepaints.size(), 2u);
  gRepaints.clear();
  send(XOMRect(0, 0, 10, 10));
  send(XOMRect(1, 1, 10, 10));
  Pump();
  ASSERT_EQ(gRepaints.size(), 1u);
  EXPECT_EQ(gRepaints[0].width, 11);
  EXPECT_EQ(gRepaints[0].height, 11);
}

TEST_F(WindowTest, RepaintsAreAlignedToTheZoom) {
  ImageWindowInit(window_, "align", 400, 400);
  window_->repaintFunctions.assign(1, RecordRepaint);
  TieImageToGun(window_, Plane(1000, 1000), nullptr, 4);
  window_->view = XOMRect(0, 0, 100, 100);
  XOMRect r(5, 7, 10, 10);
  RepaintImageWindow(window_, &r);
  ASSERT_EQ(gRepaints.size(), 1u);
  // 400 / 100 gives factor 4, and the rectangle grows outwards to multiples of 4: across, 5 to 15
  // becomes 4 to 16, and down, 7 to 17 becomes 4 to 20.
  EXPECT_EQ(gRepaints[0].x, 4);
  EXPECT_EQ(gRepaints[0].y, 4);
  EXPECT_EQ(gRepaints[0].width, 12);
  EXPECT_EQ(gRepaints[0].height, 16);
}

TEST_F(WindowTest, GunFourFillsAllAndUntyingOneKeepsTheOthers) {
  ImageWindowInit(window_, "guns", 8, 8);
  ImageData_t* plane = Plane(8, 8);
  const int before = plane->CountRegistrations();
  TieImageToGun(window_, plane, nullptr, 4);
  EXPECT_EQ(window_->guns[0], plane);
  EXPECT_EQ(window_->guns[1], plane);
  EXPECT_EQ(window_->guns[2], plane);
  EXPECT_EQ(window_->width, 8);
  EXPECT_EQ(window_->maxWidth, 8);
  const int tied = plane->CountRegistrations();
  EXPECT_GT(tied, before);
  // Guns are numbered from 1 and the array from 0, so gun 2 is guns[1]. The plane's registrations
  // stay as they were until its last gun is untied.
  UntieImageFromGun(window_, 2);
  EXPECT_EQ(window_->guns[0], plane);
  EXPECT_EQ(window_->guns[1], nullptr);
  EXPECT_EQ(window_->guns[2], plane);
  EXPECT_EQ(plane->CountRegistrations(), tied);
  UntieImageFromGun(window_, 4);
  EXPECT_EQ(plane->CountRegistrations(), before);
  EXPECT_EQ(window_->width, 0);
}

TEST_F(WindowTest, TheWindowShowsThePlanesPixelsAtOneToOneAndReplicatedAtTwo) {
  ImageWindowInit(window_, "pixels", 8, 6);
  ImageData_t* red = Plane(8, 6);
  ImageData_t* green = Plane(8, 6);
  ImageData_t* blue = Plane(8, 6);
  // Each channel has its own formula, so swapped guns would show. The largest values are 235, 255
  // and 142, so nothing wraps in a byte.
  for (int k = 0; k < 48; k++) {
    red->pixels[k] = static_cast<uint8_t>(k * 5);
    green->pixels[k] = static_cast<uint8_t>(255 - k);
    blue->pixels[k] = static_cast<uint8_t>(k * 3 + 1);
  }
  TieImageToGun(window_, red, nullptr, 1);
  TieImageToGun(window_, green, nullptr, 2);
  TieImageToGun(window_, blue, nullptr, 3);
  XOMRect whole(-1, -1, -1, -1);
  RepaintImageWindow(window_, &whole);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++) {
      const int k = y * 8 + x;
      EXPECT_EQ(Placed(x, y), static_cast<uint32_t>(red->pixels[k] << 16 | green->pixels[k] << 8 | blue->pixels[k]))
          << x << "," << y;
    }
  window_->view = XOMRect(2, 1, 4, 3);
  RepaintImageWindow(window_, &whole);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++) {
      // The 4 by 3 view fills the 8 by 6 window at factor 2. Window pixel (5, 4) shows image pixel
      // (2 + 2, 1 + 2), which is k = 3 * 8 + 4 = 28.
      const int k = (1 + y / 2) * 8 + 2 + x / 2;
      EXPECT_EQ(Placed(x, y), static_cast<uint32_t>(red->pixels[k] << 16 | green->pixels[k] << 8 | blue->pixels[k]))
          << x << "," << y;
    }
}

TEST_F(WindowTest, OverlaysOfHigherPlanesWinAndOnePlaneOnAllGunsIsGrey) {
  ImageWindowInit(window_, "overlay", 4, 1);
  ImageData_t* plane = Plane(4, 1);
  for (int i = 0; i < 4; i++) plane->pixels[i] = static_cast<uint8_t>(10 * i);
  TieImageToGun(window_, plane, nullptr, 4);
  uint8_t greenTable[256], blueTable[256];
  for (int i = 0; i < 256; i++) {
    // The red table adds one, so value 30 shows as 31, or 0x1f. The other two tables hold
    // constants that would tint the grey if they were used.
    plane->lut[i] = static_cast<uint8_t>(i + 1);
    greenTable[i] = 0;
    blueTable[i] = 255;
  }
  window_->gunTables[1] = greenTable;
  window_->gunTables[2] = blueTable;
  GraphicData_t* graphic = CreateGraphicData(9, 4, 1);
  for (int p = 0; p < 9; p++) {
    // Plane p + 1 gets red p + 1 and nothing else, so the red byte of an overlaid pixel tells
    // which plane won.
    graphic->colours[static_cast<size_t>(p) * 3] = static_cast<uint8_t>(p + 1);
    graphic->colours[p * 3 + 1] = 0;
    graphic->colours[p * 3 + 2] = 0;
  }
  window_->graphicData = graphic;
  window_->bitMask = 0x1ff;
  BuildOverlayColourTables(window_);
  graphic->mask16[1] = 1 | 4;         // planes 1 and 3
  graphic->mask16[2] = 2 | (1 << 8);  // planes 2 and 9
  XOMRect whole(-1, -1, -1, -1);
  RepaintImageWindow(window_, &whole);
  EXPECT_EQ(Placed(0, 0), 0x010101u) << "grey through the red table";
  EXPECT_EQ(Placed(1, 0), 3u << 16);
  EXPECT_EQ(Placed(2, 0), 9u << 16);
  EXPECT_EQ(Placed(3, 0), 0x1f1f1fu);
  // The window must drop its pointer before the graphic is destroyed, since TearDown still pumps
  // events and unties guns on this window.
  window_->graphicData = nullptr;
  SendDestroy(graphic);
}

TEST_F(WindowTest, EnlargementsAndPackedRows) {
  // (2, 1) doubles the columns only.
  uint32_t pixels[4] = {1, 2, 0, 0};
  // Enlarging works in place: the source sits at the front of a buffer that already has room for
  // the result.
  ReplicateZoomPixels(2, 1, 2, 1, pixels);
  EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 4), (std::vector<uint32_t>{1, 1, 2, 2}));
  uint8_t bytes[12] = {1, 2, 3, 4, 5, 6};
  ReplicateZoomBytes(3, 2, 2, 1, bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 12), (std::vector<uint8_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
  // Cubic convolution of a constant is the constant.
  std::vector<uint32_t> constant(3 * 2 * 4, 0);
  for (int i = 0; i < 6; i++) constant[static_cast<size_t>(i)] = 0x11223344;
  CubicZoomPixels(3, 2, 2, 2, constant.data());
  for (uint32_t p : constant) EXPECT_EQ(p, 0x11223344u);
  // A 3-pixel row in 24 bits takes 9 bytes and 3 of padding.
  format_ = TrueColour(3);
  ImageWindowInit(window_, "packed", 3, 2);
  ImageData_t* plane = Plane(3, 2);
  for (int i = 0; i < 6; i++) plane->pixels[i] = static_cast<uint8_t>(40 + i);
  TieImageToGun(window_, plane, nullptr, 4);
  EXPECT_EQ(PMHPackedRowBytes(&format_, 3), 12);
  XOMRect whole(-1, -1, -1, -1);
  RepaintImageWindow(window_, &whole);
  // The placed buffer has no row padding: 3 * 2 * 3 = 18 bytes. Byte 12 starts pixel 4, whose
  // value is 40 + 4 = 44.
  ASSERT_EQ(window_->placed.size(), 18u);
  EXPECT_EQ(window_->placed[3 * 4], 44) << "second row, first pixel, blue byte";
  EXPECT_EQ(window_->placed[3 * 4 + 2], 44);
}

TEST_F(WindowTest, WithoutInstalledOperationsTheViewersContextsAreLegacyContexts) {
  const ImageWindowOps none{};
  const ImageWindowOps previous = SetImageWindowOps(&none);
  ImageWindowInit(window_, "viewer", 4, 4);
  ImageContext_t* handle = CreateImageContext("ViewerFullRes", 4, 4, 2);
  Context_t* context = FindContext("viewerfullres");
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(reinterpret_cast<Context_t*>(handle), context);
  EXPECT_EQ(ImageContextPlane(handle, 1), context->planes[1]);
  EXPECT_EQ(ImageContextPlane(handle, 2), nullptr);
  TieImageToGun(window_, handle, 1, 4);
  EXPECT_EQ(GunPlane(window_, 3), context->planes[1]);
  context->planes[1]->pixels[0] = 7;
  uint32_t bins[256];
  double min, max;
  XOMRect all(0, 0, 4, 4);
  PlaneHistogram(GunPlane(window_, 1), &all, bins, &min, &max);
  // One pixel of the 16 was set to 7; the other 15 still hold the zero a new plane starts with.
  EXPECT_EQ(bins[7], 1u);
  EXPECT_EQ(bins[0], 15u);
  EXPECT_EQ(SetPlaneRange(GunPlane(window_, 1), 0, 100), 1);
  EXPECT_EQ(context->planes[1]->rangeMax, 100);
  EXPECT_EQ(PlaneLUT(GunPlane(window_, 1)), context->planes[1]->lut);
  ReleaseGun(window_, 4);
  EXPECT_EQ(GunPlane(window_, 1), nullptr);
  DestroyImageContext(handle);
  Pump();
  EXPECT_EQ(FindContext("ViewerFullRes"), nullptr);
  // The installed table is a local of this test, so the former one has to be back before the test
  // returns.
  SetImageWindowOps(&previous);
}

}  // namespace

}  // namespace legacywindow_test
