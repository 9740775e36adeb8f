// A script opens the quick image viewer on a file with LaunchFileViewer:
// the window shows the file's pixels, on the headless screen and on the X
// server; a file that does not open gives none and a warning.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/fileviewer.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/multilevelwin.h"
#include "gearkit/wuutil.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "slvorn/vornlegacy.h"
#include "vornrun.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace vornfileviewer_test {

namespace {

// Set by the script through zzKeep. Whoever destroys the viewer must also set this to null,
// because TearDown destroys whatever it still points to.
FileViewer* gViewer = nullptr;

// Keeps the viewer the script was given.
VORNNode* KeepViewer(int, VORNNode** argv) {
  // The cast goes to XOMEvObject first and then down to FileViewer, which lets the compiler apply
  // any offset between base and derived object. A null address stays null and prints "none".
  gViewer = static_cast<FileViewer*>(static_cast<XOMEvObject*>(argv[0]->value.pointer.address));
  return NewStringValue(gViewer ? gViewer->GetClassName() : "none");
}

// Handling a window event can queue dispatcher events and the other way round, so both queues are
// drained in turn until a round finds neither busy. The limit of 20 rounds keeps a steady source
// of events from hanging the test.
void Pump() {
  for (int round = 0; round < 20; round++) {
    int busy = 0;
    NWTestPumpUntilIdle(100);
    while (WUXProcessEvent()) busy = 1;
    while (XOMGetDispatcher()->Dispatch(EvAllButLowest)) busy = 1;
    if (!busy) break;
  }
}

struct FileViewerScript : vorntest::InFolder {
  void SetUp() override {
    // A skip here leaves display null. The test framework still calls TearDown, which uses that to
    // tell that nothing was set up.
    if (const char* why = MissingDisplay()) GTEST_SKIP() << why;
    vorntest::InFolder::SetUp();
    NWTestReset(1280, 1024, 24);
    WINGetStartup()->hInstance = NWGetModuleHandle();
    WINInstallNativeLayer();
    WUEnsureDispatcher();
    ALLRegister();
    RegisterLegacyWindowIntrinsics();
    AddIntrinsic("zzKeep", KeepViewer, "R");
    display = new WUXDisplay("Screen", wuxEnd);
    gViewer = nullptr;
  }
  void TearDown() override {
    if (!display) return;
    if (gViewer) gViewer->DestroyNow();
    gViewer = nullptr;
    // Events left over from destroying the viewer are handled while the display still exists; it
    // is deleted just after.
    Pump();
    delete display;
    vorntest::InFolder::TearDown();
  }
  WUXDisplay* display = nullptr;
};

// Two channels of 60 x 40: channel c holds (x + y + 50c) % 200.
std::string TwoChannels(const std::string& path) {
  FILE* fp = GDBCreate(3, path.c_str(), 60, 40, 2, 1, "");
  std::vector<uint8_t> pixels(60 * 40);
  for (int c = 1; c <= 2; ++c) {
    // k runs row by row, so k % 60 is x and k / 60 is y: k = 61 is pixel (1, 1), with 52 in
    // channel 1 and 102 in channel 2.
    for (int k = 0; k < 60 * 40; ++k)
      pixels[static_cast<size_t>(k)] = static_cast<uint8_t>((k % 60 + k / 60 + 50 * c) % 200);
    GDBByteChanIO(fp, 1, 0, 0, 60, 40, pixels.data(), 60, 40, 1, &c);
  }
  GDBClose(fp);
  return path;
}

// Shared by both fixtures below. It returns void because the ASSERT macros leave the function with
// a plain return.
void ShowsTheFile(FileViewerScript& t) {
  const std::string path = TwoChannels(t.dir.file("pair.zyq"));
  std::string error;
  EXPECT_EQ(
      t.Printed("PRINT zzKeep(LaunchFileViewer(\"" + path + "\", \"no_tracker\", -1, -1, -1, \"Pair\"))\n", &error),
      "FileViewer\n");
  EXPECT_EQ(error, "");
  ASSERT_NE(gViewer, nullptr);
  Pump();
  ImageWindow_t* image = gViewer->GetImageWindow();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(gViewer->GetTracker(), nullptr);
  EXPECT_NE(gViewer->GetZoomControl(), nullptr);
  // The cursor is switched off and the window repainted, so that no cursor pixels mix with the
  // image pixels compared below.
  image->cursorVisible[0] = 0;
  const XOMRect whole(-1, -1, -1, -1);
  RepaintImageWindow(image, &whole);
  Pump();
  // Red channel 1, green and blue channel 2.
  for (int y : {0, 13, 39})
    for (int x : {0, 31, 59}) {
      // At (31, 13) the channels hold 94 and 144, so the window pixel must be 0x5E9090: the file
      // is shown unscaled and with its values unchanged.
      const uint32_t one = (x + y + 50) % 200, two = (x + y + 100) % 200;
      EXPECT_EQ(NWTestWindowPixel(static_cast<NWHWND>(image->pixmap->GetNTVElement()), x, y),
                one << 16 | two << 8 | two)
          << x << "," << y;
    }
  // The next launch overwrites gViewer, so the first viewer has to go while the pointer to it is
  // still held.
  gViewer->DestroyNow();
  gViewer = nullptr;
  Pump();

  // A wide file in the script's 512 window: the overview, with the
  // full-resolution rectangle outlined in white.
  const std::string wide = t.dir.file("wide.zyq");
  FILE* fp = GDBCreate(3, wide.c_str(), 2000, 1000, 1, 1, "");
  std::vector<uint8_t> row(2000);
  for (int y = 0; y < 1000; ++y) {
    // Values stop at 199, so a white pixel in the window cannot come from the file itself.
    for (int x = 0; x < 2000; ++x) row[static_cast<size_t>(x)] = static_cast<uint8_t>((x + y) % 200);
    const int channel = 1;
    GDBByteChanIO(fp, 1, 0, y, 2000, 1, row.data(), 2000, 1, 1, &channel);
  }
  GDBClose(fp);
  // Options are joined with "|" and accepted in either letter case.
  EXPECT_EQ(t.Printed("PRINT zzKeep(LaunchFileViewer(\"" + wide + "\", \"NO_TRACKER|no_zcontrol\"))\n"),
            "FileViewer\n");
  ASSERT_NE(gViewer, nullptr);
  Pump();
  image = gViewer->GetImageWindow();
  EXPECT_EQ(gViewer->GetZoomControl(), nullptr);
  // 2000 columns shrink to 512, a factor of about 3.9, and 1000 rows shrink by the same factor to
  // 256.
  EXPECT_EQ(std::make_pair(image->windowWidth, image->windowHeight), std::make_pair(512, 256));
  image->cursorVisible[0] = 0;
  RepaintImageWindow(image, &whole);
  Pump();
  const auto at = [&](int x, int y) {
    return NWTestWindowPixel(static_cast<NWHWND>(image->pixmap->GetNTVElement()), x, y);
  };
  // The full-resolution window covers 512 x 256 file pixels, about 131 x 66 in the overview.
  // Centred on (256, 128), its corners fall near (190, 95) and (321, 160), which must be white,
  // while (250, 120) lies inside the outline and still shows the image.
  EXPECT_EQ(at(190, 95), 0xFFFFFFu);
  EXPECT_EQ(at(321, 160), 0xFFFFFFu);
  EXPECT_NE(at(250, 120), 0xFFFFFFu);
}

}  // namespace

TEST_F(FileViewerScript, TheScriptsViewerShowsTheFile) { ShowsTheFile(*this); }

// A fixture class of its own gives the X server test a separate suite name, so it can be selected
// apart from the headless one.
class FileViewerOnX : public FileViewerScript {};

TEST_F(FileViewerOnX, TheScriptsViewerShowsTheFileOnTheServer) {
  const char* backend = std::getenv("ZYQ_NW_BACKEND");
  const char* shown = std::getenv("DISPLAY");
  // Both variables must be set, and DISPLAY must not be empty; otherwise the run would not reach
  // an X server.
  if (!backend || std::string(backend) != "x11" || !shown || !*shown) GTEST_SKIP() << "needs an X server";
  ShowsTheFile(*this);
}

}  // namespace vornfileviewer_test
