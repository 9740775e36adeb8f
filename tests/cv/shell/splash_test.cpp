/*
 * Exercises the start-up splash window from image request to closing. Stub loaders take the place
 * of real image files and record each requested name in gAsked, while CountedImage counts its own
 * destruction in gReleased. The fixture cases run on a virtual clock that moves only when the
 * program sleeps, so seconds of splash time pass at once. The loader has to be set before the
 * splash is shown, and the exact counts rely on the globals being fresh for each case. The last
 * case uses the real clock and compares the pixels an X server shows.
 */
#include "cv/shell/splash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../gearkit/legacyfixture.h"
#include "base/low/debug.h"
#include "base/low/utilities.h"
#include "base/xom/dispatcher.h"
#include "cv/shell/startup.h"
#include "platform/clock/clock.h"
#include "pngread.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/window.h"

namespace splash_test {

namespace {

int gReleased = 0;
int gImageWidth = 200, gImageHeight = 100;
// Holds the requested image names in order; NoteClosed appends the closing time to the same list,
// so its size also tells how often each happened.
std::vector<std::string> gAsked;

class CountedImage : public WUXImage {
 public:
  // This solid colour is 0xC81E5A in hex, the value the X server case expects in every pixel.
  CountedImage(int w, int h) : WUXImage(w, h, XOMColor(200, 30, 90)) {}
  ~CountedImage() override { ++gReleased; }
};

WUXImage* Load(const char* name) {
  gAsked.push_back(name);
  return new CountedImage(gImageWidth, gImageHeight);
}
WUXImage* LoadNothing(const char* name) {
  gAsked.push_back(name);
  return nullptr;
}

// One clock for the dispatcher's delays, the idle waits and the time of
// day.
int64_t gMicros = 0;
int64_t Virtual() { return gMicros; }
double Now() { return gMicros / 1e6; }

class SplashTest : public LegacyTest {
 protected:
  // The layer as the program starts it, on the virtual clock from the given
  // time of day.
  static WUXDisplay* Start(double seconds) {
    gMicros = static_cast<int64_t>(seconds * 1e6);
    PLTInstallMonotonicSource(Virtual);
    PLTInstallWallClockSource(Virtual);
    StartLayer();
    // A sleep advances the clock instead of waiting. Without this hook nothing would move gMicros
    // and RunFor would never reach its end time.
    InstallUSleepHook([](int micros) { gMicros += micros; });
    return WUGetPrimaryDisplay();
  }
  static void RunFor(double seconds) {
    const int64_t end = gMicros + static_cast<int64_t>(seconds * 1e6);
    // The round limit ends the loop even if dispatching stops advancing the clock. The last sleep
    // may carry the time slightly past the end.
    for (int i = 0; i < 100000 && gMicros < end; ++i) gpoDispatcher->Dispatch(EvAllButLowest);
  }
  static WUXWindow* Splash() { return static_cast<WUXWindow*>(WUGetPrimaryDisplay()->FindElement("SplashWin")); }
};

TEST_F(SplashTest, TheCommandLineImageIsCentredEvenWhenLargerThanTheScreen) {
  struct Case {
    std::vector<const char*> args;
    int w, h;
    const char* asked;
    // The expected corner is half the difference between a 1280 by 1024 screen and the image:
    // (1280 - 200) / 2 = 540 and (1024 - 100) / 2 = 462. For the oversized image, (1280 - 1401) /
    // 2 is -60 because integer division truncates toward zero.
    int x, y;
  } cases[] = {{{}, 200, 100, "briselsplash.bmp", 540, 462},
               {{"-splash", "mine.png"}, 200, 100, "mine.png", 540, 462},
               {{}, 1401, 1100, "briselsplash.bmp", -60, -38}};
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&] {
      SetSplashImageLoader(Load);
      gImageWidth = c.w;
      gImageHeight = c.h;
      Start(1000);
      std::vector<const char*> argv = {"brisel"};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      argv.push_back(nullptr);
      static BriselArgs frame;
      // The count leaves out the closing null, so it is 1 without options and 3 with -splash.
      frame = {static_cast<int32_t>(argv.size() - 1), const_cast<char**>(argv.data())};
      CreateTKVApp(&frame);
      EXPECT_EQ(gAsked, std::vector<std::string>{c.asked});
      WUXWindow* splash = Splash();
      ASSERT_NE(splash, nullptr);
      EXPECT_EQ(splash->GetWindowStyle(), 1);
      NWRect rect{};
      NWGetWindowRect(static_cast<NWHWND>(splash->GetNTVElement()), &rect);
      EXPECT_EQ(rect.left, c.x);
      EXPECT_EQ(rect.top, c.y);
      EXPECT_EQ(rect.right - rect.left, c.w);
      EXPECT_EQ(rect.bottom - rect.top, c.h);
    });
  }
}

// The prefix is ten characters long, which the substr(10) below depends on to read the time back.
void NoteClosed(XOMEvent*) { gAsked.push_back("closed at " + std::to_string(Now())); }

TEST_F(SplashTest, ItClosesAtTheFirstTickAtOrAfterTheEndSecondOrAtOnceOnAClick) {
  for (bool click : {false, true}) {
    IN_FRESH_PROCESS([&] {
      SetSplashImageLoader(Load);
      Start(1000.7);
      ShowSplashScreen("briselsplash.bmp", 5);
      WUXWindow* splash = Splash();
      ASSERT_NE(splash, nullptr);
      splash->AddCallback(WUXPopdownEvent::Code, NoteClosed, EvImmediate, nullptr, nullptr);
      if (click) {
        RunFor(1.0);
        WUXElement* pixmap = WUGetPrimaryDisplay()->FindElement("SplashWin|SplashP");
        ASSERT_NE(pixmap, nullptr);
        pixmap->SendEvent(new WUXButtonPressEvent);
        // Nothing is dispatched between the click and these checks, so the window must close and
        // release its image within SendEvent itself.
        EXPECT_EQ(gAsked.back(), "closed at " + std::to_string(Now()));
        EXPECT_EQ(gReleased, 1);
      }
      // Ticks still on their way must not reach the window once it is gone.
      RunFor(8.0);
      EXPECT_EQ(Splash(), nullptr);
      EXPECT_EQ(gReleased, 1);
      // One load and one closing; a second popdown would add a third entry.
      ASSERT_EQ(gAsked.size(), 2u);
      if (!click) {
        const double closed = std::stod(gAsked[1].substr(10));
        // The fraction of the start time is not carried over: shown at 1000.7 for 5 seconds, the
        // splash is due at 1005, not 1005.7.
        EXPECT_GE(closed, 1005.0);
        EXPECT_LT(closed, 1005.5);
      }
    });
  }
}

TEST_F(SplashTest, AMissingImageIsReportedOnlyWhenDebugging) {
  for (int level : {0, 1}) {
    IN_FRESH_PROCESS([&] {
      SetSplashImageLoader(LoadNothing);
      Start(1000);
      DebugMode = level;
      ShowSplashScreen("nope.bmp", 5);
      EXPECT_EQ(Splash(), nullptr);
      if (level == 0) {
        EXPECT_TRUE(Dialogs().empty());
      } else {
        ASSERT_EQ(Dialogs().size(), 1u);
        EXPECT_NE(Dialogs()[0].title.find("Start Up Screen"), std::string::npos);
        EXPECT_EQ(Dialogs()[0].text, "Image nope.bmp not found for start up screen.");
      }
    });
  }
}

// On a real X server: what the server shows of the window is the image,
// and the window stands in the middle of the screen.
TEST(SplashOnX, TheServerShowsTheImageCentred) {
  // Only as a case of the X server's own run, which holds the server for
  // itself: a window of another case could cover the splash.
  const char* backend = getenv("ZYQ_NW_BACKEND");
  if (!backend || strcmp(backend, "x11") != 0) GTEST_SKIP() << "runs with the X11 back end only";
  const char* display = getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is unset: there is no X server to show the splash on";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    setenv("HOME", dir.path().c_str(), 1);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    WINInstallNativeLayer();
    char program[] = "brisel";
    char* argv[] = {program, nullptr};
    WuxWinMain(NWGetModuleHandle(), 1, argv);
    LegacyLayerInit(1, argv, "brisel");
    SetSplashImageLoader(Load);
    ShowSplashScreen("briselsplash.bmp", 5);
    WUXDisplay* screen = WUGetPrimaryDisplay();
    auto* splash = static_cast<WUXWindow*>(screen->FindElement("SplashWin"));
    ASSERT_NE(splash, nullptr);
    auto* hwnd = static_cast<NWHWND>(splash->GetNTVElement());
    // The sleeps alone take half a second of real time, giving the server time to draw. The
    // picture has to be taken before the splash's 5 seconds are up.
    for (int i = 0; i < 50; ++i) {
      NWTestPumpUntilIdle(10000);
      WUDispatchEvents(EvLow);
      usleep(10000);
    }
    NWRect rect{};
    NWGetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, (screen->GetXSize() - 200) / 2);
    EXPECT_EQ(rect.top, (screen->GetYSize() - 100) / 2);
    const std::string png = dir.file("splash.png");
    ASSERT_EQ(NWTestWritePNG(hwnd, png.c_str()), 1);
    Decoded shot = ReadPng(png);
    ASSERT_EQ(shot.w, 200);
    ASSERT_EQ(shot.h, 100);
    int other = 0;
    // The mask keeps the 24 colour bits and ignores the top byte.
    for (uint32_t pixel : shot.px) other += (pixel & 0xFFFFFF) != 0xC81E5A;
    EXPECT_EQ(other, 0);
  });
}

}  // namespace

}  // namespace splash_test
