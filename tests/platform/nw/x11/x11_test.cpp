// The window layer on an X server: what the server holds is read back
// through a second connection, and input is sent through the server
// (XTEST) as a user's would be.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "../drawscript.h"
#include "../nwfixture.h"

// After the test framework, whose names Xlib's macros would take.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace x11_test {

namespace {

using Clock = std::chrono::steady_clock;

// Drives the window layer against a live X server from two sides. The fixture selects the X11
// backend, then opens peer_, a second connection that plays the user and the outside observer. The
// cases send input or requests through peer_, run nw's loop until the expected message shows up in
// the recorded list or the server reaches the expected state, and then compare properties, focus,
// stacking and pixels read through peer_. The two connections are not ordered against each other,
// so results are waited for with the pumping helpers rather than read at once.
class X11Test : public NwTest {
 protected:
  // The order matters: the backend variable is in the environment before the base fixture sets up,
  // and XInitThreads comes before the first Xlib connection is opened. A skip returns from here,
  // so neither the peer connection nor the base fixture exists afterwards.
  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is unset: there is no X server to test against";
    // The last argument overwrites a value already in the environment, so the cases run on X11
    // whatever the caller had chosen.
    setenv("ZYQ_NW_BACKEND", "x11", 1);
    // The clipboard case answers from a thread with its own connection.
    XInitThreads();
    // A null name makes Xlib read DISPLAY itself, the same variable that was just checked.
    peer_ = XOpenDisplay(nullptr);
    ASSERT_NE(peer_, nullptr) << "cannot open DISPLAY " << display;
    NwTest::SetUp();
  }
  void TearDown() override {
    // A skipped case left SetUp before anything was opened, so there is nothing to take down.
    if (IsSkipped()) return;
    NwTest::TearDown();
    if (peer_) XCloseDisplay(peer_);
  }

  // Runs nw's loop until the condition holds; false after five seconds.
  static bool PumpUntil(const std::function<bool()>& done) {
    auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
      // The queue is drained before the condition is tested, so a message that has already arrived
      // counts in this round.
      NWTestPumpUntilIdle(10000);
      if (done()) return true;
      // The wait is in microseconds, so the condition is tried again after at most about 10 ms of
      // quiet. It needs this limit because many conditions concern peer_ or the server's state,
      // and a change there need not send anything to nw's connection.
      NWWaitMessage(10000);
    }
    return false;
  }
  // The window's picture on the server once it passes, or the last one
  // read in five seconds: on a loaded machine what was drawn may still be
  // on its way. The caller destroys the image.
  XImage* ImageWhen(Window xid, int w, int h, const std::function<bool(XImage*)>& passes) {
    // Lives outside the polling lambda so that one picture is held at a time: each round frees the
    // previous one before reading again, and the last survives for the caller even if it did not
    // pass. It can be null when the read failed.
    XImage* img = nullptr;
    PumpUntil([&] {
      XSync(peer_, False);
      if (img) XDestroyImage(img);
      img = XGetImage(peer_, xid, 0, 0, w, h, AllPlanes, ZPixmap);
      return img && passes(img);
    });
    return img;
  }
  // Runs the loop for the whole time, with no early end. It serves where a case has to show that
  // something does not happen, such as a paint message or a change of focus, or where late events
  // must settle first.
  static void PumpFor(int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      NWTestPumpUntilIdle(10000);
      NWWaitMessage(10000);
    }
  }

  // Shows the window and waits until the server shows it.
  Window Shown(NWHWND w) {
    NWShowWindow(w, NW_SW_SHOW);
    Window xid = 0;
    // The native window is asked for anew in each round, and zero counts as not ready. IsViewable
    // means that the window and all its ancestors are mapped, which is also what reading its
    // picture requires.
    bool ok = PumpUntil([&] {
      xid = NWTestNativeWindow(w);
      XWindowAttributes a{};
      return xid && XGetWindowAttributes(peer_, xid, &a) && a.map_state == IsViewable;
    });
    // A fatal assertion can't be used in a function that returns a value, so the failure is
    // recorded here and the callers assert on the returned id.
    EXPECT_TRUE(ok) << "the window never became viewable";
    // Handles what the mapping brought in, so that a case that clears its message list next starts
    // from a quieter queue.
    NWTestPumpUntilIdle(10000);
    return xid;
  }

  // Answers the raw bytes of a property, or an empty string when it does not exist; the type is
  // then None. The length limit of 4096 counts 32-bit units, so at most 16384 bytes of property
  // data are read.
  std::string Property(Window xid, const char* name, Atom* type = nullptr) {
    Atom t = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(peer_, xid, XInternAtom(peer_, name, False), 0, 4096, False, AnyPropertyType, &t, &format,
                           &n, &after, &data) == Success &&
        data) {
      // Xlib hands out format 32 items as an array of long, whatever the size of long. Three atoms
      // where long has 8 bytes are 24 bytes here, not 12, and readers of the string must step by
      // sizeof(long).
      size_t bytes = format == 8 ? n : format == 16 ? n * 2 : n * sizeof(long);
      out.assign((const char*)data, bytes);
      XFree(data);
    }
    if (type) *type = t;
    return out;
  }
  // Reads one item of a format 32 property. With 8-byte longs, index 2 needs at least 24 bytes; a
  // shorter or absent property answers -1, which can't be told from a stored -1. The copy avoids
  // reading a long from a possibly misaligned string buffer.
  long Long(Window xid, const char* name, int index) {
    std::string p = Property(xid, name);
    if (p.size() < (size_t)(index + 1) * sizeof(long)) return -1;
    long v;
    std::memcpy(&v, p.data() + (size_t)index * sizeof(long), sizeof v);
    return v;
  }

  // Presses or releases the physical key that carries the symbol. Modifiers are not implied: for a
  // capital letter the caller holds Shift with a call of its own. The sync returns once the server
  // has processed the request, not once nw has seen the event.
  void FakeKey(KeySym sym, bool down) {
    XTestFakeKeyEvent(peer_, XKeysymToKeycode(peer_, sym), down, 0);
    XSync(peer_, False);
  }
  // Moves the pointer first, in root coordinates, because a button event carries no position of
  // its own and goes to whatever lies under the pointer.
  void FakeButton(unsigned button, bool down, int x, int y) {
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), x, y, 0);
    XTestFakeButtonEvent(peer_, button, down, 0);
    XSync(peer_, False);
  }

  Display* peer_ = nullptr;
};

// Drops the bits above the 24 colour bits, which may hold padding or alpha, so that the result
// compares directly with 0xRRGGBB values.
uint32_t PixelOf(XImage* img, int x, int y) { return (uint32_t)XGetPixel(img, x, y) & 0xFFFFFF; }

// A press and release of the first button at a root position. It takes the connection as an
// argument so that the menu case's callback, which captures nothing and has no fixture, can use it
// too.
void Click(Display* peer, int x, int y) {
  XTestFakeMotionEvent(peer, DefaultScreen(peer), x, y, 0);
  XTestFakeButtonEvent(peer, 1, True, 0);
  XTestFakeButtonEvent(peer, 1, False, 0);
  XSync(peer, False);
}

// Shows four windows that differ in style and reads back what a window manager would learn of
// each. The second half plays the window manager's part and asks for a close, then destroys a
// window and looks for it on the server.
TEST_F(X11Test, WindowsCarryTitleOwnerTypeDecorationsAndSizeHints) {
  // Fixed size: the program answers the tracking question with one size.
  handler = [](NWHWND h, uint32_t m, NWWPARAM, NWLPARAM l, NWLRESULT* r) {
    if (m != NW_WM_GETMINMAXINFO) return false;
    char text[32];
    NWGetWindowText(h, text, sizeof text);
    // The handler sees the messages of all four windows, so the title picks out the one that is to
    // have a fixed size; the others fall through to the default answer.
    if (std::strcmp(text, "fixed") != 0) return false;
    auto* mmi = (NWMinMaxInfo*)l;
    mmi->ptMinTrackSize = mmi->ptMaxTrackSize = NWPoint{200, 150};
    *r = 0;
    return true;
  };
  // The title is in Windows-1252 and holds characters outside Latin-1: 0x96 is an en dash and 0x80
  // the euro sign. A plain Latin-1 conversion would turn both into control characters, and the
  // UTF-8 comparison below would fail.
  NWHWND main = NWCreateWindowEx(0, "Rec", "Caf\xe9 \x96 d\xe9j\xe0 \x80", NW_WS_OVERLAPPEDWINDOW, 40, 50, 400, 300,
                                 nullptr, nullptr, NWGetModuleHandle(), nullptr);
  NWHWND tool = NWCreateWindowEx(NW_WS_EX_TOOLWINDOW, "Rec", "tool", NW_WS_OVERLAPPEDWINDOW, 500, 50, 200, 200, main,
                                 nullptr, NWGetModuleHandle(), nullptr);
  NWHWND popup =
      NWCreateWindowEx(0, "Rec", "popup", NW_WS_POPUP, 70, 90, 120, 80, nullptr, nullptr, NWGetModuleHandle(), nullptr);
  NWHWND fixed = NWCreateWindowEx(0, "Rec", "fixed", NW_WS_OVERLAPPEDWINDOW, 300, 400, 200, 150, nullptr, nullptr,
                                  NWGetModuleHandle(), nullptr);
  Window xmain = Shown(main), xtool = Shown(tool), xpopup = Shown(popup), xfixed = Shown(fixed);
  ASSERT_TRUE(xmain && xtool && xpopup && xfixed);

  Atom type = None;
  EXPECT_EQ(Property(xmain, "_NET_WM_NAME", &type), "Caf\xc3\xa9 \xe2\x80\x93 d\xc3\xa9j\xc3\xa0 \xe2\x82\xac");
  EXPECT_EQ(type, XInternAtom(peer_, "UTF8_STRING", False));

  // The tool window was created with the main window as its owner, and the hint has to name that
  // owner's native window. The main window has no owner, so the query for it must fail.
  Window transient = 0;
  EXPECT_TRUE(XGetTransientForHint(peer_, xtool, &transient));
  EXPECT_EQ(transient, xmain);
  EXPECT_FALSE(XGetTransientForHint(peer_, xmain, &transient));
  EXPECT_EQ((Atom)Long(xtool, "_NET_WM_WINDOW_TYPE", 0), XInternAtom(peer_, "_NET_WM_WINDOW_TYPE_UTILITY", False));
  EXPECT_EQ((Atom)Long(xmain, "_NET_WM_WINDOW_TYPE", 0), XInternAtom(peer_, "_NET_WM_WINDOW_TYPE_NORMAL", False));

  // Decorations (the third word) only with a caption; the captionless
  // window keeps the position it was given.
  EXPECT_EQ(Long(xpopup, "_MOTIF_WM_HINTS", 2), 0);
  EXPECT_NE(Long(xmain, "_MOTIF_WM_HINTS", 2), 0);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(peer_, xpopup, &hints, &supplied));
  EXPECT_TRUE(hints.flags & USPosition);
  XWindowAttributes a{};
  XGetWindowAttributes(peer_, xpopup, &a);
  EXPECT_EQ(a.x, 70);
  EXPECT_EQ(a.y, 90);
  EXPECT_EQ(a.width, 120);

  // Equal minimum and maximum sizes are how X is told that a window can't be resized. Both flags
  // are checked first, since the fields mean nothing without them.
  ASSERT_TRUE(XGetWMNormalHints(peer_, xfixed, &hints, &supplied));
  EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
  EXPECT_EQ(hints.min_width, 200);
  EXPECT_EQ(hints.max_width, 200);
  EXPECT_EQ(hints.min_height, 150);
  EXPECT_EQ(hints.max_height, 150);

  // The close button of a window manager asks; it decides nothing.
  handler = [](NWHWND, uint32_t m, NWWPARAM, NWLPARAM, NWLRESULT* r) {
    *r = 0;
    return m == NW_WM_CLOSE;
  };
  seen.clear();
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = xmain;
  ev.xclient.message_type = XInternAtom(peer_, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)XInternAtom(peer_, "WM_DELETE_WINDOW", False);
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // which is nw, as it does for a real close request.
  XSendEvent(peer_, xmain, False, NoEventMask, &ev);
  XFlush(peer_);
  ASSERT_TRUE(PumpUntil([] { return Count(NW_WM_CLOSE) > 0; }));
  EXPECT_EQ(Count(NW_WM_CLOSE, main), 1);
  // The handler answered the close message itself, so nothing else may have destroyed the window
  // by now.
  EXPECT_EQ(Count(NW_WM_DESTROY), 0);
  EXPECT_TRUE(NWIsWindow(main));

  // Destroying the window takes it off the server.
  NWDestroyWindow(popup);
  // Once nw's own connection is through, the server has done it.
  XSync(static_cast<Display*>(NWTestNativeDisplay()), False);
  EXPECT_FALSE(XGetWindowAttributes(peer_, xpopup, &a));
}

// Compares the server's picture with the layer's own copy twice: after direct drawing, and after
// the server has lost a part and asked for it again.
TEST_F(X11Test, TheServerShowsNwsCompositePixelForPixelAndExposeIsAnsweredFromIt) {
  NWHWND w = TopLevel(200, 150, 240, 160, NW_WS_POPUP | NW_WS_BORDER);
  Child(w, "static", "Hello label", 0, 10, 10, 150, 20, 1);
  Child(w, "button", "Press", NW_BS_PUSHBUTTON, 10, 100, 80, 24, 7);
  Window xid = Shown(w);
  ASSERT_TRUE(xid);
  // Drawing after the first show reaches the server too, XOR included.
  NWHDC dc = NWGetDC(w);
  NWRect red{120, 40, 200, 90};
  NWHBRUSH brush = NWCreateSolidBrush(NW_RGB(200, 30, 30));
  NWFillRect(dc, &red, brush);
  // XOR depends on the pixels already there. The line crosses the window's background and the red
  // rectangle, so a wrong base on either side would show up as wrong pixels.
  NWSetROP2(dc, NW_R2_XORPEN);
  NWMoveToEx(dc, 0, 0, nullptr);
  NWLineTo(dc, 230, 150);
  NWReleaseDC(w, dc);
  NWDeleteObject(brush);
  // Pushes out the drawing before the picture is compared.
  NWGdiFlush();

  // Counts the pixels in which the server and the layer's copy disagree. Image point (1, 1) is
  // client point (0, 0), so image column 0 is asked for as client column -1, which is the border.
  auto differing = [&](XImage* img) {
    int differ = 0;
    // Window coordinates: the 1-pixel border is outside the client area.
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x) differ += PixelOf(img, x, y) != NWTestWindowPixel(w, x - 1, y - 1);
    return differ;
  };
  auto compare = [&](const char* when) {
    // Waits for a perfect match but still gets the last picture after a time-out, so the count
    // below reports how many pixels were wrong.
    XImage* img = ImageWhen(xid, 240, 160, [&](XImage* i) { return differing(i) == 0; });
    ASSERT_NE(img, nullptr);
    const int differ = differing(img);
    XDestroyImage(img);
    EXPECT_EQ(differ, 0) << when;
  };
  compare("after drawing");

  // A window of another program covers it and goes: the server asks for
  // the uncovered part, and nw answers without asking the program.
  Window cover = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 180, 130, 200, 120, 0, 0, 0x00FF00);
  XSetWindowAttributes over{};
  // Set before mapping, so that a window manager neither frames nor moves the cover. It spans 180
  // to 380 across and 130 to 250 down, which hides a 180 by 100 part of the window at (200, 150).
  over.override_redirect = True;
  XChangeWindowAttributes(peer_, cover, CWOverrideRedirect, &over);
  XMapRaised(peer_, cover);
  XSync(peer_, False);
  XDestroyWindow(peer_, cover);
  XSync(peer_, False);
  // The list is emptied before the loop runs again, so a paint message caused by the uncovering
  // would be recorded and counted.
  seen.clear();
  PumpFor(300);
  EXPECT_EQ(Count(NW_WM_PAINT), 0);
  compare("after an expose");
}

// A message box (topmost) that comes up while the program's main window
// is being focused, and a window shown and raised after it: on the server
// the box stands above both, has the keyboard focus and is what the screen
// shows at its place.
TEST_F(X11Test, ABoxStaysOnTopWithTheFocusWhateverIsShownAfterIt) {
  NWHWND main = TopLevel(100, 100, 400, 300);
  Window xmain = Shown(main);
  // Created before the focus request for the main window is answered: the
  // answer must not take the focus back from the box.
  NWHWND box = NWCreateWindowEx(NW_WS_EX_TOPMOST, "static", "", NW_WS_POPUP | NW_WS_VISIBLE, 200, 180, 120, 60, nullptr,
                                nullptr, NWGetModuleHandle(), nullptr);
  NWHWND later = TopLevel(150, 150, 300, 200);
  Window xlater = Shown(later);
  // Asks for the top explicitly, which is the strongest case for the box: it has to stay above a
  // window that was created, shown and raised after it.
  NWBringWindowToTop(later);
  Window xbox = 0;
  ASSERT_TRUE(PumpUntil([&] {
    xbox = NWTestNativeWindow(box);
    XWindowAttributes a{};
    return xbox && XGetWindowAttributes(peer_, xbox, &a) && a.map_state == IsViewable;
  }));
  // Gives late answers to the earlier focus and stacking requests time to arrive, since those are
  // what could displace the box.
  PumpFor(300);
  ASSERT_TRUE(xmain && xlater && xbox);

  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // The server lists the root's children from bottom to top, so a larger index is higher. This
  // finds direct children of the root; a window reparented into a window manager's frame would
  // keep its index of -1.
  ASSERT_TRUE(XQueryTree(peer_, DefaultRootWindow(peer_), &root, &parent, &children, &count));
  int boxAt = -1, mainAt = -1, laterAt = -1;  // bottom first
  for (unsigned i = 0; i < count; ++i) {
    if (children[i] == xbox) boxAt = (int)i;
    if (children[i] == xmain) mainAt = (int)i;
    if (children[i] == xlater) laterAt = (int)i;
  }
  if (children) XFree(children);
  EXPECT_GT(boxAt, mainAt);
  EXPECT_GT(boxAt, laterAt);

  Window focus = 0;
  int revert = 0;
  XGetInputFocus(peer_, &focus, &revert);
  EXPECT_EQ(focus, xbox);
  EXPECT_EQ(NWGetActiveWindow(), box);

  // The screen shows the box's face, not the white window raised after it.
  const NWCOLORREF face = NWGetSysColor(NW_COLOR_BTNFACE);
  // A colour reference holds red in its lowest byte, while the server's pixel has it in the
  // highest of the three, so the bytes are reassembled before comparing.
  const uint32_t rgb = (uint32_t)NW_GetRValue(face) << 16 | (uint32_t)NW_GetGValue(face) << 8 | NW_GetBValue(face);
  // Reading the root includes the windows on top of it. The area is exactly the box's, and both
  // other windows extend beyond it on all sides, so any pixel of theirs showing through is
  // counted.
  XImage* img = XGetImage(peer_, DefaultRootWindow(peer_), 200, 180, 120, 60, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  int other = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) other += PixelOf(img, x, y) != rgb;
  XDestroyImage(img);
  EXPECT_EQ(other, 0);
}

// Sends buttons, wheel steps, keys and pointer moves through the server and checks the resulting
// messages, then the state that is polled without messages.
TEST_F(X11Test, RealInputBecomesMessages) {
  NWHWND w = TopLevel(100, 100, 300, 200, NW_WS_POPUP);
  NWHWND button = Child(w, "button", "Press", NW_BS_PUSHBUTTON, 10, 100, 80, 24, 7);
  ASSERT_TRUE(Shown(w));
  auto got = [](uint32_t m) { return [m] { return Count(m) > 0; }; };

  // The milestone click, through the server.
  seen.clear();
  // The button covers 110 to 190 across and 200 to 224 down on the screen, so this is its centre.
  // The command must reach the parent with the button's identifier, 7, in the low word.
  FakeButton(1, true, 150, 212);
  FakeButton(1, false, 150, 212);
  ASSERT_TRUE(PumpUntil(got(NW_WM_COMMAND)));
  const Seen* cmd = Last(NW_WM_COMMAND);
  EXPECT_EQ(cmd->hwnd, w);
  EXPECT_EQ(NW_LOWORD(cmd->wParam), 7);
  EXPECT_EQ(NW_HIWORD(cmd->wParam), NW_BN_CLICKED);
  EXPECT_EQ((NWHWND)cmd->lParam, button);

  // X has no wheel event in its core protocol: buttons 4 and 5 stand for a step up and a step
  // down. The expected delta of the latter is written as a 16-bit value, since -120 appears in the
  // high word as 65416.
  struct ButtonCase {
    unsigned xbutton;
    uint32_t msg;
    NWWPARAM high;  // high word of the word parameter
  } buttons[] = {{3, NW_WM_RBUTTONDOWN, 0},
                 {2, NW_WM_MBUTTONDOWN, 0},
                 // Within the double-click time: the second extra button
                 // is a click of its own, not a double click of the first.
                 {8, NW_WM_XBUTTONDOWN, NW_XBUTTON1},
                 {9, NW_WM_XBUTTONDOWN, NW_XBUTTON2},
                 {4, NW_WM_MOUSEWHEEL, 120},
                 {5, NW_WM_MOUSEWHEEL, (uint16_t)-120}};
  unsigned char map[32];
  // The return value is the number of buttons on the server's pointer, which may be less than
  // nine; cases beyond it are left out.
  int pointerButtons = XGetPointerMapping(peer_, map, sizeof map);
  for (auto& c : buttons) {
    if ((int)c.xbutton > pointerButtons) continue;  // the server's pointer has fewer
    seen.clear();
    FakeButton(c.xbutton, true, 250, 150);
    FakeButton(c.xbutton, false, 250, 150);
    ASSERT_TRUE(PumpUntil(got(c.msg))) << "button " << c.xbutton;
    const Seen* s = Last(c.msg);
    EXPECT_EQ(NW_HIWORD(s->wParam), c.high) << "button " << c.xbutton;
    // Screen point (250, 150) is (150, 50) in a borderless window placed at (100, 100). The wheel
    // cases leave the position unchecked.
    if (c.msg != NW_WM_MOUSEWHEEL) {
      EXPECT_EQ(NW_GET_X_LPARAM(s->lParam), 150);
      EXPECT_EQ(NW_GET_Y_LPARAM(s->lParam), 50);
    }
  }

  // Keys: virtual keys, characters in Latin-1, live polled state.
  NWSetFocus(w);
  // Searches the whole list instead of taking the last entry, because a held Shift adds key
  // messages of its own before and after the wanted one.
  auto key = [](uint32_t m, int vk) {
    return [m, vk] {
      for (auto& s : seen)
        if (s.msg == m && (int)s.wParam == vk) return true;
      return false;
    };
  };
  struct KeyCase {
    KeySym sym;
    bool shift;
    int vk;
    int ch;  // 0: no character
  } keys[] = {{XK_a, false, 'A', 'a'},      {XK_a, true, 'A', 'A'},
              {XK_5, false, '5', '5'},      {XK_F5, false, 0x74, 0},
              {XK_Return, false, 13, '\r'}, {XK_comma, false, NW_VK_OEM_COMMA, ','},
              {XK_Left, false, 37, 0},      {XK_KP_Add, false, NW_VK_ADD, '+'}};
  for (auto& k : keys) {
    seen.clear();
    if (k.shift) FakeKey(XK_Shift_L, true);
    FakeKey(k.sym, true);
    ASSERT_TRUE(PumpUntil(key(NW_WM_KEYDOWN, k.vk))) << k.vk;
    // Polled while the key is still held, before the release is sent. The same question after the
    // release must give the opposite answer.
    EXPECT_TRUE(NWGetAsyncKeyState(k.vk) & 0x8000) << k.vk;
    FakeKey(k.sym, false);
    if (k.shift) FakeKey(XK_Shift_L, false);
    // Waiting for the release also makes sure that the character, which stems from the earlier
    // press, has been recorded before it is looked for.
    ASSERT_TRUE(PumpUntil(key(NW_WM_KEYUP, k.vk))) << k.vk;
    EXPECT_FALSE(NWGetAsyncKeyState(k.vk) & 0x8000) << k.vk;
    const Seen* down = nullptr;
    for (auto& s : seen)
      if (s.msg == NW_WM_KEYDOWN && (int)s.wParam == k.vk) down = &s;
    ASSERT_NE(down, nullptr) << k.vk;
    const Seen* ch = Last(NW_WM_CHAR);
    if (k.ch) {
      ASSERT_NE(ch, nullptr) << k.vk;
      EXPECT_EQ((int)ch->wParam, k.ch) << k.vk;
    } else {
      EXPECT_EQ(ch, nullptr) << k.vk;
    }
  }

  // Num Lock's toggle follows the server.
  int before = NWGetAsyncKeyState(NW_VK_NUMLOCK) & 1;
  FakeKey(XK_Num_Lock, true);
  FakeKey(XK_Num_Lock, false);
  XSync(peer_, False);
  EXPECT_NE(NWGetAsyncKeyState(NW_VK_NUMLOCK) & 1, before);
  // Toggles a second time, which checks the way back and leaves the server's lock state as it was
  // found for the cases that follow.
  FakeKey(XK_Num_Lock, true);
  FakeKey(XK_Num_Lock, false);
  XSync(peer_, False);
  EXPECT_EQ(NWGetAsyncKeyState(NW_VK_NUMLOCK) & 1, before);

  // The pointer is the server's.
  NWSetCursorPos(123, 145);
  Window r, c;
  int rx = 0, ry = 0, wx, wy;
  unsigned mask;
  // Asked through the other connection, so a position that nw merely remembered without telling
  // the server would not pass.
  XQueryPointer(peer_, DefaultRootWindow(peer_), &r, &c, &rx, &ry, &wx, &wy, &mask);
  EXPECT_EQ(rx, 123);
  EXPECT_EQ(ry, 145);
  XTestFakeMotionEvent(peer_, DefaultScreen(peer_), 321, 222, 0);
  XSync(peer_, False);
  NWPoint pt{};
  // No loop has run since the pointer moved, so the answer can't come from a handled motion
  // message.
  NWGetCursorPos(&pt);
  EXPECT_EQ(pt.x, 321);
  EXPECT_EQ(pt.y, 222);
}

// The milestone on the server: an edit typed into through XTEST, the cut
// and the undo, the notifications, and the picture the server shows.
TEST_F(X11Test, AnEditTypedIntoThroughTheServer) {
  // Follows one editing session from the click that gives the focus, through typing, cutting and
  // undoing, to the click that takes the focus away, and ends with a comparison of the picture.
  NWHWND w = TopLevel(100, 100, 300, 120, NW_WS_POPUP);
  NWHWND edit = NWCreateWindowEx(NW_WS_EX_CLIENTEDGE, "EDIT", "", NW_WS_CHILD | NW_WS_VISIBLE | NW_ES_AUTOHSCROLL, 10,
                                 10, 200, 24, w, (NWHMENU)(intptr_t)3, 0, nullptr);
  Child(w, "button", "Other", NW_BS_PUSHBUTTON, 10, 60, 80, 24, 7);
  Window xid = Shown(w);
  ASSERT_TRUE(xid);
  auto text = [edit] {
    char buf[64] = {};
    NWGetWindowText(edit, buf, sizeof buf);
    return std::string(buf);
  };
  // Counts the update notifications of this edit alone, matched by its window and its identifier,
  // since the parent gets commands from the button as well.
  auto updates = [edit] {
    int n = 0;
    for (auto& s : seen)
      n += s.msg == NW_WM_COMMAND && (NWHWND)s.lParam == edit && NW_HIWORD(s.wParam) == NW_EN_UPDATE &&
           NW_LOWORD(s.wParam) == 3;
    return n;
  };
  // The edit covers 110 to 134 down the screen, so this hits its middle. Keys go to the focus
  // window, so the case waits for the focus before it types.
  FakeButton(1, true, 150, 122);
  FakeButton(1, false, 150, 122);
  ASSERT_TRUE(PumpUntil([edit] { return NWGetFocus() == edit; }));
  seen.clear();
  for (KeySym k : {XK_a, XK_b, XK_c}) {
    FakeKey(k, true);
    FakeKey(k, false);
  }
  ASSERT_TRUE(PumpUntil([&] { return text() == "abc"; })) << text();
  // One notification for each character typed, not one for the whole run.
  EXPECT_EQ(updates(), 3);
  FakeKey(XK_Shift_L, true);
  // The caret stands after "abc". Two steps left with Shift held select "bc", so the cut that
  // follows leaves "a".
  for (int i = 0; i < 2; ++i) {
    FakeKey(XK_Left, true);
    FakeKey(XK_Left, false);
  }
  FakeKey(XK_Shift_L, false);
  FakeKey(XK_Control_L, true);
  FakeKey(XK_x, true);
  FakeKey(XK_x, false);
  FakeKey(XK_Control_L, false);
  ASSERT_TRUE(PumpUntil([&] { return text() == "a"; })) << text();
  NWSendMessage(edit, NW_EM_UNDO, 0, 0);
  EXPECT_EQ(text(), "abc");
  // Focus to the button: EN_KILLFOCUS, and no caret in the picture.
  seen.clear();
  // The centre of the other button, which covers 110 to 190 across and 160 to 184 down.
  FakeButton(1, true, 150, 172);
  FakeButton(1, false, 150, 172);
  ASSERT_TRUE(PumpUntil([] { return Count(NW_WM_COMMAND) > 0; }));
  bool killed = false;
  for (auto& s : seen)
    killed |= s.msg == NW_WM_COMMAND && (NWHWND)s.lParam == edit && NW_HIWORD(s.wParam) == NW_EN_KILLFOCUS;
  EXPECT_TRUE(killed);
  PumpFor(100);
  XSync(peer_, False);
  XImage* img = XGetImage(peer_, xid, 0, 0, 300, 120, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  int differ = 0, inked = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 300; ++x) {
      uint32_t p = PixelOf(img, x, y);
      // The window has no border, so image and client coordinates agree and need no shift, unlike
      // in the bordered case above.
      differ += p != NWTestWindowPixel(w, x, y);
      // The area lies inside the edit, around its first characters. Requiring some ink there rules
      // out two blank pictures that agree with each other.
      if (x >= 14 && x < 60 && y >= 14 && y < 30) inked += p != 0xFFFFFFu;
    }
  XDestroyImage(img);
  EXPECT_EQ(differ, 0) << "the server shows what nw drew";
  EXPECT_GT(inked, 20) << "the typed characters show";
}

TEST_F(X11Test, AnExtendedListTakesAClickAndACtrlClickThroughTheServer) {
  NWHWND w = TopLevel(100, 100, 300, 200, NW_WS_POPUP);
  NWHWND list = NWCreateWindowEx(
      0, "LISTBOX", "",
      NW_WS_CHILD | NW_WS_VISIBLE | NW_LBS_NOTIFY | NW_LBS_NOINTEGRALHEIGHT | NW_LBS_MULTIPLESEL | NW_LBS_EXTENDEDSEL,
      10, 10, 150, 150, w, (NWHMENU)(intptr_t)4, 0, nullptr);
  NWSendMessage(list, NW_LB_ADDSTRING, 0, (NWLPARAM) "first");
  NWSendMessage(list, NW_LB_ADDSTRING, 0, (NWLPARAM) "second");
  ASSERT_TRUE(Shown(w));
  // The row height depends on the font, so it is asked for. With 16 pixels, and the list's top at
  // 110 on the screen, the clicks land at 118 and 134, the middles of the first two rows.
  int h = (int)NWSendMessage(list, NW_LB_GETITEMHEIGHT, 0, 0);
  FakeButton(1, true, 140, 110 + h / 2);
  FakeButton(1, false, 140, 110 + h / 2);
  // The first selection must be in place before Ctrl goes down, since the second click is meant to
  // add to it.
  ASSERT_TRUE(PumpUntil([list] { return NWSendMessage(list, NW_LB_GETSELCOUNT, 0, 0) == 1; }));
  FakeKey(XK_Control_L, true);
  FakeButton(1, true, 140, 110 + h + h / 2);
  FakeButton(1, false, 140, 110 + h + h / 2);
  FakeKey(XK_Control_L, false);
  ASSERT_TRUE(PumpUntil([list] { return NWSendMessage(list, NW_LB_GETSELCOUNT, 0, 0) == 2; }));
  // Filled with a value that is no valid index, so that an entry left unwritten can't pass for row
  // 0.
  int items[4] = {-1, -1, -1, -1};
  EXPECT_EQ(NWSendMessage(list, NW_LB_GETSELITEMS, 4, (NWLPARAM)items), 2);
  EXPECT_EQ(items[0], 0);
  EXPECT_EQ(items[1], 1);
}

// Opens the list with a click, checks that its window is kept out of a window manager's hands and
// that the combo keeps the focus, then chooses an entry and waits for the list to go.
TEST_F(X11Test, TheDroppedComboListIsAnUndecoratedPopUpThatTakesNoFocus) {
  NWHWND w = TopLevel(100, 100, 300, 250, NW_WS_POPUP);
  NWHWND combo = NWCreateWindowEx(NW_WS_EX_CLIENTEDGE, "COMBOBOX", "",
                                  NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_VSCROLL | NW_CBS_DROPDOWNLIST | NW_CBS_HASSTRINGS,
                                  10, 10, 150, 150, w, (NWHMENU)(intptr_t)5, 0, nullptr);
  for (const char* t : {"one", "two", "three"}) NWSendMessage(combo, NW_CB_ADDSTRING, 0, (NWLPARAM)t);
  Window xmain = Shown(w);
  ASSERT_TRUE(xmain);
  FakeButton(1, true, 150, 118);
  FakeButton(1, false, 150, 118);
  NWHWND list = NWTestFindWindow("ComboLBox", nullptr, -1, nullptr);
  ASSERT_NE(list, nullptr);
  Window xlist = 0;
  ASSERT_TRUE(PumpUntil([&] {
    xlist = NWTestNativeWindow(list);
    XWindowAttributes a{};
    return xlist && XGetWindowAttributes(peer_, xlist, &a) && a.map_state == IsViewable;
  }));
  XWindowAttributes a{};
  XGetWindowAttributes(peer_, xlist, &a);
  EXPECT_TRUE(a.override_redirect) << "no window manager frames it";
  PumpFor(100);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(peer_, &focus, &revert);
  EXPECT_NE(focus, xlist);
  EXPECT_EQ(NWGetFocus(), combo);
  // A choice through the server closes it.
  int h = (int)NWSendMessage(list, NW_LB_GETITEMHEIGHT, 0, 0);
  // The list's position is read from the server. The 1 steps over its border, and one and a half
  // rows lead to the middle of the second entry: with 16-pixel rows that is 25 below the top.
  FakeButton(1, true, 150, a.y + 1 + h + h / 2);
  FakeButton(1, false, 150, a.y + 1 + h + h / 2);
  ASSERT_TRUE(PumpUntil([combo] { return NWSendMessage(combo, NW_CB_GETCURSEL, 0, 0) == 1; }));
  // The query has to succeed as well: the list's window is expected to be hidden and still exist,
  // ready for the next opening.
  ASSERT_TRUE(PumpUntil([&] {
    XWindowAttributes b{};
    return XGetWindowAttributes(peer_, xlist, &b) && b.map_state != IsViewable;
  }));
}

// Checks both ends of waiting: with nothing to do it lasts its full time, and input on the
// connection cuts it short.
TEST_F(X11Test, TheLoopWaitsOnTheConnectionAndWakesOnInput) {
  ASSERT_TRUE(Shown(TopLevel(0, 0, 100, 100, NW_WS_POPUP)));
  // Events of the mapping may still come in; the wait is timed once the
  // connection is quiet.
  auto t0 = Clock::now();
  // Starts at 1 to enter the loop. A wait answers 0 when its time ran out undisturbed, and up to
  // twenty rounds are allowed to reach that point.
  int woke = 1;
  for (int i = 0; i < 20 && woke; ++i) {
    NWTestPumpUntilIdle(10000);
    t0 = Clock::now();
    woke = NWWaitMessage(150000);
  }
  EXPECT_EQ(woke, 0);
  // The wait was for 150 ms; ten are allowed for timer differences. A shorter time would mean that
  // it gave up early.
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(140));
  XTestFakeMotionEvent(peer_, DefaultScreen(peer_), 50, 60, 0);
  XFlush(peer_);
  t0 = Clock::now();
  EXPECT_EQ(NWWaitMessage(5000000), 1);
  // The limit was five seconds, so an end within two shows that the motion ended the wait.
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
}

// Another client moves and resizes the window, and the program must hear of it as if the layer had
// done it. The negative position checks that coordinates keep their sign when packed into a
// message.
TEST_F(X11Test, ConfigurationFromOutsideBecomesMoveAndSize) {
  NWHWND w = TopLevel(100, 100, 200, 150, NW_WS_POPUP);
  Window xid = Shown(w);
  ASSERT_TRUE(xid);
  seen.clear();
  XMoveResizeWindow(peer_, xid, -20, 30, 320, 240);
  XFlush(peer_);
  ASSERT_TRUE(PumpUntil([] { return Count(NW_WM_MOVE) > 0 && Count(NW_WM_SIZE) > 0; }));
  // One change from outside must give one size message, even though it moved the window too.
  EXPECT_EQ(Count(NW_WM_SIZE), 1);
  const Seen* size = Last(NW_WM_SIZE);
  EXPECT_EQ(NW_LOWORD(size->lParam), 320);
  EXPECT_EQ(NW_HIWORD(size->lParam), 240);
  const Seen* move = Last(NW_WM_MOVE);
  EXPECT_EQ(NW_GET_X_LPARAM(move->lParam), -20);
  EXPECT_EQ(NW_GET_Y_LPARAM(move->lParam), 30);
  NWRect r;
  NWGetWindowRect(w, &r);
  EXPECT_EQ(r.left, -20);
  // A left edge of -20 plus the width of 320.
  EXPECT_EQ(r.right, 300);
}

// The peer's side of the clipboard: owns it and answers each request with
// the text (or never, to test the time-out) until told to stop.
struct PeerOwner {
  // A connection of its own, because the thread reads events from it while the test's thread is
  // busy. It is declared before the window, which is initialised from it.
  Display* dpy = XOpenDisplay(nullptr);
  Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  std::atomic<bool> stop{false};
  std::thread thread;

  PeerOwner(std::string utf8, bool answer) {
    Atom clip = XInternAtom(dpy, "CLIPBOARD", False);
    // Ownership is taken and synced before the constructor returns, so a request made right after
    // it already finds this owner.
    XSetSelectionOwner(dpy, clip, win, CurrentTime);
    XSync(dpy, False);
    // The text is captured by copy, since the constructor's argument is gone while the thread is
    // still running.
    thread = std::thread([this, utf8, answer] {
      Atom utf8Type = XInternAtom(dpy, "UTF8_STRING", False);
      while (!stop) {
        while (XPending(dpy)) {
          XEvent ev;
          XNextEvent(dpy, &ev);
          // A mute owner still takes the requests out of its queue but sends nothing back, which
          // leaves the requestor waiting.
          if (ev.type != SelectionRequest || !answer) continue;
          XSelectionRequestEvent& q = ev.xselectionrequest;
          // The reply starts out as a refusal, with None as its property. It becomes an answer
          // once the text has been stored for a UTF8_STRING request; other targets stay refused.
          XSelectionEvent reply{SelectionNotify, 0, True, dpy, q.requestor, q.selection, q.target, None, q.time};
          if (q.target == utf8Type) {
            XChangeProperty(dpy, q.requestor, q.property, utf8Type, 8, PropModeReplace,
                            (const unsigned char*)utf8.data(), (int)utf8.size());
            reply.property = q.property;
          }
          XSendEvent(dpy, q.requestor, False, 0, (XEvent*)&reply);
          XFlush(dpy);
        }
        // Polls at 2 ms intervals instead of blocking for an event, so the stop flag is noticed
        // even when no request comes.
        usleep(2000);
      }
    });
  }
  ~PeerOwner() {
    // The thread must have ended before the window and the connection it uses are released.
    stop = true;
    thread.join();
    XDestroyWindow(dpy, win);
    XCloseDisplay(dpy);
  }
};

TEST_F(X11Test, TheClipboardGoesBothWaysAndAMuteOwnerTimesOut) {
  ASSERT_TRUE(Shown(TopLevel(0, 0, 50, 50, NW_WS_POPUP)));
  // nw owns it: TARGETS, UTF-8 and Latin-1 (the euro sign has none).
  ASSERT_TRUE(NWOpenClipboard(nullptr));
  NWEmptyClipboard();
  // The literal is split because a hex escape takes in all hex digits that follow: joined, the "e"
  // would become part of the preceding escape.
  ASSERT_TRUE(NWSetClipboardData(NW_CF_TEXT,
                                 "Gr\xfc\xdf"
                                 "e \x80"));
  NWCloseClipboard();
  NWTestPumpUntilIdle(100);
  Window requestor = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 0, 0, 1, 1, 0, 0, 0);
  // Asks for one target as a foreign program would and answers the bytes received. A refusal or a
  // time-out gives "?none", which none of the expected texts equals. nw answers from its own loop
  // in this same thread, so the wait has to pump.
  auto ask = [&](const char* target, Atom* type) {
    Atom prop = XInternAtom(peer_, "PEER_SEL", False);
    XConvertSelection(peer_, XInternAtom(peer_, "CLIPBOARD", False), XInternAtom(peer_, target, False), prop, requestor,
                      CurrentTime);
    XFlush(peer_);
    XEvent ev{};
    bool answered = PumpUntil([&] { return XCheckTypedWindowEvent(peer_, requestor, SelectionNotify, &ev); });
    EXPECT_TRUE(answered) << target;
    return answered && ev.xselection.property != None ? Property(requestor, "PEER_SEL", type) : std::string("?none");
  };
  Atom type = None;
  std::string targets = ask("TARGETS", &type);
  EXPECT_EQ(type, XA_ATOM);
  bool utf8Listed = false;
  // The target list is a format 32 property, so it is walked in steps of a long, one atom each.
  for (size_t i = 0; i + sizeof(long) <= targets.size(); i += sizeof(long)) {
    long atom;
    std::memcpy(&atom, targets.data() + i, sizeof atom);
    utf8Listed |= (Atom)atom == XInternAtom(peer_, "UTF8_STRING", False);
  }
  EXPECT_TRUE(utf8Listed);
  EXPECT_EQ(ask("UTF8_STRING", &type),
            "Gr\xc3\xbc\xc3\x9f"
            "e \xe2\x82\xac");
  // For this target the bytes pass through unchanged, except for the euro sign, which becomes a
  // question mark.
  EXPECT_EQ(ask("STRING", &type),
            "Gr\xfc\xdf"
            "e ?");
  EXPECT_EQ(type, XA_STRING);

  {
    // Another program owns it: its UTF-8 comes in as Windows-1252, with
    // what that lacks as '?'.
    PeerOwner owner("\xc3\x86r\xc3\xb8 \xe2\x82\xac \xe2\x9c\x93", true);
    ASSERT_TRUE(NWOpenClipboard(nullptr));
    // The call waits for the owner's answer inside this thread, which is why the owner runs in
    // another one.
    const char* text = NWGetClipboardData(NW_CF_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "\xc6r\xf8 \x80 ?");
    NWCloseClipboard();
  }
  {
    PeerOwner mute("never", false);
    ASSERT_TRUE(NWOpenClipboard(nullptr));
    auto t0 = Clock::now();
    EXPECT_EQ(NWGetClipboardData(NW_CF_TEXT), nullptr);
    // Without an answer the call must give up by itself and return null; three seconds bound how
    // long that may take.
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(3));
    NWCloseClipboard();
  }
}

// Turned and right-to-left text and a played metafile: the server shows
// what the same drawing gives on the headless screen's memory bitmap.
void TextScript(NWHDC dc) {
  // Called once for the window and once for the bitmap with the same steps, so any difference
  // between the pictures comes from the target. It restores the old font and frees its own
  // objects, leaving nothing of its own selected in the caller's context.
  NWSetBkMode(dc, NW_TRANSPARENT);
  NWLogFont lf{};
  lf.lfHeight = -16;
  lf.lfCharSet = NW_HEBREW_CHARSET;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  NWHFONT hebrew = NWCreateFontIndirect(&lf);
  lf.lfCharSet = NW_ANSI_CHARSET;
  // Angles are in tenths of a degree, so 900 is a quarter turn and the text runs upwards.
  lf.lfEscapement = lf.lfOrientation = 900;
  NWHFONT up = NWCreateFontIndirect(&lf);
  NWHGDIOBJ old = NWSelectObject(dc, hebrew);
  // Two Hebrew letters, a space and two Latin ones, five bytes in all. The mix needs reordering,
  // which a single direction would not exercise.
  NWExtTextOut(dc, 10, 10, NW_ETO_RTLREADING, nullptr, "\xE0\xE1 AB", 5, nullptr);
  NWSelectObject(dc, up);
  NWTextOut(dc, 150, 100, "Up", 2);
  NWSelectObject(dc, old);
  NWHDC rec = NWCreateEnhMetaFile(dc, nullptr, nullptr, nullptr);
  NWHPEN pen = NWCreatePen(NW_PS_SOLID, 2, NW_RGB(0, 0, 200));
  NWSelectObject(rec, pen);
  NWPoint tri[3] = {{0, 0}, {40, 5}, {15, 30}};
  NWPolygon(rec, tri, 3);
  // Puts a stock pen in place first, so that the pen is no longer selected when it is deleted.
  NWSelectObject(rec, NWGetStockObject(NW_BLACK_PEN));
  NWDeleteObject(pen);
  NWHENHMETAFILE mf = NWCloseEnhMetaFile(rec);
  NWEnhMetaHeader h{};
  NWGetEnhMetaFileHeader(mf, sizeof h, &h);
  // The recorded bounds moved by 20 across and 50 down. Their size is kept, so the playback shifts
  // the triangle without scaling it.
  NWRect to{h.rclBounds.left + 20, h.rclBounds.top + 50, h.rclBounds.right + 20, h.rclBounds.bottom + 50};
  NWPlayEnhMetaFile(dc, mf, &to);
  NWDeleteEnhMetaFile(mf);
  NWDeleteObject(hebrew);
  NWDeleteObject(up);
}

TEST_F(X11Test, TurnedAndRightToLeftTextAndMetafilesReachTheServerAsDrawn) {
  const int w = 180, h = 120;
  NWHWND win = TopLevel(100, 100, w, h, NW_WS_POPUP);
  Window xid = Shown(win);
  ASSERT_TRUE(xid);
  NWHDC dc = NWGetDC(win);
  NWRect all{0, 0, w, h};
  // Both targets start out white, so that pixels the script does not touch agree as well.
  NWFillRect(dc, &all, (NWHBRUSH)NWGetStockObject(NW_WHITE_BRUSH));
  TextScript(dc);
  NWReleaseDC(win, dc);
  NWGdiFlush();
  NWHDC mem = NWCreateCompatibleDC(nullptr);
  NWHBITMAP bmp = NWCreateCompatibleBitmap(mem, w, h);
  NWHGDIOBJ oldBmp = NWSelectObject(mem, bmp);
  NWFillRect(mem, &all, (NWHBRUSH)NWGetStockObject(NW_WHITE_BRUSH));
  TextScript(mem);
  int differ = 0, ink = 0;
  auto count = [&](XImage* img) {
    differ = ink = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t want = NWGetPixel(mem, x, y);
        uint32_t server = PixelOf(img, x, y);
        // The server holds 0xRRGGBB, a colour reference is 0xBBGGRR.
        uint32_t asRef = ((server >> 16) & 0xFF) | (server & 0xFF00) | ((server & 0xFF) << 16);
        differ += asRef != want;
        ink += want != 0xFFFFFF;
      }
    return differ == 0;
  };
  XImage* img = ImageWhen(xid, w, h, count);
  ASSERT_NE(img, nullptr);
  // Counts once more on the picture actually returned, so the figures belong to it whether or not
  // the wait succeeded.
  count(img);
  XDestroyImage(img);
  EXPECT_EQ(differ, 0);
  // Ink is counted on the bitmap. Without this, a script that drew nothing on either side would
  // pass.
  EXPECT_GT(ink, 300);
  // The bitmap must be out of the context before it is deleted.
  NWSelectObject(mem, oldBmp);
  NWDeleteObject(bmp);
  NWDeleteDC(mem);
}

TEST_F(X11Test, ALostConnectionEndsTheProgramWithAMessage) {
  ASSERT_TRUE(Shown(TopLevel(0, 0, 50, 50, NW_WS_POPUP)));
  // The block runs in a child process, so closing the descriptors there does not touch the
  // parent's connection. Descriptors 0 to 2 stay open because the expected message is read from
  // the child's error output. Reaching the exit with 0 would mean that the loss went unnoticed.
  EXPECT_EXIT(
      {
        // Every descriptor the child inherited goes, the connection's too.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        NWTestPumpUntilIdle(100);
        NWWaitMessage(100000);
        NWTestPumpUntilIdle(100);
        _exit(0);
      },
      ::testing::ExitedWithCode(2), "connection to the X display was lost");
}

// Runs the shared drawing script on a window and on a memory canvas, then checks the server's
// picture both against the canvas and against the script's own list of expected pixels.
TEST_F(X11Test, TheOutputScriptReadsBackFromTheServerAsItDrawsHeadless) {
  NWHWND w = TopLevel(300, 200, kScriptW, kScriptH, NW_WS_POPUP);
  Window xid = Shown(w);
  ASSERT_TRUE(xid);
  NWHDC dc = NWGetDC(w);
  DrawOutputScript(dc);
  NWReleaseDC(w, dc);
  NWGdiFlush();
  Canvas cv(kScriptW, kScriptH);
  DrawOutputScript(cv.dc);
  // The two lambdas below read this variable, so it must point at a live image whenever they are
  // called.
  XImage* img = nullptr;
  auto server = [&](int x, int y) {
    uint32_t p = PixelOf(img, x, y);
    return (NWCOLORREF)NW_RGB(p >> 16, (p >> 8) & 0xff, p & 0xff);
  };
  auto differing = [&] {
    int differ = 0;
    for (int y = 0; y < kScriptH; ++y)
      for (int x = 0; x < kScriptW; ++x) differ += server(x, y) != NWGetPixel(cv.dc, x, y);
    return differ;
  };
  img = ImageWhen(xid, kScriptW, kScriptH, [&](XImage* shown) {
    // The wait is still going on and has returned nothing yet, so the picture under test is put
    // where the lambdas look for it.
    img = shown;
    return differing() == 0;
  });
  ASSERT_NE(img, nullptr);
  // Comes before the image is destroyed, since the reader it is given looks into that image.
  ExpectScriptPixels(server);
  const int differ = differing();
  XDestroyImage(img);
  EXPECT_EQ(differ, 0);
}

// A menu bar of owner-drawn entries used through the server: a click opens
// the pull-down, an undecorated pop-up that takes no focus and shows what
// nw drew; a click on an entry chooses it, and while a menu is open a
// press anywhere else, outside every nw window, closes it.
TEST_F(X11Test, AMenuOpensFromTheBarThroughTheServerAndHoldsThePointer) {
  // Plays the owner of the menu entries: it gives each a size of 60 by 20 and fills it with red
  // when selected and blue otherwise, so the picture shows which state was drawn.
  handler = [](NWHWND, uint32_t m, NWWPARAM, NWLPARAM l, NWLRESULT* r) {
    if (m == NW_WM_MEASUREITEM) {
      ((NWMeasureItemStruct*)l)->itemWidth = 60;
      ((NWMeasureItemStruct*)l)->itemHeight = 20;
    } else if (m == NW_WM_DRAWITEM) {
      auto* di = (NWDrawItemStruct*)l;
      NWHBRUSH b = NWCreateSolidBrush(di->itemState & NW_ODS_SELECTED ? NW_RGB(255, 0, 0) : NW_RGB(0, 0, 255));
      NWFillRect(di->hDC, &di->rcItem, b);
      NWDeleteObject(b);
    } else {
      return false;
    }
    *r = 1;
    return true;
  };
  NWHMENU bar = NWCreateMenu(), file = NWCreatePopupMenu();
  for (uintptr_t id = 11; id <= 13; ++id) NWAppendMenu(file, NW_MF_OWNERDRAW, id, nullptr);
  NWAppendMenu(bar, NW_MF_POPUP | NW_MF_OWNERDRAW, (uintptr_t)file, nullptr);
  NWHWND w =
      NWCreateWindowEx(0, "Rec", "top", NW_WS_POPUP, 100, 100, 300, 200, nullptr, bar, NWGetModuleHandle(), nullptr);
  NWHWND edit = Child(w, "edit", "typed", 0, 10, 10, 100, 20, 3);
  ASSERT_TRUE(Shown(w));
  NWSetFocus(edit);
  PumpFor(100);
  seen.clear();

  // The idle callback is a plain function without captures, so it shares its state through these
  // statics. They are set anew here because they outlive a single run of the case.
  static Display* peer;
  static NWHWND focusWas;
  static int stage;
  static Clock::time_point pressedAt;
  peer = peer_;
  focusWas = edit;
  stage = 0;
  // The callback acts while the menu is open and steers by stage: 0 means choose an entry, 1 means
  // press outside. Each step adds 2, so 2 and 3 mean that the click has been sent, and 4 that the
  // menu had to be closed by Escape.
  NWTestOnMenuIdle(
      [](void*) {
        // A menu that stays open fails the case rather than hang it.
        if (stage == 3 && Clock::now() - pressedAt > std::chrono::seconds(3)) {
          ADD_FAILURE() << "the press outside did not close the menu";
          NWTestKey(NW_VK_ESCAPE, 1);
          stage = 4;
        }
        NWHWND pull = NWTestMenuWindow(0);
        Window xid = NWTestNativeWindow(pull);
        XWindowAttributes a{};
        // Returns until the pull-down is viewable on the server, and also once this round's click
        // has been sent, so that each opening is clicked once.
        if (stage > 1 || !xid || !XGetWindowAttributes(peer, xid, &a) || a.map_state != IsViewable) return;
        NWTestPumpUntilIdle(1000);
        XSync(peer, False);
        EXPECT_TRUE(a.override_redirect);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(peer, &focus, &revert);
        EXPECT_NE(focus, xid);
        EXPECT_EQ(NWGetFocus(), focusWas);
        if (stage == 0) {
          // What the server shows is nw's picture, the owner's entries in it.
          XImage* img = XGetImage(peer, xid, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
          ASSERT_NE(img, nullptr);
          int differ = 0, blue = 0;
          for (int y = 1; y < a.height - 1; ++y)
            for (int x = 1; x < a.width - 1; ++x) {
              uint32_t p = PixelOf(img, x, y);
              differ += p != NWTestWindowPixel(pull, x - 1, y - 1);
              blue += p == 0x0000ff;
            }
          XDestroyImage(img);
          EXPECT_EQ(differ, 0);
          // Three entries of 60 by 20 make 3600 blue pixels; up to 200 of them may be missing.
          EXPECT_GE(blue, 3 * 60 * 20 - 200);
          // The second entry, through the server.
          Click(peer, a.x + 30, a.y + 1 + 2 + 20 + 10);
        } else {
          // The window ends at (400, 300), so this point is far outside it, and the time is noted
          // for the limit checked at the top of the callback.
          Click(peer, 1100, 900);
          pressedAt = Clock::now();
        }
        stage += 2;
      },
      nullptr);
  // The point is 30 across and 5 down from the window's corner, which falls on the bar's single
  // entry.
  Click(peer_, 130, 105);
  // Both parts are needed: the depth is also 0 before the menu has opened, and the stage changes
  // before the menu has closed.
  ASSERT_TRUE(PumpUntil([] { return stage == 2 && NWTestMenuDepth() == 0; }));
  PumpFor(50);
  const Seen* cmd = nullptr;
  for (auto& s : seen)
    if (s.msg == NW_WM_COMMAND && !s.lParam) cmd = &s;
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(NW_LOWORD(cmd->wParam), 12);
  EXPECT_EQ(NWTestMenuDepth(), 0);

  // Opened again, a press on the bare screen closes it without a command.
  seen.clear();
  stage = 1;
  Click(peer_, 130, 105);
  // Accepts stage 4 too, so a menu that had to be closed by Escape ends this wait; its failure is
  // already recorded by then.
  ASSERT_TRUE(PumpUntil([] { return stage >= 3 && NWTestMenuDepth() == 0; }));
  for (auto& s : seen) EXPECT_FALSE(s.msg == NW_WM_COMMAND && !s.lParam);
  EXPECT_EQ(NWGetCapture(), nullptr);
  // The callback uses the peer connection, which is closed when the case is taken down, so it is
  // removed here.
  NWTestOnMenuIdle(nullptr, nullptr);
}

// A tip on the server: an undecorated pop-up that leaves the focus where it
// was, showing nw's picture of it.
TEST_F(X11Test, ATipIsAnUndecoratedPopUpThatTakesNoFocus) {
  // Uses a tracking tip because it shows at a given point without a hover delay, so the case does
  // not depend on the pointer or on timing.
  NWHWND w = TopLevel(100, 100, 300, 200, NW_WS_POPUP);
  NWHWND edit = Child(w, "edit", "typed", 0, 10, 10, 100, 20, 3);
  ASSERT_TRUE(Shown(w));
  NWSetFocus(edit);
  NWHWND tips = NWCreateWindowEx(0, "tooltips_class32", "", NW_TTS_ALWAYSTIP, 0, 0, 0, 0, w, nullptr, 1, nullptr);
  NWToolInfo ti{sizeof(NWToolInfo), NW_TTF_TRACK | NW_TTF_ABSOLUTE | NW_TTF_TRANSPARENT, w, 9, {}, 1, "A hint"};
  NWSendMessage(tips, NW_TTM_ADDTOOL, 0, (NWLPARAM)&ti);
  NWSendMessage(tips, NW_TTM_TRACKPOSITION, 0, NW_MAKELONG(500, 400));
  NWSendMessage(tips, NW_TTM_TRACKACTIVATE, 1, (NWLPARAM)&ti);
  Window xid = 0;
  XWindowAttributes a{};
  // The attributes are kept from the round that succeeded, and the checks of position and size
  // below use them.
  ASSERT_TRUE(PumpUntil([&] {
    xid = NWTestNativeWindow(tips);
    return xid && XGetWindowAttributes(peer_, xid, &a) && a.map_state == IsViewable;
  }));
  PumpFor(100);
  EXPECT_TRUE(a.override_redirect);
  EXPECT_EQ(a.x, 500);
  EXPECT_EQ(a.y, 400);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(peer_, &focus, &revert);
  EXPECT_NE(focus, xid);
  EXPECT_EQ(NWGetFocus(), edit);
  XImage* img = XGetImage(peer_, xid, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  int differ = 0;
  // Skips the tip's one-pixel frame and shifts by it, since the layer's own pixels are asked for
  // in client coordinates.
  for (int y = 1; y < a.height - 1; ++y)
    for (int x = 1; x < a.width - 1; ++x) differ += PixelOf(img, x, y) != NWTestWindowPixel(tips, x - 1, y - 1);
  EXPECT_EQ(PixelOf(img, 2, 2), 0xffffe1u) << "the info background";
  XDestroyImage(img);
  EXPECT_EQ(differ, 0);
}

}  // namespace

}  // namespace x11_test
