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
#include <map>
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
#include <sys/select.h>

#include "xtestclick.h"

namespace wuxdemo_test {

namespace {

// Debian's fontconfig loses a block while it parses its configuration; the
// demo's leak checker is told so by the file this writes in the folder.
std::string LeakSuppressions(const TempDir& dir) {
  const std::string supp = dir.file("lsan.supp");
  // Mesa's off-screen renderer, which the OpenGL page draws with, keeps
  // its allocations and threads for the process.
  std::ofstream(supp) << "leak:libfontconfig.so\nleak:libOSMesa.so\nleak:libglapi.so\nleak:libLLVM\n";
  return supp;
}

// The leak checker's options naming the suppressions file, its path in
// quotes: the tests' folders hold blanks.
std::string LeakOptions(const std::string& suppressions) { return "suppressions=\"" + suppressions + "\""; }

// Runs the demo (on a page, when given) with the back end given; answers
// its exit status.
int RunDemo(const std::string& backend, const std::string& png, const std::string& suppressions,
            const std::string& page = "") {
  std::string cmd = "ZYQ_NW_BACKEND=" + backend + " LSAN_OPTIONS=" + ShellWord(LeakOptions(suppressions)) + " '" +
                    WUXDEMO_PATH + "' --screenshot '" + png + "'" + (page.empty() ? "" : " --page " + page) +
                    " >/dev/null";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The page's picture on the server equals the headless screen's.
void ExpectSamePicture(const TempDir& dir, const std::string& supp, const std::string& page, int minWidth) {
  ASSERT_EQ(RunDemo("headless", dir.file("headless.png"), supp, page), 0);
  ASSERT_EQ(RunDemo("x11", dir.file("x11.png"), supp, page), 0);
  Decoded headless = ReadPng(dir.file("headless.png")), x11 = ReadPng(dir.file("x11.png"));
  ASSERT_GT(headless.w, minWidth);
  EXPECT_EQ(x11.w, headless.w);
  EXPECT_EQ(x11.h, headless.h);
  EXPECT_TRUE(x11.px == headless.px) << "the pictures differ";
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

TEST(WuxDemo, TheGraphsPageOnTheServerEqualsTheHeadlessOne) {
  const char* display = getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is unset: there is no X server to show the demo on";
  TempDir dir;
  const std::string supp = LeakSuppressions(dir);
  ASSERT_EQ(RunDemo("headless", dir.file("headless.png"), supp, "graphs"), 0);
  ASSERT_EQ(RunDemo("x11", dir.file("x11.png"), supp, "graphs"), 0);
  Decoded headless = ReadPng(dir.file("headless.png")), x11 = ReadPng(dir.file("x11.png"));
  ASSERT_GT(headless.w, 500);
  EXPECT_EQ(x11.w, headless.w);
  EXPECT_EQ(x11.h, headless.h);
  EXPECT_TRUE(x11.px == headless.px) << "the pictures differ";
  // The three curves' colours show.
  for (uint32_t curve : {0xC80000u, 0x008C00u, 0x0000DCu})
    EXPECT_GT(std::count(headless.px.begin(), headless.px.end(), curve), 100) << std::hex << curve;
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
std::vector<uint32_t> InkOf(const char* text, uint32_t background, int* inkWidth = nullptr) {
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
  const Box ink = InkBox(drawn, Box{0, 0, w - 1, h - 1}, background);
  if (inkWidth) *inkWidth = ink.Width();
  return Crop(drawn, ink);
}

// Whether the inked pixels of the box, on the background, are the text's.
bool ShowsInk(const Decoded& picture, const Box& within, const std::vector<uint32_t>& text, uint32_t background) {
  const Box ink = InkBox(picture, within, background);
  return !ink.Empty() && Crop(picture, ink) == text;
}

// How long the demo is waited for: polls of 50 ms for twenty seconds. The
// demo runs sanitized, on a loaded machine under CI; a wait that is met
// ends at once.
constexpr int kPollMs = 50;
constexpr int kPolls = 400;

// The demo on the X server, its window found and read back and input sent
// through a connection of the test's own.
class DemoOnX {
 public:
  // With a page, the demo's report lines are read from its output.
  // The demo starts in the folder given (by default the test's own).
  explicit DemoOnX(const std::string& suppressions, const char* page = nullptr, const std::string& folder = "")
      : peer(XOpenDisplay(nullptr)) {
    int lines[2] = {-1, -1};
    if (page && pipe(lines) != 0) return;
    pid = fork();
    if (pid == 0) {
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
      setenv("ZYQ_NW_BACKEND", "x11", 1);
      setenv("LSAN_OPTIONS", LeakOptions(suppressions).c_str(), 1);
      if (page) {
        dup2(lines[1], 1);
        close(lines[0]);
        close(lines[1]);
        execl(WUXDEMO_PATH, "wuxdemo", "--page", page, static_cast<char*>(nullptr));
      } else {
        execl(WUXDEMO_PATH, "wuxdemo", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    if (page) {
      close(lines[1]);
      output = lines[0];
    }
  }
  ~DemoOnX() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (output >= 0) close(output);
    if (peer) XCloseDisplay(peer);
  }
  // Waits up to twenty seconds for a report line that begins with the text;
  // answers the whole line, or "" when none came.
  std::string WaitFor(const std::string& start) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPolls * kPollMs);
    for (;;) {
      for (size_t at; (at = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, at);
        pending.erase(0, at + 1);
        if (line.compare(0, start.size(), start) == 0) return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (output < 0 || left.count() <= 0) return "";
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(output, &ready);
      timeval wait{0, static_cast<suseconds_t>(std::min<long>(left.count(), 200) * 1000)};
      if (select(output + 1, &ready, nullptr, nullptr, &wait) <= 0) continue;
      char buffer[512];
      const ssize_t n = read(output, buffer, sizeof buffer);
      if (n <= 0) return "";
      pending.append(buffer, static_cast<size_t>(n));
    }
  }
  // Where the page put a widget, from its "place" line.
  // The prefix tells the lines of another window from the page's own.
  Box Place(const std::string& name) { return Place("place ", name); }
  Box Place(const std::string& prefix, const std::string& name) {
    int x = 0, y = 0, w = 0, h = 0;
    const std::string line = WaitFor(prefix + name + " ");
    if (std::sscanf(line.c_str() + prefix.size() + name.size() + 1, "%d %d %d %d", &x, &y, &w, &h) != 4) return Box{};
    return Box{x, y, x + w - 1, y + h - 1};
  }
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) Key(XStringToKeysym(std::string(1, *c).c_str()));
  }

  // The demo's window once the server shows it; 0 after forty seconds.
  Window Find() {
    for (int i = 0; i < 2 * kPolls && peer && !window; ++i) {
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
      if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return window;
  }
  // What the server shows of the window (by default the demo's).
  Decoded Picture(Window of = 0) const {
    if (!of) of = window;
    Decoded picture;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(peer, of, &a)) return picture;
    XImage* image = XGetImage(peer, of, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.w = a.width;
    picture.h = a.height;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) picture.px.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
  }
  // The first picture that passes, taken every 50 ms for up to twenty seconds;
  // the last one taken when none does.
  Decoded PictureWhen(const std::function<bool(const Decoded&)>& passes) const { return PictureWhen(0, passes); }
  Decoded PictureWhen(Window of, const std::function<bool(const Decoded&)>& passes) const {
    Decoded picture;
    for (int i = 0; i < kPolls; ++i) {
      picture = Picture(of);
      if (passes(picture)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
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
  // The client area's place in the window, from the page's "origin" line.
  void ReadOrigin() {
    const std::string line = WaitFor("origin ");
    std::sscanf(line.c_str(), "origin %d %d", &ox, &oy);
  }
  // A button of the mouse held or let go at a point of the client area.
  void Button(int button, bool down, int x, int y) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(peer, window, DefaultRootWindow(peer), ox + x, oy + y, &rx, &ry, &child);
    XTestFakeMotionEvent(peer, DefaultScreen(peer), rx, ry, 0);
    XTestFakeButtonEvent(peer, button, down, 0);
    XSync(peer, False);
  }
  // The pointer moved to a point of the client area, buttons as they are.
  void Move(int x, int y) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(peer, window, DefaultRootWindow(peer), ox + x, oy + y, &rx, &ry, &child);
    XTestFakeMotionEvent(peer, DefaultScreen(peer), rx, ry, 0);
    XSync(peer, False);
  }
  // A box of the client area in the picture of the whole window.
  Box InPicture(const Box& b) const { return Box{b.x0 + ox, b.y0 + oy, b.x1 + ox, b.y1 + oy}; }
  // A shown top-level window of the title; 0 when none shows within twenty
  // seconds.
  Window FindTitled(const char* title) {
    for (int i = 0; i < kPolls && peer; ++i) {
      Window root = 0, parent = 0, *children = nullptr, found = 0;
      unsigned count = 0;
      XQueryTree(peer, DefaultRootWindow(peer), &root, &parent, &children, &count);
      for (unsigned c = 0; c < count && !found; ++c) {
        char* name = nullptr;
        XWindowAttributes a{};
        if (XFetchName(peer, children[c], &name) && name && std::strcmp(name, title) == 0 &&
            XGetWindowAttributes(peer, children[c], &a) && a.map_state == IsViewable)
          found = children[c];
        if (name) XFree(name);
      }
      if (children) XFree(children);
      if (found) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return 0;
  }
  // The shown top-level windows.
  std::vector<Window> Shown() const {
    std::vector<Window> shown;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(peer, DefaultRootWindow(peer), &root, &parent, &children, &count);
    for (unsigned c = 0; c < count; ++c) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(peer, children[c], &a) && a.map_state == IsViewable) shown.push_back(children[c]);
    }
    if (children) XFree(children);
    return shown;
  }
  // A shown top-level window not among the ones given; 0 when none shows
  // within twenty seconds.
  Window FindNew(const std::vector<Window>& before) const {
    for (int i = 0; i < kPolls; ++i) {
      for (Window w : Shown())
        if (std::find(before.begin(), before.end(), w) == before.end()) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return 0;
  }
  // A click at a point of the screen.
  void ClickRoot(int x, int y) {
    XTestFakeMotionEvent(peer, DefaultScreen(peer), x, y, 0);
    XTestFakeButtonEvent(peer, 1, True, 0);
    XTestFakeButtonEvent(peer, 1, False, 0);
    XSync(peer, False);
  }
  // A click at a point of another window of the demo.
  void ClickIn(Window of, int x, int y) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(peer, of, DefaultRootWindow(peer), x, y, &rx, &ry, &child);
    ClickRoot(rx, ry);
  }
  // A shown top-level window other than the demo's (an open menu); 0 when
  // none shows within twenty seconds.
  Window FindOther() {
    for (int i = 0; i < kPolls && peer; ++i) {
      Window root = 0, parent = 0, *children = nullptr, found = 0;
      unsigned count = 0;
      XQueryTree(peer, DefaultRootWindow(peer), &root, &parent, &children, &count);
      for (unsigned c = 0; c < count && !found; ++c) {
        XWindowAttributes a{};
        if (children[c] != window && XGetWindowAttributes(peer, children[c], &a) && a.map_state == IsViewable &&
            a.override_redirect)
          found = children[c];
      }
      if (children) XFree(children);
      if (found) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return 0;
  }
  // A shown top-level window of the title; 0 when none shows within twenty
  // seconds. The window manager's frames are looked through.
  Window FindTitled(const std::string& title) {
    for (int i = 0; i < kPolls && peer; ++i) {
      std::vector<Window> walk{DefaultRootWindow(peer)};
      for (size_t w = 0; w < walk.size(); ++w) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(peer, walk[w], &root, &parent, &children, &count)) continue;
        for (unsigned c = 0; c < count; ++c) {
          XWindowAttributes a{};
          if (!XGetWindowAttributes(peer, children[c], &a) || a.map_state != IsViewable) continue;
          char* name = nullptr;
          const bool match = XFetchName(peer, children[c], &name) && name && title == name;
          if (name) XFree(name);
          if (match) {
            const Window found = children[c];
            XFree(children);
            return found;
          }
          if (w == 0) walk.push_back(children[c]);
        }
        if (children) XFree(children);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return 0;
  }
  // Another window of the demo, from the lines it prints with the prefix:
  // the places of the widgets named and where its client area starts.
  struct Other {
    Window window = 0;
    int ox = 0, oy = 0;
    std::vector<Box> places;
  };
  // The window of the title once it shows; window 0 when it or a line
  // never comes.
  Other OtherWindow(const std::string& prefix, const std::string& title, const std::vector<std::string>& names) {
    Other other;
    for (const std::string& name : names) {
      other.places.push_back(Place(prefix + " place ", name));
      if (other.places.back().Empty()) return other;
    }
    const std::string origin = prefix + " origin ";
    if (std::sscanf(WaitFor(origin).c_str() + origin.size(), "%d %d", &other.ox, &other.oy) != 2) return other;
    other.window = FindTitled(title);
    return other;
  }
  // A click at a point of another window's client area.
  void ClickIn(const Other& other, int x, int y) { ClickIn(other.window, other.ox + x, other.oy + y); }
  // Whether the server's input focus comes to the window within twenty
  // seconds.
  bool HasFocus(Window of) const {
    for (int i = 0; i < kPolls; ++i) {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(peer, &focus, &revert);
      if (focus == of) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return false;
  }
  // Button 3 at a point of the client area, then a click on an entry
  // (from 0, of so many) of the pop-up menu it opens; false when none opens.
  bool ChooseFromPopup(int x, int y, int entry, int entries) {
    Button(3, true, x, y);
    Button(3, false, x, y);
    const Window menu = FindOther();
    XWindowAttributes a{};
    if (!menu || !XGetWindowAttributes(peer, menu, &a)) return false;
    ClickIn(menu, a.width / 2, a.height * (2 * entry + 1) / (2 * entries));
    return true;
  }
  void Key(KeySym sym, bool shift = false) { KeyThroughServer(peer, sym, shift); }

  Display* peer;
  pid_t pid = -1;
  Window window = 0;
  int output = -1;
  std::string pending;
  int ox = 0, oy = 0;
};

// Whether the pattern (of the width) stands somewhere in the picture.
bool Contains(const Decoded& picture, const std::vector<uint32_t>& pattern, int width) {
  if (pattern.empty() || width <= 0) return false;
  const int height = static_cast<int>(pattern.size()) / width;
  for (int y = 0; y + height <= picture.h; ++y)
    for (int x = 0; x + width <= picture.w; ++x)
      if (Crop(picture, Box{x, y, x + width - 1, y + height - 1}) == pattern) return true;
  return false;
}

// The height of a line of the toolkit's font, as lists and menus show it.
int FontHeight() {
  NWHDC dc = NWCreateIC("DISPLAY");
  NWSelectObject(dc, NWGetStockObject(NW_DEFAULT_GUI_FONT));
  NWTextMetric tm{};
  NWGetTextMetrics(dc, &tm);
  NWDeleteDC(dc);
  return tm.tmHeight;
}

uint32_t SystemColor(int index) {
  const NWCOLORREF c = NWGetSysColor(index);
  return uint32_t{NW_GetRValue(c)} << 16 | uint32_t{NW_GetGValue(c)} << 8 | NW_GetBValue(c);
}

#define SKIP_WITHOUT_X()                                                                                     \
  do {                                                                                                       \
    const char* display = getenv("DISPLAY");                                                                 \
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is unset: there is no X server to show the demo on"; \
  } while (0)

// The fields page: what is typed shows in the field, and leaving the
// field commits it; the title bar wears the caption colours.
TEST(WuxDemo, TheFieldsPageCommitsWhatIsTyped) {
  SKIP_WITHOUT_X();
  TempDir dir;
  DemoOnX demo(LeakSuppressions(dir), "fields");
  ASSERT_NE(demo.peer, nullptr);
  const Box bar = demo.Place("Bar"), field = demo.Place("Field"), number = demo.Place("Number");
  ASSERT_FALSE(field.Empty());
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  const uint32_t caption = SystemColor(NW_COLOR_ACTIVECAPTION), window = SystemColor(NW_COLOR_WINDOW);
  const Decoded first = demo.PictureWhen([&](const Decoded& p) {
    return p.w > bar.x1 && p.px[static_cast<size_t>(bar.y0 + 4) * p.w + bar.x1 - 4] == caption;
  });
  ASSERT_GT(first.w, bar.x1);
  // Well inside the bar, whatever frame the window has.
  EXPECT_EQ(first.px[static_cast<size_t>(bar.y0 + 4) * first.w + bar.x1 - 4], caption);
  bool captionText = false;
  for (int y = bar.y0; y <= bar.y1; ++y)
    for (int x = bar.x0; x < bar.x0 + 60; ++x)
      captionText |= first.px[static_cast<size_t>(y) * first.w + x] == SystemColor(NW_COLOR_CAPTIONTEXT);
  EXPECT_TRUE(captionText);

  // Typing starts once the field shows its caret: the keys go where the
  // server's focus is when they are sent.
  demo.Click((field.x0 + field.x1) / 2, (field.y0 + field.y1) / 2);
  demo.PictureWhen([&](const Decoded& p) { return Crop(p, field) != Crop(first, field); });
  demo.Type("abc");
  // The text shows inside the field's sunken edge, on the window colour;
  // the picture is of the whole window, 2 pixels of frame around the
  // client area.
  const Box inside{field.x0 + 4, field.y0 + 4, field.x1, field.y1};
  const std::vector<uint32_t> abc = InkOf("abc", window);
  const Decoded typed = demo.PictureWhen([&](const Decoded& p) { return ShowsInk(p, inside, abc, window); });
  EXPECT_TRUE(ShowsInk(typed, inside, abc, window)) << "\"abc\" does not show in the field";
  demo.Click((number.x0 + number.x1) / 2, (number.y0 + number.y1) / 2);
  EXPECT_EQ(demo.WaitFor("Field "), "Field ValueChanged abc");
}

// Tab goes from field to field in reading order and wraps to the first;
// a held spin button raises the number it steps.
TEST(WuxDemo, TheFieldsPageTabsInReadingOrderAndSpins) {
  SKIP_WITHOUT_X();
  TempDir dir;
  DemoOnX demo(LeakSuppressions(dir), "fields");
  ASSERT_NE(demo.peer, nullptr);
  const Box field = demo.Place("Field"), number = demo.Place("Number");
  demo.ReadOrigin();
  ASSERT_FALSE(number.Empty());
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  const Decoded first = demo.PictureWhen([&](const Decoded& p) { return p.w > demo.InPicture(number).x1; });
  demo.Button(1, true, (field.x0 + field.x1) / 2, (field.y0 + field.y1) / 2);
  demo.Button(1, false, (field.x0 + field.x1) / 2, (field.y0 + field.y1) / 2);
  demo.PictureWhen(
      [&](const Decoded& p) { return Crop(p, demo.InPicture(field)) != Crop(first, demo.InPicture(field)); });
  demo.Type("abc");
  demo.Key(XK_Tab);
  EXPECT_EQ(demo.WaitFor("Field "), "Field ValueChanged abc");
  // The keys now reach the number; the next Tab wraps to the name.
  demo.Type("1");
  demo.Key(XK_Tab);
  const std::string committed = demo.WaitFor("Number ");
  EXPECT_EQ(committed.rfind("Number ValueChanged ", 0), 0u) << committed;
  EXPECT_NE(committed.find('1', 20), std::string::npos) << committed;
  demo.Type("d");
  demo.Key(XK_Tab, true);
  EXPECT_EQ(demo.WaitFor("Field "), "Field ValueChanged abcd");

  // The spin button's upper half, held: the field steps up at once and
  // again while the button is down. It is let go after the second step, not
  // after a fixed time, which a loaded machine could spend before the first.
  demo.Key(XK_Escape);
  const int square = number.Height();
  const int sx = number.x1 - square / 2, sy = number.y0 + 3;
  demo.Button(1, true, sx, sy);
  const std::string stepped = demo.WaitFor("Number ValueChanged ");
  const std::string repeated = demo.WaitFor("Number ValueChanged ");
  demo.Button(1, false, sx, sy);
  ASSERT_FALSE(stepped.empty()) << "the pressed spin button steps nothing";
  ASSERT_FALSE(repeated.empty()) << "the held spin button does not step again";
  const int firstStep = std::atoi(stepped.c_str() + 20);
  const Box digits{number.x0 + 2, number.y0 + 2, number.x1 - square - 2, number.y1 - 2};
  const uint32_t window = SystemColor(NW_COLOR_WINDOW);
  std::vector<std::vector<uint32_t>> inks;
  for (int n = 0; n <= 10; ++n) inks.push_back(InkOf(std::to_string(n).c_str(), window));
  auto shown = [&](const Decoded& p) {
    for (int n = 0; n <= 10; ++n)
      if (ShowsInk(p, demo.InPicture(digits), inks[n], window)) return n;
    return -1;
  };
  const Decoded raised = demo.PictureWhen([&](const Decoded& p) { return shown(p) > firstStep; });
  EXPECT_GT(shown(raised), firstStep) << "the field does not show a raised number";
}

// The scrolling page: a dragged slider thumb moves on the screen and the
// label beside it follows; typed text shows in the text block.
TEST(WuxDemo, TheScrollingPageFollowsTheThumbAndShowsTypedText) {
  SKIP_WITHOUT_X();
  TempDir dir;
  DemoOnX demo(LeakSuppressions(dir), "scrolling");
  ASSERT_NE(demo.peer, nullptr);
  const Box notes = demo.Place("Notes"), level = demo.Place("Level"), value = demo.Place("Value");
  demo.ReadOrigin();
  ASSERT_FALSE(level.Empty());
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  const Decoded first = demo.PictureWhen([&](const Decoded& p) { return p.w > demo.InPicture(value).x1; });
  // The thumb sits right of the left arrow at the minimum.
  const int y = (level.y0 + level.y1) / 2, from = level.x0 + level.Height() + 4;
  demo.Button(1, true, from, y);
  for (int step = 1; step <= 4; ++step) demo.Move(from + 20 * step, y);
  demo.Button(1, false, from + 80, y);
  EXPECT_FALSE(demo.WaitFor("Level Select ").empty()) << "dragging the thumb reports nothing";
  const std::string released = demo.WaitFor("Level ValueChanged ");
  ASSERT_FALSE(released.empty());
  const int now = std::atoi(released.c_str() + 19);
  EXPECT_GT(now, 20);
  const Decoded moved = demo.PictureWhen([&](const Decoded& p) {
    return Crop(p, demo.InPicture(level)) != Crop(first, demo.InPicture(level)) &&
           Crop(p, demo.InPicture(value)) != Crop(first, demo.InPicture(value));
  });
  EXPECT_TRUE(Crop(moved, demo.InPicture(level)) != Crop(first, demo.InPicture(level))) << "the thumb did not move";
  const uint32_t face = SystemColor(NW_COLOR_BTNFACE);
  EXPECT_TRUE(ShowsInk(moved, demo.InPicture(value), InkOf(std::to_string(now).c_str(), face), face))
      << "the label does not show " << now;

  demo.Button(1, true, (notes.x0 + notes.x1) / 2, (notes.y0 + notes.y1) / 2);
  demo.Button(1, false, (notes.x0 + notes.x1) / 2, (notes.y0 + notes.y1) / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  demo.Type("hello");
  const uint32_t window = SystemColor(NW_COLOR_WINDOW);
  const Box inside = demo.InPicture(Box{notes.x0 + 3, notes.y0 + 3, notes.x1 - 20, notes.y1 - 3});
  const std::vector<uint32_t> hello = InkOf("hello", window);
  const Decoded typed = demo.PictureWhen([&](const Decoded& p) { return ShowsInk(p, inside, hello, window); });
  EXPECT_TRUE(ShowsInk(typed, inside, hello, window)) << "\"hello\" does not show in the text block";
}

// The lists page: a click on an entry selects it, a choice from the
// dropped option menu changes what it shows.
TEST(WuxDemo, TheListsPageReportsTheUsersChoices) {
  SKIP_WITHOUT_X();
  TempDir dir;
  DemoOnX demo(LeakSuppressions(dir), "lists");
  ASSERT_NE(demo.peer, nullptr);
  const Box list = demo.Place("List"), choice = demo.Place("Choice");
  ASSERT_FALSE(list.Empty());
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  const Decoded before = demo.PictureWhen([&](const Decoded& p) { return p.w > choice.x1 && p.h > list.y1; });
  ASSERT_GT(before.w, choice.x1);

  // The second line of the list: a line is the font's height below the
  // first, which starts inside the frame.
  const int line = FontHeight();
  const int secondY = list.y0 + 2 + line + line / 2;
  demo.Click(list.x0 + 20, secondY);
  EXPECT_EQ(demo.WaitFor("List "), "List ValueChanged second");
  EXPECT_EQ(demo.WaitFor("List "), "List Select second");
  const uint32_t highlight = SystemColor(NW_COLOR_HIGHLIGHT);
  const Decoded selected = demo.PictureWhen(
      [&](const Decoded& p) { return p.px[static_cast<size_t>(secondY) * p.w + list.x0 + 4] == highlight; });
  EXPECT_EQ(selected.px[static_cast<size_t>(secondY) * selected.w + list.x0 + 4], highlight);

  // The menu drops below itself; its third entry is three lines down.
  const std::vector<Window> closed = demo.Shown();
  demo.Click((choice.x0 + choice.x1) / 2, (choice.y0 + choice.y1) / 2);
  ASSERT_NE(demo.FindNew(closed), 0u) << "the choice's menu does not drop";
  demo.Click((choice.x0 + choice.x1) / 2, choice.y1 + 2 + 2 * line + line / 2);
  EXPECT_EQ(demo.WaitFor("Choice "), "Choice ValueChanged Blue");
  const Box shown{choice.x0 + 2, choice.y0 + 2, choice.x1 - 20, choice.y1 - 2};
  const Decoded after = demo.PictureWhen([&](const Decoded& p) { return Crop(p, shown) != Crop(before, shown); });
  EXPECT_TRUE(Crop(after, shown) != Crop(before, shown)) << "the option menu still shows its first entry";
}

// The buttons page: a held push button is sunken and its release selects
// it; a click ticks the check box; a click on a radio button moves the
// mark there.
TEST(WuxDemo, TheButtonsPageShowsPressesTicksAndMarks) {
  SKIP_WITHOUT_X();
  TempDir dir;
  DemoOnX demo(LeakSuppressions(dir), "buttons");
  ASSERT_NE(demo.peer, nullptr);
  const Box push = demo.Place("Push"), check = demo.Place("Check"), first = demo.Place("Mode-00RB"),
            second = demo.Place("Mode-01RB");
  demo.ReadOrigin();
  ASSERT_FALSE(push.Empty());
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  auto at = [&](const Box& b) { return Box{b.x0 + demo.ox, b.y0 + demo.oy, b.x1 + demo.ox, b.y1 + demo.oy}; };
  // The leftmost black pixel in a row above the text: the right edge when
  // raised, the left edge when sunken.
  auto leftBlack = [&](const Decoded& p) {
    const Box b = at(push);
    for (int x = b.x0; x <= b.x1; ++x)
      if (p.px[static_cast<size_t>(b.y0 + 3) * p.w + x] == 0) return x - b.x0;
    return -1;
  };
  const Decoded before = demo.PictureWhen([&](const Decoded& p) { return p.w > at(second).x1 && leftBlack(p) > 0; });
  EXPECT_EQ(leftBlack(before), push.Width() - 1);
  const int cx = (push.x0 + push.x1) / 2, cy = (push.y0 + push.y1) / 2;
  demo.Button(1, true, cx, cy);
  const Decoded held = demo.PictureWhen([&](const Decoded& p) { return leftBlack(p) == 0; });
  EXPECT_EQ(leftBlack(held), 0) << "the held button is not sunken";
  demo.Button(1, false, cx, cy);
  EXPECT_EQ(demo.WaitFor("Push "), "Push Select Push me");

  demo.Button(1, true, check.x0 + 6, (check.y0 + check.y1) / 2);
  demo.Button(1, false, check.x0 + 6, (check.y0 + check.y1) / 2);
  EXPECT_EQ(demo.WaitFor("Check "), "Check Select Check me");
  const Decoded ticked =
      demo.PictureWhen([&](const Decoded& p) { return Crop(p, at(check)) != Crop(before, at(check)); });
  EXPECT_TRUE(Crop(ticked, at(check)) != Crop(before, at(check))) << "the box shows no tick";

  demo.Button(1, true, second.x0 + 6, (second.y0 + second.y1) / 2);
  demo.Button(1, false, second.x0 + 6, (second.y0 + second.y1) / 2);
  EXPECT_EQ(demo.WaitFor("Mode "), "Mode ValueChanged Lines");
  const Decoded moved = demo.PictureWhen([&](const Decoded& p) {
    return Crop(p, at(second)) != Crop(before, at(second)) && Crop(p, at(first)) != Crop(before, at(first));
  });
  EXPECT_TRUE(Crop(moved, at(second)) != Crop(before, at(second))) << "the second button is not marked";
  EXPECT_TRUE(Crop(moved, at(first)) != Crop(before, at(first))) << "the first button keeps its mark";
}

// The trees page: the server shows what the headless screen shows; a click
// on "Rasters"' check box draws the tick, and a click on "Vectors"' expander
// box shows its children's rows (file icons, blue) where the row below it
// was (the view scrolls so that all of them show).
TEST(WuxDemo, TheTreesPageExpandsAndTicksOnTheServer) {
  SKIP_WITHOUT_X();
  TempDir dir;
  const std::string supp = LeakSuppressions(dir);
  ExpectSamePicture(dir, supp, "trees", 200);
  if (HasFatalFailure()) return;

  DemoOnX demo(supp, "trees");
  ASSERT_NE(demo.peer, nullptr);
  const Box tree = demo.Place("Tree");
  int bx = 0, by = 0, cx = 0, cy = 0;
  ASSERT_EQ(std::sscanf(demo.WaitFor("box Vectors ").c_str(), "box Vectors %d %d", &bx, &by), 2);
  ASSERT_EQ(std::sscanf(demo.WaitFor("check Rasters ").c_str(), "check Rasters %d %d", &cx, &cy), 2);
  demo.ReadOrigin();
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  // The row below Vectors, 23 pixels a row.
  const Box below = demo.InPicture(Box{tree.x0, by + 12, tree.x1, by + 34});
  auto blue = [&](const Decoded& p) {
    int n = 0;
    for (int y = below.y0; y <= below.y1; ++y)
      for (int x = below.x0; x <= below.x1; ++x) n += p.px[static_cast<size_t>(y) * p.w + x] == 0x466ED2u;
    return n;
  };
  const Decoded before = demo.PictureWhen([&](const Decoded& p) { return p.w > below.x1 && p.h > below.y1; });
  ASSERT_GT(before.h, below.y1);
  EXPECT_EQ(blue(before), 0);
  const Box box = demo.InPicture(Box{cx - 6, cy - 6, cx + 6, cy + 6});
  demo.Button(1, true, cx, cy);
  demo.Button(1, false, cx, cy);
  EXPECT_EQ(demo.WaitFor("Tree checked"), "Tree checked Rasters");
  const Decoded ticked = demo.PictureWhen([&](const Decoded& p) { return Crop(p, box) != Crop(before, box); });
  EXPECT_TRUE(Crop(ticked, box) != Crop(before, box)) << "the box shows no tick";
  demo.Button(1, true, bx, by);
  demo.Button(1, false, bx, by);
  EXPECT_EQ(demo.WaitFor("Tree expanded"), "Tree expanded Vectors");
  const Decoded open = demo.PictureWhen([&](const Decoded& p) { return blue(p) > 0; });
  EXPECT_GT(blue(open), 0) << "the children's rows do not show";
}

// The tables page: the server shows what the headless screen shows; a
// click on a name, typed text and Return put the text into the cell (the
// table reports it and shows it), and dragging the heading border right of
// the name column widens that column.
TEST(WuxDemo, TheTablesPageEditsACellAndWidensAColumnOnTheServer) {
  SKIP_WITHOUT_X();
  TempDir dir;
  const std::string supp = LeakSuppressions(dir);
  ExpectSamePicture(dir, supp, "tables", 300);
  if (HasFatalFailure()) return;

  DemoOnX demo(supp, "tables");
  ASSERT_NE(demo.peer, nullptr);
  demo.Place("Table");
  int cx = 0, cy = 0, bx = 0, by = 0;
  ASSERT_EQ(std::sscanf(demo.WaitFor("cell 1 2 ").c_str(), "cell 1 2 %d %d", &cx, &cy), 2);
  ASSERT_EQ(std::sscanf(demo.WaitFor("border ").c_str(), "border %d %d", &bx, &by), 2);
  demo.ReadOrigin();
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  const Box cell = demo.InPicture(Box{cx - 60, cy - 6, cx + 60, cy + 6});
  const Decoded before = demo.PictureWhen([&](const Decoded& p) { return p.w > cell.x1 && p.h > cell.y1; });
  ASSERT_GT(before.h, cell.y1);
  demo.Button(1, true, cx, cy);
  demo.Button(1, false, cx, cy);
  // Typing starts once the editor shows in the cell.
  demo.PictureWhen([&](const Decoded& p) { return Crop(p, cell) != Crop(before, cell); });
  demo.Key(XK_End);
  demo.Type("kir");
  demo.Key(XK_Return);
  EXPECT_EQ(demo.WaitFor("Table CellChange"), "Table CellChange 1 2 Scene 2kir");
  const Decoded edited = demo.PictureWhen([&](const Decoded& p) { return Crop(p, cell) != Crop(before, cell); });
  EXPECT_TRUE(Crop(edited, cell) != Crop(before, cell)) << "the cell does not show the new text";

  int widths[4] = {};
  demo.Button(1, true, bx, by);
  demo.Move(bx + 20, by);
  demo.Move(bx + 40, by);
  demo.Button(1, false, bx + 40, by);
  const std::string line = demo.WaitFor("Table widths");
  ASSERT_EQ(std::sscanf(line.c_str(), "Table widths %d %d %d %d", &widths[0], &widths[1], &widths[2], &widths[3]), 4)
      << line;
  EXPECT_GT(widths[1], 144 + 30);
  EXPECT_EQ(widths[0], 68);
}

// The panels page through the server: a click on the red sample turns the
// new-colour sample red, dragging the splitter's bar widens the left pane
// (and moves the right pane's label with it), and Abort marks the bar
// aborted.
TEST(WuxDemo, ThePanelsPageTakesASampleDragsTheSplitterAndAborts) {
  SKIP_WITHOUT_X();
  TempDir dir;
  const std::string supp = LeakSuppressions(dir);
  ExpectSamePicture(dir, supp, "panels", 300);
  if (HasFatalFailure()) return;

  DemoOnX demo(supp, "panels");
  ASSERT_NE(demo.peer, nullptr);
  const Box split = demo.Place("Split");
  int sx = 0, sy = 0;
  ASSERT_EQ(std::sscanf(demo.WaitFor("sample 1 2 ").c_str(), "sample 1 2 %d %d", &sx, &sy), 2);
  const Box sample = demo.Place("NewColorPM"), left = demo.Place("TopOrLeft"), abort = demo.Place("AbortButton");
  ASSERT_FALSE(sample.Empty() || left.Empty() || abort.Empty());
  demo.ReadOrigin();
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  const Box middle = demo.InPicture(Box{(sample.x0 + sample.x1) / 2, (sample.y0 + sample.y1) / 2,
                                        (sample.x0 + sample.x1) / 2, (sample.y0 + sample.y1) / 2});
  const Box pane = demo.InPicture(split);
  auto shown = [](const Decoded& p, const Box& b) { return p.w > b.x1 && p.h > b.y1; };
  const Decoded before = demo.PictureWhen([&](const Decoded& p) { return shown(p, pane) && shown(p, middle); });
  ASSERT_TRUE(shown(before, pane) && shown(before, middle));
  EXPECT_EQ(Crop(before, middle), std::vector<uint32_t>{0x0000FFu}) << "the new colour starts blue";

  demo.Button(1, true, sx, sy);
  demo.Button(1, false, sx, sy);
  const Decoded red = demo.PictureWhen([&](const Decoded& p) { return Crop(p, middle)[0] == 0xFF0000u; });
  EXPECT_EQ(Crop(red, middle), std::vector<uint32_t>{0xFF0000u}) << "the new-colour sample did not turn red";

  // The bar lies in the gap right of the left pane.
  const int bx = left.x1 + 4, by = (left.y0 + left.y1) / 2;
  const uint32_t face = before.px[static_cast<size_t>(pane.y0 + 2) * before.w + pane.x1 - 2];
  // The right pane, in the picture, once the bar has moved by the shift.
  const auto rightPane = [&](int shift) { return Box{demo.ox + left.x1 + 9 + shift, pane.y0, pane.x1, pane.y1}; };
  const int labelAt = InkBox(before, rightPane(0), face).x0 - rightPane(0).x0;
  ASSERT_GE(labelAt, 0) << "the right pane shows no label";
  demo.Button(1, true, bx, by);
  demo.Move(bx + 20, by);
  demo.Move(bx + 40, by);
  demo.Button(1, false, bx + 40, by);
  int width = 0;
  const std::string line = demo.WaitFor("Split left");
  ASSERT_EQ(std::sscanf(line.c_str(), "Split left %d", &width), 1) << line;
  EXPECT_EQ(width, left.Width() + 40);
  const auto labelMoved = [&](const Decoded& p) {
    return InkBox(p, rightPane(40), face).x0 == rightPane(40).x0 + labelAt;
  };
  EXPECT_TRUE(labelMoved(demo.PictureWhen(labelMoved))) << "the right pane's label did not move with the bar";

  demo.Button(1, true, (abort.x0 + abort.x1) / 2, (abort.y0 + abort.y1) / 2);
  demo.Button(1, false, (abort.x0 + abort.x1) / 2, (abort.y0 + abort.y1) / 2);
  EXPECT_EQ(demo.WaitFor("Status aborted"), "Status aborted 1");
}

// The lines of a text file, or none when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The tables page prints through its corner: button 3 on the corner cell,
// "Print to file...", a name typed into the panel and Print write the
// whole table, its headings right-aligned to the widths of its first 50
// rows, to the file of that name in the demo's folder.
TEST(WuxDemo, TheTablesPageCornerPrintsTheTableToAFile) {
  SKIP_WITHOUT_X();
  TempDir dir;
  DemoOnX demo(LeakSuppressions(dir), "tables", dir.path());
  ASSERT_NE(demo.peer, nullptr);
  const Box table = demo.Place("Table");
  int kx = 0, ky = 0;
  ASSERT_EQ(std::sscanf(demo.WaitFor("corner ").c_str(), "corner %d %d", &kx, &ky), 2);
  demo.ReadOrigin();
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  demo.PictureWhen([&](const Decoded& p) { return p.w > demo.InPicture(table).x1; });
  ASSERT_TRUE(demo.ChooseFromPopup(kx, ky, 0, 1)) << "button 3 on the corner opens no pop-up menu";

  const auto panel = demo.OtherWindow("panel", "Write table to ASCII file.", {"FileNameTF", "PrintB"});
  ASSERT_NE(panel.window, 0u) << "the pop-up shows no print panel";
  const Box &name = panel.places[0], &print = panel.places[1];
  // The server sends the typed keys where its focus is when they come:
  // typing starts once the panel has it.
  ASSERT_TRUE(demo.HasFocus(panel.window)) << "the print panel never took the focus";
  demo.ClickIn(panel, (name.x0 + name.x1) / 2, (name.y0 + name.y1) / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  demo.Type("rows");
  demo.Key(XK_Tab);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  demo.ClickIn(panel, (print.x0 + print.x1) / 2, (print.y0 + print.y1) / 2);

  // The file is read back once all of its 10,000 rows and heading are in.
  std::vector<std::string> lines;
  for (int i = 0; i < 200 && lines.size() < 10001; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lines = ReadLines(dir.file("rows"));
  }
  ASSERT_EQ(lines.size(), 10001u);
  // Widths of the first 50 rows: headings 2, Id 4, Name 8, Value 5, Done 4;
  // the check-mark column has no text, one blank in its width.
  EXPECT_EQ(lines[0], "       Id       Name   Value   Done");
  EXPECT_EQ(lines[1], " 1   1000    Scene 0    0.00       ");
  EXPECT_EQ(lines[50], "50   1049   Scene 49   18.13       ");
  // Later, longer texts push their line out, never cut.
  EXPECT_EQ(lines[10000], "10000   10999   Scene 9999   3699.63       ");
}

// The layers tree of the trees page, through the server: a layer dragged
// between two others stands there, a click on a selected layer, typing
// and Return rename it, and the cut-off layer shows its whole name in a
// tip where its text starts.
TEST(WuxDemo, TheLayersTreeDragsRenamesAndShowsTipsOnTheServer) {
  SKIP_WITHOUT_X();
  TempDir dir;
  DemoOnX demo(LeakSuppressions(dir), "trees");
  ASSERT_NE(demo.peer, nullptr);
  struct Row {
    int x, y, h;
  };
  std::map<std::string, Row> rows;
  for (int i = 0; i < 5; ++i) {
    const std::string line = demo.WaitFor("row ");
    Row r{};
    const size_t cut = line.find_last_of(' ', line.find_last_of(' ', line.find_last_of(' ') - 1) - 1);
    ASSERT_EQ(std::sscanf(line.c_str() + cut, "%d %d %d", &r.x, &r.y, &r.h), 3) << line;
    rows[line.substr(4, cut - 4)] = r;
  }
  demo.ReadOrigin();
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  const Row roads = rows["roads"], rivers = rows["rivers"], parcels = rows["parcels"];
  // The text of a row, in the picture.
  auto text = [&](const Row& r) { return demo.InPicture(Box{r.x, r.y, r.x + 45, r.y + r.h - 1}); };
  const Decoded before = demo.PictureWhen([&](const Decoded& p) { return p.h > parcels.y + parcels.h + demo.oy; });
  ASSERT_TRUE(Crop(before, text(rivers)) != Crop(before, text(parcels)));

  // Parcels goes before rivers: the pointer in the upper half of its row.
  demo.Button(1, true, parcels.x + 4, parcels.y + parcels.h / 2);
  demo.Move(parcels.x + 4, parcels.y + parcels.h / 2 - 5);
  demo.Move(rivers.x + 4, rivers.y + 3);
  demo.Button(1, false, rivers.x + 4, rivers.y + 3);
  EXPECT_EQ(demo.WaitFor("Tree dropped"), "Tree dropped parcels");
  const Decoded moved =
      demo.PictureWhen([&](const Decoded& p) { return Crop(p, text(rivers)) == Crop(before, text(parcels)); });
  EXPECT_TRUE(Crop(moved, text(rivers)) == Crop(before, text(parcels))) << "parcels is not where rivers was";
  EXPECT_TRUE(Crop(moved, text(parcels)) == Crop(before, text(rivers))) << "rivers did not move down";

  // A click selects roads, a second one edits it.
  demo.Button(1, true, roads.x + 4, roads.y + roads.h / 2);
  demo.Button(1, false, roads.x + 4, roads.y + roads.h / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  demo.Button(1, true, roads.x + 4, roads.y + roads.h / 2);
  demo.Button(1, false, roads.x + 4, roads.y + roads.h / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  demo.Type("lakes");
  demo.Key(XK_Return);
  EXPECT_EQ(demo.WaitFor("Tree renamed"), "Tree renamed lakes");
  const Decoded renamed =
      demo.PictureWhen([&](const Decoded& p) { return Crop(p, text(roads)) != Crop(before, text(roads)); });
  EXPECT_TRUE(Crop(renamed, text(roads)) != Crop(before, text(roads))) << "the row still shows roads";

  // The cut-off layer's tip, a window of its own at the text's start.
  const Row cut = rows["elevation contours of the whole county"];
  int sx = 0, sy = 0;
  Window child = 0;
  XTranslateCoordinates(demo.peer, demo.window, DefaultRootWindow(demo.peer), demo.ox + cut.x, demo.oy + cut.y, &sx,
                        &sy, &child);
  demo.Move(cut.x + 20, cut.y + cut.h / 2);
  bool found = false;
  for (int i = 0; i < 60 && !found; ++i) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(demo.peer, DefaultRootWindow(demo.peer), &root, &parent, &children, &count);
    for (unsigned c = 0; c < count && !found; ++c) {
      XWindowAttributes a{};
      found = children[c] != demo.window && XGetWindowAttributes(demo.peer, children[c], &a) &&
              a.map_state == IsViewable && std::abs(a.x - sx) <= 2 && std::abs(a.y - sy) <= 2;
    }
    if (children) XFree(children);
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(found) << "no tip at " << sx << " " << sy;
}

// The dialogs page: "Open..." opens nw's file dialog on the folder the
// demo started in; a click on the file and on OK puts its path into the
// label, as the server shows it. "Progress" runs a monitor whose Quit
// button stops the run.
TEST(WuxDemo, TheDialogsPageOpensAFileAndQuitStopsARun) {
  SKIP_WITHOUT_X();
  // A short folder: the label's picture is compared at one path length,
  // wherever the build tree lies.
  TempDir dir("/tmp");
  std::ofstream(dir.file("pick.tif")) << "x";
  DemoOnX demo(LeakSuppressions(dir), "dialogs", dir.path());
  ASSERT_NE(demo.peer, nullptr);
  const Box open = demo.Place("OpenB"), progress = demo.Place("ProgressB"), path = demo.Place("PathL");
  demo.ReadOrigin();
  ASSERT_FALSE(open.Empty());
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  demo.Button(1, true, (open.x0 + open.x1) / 2, (open.y0 + open.y1) / 2);
  demo.Button(1, false, (open.x0 + open.x1) / 2, (open.y0 + open.y1) / 2);
  const Window dialog = demo.FindTitled("Open");
  ASSERT_NE(dialog, 0u) << "no file dialog showed";
  // The dialog's client area inside its frame; its list's first row and
  // its OK button where the dialog lays them out.
  NWRect frame{0, 0, 0, 0};
  NWAdjustWindowRectEx(&frame, NW_WS_POPUP | NW_WS_CAPTION | NW_WS_SYSMENU, 0, 0);
  const int cx = -frame.left, cy = -frame.top;
  // The folder is read after the dialog shows: its row is clicked once it
  // shows ink, and OK only once the click has selected it (the row's
  // picture changes), however slowly a loaded machine draws.
  const Box row{cx + 20, cy + 41, cx + 200, cy + 40 + FontHeight()};
  auto inked = [&](const Decoded& p) {
    int n = 0;
    for (int y = row.y0; y <= row.y1 && y < p.h; ++y)
      for (int x = row.x0; x <= row.x1 && x < p.w; ++x) {
        const uint32_t c = p.px[static_cast<size_t>(y) * p.w + x];
        n += (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) < 200;
      }
    return n;
  };
  const Decoded listed = demo.PictureWhen(dialog, [&](const Decoded& p) { return p.w > 400 && inked(p) > 0; });
  ASSERT_GT(inked(listed), 0) << "the dialog never listed the file";
  bool selected = false;
  for (int tries = 0; tries < 3 && !selected; ++tries) {
    demo.ClickIn(dialog, cx + 40, cy + 41 + FontHeight() / 2);
    selected = Crop(demo.PictureWhen(dialog, [&](const Decoded& p) { return Crop(p, row) != Crop(listed, row); }),
                    row) != Crop(listed, row);
  }
  ASSERT_TRUE(selected) << "a click on the file never selected it";
  demo.ClickIn(dialog, cx + 425, cy + 261);
  const std::string chosen = dir.file("pick.tif");
  EXPECT_EQ(demo.WaitFor("PathL "), "PathL ValueChanged " + chosen);
  const Box label{path.x0 + demo.ox, path.y0 + demo.oy, path.x1 + demo.ox, path.y1 + demo.oy};
  const uint32_t face = SystemColor(NW_COLOR_BTNFACE);
  // The label's ink spans the path's as the toolkit's font draws it (the
  // control spaces its glyphs a little apart from a plain text output).
  int inkWidth = 0;
  const std::vector<uint32_t> ink = InkOf(chosen.c_str(), face, &inkWidth);
  const int inkHeight = static_cast<int>(ink.size()) / std::max(inkWidth, 1);
  auto spansPath = [&](const Box& b) {
    return !b.Empty() && std::abs(b.Width() - inkWidth) <= inkWidth / 10 && b.Height() == inkHeight;
  };
  const Decoded shown =
      demo.PictureWhen([&](const Decoded& p) { return p.w > label.x1 && spansPath(InkBox(p, label, face)); });
  const Box box = InkBox(shown, label, face);
  EXPECT_TRUE(spansPath(box)) << "the label does not show the chosen path: ink " << box.Width() << "x" << box.Height()
                              << ", the path's " << inkWidth << "x" << inkHeight;

  demo.Button(1, true, (progress.x0 + progress.x1) / 2, (progress.y0 + progress.y1) / 2);
  demo.Button(1, false, (progress.x0 + progress.x1) / 2, (progress.y0 + progress.y1) / 2);
  int qx = 0, qy = 0, qw = 0, qh = 0;
  ASSERT_EQ(std::sscanf(demo.WaitFor("quit ").c_str(), "quit %d %d %d %d", &qx, &qy, &qw, &qh), 4);
  ASSERT_NE(demo.FindTitled("Progress Monitor"), 0u);
  demo.ClickRoot(qx + qw / 2, qy + qh / 2);
  const std::string stopped = demo.WaitFor("Progress ");
  int at = -1;
  EXPECT_EQ(std::sscanf(stopped.c_str(), "Progress stopped %d", &at), 1) << stopped;
  EXPECT_LT(at, 300);
}

// The menus page: a click on File pulls its menu down with the
// accelerator texts, a click on Save chooses it; a right click on the
// pixmap opens the pop-up menu, which reports when it closes.
TEST(WuxDemo, TheMenusPageOpensItsMenus) {
  SKIP_WITHOUT_X();
  TempDir dir;
  int inkWidth = 0;
  const std::vector<uint32_t> ctrlS = InkOf("Ctrl+S", SystemColor(NW_COLOR_MENU), &inkWidth);
  DemoOnX demo(LeakSuppressions(dir), "menus");
  ASSERT_NE(demo.peer, nullptr);
  const Box map = demo.Place("Map");
  demo.ReadOrigin();
  ASSERT_FALSE(map.Empty());
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  demo.PictureWhen([&](const Decoded& p) { return p.w > map.x1; });
  const int bar = NWGetSystemMetrics(NW_SM_CYMENU);
  demo.Button(1, true, 12, -bar / 2);
  demo.Button(1, false, 12, -bar / 2);
  const Window pull = demo.FindOther();
  ASSERT_NE(pull, 0u) << "File shows no pull-down";
  const Decoded menu = demo.PictureWhen(pull, [&](const Decoded& p) { return Contains(p, ctrlS, inkWidth); });
  EXPECT_TRUE(Contains(menu, ctrlS, inkWidth)) << "the pull-down shows no \"Ctrl+S\"";
  // Save is the third entry.
  int mx = 0, my = 0;
  Window child = 0;
  XTranslateCoordinates(demo.peer, pull, demo.window, menu.w / 2, 3 + 2 * bar + bar / 2, &mx, &my, &child);
  demo.Button(1, true, mx - demo.ox, my - demo.oy);
  demo.Button(1, false, mx - demo.ox, my - demo.oy);
  EXPECT_EQ(demo.WaitFor("SaveMI "), "SaveMI Select Save");

  demo.Button(3, true, map.x0 + 20, map.y0 + 20);
  demo.Button(3, false, map.x0 + 20, map.y0 + 20);
  EXPECT_NE(demo.FindOther(), 0u) << "the right click opens no pop-up menu";
  demo.Key(XK_Escape);
  EXPECT_EQ(demo.WaitFor("Context "), "Context Popdown");
}

// The graphs page shown on the server: where its graph lies, or an empty
// box. The graph reports its first range as it is built, before the page
// reports where its widgets lie.
Box GraphShown(DemoOnX* demo) {
  if (!demo->peer || demo->WaitFor("shows ") != "shows 0 10") return Box{};
  const Box graph = demo->Place("YXTGraphP");
  demo->ReadOrigin();
  return demo->Find() ? graph : Box{};
}

// A rubber band drawn with the mouse zooms the graph: the x range it shows
// narrows and the tick labels below the plot change; a right click opens
// the graph's pop-up menu.
TEST(WuxDemo, TheGraphsPageZoomsByARubberBandAndPopsUpItsMenu) {
  SKIP_WITHOUT_X();
  TempDir dir;
  DemoOnX demo(LeakSuppressions(dir), "graphs");
  const Box graph = GraphShown(&demo);
  ASSERT_FALSE(graph.Empty()) << "the graphs page never showed its graph of 0 to 10";
  const Box labels{graph.x0, graph.y0 + 270, graph.x0 + 420, graph.y0 + 300};
  const Decoded before = demo.PictureWhen([&](const Decoded& p) { return p.w > graph.x1; });
  const int x = graph.x0 + 150, y = graph.y0 + 150;
  demo.Button(1, true, x, y);
  for (int step = 1; step <= 4; ++step) demo.Move(x + 25 * step, y + 15 * step);
  demo.Button(1, false, x + 100, y + 60);
  const std::string shown = demo.WaitFor("shows ");
  double lo = 0, hi = 0;
  ASSERT_EQ(std::sscanf(shown.c_str(), "shows %lf %lf", &lo, &hi), 2) << shown;
  EXPECT_GT(lo, 0);
  EXPECT_LT(hi - lo, 5);
  const Box inPicture = demo.InPicture(labels);
  const Decoded after =
      demo.PictureWhen([&](const Decoded& p) { return Crop(p, inPicture) != Crop(before, inPicture); });
  EXPECT_NE(Crop(after, inPicture), Crop(before, inPicture)) << "the tick labels did not change";

  // The last of the pop-up's four entries opens the controls window.
  ASSERT_TRUE(demo.ChooseFromPopup(x, y, 3, 4)) << "the right click opens no pop-up menu";
  EXPECT_NE(demo.FindTitled("Graph Controls"), 0u) << "the menu opens no controls window";
}

// The graphs page's controls window exports the graph: BMP chosen in its
// format menu and Export pressed write "graph.bmp" in the demo's folder,
// whose pixels are the graph's as the server shows it.
TEST(WuxDemo, TheGraphControlsExportTheGraphAsABmpOnTheServer) {
  SKIP_WITHOUT_X();
  TempDir dir;
  DemoOnX demo(LeakSuppressions(dir), "graphs", dir.path());
  const Box graph = GraphShown(&demo);
  ASSERT_FALSE(graph.Empty()) << "the graphs page never showed its graph of 0 to 10";
  const Box inPicture = demo.InPicture(graph);
  const Decoded shown = demo.PictureWhen([&](const Decoded& p) { return p.w > inPicture.x1 && p.h > inPicture.y1; });
  ASSERT_GT(shown.h, inPicture.y1);
  ASSERT_TRUE(demo.ChooseFromPopup(graph.x0 + 150, graph.y0 + 150, 3, 4)) << "the right click opens no pop-up menu";

  const auto controls = demo.OtherWindow("controls", "Graph Controls", {"FileFormatOM", "ExportB"});
  ASSERT_NE(controls.window, 0u) << "the menu opens no controls window";
  const Box &format = controls.places[0], &button = controls.places[1];
  // The menu drops below itself; BMP is its third entry.
  const int line = FontHeight(), mx = (format.x0 + format.x1) / 2;
  const std::vector<Window> closed = demo.Shown();
  demo.ClickIn(controls, mx, (format.y0 + format.y1) / 2);
  ASSERT_NE(demo.FindNew(closed), 0u) << "the format menu does not drop";
  demo.ClickIn(controls, mx, format.y1 + 2 + 2 * line + line / 2);
  ASSERT_EQ(demo.WaitFor("FileFormatOM "), "FileFormatOM ValueChanged BMP");
  demo.ClickIn(controls, (button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2);
  // Export reports its press once the file is written.
  ASSERT_EQ(demo.WaitFor("ExportB "), "ExportB Select Export");

  // netpbm reads the file back, independently of our own reader.
  const std::string cmd =
      "bmptopnm '" + dir.file("graph.bmp") + "' 2>/dev/null | pnmtopng > '" + dir.file("graph.png") + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "no BMP file was written";
  const Decoded exported = ReadPng(dir.file("graph.png"));
  EXPECT_EQ(exported.w, graph.x1 - graph.x0 + 1);
  EXPECT_EQ(exported.h, graph.y1 - graph.y0 + 1);
  EXPECT_TRUE(exported.px == Crop(shown, inPicture)) << "the exported pixels differ from the graph on the server";
}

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
  // tools' buttons; its prompt stands in its middle. The areas' frames
  // (lines in the highlight and shadow colours) are not text.
  uint32_t background = 0;
  Box field, prompt;
  const uint32_t light = SystemColor(NW_COLOR_BTNHIGHLIGHT), dark = SystemColor(NW_COLOR_BTNSHADOW);
  auto findPrompt = [&](const Decoded& p) {
    if (p.w < 300 || p.h < 200) return false;
    const Box quarter{p.w / 2, p.h / 2, p.w - 4, p.h - 4};
    // The background is the quarter's commonest colour.
    std::map<uint32_t, int> counts;
    for (uint32_t px : Crop(p, quarter)) ++counts[px];
    background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                   return a.second < b.second;
                 })->first;
    Decoded plain = p;
    for (uint32_t& px : plain.px)
      if (px == light || px == dark) px = background;
    auto textBox = [&](const Box& within) { return InkBox(plain, within, background); };
    // The last band of rows with ink in it.
    int bottom = -1, top = -1;
    for (int y = quarter.y1; y >= quarter.y0; --y) {
      const bool ink = !textBox(Box{quarter.x0, y, quarter.x1, y}).Empty();
      if (ink && bottom < 0) bottom = y;
      if (!ink && bottom >= 0) {
        top = y + 1;
        break;
      }
    }
    if (bottom < 0 || top < 0) return false;
    prompt = textBox(Box{quarter.x0, top, quarter.x1, bottom});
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

// The toolbars page: the server shows what the headless screen does, a
// resting pointer shows a button's tip, and the expand button opens the
// window of the cut-off buttons.
TEST(WuxDemo, TheToolbarsPageShowsTipsAndOpensItsExpandWindow) {
  SKIP_WITHOUT_X();
  TempDir dir;
  const std::string supp = LeakSuppressions(dir);
  ASSERT_EQ(RunDemo("headless", dir.file("headless.png"), supp, "toolbars"), 0);
  ASSERT_EQ(RunDemo("x11", dir.file("x11.png"), supp, "toolbars"), 0);
  Decoded headless = ReadPng(dir.file("headless.png")), x11 = ReadPng(dir.file("x11.png"));
  ASSERT_GT(headless.w, 300);
  EXPECT_EQ(x11.w, headless.w);
  EXPECT_EQ(x11.h, headless.h);
  EXPECT_TRUE(x11.px == headless.px) << "the pictures differ";

  DemoOnX demo(supp, "toolbars");
  ASSERT_NE(demo.peer, nullptr);
  const Box pan = demo.Place("Main-Pan-BC"), expand = demo.Place("ExpandB");
  demo.ReadOrigin();
  ASSERT_FALSE(expand.Empty());
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  // A pointer resting on Pan shows its tip after a second: a window of
  // the tip colour with the text in it, just below the pointer; leaving
  // the button takes it away.
  const std::vector<Window> untipped = demo.Shown();
  const int px = (pan.x0 + pan.x1) / 2, py = (pan.y0 + pan.y1) / 2;
  demo.Move(px - 3, py - 3);
  demo.Move(px, py);
  const Window tip = demo.FindNew(untipped);
  ASSERT_NE(tip, 0u) << "no tip showed";
  const uint32_t infoBk = SystemColor(NW_COLOR_INFOBK);
  const Decoded tipPicture = demo.PictureWhen(tip, [&](const Decoded& p) {
    return std::count(p.px.begin(), p.px.end(), infoBk) > 50 && std::count(p.px.begin(), p.px.end(), 0u) > 5;
  });
  EXPECT_GT(std::count(tipPicture.px.begin(), tipPicture.px.end(), 0u), 5) << "the tip shows no text";
  XWindowAttributes tipAt{}, demoAt{};
  XGetWindowAttributes(demo.peer, tip, &tipAt);
  XGetWindowAttributes(demo.peer, demo.window, &demoAt);
  EXPECT_EQ(tipAt.x, demoAt.x + demo.ox + px);
  EXPECT_GT(tipAt.y, demoAt.y + demo.oy + py);
  demo.Move(px, expand.y1 + 40);
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    const std::vector<Window> now = demo.Shown();
    gone = std::find(now.begin(), now.end(), tip) == now.end();
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(gone) << "the tip stayed after the pointer left";
  // The cut-off buttons Mark, Clear and Help are yellow, red and green.
  const std::vector<Window> shownBefore = demo.Shown();
  demo.Button(1, true, (expand.x0 + expand.x1) / 2, (expand.y0 + expand.y1) / 2);
  demo.Button(1, false, (expand.x0 + expand.x1) / 2, (expand.y0 + expand.y1) / 2);
  const Window hidden = demo.FindNew(shownBefore);
  ASSERT_NE(hidden, 0u) << "no expand window showed";
  auto shows = [](const Decoded& p, uint32_t color) { return std::count(p.px.begin(), p.px.end(), color) >= 100; };
  const Decoded list = demo.PictureWhen(
      hidden, [&](const Decoded& p) { return shows(p, 0xC8A000) && shows(p, 0xC82828) && shows(p, 0x289628); });
  EXPECT_TRUE(shows(list, 0xC8A000) && shows(list, 0xC82828) && shows(list, 0x289628))
      << "the expand window lacks the cut-off buttons";
}

// The choosers page: the same picture on both back ends; a click on the
// arrow drops the colour grid below the field and a click on a swatch
// puts that colour in the field; a new name typed into the editable combo
// box joins its list.
TEST(WuxDemo, TheChoosersPageDropsItsGridAndKeepsTypedNames) {
  SKIP_WITHOUT_X();
  TempDir dir;
  const std::string supp = LeakSuppressions(dir);
  ASSERT_EQ(RunDemo("headless", dir.file("headless.png"), supp, "choosers"), 0);
  ASSERT_EQ(RunDemo("x11", dir.file("x11.png"), supp, "choosers"), 0);
  const Decoded headless = ReadPng(dir.file("headless.png")), x11 = ReadPng(dir.file("x11.png"));
  ASSERT_GT(headless.w, 300);
  EXPECT_TRUE(x11.w == headless.w && x11.h == headless.h && x11.px == headless.px) << "the pictures differ";

  DemoOnX demo(supp, "choosers");
  ASSERT_NE(demo.peer, nullptr);
  const Box colours = demo.Place("Colours"), names = demo.Place("Names");
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  demo.ReadOrigin();
  demo.PictureWhen([&](const Decoded& p) { return p.w > colours.x1; });
  const uint32_t red = 0xFF0000;
  demo.Button(1, true, colours.x1 - 5, (colours.y0 + colours.y1) / 2);
  demo.Button(1, false, colours.x1 - 5, (colours.y0 + colours.y1) / 2);
  // The grid is a window of its own: found on the screen, below the field.
  int fieldX = 0, fieldY = 0;
  Window child = 0;
  XTranslateCoordinates(demo.peer, demo.window, DefaultRootWindow(demo.peer), demo.ox + colours.x0,
                        demo.oy + colours.y1, &fieldX, &fieldY, &child);
  int swatchX = -1, swatchY = -1;
  demo.PictureWhen(DefaultRootWindow(demo.peer), [&](const Decoded& p) {
    for (int y = fieldY; y < std::min(p.h, fieldY + 300); ++y)
      for (int x = fieldX; x < std::min(p.w, fieldX + 200); ++x)
        if (p.px[static_cast<size_t>(y) * p.w + x] == red) {
          swatchX = x + 3;
          swatchY = y + 3;
          return true;
        }
    return false;
  });
  ASSERT_GE(swatchX, 0) << "no red swatch below the field";
  EXPECT_LT(swatchY - fieldY, 120) << "the grid opens just below the field";
  XTestFakeMotionEvent(demo.peer, DefaultScreen(demo.peer), swatchX, swatchY, 0);
  XTestFakeButtonEvent(demo.peer, 1, True, 0);
  XTestFakeButtonEvent(demo.peer, 1, False, 0);
  XSync(demo.peer, False);
  EXPECT_EQ(demo.WaitFor("Colours "), "Colours Select ");
  const Box inside{colours.x0 + 5, colours.y0 + 5, colours.x0 + 10, colours.y0 + 10};
  const Decoded after = demo.PictureWhen([&](const Decoded& p) {
    const Box b = demo.InPicture(inside);
    return p.w > b.x1 && p.px[static_cast<size_t>(b.y0) * p.w + b.x0] == red;
  });
  const Box b = demo.InPicture(inside);
  ASSERT_GT(after.w, b.x1);
  EXPECT_EQ(after.px[static_cast<size_t>(b.y0) * after.w + b.x0], red) << "the field shows the chosen colour";

  demo.Click(demo.ox + names.x0 + 20, demo.oy + (names.y0 + names.y1) / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  demo.Type("band9");
  demo.Key(XK_Return);
  EXPECT_EQ(demo.WaitFor("Names list"), "Names list Band 1|Band 2|Band 3|band9");
}

// The wizard page: Next shows the calculation table of the chosen layer,
// Back the chooser again, and a layer chosen from the layer box's list is
// the one whose fields the table then lists; each step changes what the
// server shows of the wizard.
TEST(WuxDemo, TheWizardPageMovesBetweenItsPagesAndFollowsTheChosenLayer) {
  SKIP_WITHOUT_X();
  TempDir dir;
  DemoOnX demo(LeakSuppressions(dir), "wizard", dir.path());
  ASSERT_NE(demo.peer, nullptr);
  // Each page shown reports its number, its rows, then its places.
  struct Shown {
    Box back, next, layers, table;
    int ox = 0, oy = 0;
  };
  auto places = [&](Shown* s) {
    s->back = demo.Place("wizard place ", "PreviousB");
    s->next = demo.Place("wizard place ", "NextB");
    s->layers = demo.Place("wizard place ", "LayerSelectorLayerOM");
    s->table = demo.Place("wizard place ", "DemoCalT");
    std::sscanf(demo.WaitFor("wizard origin ").c_str(), "wizard origin %d %d", &s->ox, &s->oy);
  };
  auto click = [&](Window w, const Shown& s, const Box& b) {
    demo.ClickIn(w, s.ox + (b.x0 + b.x1) / 2, s.oy + (b.y0 + b.y1) / 2);
  };
  EXPECT_NE(demo.WaitFor("Wizard layer ").find("Roads"), std::string::npos);
  ASSERT_EQ(demo.WaitFor("Wizard page "), "Wizard page 0");
  Shown first;
  places(&first);
  ASSERT_FALSE(first.next.Empty());
  const Window wizard = demo.FindTitled("Demo wizard");
  ASSERT_NE(wizard, 0u) << "the wizard never showed";
  // Black text in a band of the picture: the box (in the window's client
  // coordinates) from the row down, as tall as the row.
  auto textIn = [&](const Decoded& p, const Shown& s, const Box& b, int top, int height) {
    for (int y = s.oy + b.y0 + top; y < s.oy + b.y0 + top + height && y < p.h; ++y)
      for (int x = s.ox + b.x0; x <= s.ox + b.x1 && x < p.w; ++x)
        if (p.px[static_cast<size_t>(y) * p.w + x] == 0) return true;
    return false;
  };
  const int boxHeight = first.layers.y1 - first.layers.y0 + 1;
  const Decoded chooser =
      demo.PictureWhen(wizard, [&](const Decoded& p) { return textIn(p, first, first.layers, 0, boxHeight); });
  ASSERT_TRUE(textIn(chooser, first, first.layers, 0, boxHeight)) << "the layer box shows no layer";

  click(wizard, first, first.next);
  ASSERT_EQ(demo.WaitFor("Wizard page "), "Wizard page 1");
  EXPECT_EQ(demo.WaitFor("Wizard rows "), "Wizard rows Name|Lanes");
  Shown second;
  places(&second);
  // The table's first row lies below its headings.
  const Decoded table = demo.PictureWhen(
      wizard, [&](const Decoded& p) { return p.px != chooser.px && textIn(p, second, second.table, 24, 20); });
  EXPECT_TRUE(textIn(table, second, second.table, 24, 20)) << "the table's first row shows no field";

  click(wizard, second, second.back);
  ASSERT_EQ(demo.WaitFor("Wizard page "), "Wizard page 0");
  Shown again;
  places(&again);
  // The buttons' focus marks may differ; the layer box shows as it did.
  const Box inFirst{first.ox + first.layers.x0, first.oy + first.layers.y0, first.ox + first.layers.x1,
                    first.oy + first.layers.y1};
  const Box inAgain{again.ox + again.layers.x0, again.oy + again.layers.y0, again.ox + again.layers.x1,
                    again.oy + again.layers.y1};
  const Decoded back = demo.PictureWhen(
      wizard, [&](const Decoded& p) { return p.px != table.px && Crop(p, inAgain) == Crop(chooser, inFirst); });
  EXPECT_TRUE(back.px != table.px) << "Back leaves the second page";
  EXPECT_TRUE(Crop(back, inAgain) == Crop(chooser, inFirst)) << "Back shows the layer box as it was";

  // The layer box's list drops below it, one entry per box height.
  const Box& box = again.layers;
  demo.ClickIn(wizard, again.ox + box.x1 - 6, again.oy + (box.y0 + box.y1) / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const int row = box.y1 - box.y0 + 1;
  demo.ClickIn(wizard, again.ox + box.x0 + 30, again.oy + box.y1 + row + row / 2);
  EXPECT_NE(demo.WaitFor("Wizard layer ").find("Rivers"), std::string::npos);
  const Decoded rivers = demo.PictureWhen(wizard, [&](const Decoded& p) { return p.px != chooser.px; });
  EXPECT_TRUE(rivers.px != chooser.px) << "the layer box shows the chosen layer";
  click(wizard, again, again.next);
  ASSERT_EQ(demo.WaitFor("Wizard page "), "Wizard page 1");
  EXPECT_EQ(demo.WaitFor("Wizard rows "), "Wizard rows Flow|Basin|Width");
}

// The OpenGL page as the server shows it: the triangle's three corners in
// their own colours, blended inside; a press with Shift held is a press of
// button 1 with modifier 1.
TEST(WuxDemo, TheOpenGLPageShowsItsShadedTriangleAndItsPresses) {
  SKIP_WITHOUT_X();
  TempDir dir;
  const std::string supp = LeakSuppressions(dir);
  DemoOnX demo(supp, "opengl");
  ASSERT_NE(demo.peer, nullptr);
  const Box gl = demo.Place("GL");
  if (gl.Empty()) GTEST_SKIP() << "OpenGL is not available (libosmesa6)";
  // What OpenGL drew shows the same on both screens.
  ExpectSamePicture(dir, supp, "opengl", 200);
  if (HasFatalFailure()) return;
  demo.ReadOrigin();
  ASSERT_NE(demo.Find(), 0u) << "the page's window never showed";
  const int w = gl.x1 - gl.x0 + 1, h = gl.y1 - gl.y0 + 1;
  // A point of the pixmap at fractions of its width and height from its
  // bottom left, as OpenGL counts them, in the window's picture.
  auto at = [&](double fx, double fy) {
    const int x = gl.x0 + static_cast<int>(fx * w), y = gl.y1 - static_cast<int>(fy * h);
    return demo.InPicture(Box{x, y, x, y});
  };
  struct Spot {
    Box box;
    int channel;  // 16 red, 8 green, 0 blue
  } spots[] = {{at(0.14, 0.12), 16}, {at(0.86, 0.12), 8}, {at(0.5, 0.85), 0}};
  auto dominant = [](uint32_t p, int channel) {
    const int mine = (p >> channel) & 0xFF;
    int others = 0;
    for (int c : {16, 8, 0})
      if (c != channel) others = std::max(others, static_cast<int>((p >> c) & 0xFF));
    return mine > 180 && others < 90;
  };
  auto drawn = [&](const Decoded& p) {
    for (const Spot& s : spots)
      if (p.w <= s.box.x1 || p.h <= s.box.y1 || !dominant(Crop(p, s.box)[0], s.channel)) return false;
    return true;
  };
  const Decoded picture = demo.PictureWhen(drawn);
  ASSERT_TRUE(drawn(picture)) << "the triangle's corners do not show their colours";
  // Inside, the three blend; outside, the grey background.
  const uint32_t middle = Crop(picture, at(0.5, 0.4))[0];
  EXPECT_GT((middle >> 16) & 0xFF, 40u);
  EXPECT_GT((middle >> 8) & 0xFF, 40u);
  EXPECT_GT(middle & 0xFF, 40u);
  EXPECT_EQ(Crop(picture, at(0.03, 0.95))[0], 0x333333u);

  // The pointer is on the pixmap first, so that the held Shift reaches the
  // demo's window, and it is held a moment before the press, as a
  // person's finger is.
  demo.Move(gl.x0 + 30, gl.y0 + 40);
  const KeyCode shift = XKeysymToKeycode(demo.peer, XK_Shift_L);
  XTestFakeKeyEvent(demo.peer, shift, True, 0);
  XSync(demo.peer, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  demo.Button(1, true, gl.x0 + 30, gl.y0 + 40);
  demo.Button(1, false, gl.x0 + 30, gl.y0 + 40);
  XTestFakeKeyEvent(demo.peer, shift, False, 0);
  XSync(demo.peer, False);
  EXPECT_EQ(demo.WaitFor("GL press "), "GL press 30 40 1 1");
}

TEST(WuxDemo, AnUnknownArgumentIsRefused) {
  for (const char* args : {"--bogus", "--page bogus"}) {
    std::string cmd = std::string("ZYQ_NW_BACKEND=headless '") + WUXDEMO_PATH + "' " + args + " 2>/dev/null";
    int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << args;
  }
}

}  // namespace

}  // namespace wuxdemo_test
