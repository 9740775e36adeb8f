// The demo program as a person starts it: on the X server its picture is
// read back from the server, and it equals the headless screen's.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pngread.h"
#include "testsupport.h"

namespace wuxdemo_test {

namespace {

// Runs the demo with the back end given; answers its exit status.
int RunDemo(const std::string& backend, const std::string& png, const std::string& suppressions) {
  std::string cmd = "ZYQ_NW_BACKEND=" + backend + " LSAN_OPTIONS=suppressions=" + suppressions + " '" + WUXDEMO_PATH +
                    "' --screenshot '" + png + "'";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(WuxDemo, TheScreenshotFromTheServerEqualsTheHeadlessOne) {
  const char* display = getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is unset: there is no X server to show the demo on";
  TempDir dir;
  // Debian's fontconfig loses a block while it parses its configuration.
  std::string supp = dir.file("lsan.supp");
  std::ofstream(supp) << "leak:libfontconfig.so\n";
  ASSERT_EQ(RunDemo("headless", dir.file("headless.png"), supp), 0);
  ASSERT_EQ(RunDemo("x11", dir.file("x11.png"), supp), 0);
  Decoded headless = ReadPng(dir.file("headless.png")), x11 = ReadPng(dir.file("x11.png"));
  ASSERT_GT(headless.w, 200);
  ASSERT_GT(headless.h, 100);
  EXPECT_EQ(x11.w, headless.w);
  EXPECT_EQ(x11.h, headless.h);
  EXPECT_TRUE(x11.px == headless.px) << "the pictures differ";
}

TEST(WuxDemo, TheSelfDrawnWidgetsShowInThePicture) {
  TempDir dir;
  std::string supp = dir.file("lsan.supp");
  std::ofstream(supp) << "leak:libfontconfig.so\n";
  ASSERT_EQ(RunDemo("headless", dir.file("demo.png"), supp), 0);
  Decoded picture = ReadPng(dir.file("demo.png"));
  auto count = [&](uint32_t color) { return std::count(picture.px.begin(), picture.px.end(), color); };
  // The monitor's cells at one half, and the raised bevel of a pixmap
  // button; nothing else in the window has these colours.
  EXPECT_GT(count(0x0000FFu), 100);
  EXPECT_GT(count(0xFFFFFFu), 20);
}

TEST(WuxDemo, AnUnknownArgumentIsRefused) {
  std::string cmd = std::string("'") + WUXDEMO_PATH + "' --bogus 2>/dev/null";
  int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2);
}

}  // namespace

}  // namespace wuxdemo_test
