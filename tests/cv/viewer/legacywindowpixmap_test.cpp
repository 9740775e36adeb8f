// A legacy image window with a pixmap of its own on the headless screen:
// an RGB file's channels in a context's planes, shown on the three guns,
// are the window's pixels at 1:1 and the replicated pixels at zoom 2.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuutil.h"
#include "testsupport.h"
#include "wux/win/winmain.h"

namespace legacywindowpixmap_test {

namespace {

class WindowPixmapTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    WUEnsureDispatcher();
    IDBRegister();
  }

 public:
  void Open() { OpenDisplay(); }
  WUXWindow*& Window() { return window_; }
  WUXDisplay* Display() { return display_; }
  void Pump() { PumpAll(); }

 protected:
  TempDir dir_;
};

uint32_t Front(const WUXPixmap* p, int x, int y) {
  return NWTestWindowPixel(static_cast<NWHWND>(p->GetNTVElement()), x, y);
}

// The file's pixels on the screen at 1:1, then one zoom step in on a key.
void ShowsTheFile(WindowPixmapTest& t, const std::string& path);

TEST_F(WindowPixmapTest, AnRGBFileShownInAContextIsTheWindowsPixels) { ShowsTheFile(*this, dir_.file("rgb.zyq")); }

// The same on the X server, the pixels read back from it.
class LegacyWindowOnX : public WindowPixmapTest {};

TEST_F(LegacyWindowOnX, AnRGBFileShownInAContextIsTheServersPixels) {
  const char* backend = getenv("ZYQ_NW_BACKEND");
  const char* display = getenv("DISPLAY");
  if (!backend || strcmp(backend, "x11") != 0 || !display || !*display) GTEST_SKIP() << "needs an X server";
  ShowsTheFile(*this, dir_.file("rgb.zyq"));
}

void ShowsTheFile(WindowPixmapTest& t, const std::string& path) {
  constexpr int kW = 8, kH = 6;
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, 3, 1, "");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> channel(kW * kH);
  for (int c = 1; c <= 3; c++) {
    for (int k = 0; k < kW * kH; k++) channel[static_cast<size_t>(k)] = static_cast<uint8_t>((k * 7 + 60 * c) % 256);
    GDBByteChanIO(fp, 1, 0, 0, kW, kH, channel.data(), kW, kH, 1, &c);
  }
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  Context_t* context = CreateNamedContext("rgb", kW, kH, 3);
  for (int c = 1; c <= 3; c++)
    GDBByteChanIO(fp, 0, 0, 0, kW, kH, context->planes[static_cast<size_t>(c - 1)]->pixels, kW, kH, 1, &c);
  context->AttachFile(fp, 1);

  t.Open();
  WUXWindow*& window_ = t.Window();
  window_ = new WUXWindow(t.Display(), "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  ImageWindow_t* image = CreateImageWindow(window_, 0, "ImageWindow", kW, kH, 0, 0);
  for (int gun = 1; gun <= 3; gun++) TieImageToGun(image, context->planes[static_cast<size_t>(gun - 1)], nullptr, gun);
  context->imageWindow = image;
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  t.Pump();
  auto expected = [&](int x, int y) {
    uint32_t p = 0;
    for (int c = 0; c < 3; c++) p = p << 8 | context->planes[static_cast<size_t>(c)]->pixels[y * kW + x];
    return p;
  };
  // Over the image the white cross of the cursor, at image (1, 1) from
  // the start, reaches across the whole small window.
  auto shown = [&](int x, int y, int cursorX, int cursorY, int factor) {
    return x == cursorX || y == cursorY ? 0xFFFFFFu : expected(x / factor, y / factor);
  };
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) ASSERT_EQ(Front(image->pixmap, x, y), shown(x, y, 1, 1, 1)) << x << "," << y;
  // One zoom step in on a key, from the top left.
  auto* key = new WKeyEvent(image);
  key->value = 65543;
  image->SendEvent(key);
  t.Pump();
  EXPECT_EQ(ImageWindowSubsampleFactor(image), 2);
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) ASSERT_EQ(Front(image->pixmap, x, y), shown(x, y, 2, 2, 2)) << x << "," << y;
  // The context takes its window with it.
  SendDestroy(context);
  t.Pump();
}

}  // namespace

}  // namespace legacywindowpixmap_test
