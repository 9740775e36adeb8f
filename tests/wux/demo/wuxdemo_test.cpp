// The demo program as a person starts it: on the X server its picture is
// read back from the server, and it equals the headless screen's; input
// reaches it through the server (XTEST) as a person's would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The window layer's test header, also for its leak suppression of
// fontconfig, which this program meets when it draws text.
#include "../../platform/nw/nwfixture.h"
#include "pngread.h"

// After the test framework, whose names Xlib's macros would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace wuxdemo_test {

namespace {

// Debian's fontconfig loses a block while it parses its configuration; the
// demo's leak checker is told so by the file this writes in the folder.
std::string LeakSuppressions(const TempDir& dir) {
  const std::string supp = dir.file("lsan.supp");
  std::ofstream(supp) << "leak:libfontconfig.so\n";
  return supp;
}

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
  const std::string supp = LeakSuppressions(dir);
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
  const std::string supp = LeakSuppressions(dir);
  ASSERT_EQ(RunDemo("headless", dir.file("demo.png"), supp), 0);
  Decoded picture = ReadPng(dir.file("demo.png"));
  auto count = [&](uint32_t color) { return std::count(picture.px.begin(), picture.px.end(), color); };
  // The monitor's cells at one half, and the raised bevel of a pixmap
  // button; nothing else in the window has these colours.
  EXPECT_GT(count(0x0000FFu), 100);
  EXPECT_GT(count(0xFFFFFFu), 20);
}

// A box of a picture, inclusive.
struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < x0 || y1 < y0; }
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
};

// The pixels of the picture's box that differ from the background, as a
// box of their own.
Box InkBox(const Decoded& picture, const Box& within, uint32_t background) {
  Box ink{within.x1 + 1, within.y1 + 1, within.x0 - 1, within.y0 - 1};
  for (int y = within.y0; y <= within.y1; ++y)
    for (int x = within.x0; x <= within.x1; ++x)
      if (picture.px[static_cast<size_t>(y) * picture.w + x] != background) {
        ink.x0 = std::min(ink.x0, x);
        ink.y0 = std::min(ink.y0, y);
        ink.x1 = std::max(ink.x1, x);
        ink.y1 = std::max(ink.y1, y);
      }
  return ink;
}

std::vector<uint32_t> Crop(const Decoded& picture, const Box& box) {
  std::vector<uint32_t> pixels;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) pixels.push_back(picture.px[static_cast<size_t>(y) * picture.w + x]);
  return pixels;
}

// What a text looks like in the toolkit's font, black on the background:
// the inked pixels only, drawn by the window layer on its headless screen.
std::vector<uint32_t> InkOf(const char* text, uint32_t background) {
  NWTestReset(640, 480, 24);
  const int w = 300, h = 40;
  NWHDC screen = NWGetDC(nullptr);
  NWHDC dc = NWCreateCompatibleDC(screen);
  NWHBITMAP bitmap = NWCreateCompatibleBitmap(screen, w, h);
  NWHGDIOBJ oldBitmap = NWSelectObject(dc, bitmap);
  NWHBRUSH brush = NWCreateSolidBrush(NW_RGB(background >> 16, background >> 8, background));
  const NWRect all{0, 0, w, h};
  NWFillRect(dc, &all, brush);
  NWSelectObject(dc, NWGetStockObject(NW_DEFAULT_GUI_FONT));
  NWSetTextColor(dc, NW_RGB(0, 0, 0));
  NWSetBkMode(dc, NW_TRANSPARENT);
  NWTextOut(dc, 10, 10, text, static_cast<int>(std::strlen(text)));
  Decoded drawn;
  drawn.w = w;
  drawn.h = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const NWCOLORREF c = NWGetPixel(dc, x, y);
      drawn.px.push_back(uint32_t{NW_GetRValue(c)} << 16 | uint32_t{NW_GetGValue(c)} << 8 | NW_GetBValue(c));
    }
  NWSelectObject(dc, oldBitmap);
  NWDeleteObject(bitmap);
  NWDeleteObject(brush);
  NWDeleteDC(dc);
  NWReleaseDC(nullptr, screen);
  return Crop(drawn, InkBox(drawn, Box{0, 0, w - 1, h - 1}, background));
}

// The demo on the X server, its window found and read back and input sent
// through a connection of the test's own.
class DemoOnX {
 public:
  explicit DemoOnX(const std::string& suppressions) : peer(XOpenDisplay(nullptr)) {
    pid = fork();
    if (pid == 0) {
      setenv("ZYQ_NW_BACKEND", "x11", 1);
      setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
      execl(WUXDEMO_PATH, "wuxdemo", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~DemoOnX() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (peer) XCloseDisplay(peer);
  }

  // The demo's window once the server shows it; 0 after ten seconds.
  Window Find() {
    for (int i = 0; i < 200 && peer && !window; ++i) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      XQueryTree(peer, DefaultRootWindow(peer), &root, &parent, &children, &count);
      for (unsigned c = 0; c < count && !window; ++c) {
        char* name = nullptr;
        XWindowAttributes a{};
        if (XFetchName(peer, children[c], &name) && name && std::strcmp(name, "Toolkit demo") == 0 &&
            XGetWindowAttributes(peer, children[c], &a) && a.map_state == IsViewable)
          window = children[c];
        if (name) XFree(name);
      }
      if (children) XFree(children);
      if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return window;
  }
  // What the server shows of the window.
  Decoded Picture() const {
    Decoded picture;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(peer, window, &a)) return picture;
    XImage* image = XGetImage(peer, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.w = a.width;
    picture.h = a.height;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) picture.px.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
  }
  // The first picture that passes, taken every 50 ms for up to five seconds;
  // the last one taken when none does.
  Decoded PictureWhen(const std::function<bool(const Decoded&)>& passes) const {
    Decoded picture;
    for (int i = 0; i < 100; ++i) {
      picture = Picture();
      if (passes(picture)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return picture;
  }
  void Click(int x, int y) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(peer, window, DefaultRootWindow(peer), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(peer, DefaultScreen(peer), rx, ry, 0);
    XTestFakeButtonEvent(peer, 1, True, 0);
    XTestFakeButtonEvent(peer, 1, False, 0);
    XSync(peer, False);
  }
  void Key(KeySym sym, bool shift = false) {
    const KeyCode shiftKey = XKeysymToKeycode(peer, XK_Shift_L), key = XKeysymToKeycode(peer, sym);
    if (shift) XTestFakeKeyEvent(peer, shiftKey, True, 0);
    XTestFakeKeyEvent(peer, key, True, 0);
    XTestFakeKeyEvent(peer, key, False, 0);
    if (shift) XTestFakeKeyEvent(peer, shiftKey, False, 0);
    XSync(peer, False);
  }

  Display* peer;
  pid_t pid = -1;
  Window window = 0;
};

// A person clicks the field, types, clicks again and presses Return: the
// typed text shows while it is edited and stays in the field after.
TEST(WuxDemo, TheFieldShowsWhatIsTypedAndKeepsIt) {
  const char* display = getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is unset: there is no X server to show the demo on";
  TempDir dir;
  const std::string supp = LeakSuppressions(dir);
  DemoOnX demo(supp);
  ASSERT_NE(demo.peer, nullptr);
  ASSERT_NE(demo.Find(), 0u) << "the demo's window never showed";
  // The field is the lowest text on the right of the window, under the
  // tools' buttons; its prompt stands in its middle.
  uint32_t background = 0;
  Box field, prompt;
  auto findPrompt = [&](const Decoded& p) {
    if (p.w < 300 || p.h < 200) return false;
    background = p.px[static_cast<size_t>(p.h / 2) * p.w + p.w - 10];
    const Box quarter{p.w / 2, p.h / 2, p.w - 4, p.h - 4};
    // The last band of rows with ink in it.
    int bottom = -1, top = -1;
    for (int y = quarter.y1; y >= quarter.y0; --y) {
      const bool ink = !InkBox(p, Box{quarter.x0, y, quarter.x1, y}, background).Empty();
      if (ink && bottom < 0) bottom = y;
      if (!ink && bottom >= 0) {
        top = y + 1;
        break;
      }
    }
    if (bottom < 0 || top < 0) return false;
    prompt = InkBox(p, Box{quarter.x0, top, quarter.x1, bottom}, background);
    const int cx = (prompt.x0 + prompt.x1) / 2, cy = (prompt.y0 + prompt.y1) / 2;
    field = Box{cx - 90, cy - 9, cx + 90, cy + 9};
    return Crop(p, prompt) == InkOf("Click to edit", background);
  };
  const Decoded before = demo.PictureWhen(findPrompt);
  ASSERT_TRUE(findPrompt(before)) << "no \"Click to edit\" under the tools";

  demo.Click((field.x0 + field.x1) / 2, (field.y0 + field.y1) / 2);
  demo.PictureWhen([&](const Decoded& p) { return Crop(p, field) != Crop(before, field); });
  demo.Key(XK_h, true);
  for (KeySym key : {XK_e, XK_l, XK_l, XK_o}) demo.Key(key);
  // While editing the field keeps its background and shows the text; the
  // caret blinks once a second, so within two seconds a picture without it
  // comes.
  const std::vector<uint32_t> hello = InkOf("Hello", background);
  const Decoded editing =
      demo.PictureWhen([&](const Decoded& p) { return Crop(p, InkBox(p, field, background)) == hello; });
  const std::vector<uint32_t> pixels = Crop(editing, field);
  EXPECT_GT(std::count(pixels.begin(), pixels.end(), background), static_cast<long>(pixels.size()) * 3 / 4)
      << "the field is not on its background while it is edited";
  EXPECT_TRUE(Crop(editing, InkBox(editing, field, background)) == hello) << "\"Hello\" is not shown while typed";

  // A click in the field while it is edited places the caret and keeps
  // the text.
  demo.Click(field.x1 - 5, (field.y0 + field.y1) / 2);
  demo.Key(XK_Return);
  // The field shows its text in its middle, as it showed the prompt; the
  // editor shows it from the left.
  auto committed = [&](const Decoded& p) {
    const Box ink = InkBox(p, field, background);
    return std::abs(ink.x0 + ink.x1 - prompt.x0 - prompt.x1) <= 2 && Crop(p, ink) == hello;
  };
  const Decoded after = demo.PictureWhen(committed);
  const Box ink = InkBox(after, field, background);
  EXPECT_TRUE(committed(after)) << "the field does not read \"Hello\" in its middle after Return; its ink is "
                                << ink.Width() << " x " << ink.Height() << " pixels from x " << ink.x0;
}

TEST(WuxDemo, AnUnknownArgumentIsRefused) {
  std::string cmd = std::string("'") + WUXDEMO_PATH + "' --bogus 2>/dev/null";
  int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2);
}

}  // namespace

}  // namespace wuxdemo_test
