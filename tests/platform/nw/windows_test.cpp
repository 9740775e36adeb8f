// Windows, the queue, hooks and input of the window layer.
#include <algorithm>
#include <cstring>
#include <functional>

#include "nwfixture.h"

namespace windows_test {

namespace {

using WindowsTest = NwTest;

TEST_F(WindowsTest, ClassNamesIgnoreCaseAndTheButtonClassCanBeCopied) {
  NWHWND w = NWCreateWindowEx(0, "rEC", "x", NW_WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, NWGetModuleHandle(), nullptr);
  ASSERT_NE(w, nullptr);
  char name[32];
  NWGetClassName(w, name, sizeof name);
  EXPECT_STREQ(name, "Rec");
  // A second class of the same name and instance is refused, any case.
  NWWndClass again{};
  again.lpfnWndProc = &NwTest::RecProc;
  again.hInstance = NWGetModuleHandle();
  again.lpszClassName = "REC";
  EXPECT_EQ(NWRegisterClass(&again), 0);
  EXPECT_EQ(NWCreateWindowEx(0, "NoSuchClass", "", NW_WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, 1, nullptr), nullptr);

  // The system button class is found from any instance and copied under
  // a name of our own with the procedure replaced.
  NWWndClass wc{};
  ASSERT_TRUE(NWGetClassInfo(NWGetModuleHandle(), "BUTTON", &wc));
  ASSERT_NE(wc.lpfnWndProc, nullptr);
  static NWWNDPROC systemProc;
  static int calls;
  systemProc = wc.lpfnWndProc;
  calls = 0;
  wc.lpfnWndProc = [](NWHWND h, uint32_t m, NWWPARAM wp, NWLPARAM lp) -> NWLRESULT {
    ++calls;
    return NWCallWindowProc(systemProc, h, m, wp, lp);
  };
  wc.hInstance = NWGetModuleHandle();
  wc.lpszClassName = "WUX_BUTTON1";
  ASSERT_TRUE(NWRegisterClass(&wc));
  NWHWND b = Child(w, "wux_button1", "OK", 0, 1, 1, 5, 5, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_GT(calls, 0);
  char text[8];
  EXPECT_EQ(NWGetWindowText(b, text, sizeof text), 2);
  EXPECT_STREQ(text, "OK");
}

TEST_F(WindowsTest, PeekNeverBlocksGetOnAnEmptyQueueAnswersANullMessageAndSendReenters) {
  NWMsg m;
  EXPECT_EQ(NWPeekMessage(&m, nullptr, 0, 0, NW_PM_REMOVE), 0);
  EXPECT_EQ(NWGetMessage(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, NW_WM_NULL);

  NWHWND w = TopLevel(0, 0, 50, 50);
  int depth = 0, deepest = 0;
  handler = [&](NWHWND h, uint32_t msg, NWWPARAM wp, NWLPARAM, NWLRESULT* r) {
    if (msg != NW_WM_USER) return false;
    ++depth;
    deepest = std::max(deepest, depth);
    *r = wp ? NWSendMessage(h, NW_WM_USER, wp - 1, 0) + 1 : 0;
    --depth;
    return true;
  };
  EXPECT_EQ(NWSendMessage(w, NW_WM_USER, 4, 0), 4);
  EXPECT_EQ(deepest, 5);

  NWPostMessage(w, NW_WM_USER + 1, 7, 8);
  NWPostQuitMessage(3);
  ASSERT_EQ(NWGetMessage(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, NW_WM_USER + 1u);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(NWGetMessage(&m, nullptr, 0, 0), 0);  // the quit message
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WindowsTest, PaintComesOnlyWhenNothingElseWaitsAndAgainWhileUnvalidated) {
  NWHWND w = TopLevel(0, 0, 50, 50, NW_WS_POPUP | NW_WS_VISIBLE);
  bool validate = false;
  handler = [&](NWHWND, uint32_t msg, NWWPARAM, NWLPARAM, NWLRESULT* r) {
    if (msg != NW_WM_PAINT || validate) return false;
    *r = 0;  // neither BeginPaint nor validation
    return true;
  };
  NWPostMessage(w, NW_WM_USER, 0, 0);
  NWMsg m;
  ASSERT_TRUE(NWPeekMessage(&m, nullptr, 0, 0, NW_PM_REMOVE));
  EXPECT_EQ(m.message, NW_WM_USER);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(NWPeekMessage(&m, nullptr, 0, 0, NW_PM_REMOVE));
    EXPECT_EQ(m.message, NW_WM_PAINT);
    NWDispatchMessage(&m);
  }
  // The pump gives up on a window that never validates.
  EXPECT_EQ(NWTestPumpUntilIdle(25), 25);
  validate = true;
  EXPECT_EQ(NWTestPumpUntilIdle(25), 1);
  EXPECT_FALSE(NWPeekMessage(&m, nullptr, 0, 0, NW_PM_NOREMOVE));
}

TEST_F(WindowsTest, ATopLevelWindowReportsItsFirstSizeWhenFirstShownAndHonoursTrackingSizes) {
  NWHWND w = TopLevel(10, 20, 120, 80, NW_WS_POPUP | NW_WS_BORDER);
  EXPECT_EQ(Count(NW_WM_SIZE), 0);
  NWShowWindow(w, NW_SW_SHOW);
  ASSERT_EQ(Count(NW_WM_SIZE), 1);
  EXPECT_EQ(Last(NW_WM_SIZE)->lParam, NW_MAKELONG(118, 78));
  NWShowWindow(w, NW_SW_HIDE);
  NWShowWindow(w, NW_SW_SHOW);
  EXPECT_EQ(Count(NW_WM_SIZE), 1);

  // A fixed size kept in the user data, as a window that cannot be resized
  // keeps it, stops the size/move loop from changing the size.
  handler = [](NWHWND h, uint32_t msg, NWWPARAM, NWLPARAM lp, NWLRESULT*) {
    intptr_t fixed = NWGetWindowLong(h, (int)NW_GWL_USERDATA);
    if (msg == NW_WM_GETMINMAXINFO && fixed) {
      auto* mmi = (NWMinMaxInfo*)lp;
      mmi->ptMinTrackSize = mmi->ptMaxTrackSize = NWPoint{(int)NW_LOWORD(fixed), (int)NW_HIWORD(fixed)};
    }
    return false;
  };
  NWSetWindowLong(w, (int)NW_GWL_USERDATA, (intptr_t)NW_MAKELONG(120, 80));
  seen.clear();
  NWTestSizeMove(w, -30, 40, 400, 300);
  NWRect r;
  NWGetWindowRect(w, &r);
  EXPECT_EQ(r.left, -30);
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(r.bottom - r.top, 80);
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen.front().msg, NW_WM_ENTERSIZEMOVE);
  EXPECT_EQ(seen.back().msg, NW_WM_EXITSIZEMOVE);
  const Seen* mv = Last(NW_WM_MOVE);
  ASSERT_NE(mv, nullptr);
  EXPECT_EQ(NW_GET_X_LPARAM(mv->lParam), -29);  // the client area, inside the border
}

TEST_F(WindowsTest, AdjustWindowRectExAgreesWithTheClientArea) {
  struct Case {
    uint32_t style, exStyle;
    bool menu;
    int left, top;
  } cases[] = {
      {NW_WS_POPUP, 0, false, 0, 0},
      {NW_WS_POPUP | NW_WS_BORDER, 0, false, 1, 1},
      // Caption and sizing frame are the window manager's.
      {NW_WS_OVERLAPPEDWINDOW, 0, false, 0, 0},
      {NW_WS_OVERLAPPEDWINDOW, NW_WS_EX_CLIENTEDGE | NW_WS_EX_WINDOWEDGE, false, 2, 2},
      {NW_WS_POPUP | NW_WS_BORDER, NW_WS_EX_CLIENTEDGE, true, 3, 3 + 19},
  };
  for (const Case& c : cases) {
    NWRect r{0, 0, 200, 100};
    NWAdjustWindowRectEx(&r, c.style, c.menu, c.exStyle);
    EXPECT_EQ(r.left, -c.left);
    EXPECT_EQ(r.top, -c.top);
    NWHWND w = NWCreateWindowEx(c.exStyle, "Rec", "", c.style, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
                                c.menu ? (NWHMENU)1 : nullptr, NWGetModuleHandle(), nullptr);
    NWRect cr;
    NWGetClientRect(w, &cr);
    EXPECT_EQ(cr.right, 200) << c.style << " " << c.exStyle;
    EXPECT_EQ(cr.bottom, 100) << c.style << " " << c.exStyle;
    NWPoint p{0, 0};
    NWClientToScreen(w, &p);
    EXPECT_EQ(p.x, c.left);
    EXPECT_EQ(p.y, c.top);
    NWDestroyWindow(w);
  }
}

// Presses the keys in order, releases them in reverse, and answers the
// characters that reached the window.
std::vector<Seen> Type(std::initializer_list<int> keys) {
  NwTest::seen.clear();
  for (int k : keys) NWTestKey(k, 1);
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) NWTestKey(*it, 0);
  NWTestPumpUntilIdle(100);
  std::vector<Seen> chars;
  for (auto& s : NwTest::seen)
    if (s.msg == NW_WM_CHAR || s.msg == NW_WM_SYSCHAR) chars.push_back(s);
  return chars;
}

TEST_F(WindowsTest, KeyDownTranslatesToLatin1Characters) {
  NWHWND w = TopLevel(0, 0, 50, 50, NW_WS_POPUP | NW_WS_VISIBLE);
  ASSERT_EQ(NWGetFocus(), w);
  struct Case {
    std::initializer_list<int> keys;
    uint32_t msg;
    int ch;
  } cases[] = {
      {{'A'}, NW_WM_CHAR, 'a'},         {{NW_VK_SHIFT, 'A'}, NW_WM_CHAR, 'A'}, {{NW_VK_SHIFT, '1'}, NW_WM_CHAR, '!'},
      {{'7'}, NW_WM_CHAR, '7'},         {{NW_VK_CONTROL, 'C'}, NW_WM_CHAR, 3}, {{NW_VK_MENU, 'X'}, NW_WM_SYSCHAR, 'x'},
      {{NW_VK_SPACE}, NW_WM_CHAR, ' '}, {{NW_VK_OEM_MINUS}, NW_WM_CHAR, '-'},
  };
  for (const Case& c : cases) {
    auto chars = Type(c.keys);
    ASSERT_EQ(chars.size(), 1u) << c.ch;
    EXPECT_EQ(chars[0].msg, c.msg) << c.ch;
    EXPECT_EQ((int)chars[0].wParam, c.ch);
  }
  EXPECT_EQ(Type({NW_VK_LEFT}).size(), 0u);
  // Caps Lock stays on after its key is released.
  Type({NW_VK_CAPITAL});
  auto caps = Type({'Q'});
  ASSERT_EQ(caps.size(), 1u);
  EXPECT_EQ((int)caps[0].wParam, 'Q');
  // The key message's release bit.
  const Seen* up = Last(NW_WM_KEYUP);
  ASSERT_NE(up, nullptr);
  EXPECT_TRUE((uint32_t)up->lParam & 0x80000000u);
}

TEST_F(WindowsTest, TheKeyboardHookRunsOncePerKeyMessageAtRemovalAndCanSwallow) {
  TopLevel(0, 0, 50, 50, NW_WS_POPUP | NW_WS_VISIBLE);
  NWTestPumpUntilIdle(100);
  static std::vector<std::pair<int, NWWPARAM>> calls;
  static bool swallow;
  static NWHHOOK hook;
  calls.clear();
  swallow = false;
  hook = NWSetWindowsHookEx(
      NW_WH_KEYBOARD,
      [](int code, NWWPARAM w, NWLPARAM l) -> NWLRESULT {
        calls.emplace_back(code, w);
        return swallow ? 1 : NWCallNextHookEx(hook, code, w, l);
      },
      0, 0);
  ASSERT_NE(hook, nullptr);
  NWTestKey('K', 1);
  EXPECT_TRUE(NWGetAsyncKeyState('K') & 0x8000);
  EXPECT_FALSE(NWGetKeyState('K') & 0x8000);  // not retrieved yet
  NWMsg m;
  ASSERT_TRUE(NWPeekMessage(&m, nullptr, 0, 0, NW_PM_NOREMOVE));
  EXPECT_TRUE(calls.empty());
  ASSERT_TRUE(NWGetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, NW_WM_KEYDOWN);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, (int)NW_HC_ACTION);
  EXPECT_EQ(calls[0].second, (NWWPARAM)'K');
  EXPECT_TRUE(NWGetKeyState('K') & 0x8000);

  // Swallowed: the peeked key is gone and the get answers a null message
  // at once instead of waiting.
  swallow = true;
  NWTestKey('K', 0);
  ASSERT_TRUE(NWPeekMessage(&m, nullptr, 0, 0, NW_PM_NOREMOVE));
  ASSERT_TRUE(NWGetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, NW_WM_NULL);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_FALSE(NWGetKeyState('K') & 0x8000);
  EXPECT_TRUE(NWUnhookWindowsHookEx(hook));
  EXPECT_FALSE(NWUnhookWindowsHookEx(hook));
}

TEST_F(WindowsTest, MouseInputDoubleClicksWheelCaptureAndTheMouseHook) {
  NWHWND w = TopLevel(100, 100, 200, 100, NW_WS_POPUP | NW_WS_VISIBLE);
  static std::vector<NWMouseHookStruct> hooked;
  hooked.clear();
  NWHHOOK hook = NWSetWindowsHookEx(
      NW_WH_MOUSE,
      [](int, NWWPARAM, NWLPARAM l) -> NWLRESULT {
        hooked.push_back(*(NWMouseHookStruct*)l);
        return 0;
      },
      0, 0);
  NWTestPumpUntilIdle(100);

  struct Case {
    int gapMs, dx;
    bool dbl;
  } cases[] = {{100, 0, true}, {500, 1, true}, {501, 0, false}, {100, 5, false}};
  for (const Case& c : cases) {
    seen.clear();
    Advance(1000);
    NWTestClick(150, 150);
    Advance(c.gapMs);
    NWTestClick(150 + c.dx, 150);
    NWTestPumpUntilIdle(100);
    EXPECT_EQ(Count(NW_WM_LBUTTONDBLCLK), c.dbl ? 1 : 0) << c.gapMs << " " << c.dx;
  }
  ASSERT_FALSE(hooked.empty());
  EXPECT_EQ(hooked.back().hwnd, w);
  EXPECT_EQ(hooked.back().pt.x, 155);  // the last click of the table

  // Extra buttons carry their number in the high word.
  seen.clear();
  NWTestMouseButton(3, 1, 150, 150);
  NWTestPumpUntilIdle(100);
  ASSERT_NE(Last(NW_WM_XBUTTONDOWN), nullptr);
  EXPECT_EQ(Last(NW_WM_XBUTTONDOWN)->wParam & 0xffff0000u, 0x10000u);
  NWTestMouseButton(3, 0, 150, 150);

  // The wheel goes to the focus window, the delta signed in the high word.
  seen.clear();
  NWTestWheel(-120);
  NWTestPumpUntilIdle(100);
  ASSERT_NE(Last(NW_WM_MOUSEWHEEL), nullptr);
  EXPECT_EQ((int16_t)NW_HIWORD(Last(NW_WM_MOUSEWHEEL)->wParam), -120);
  EXPECT_EQ(Last(NW_WM_MOUSEWHEEL)->hwnd, w);

  // Captured, a point outside arrives in the window's own coordinates.
  NWSetCapture(w);
  seen.clear();
  NWTestMouseMove(40, 30);
  NWTestPumpUntilIdle(100);
  const Seen* mv = Last(NW_WM_MOUSEMOVE);
  ASSERT_NE(mv, nullptr);
  EXPECT_EQ(NW_GET_X_LPARAM(mv->lParam), -60);
  EXPECT_EQ(NW_GET_Y_LPARAM(mv->lParam), -70);
  NWReleaseCapture();
  NWUnhookWindowsHookEx(hook);
}

// A window given the focus again, shown or clicked, hands it on to the
// control that had it (after a window that took the focus in between, or
// after being disabled by a modal one). The wheel turns what lies under the
// pointer, the focus window when that is only its form's background or
// nothing at all.
TEST_F(WindowsTest, TheFocusReturnsToItsControlAndTheWheelTurnsWhatIsUnderThePointer) {
  NWHWND form = TopLevel(0, 0, 300, 200, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHWND first = Child(form, "Rec", "first", 0, 10, 10, 100, 100, 1);
  NWHWND second = Child(form, "Rec", "second", 0, 150, 10, 100, 100, 2);
  NWHWND box = TopLevel(600, 0, 100, 100, NW_WS_POPUP);
  NWTestPumpUntilIdle(100);
  NWSetFocus(second);
  struct Case {
    const char* how;
    std::function<void()> leave, back;
  } cases[] = {
      {"another window shown, then the form shown again", [&] { NWShowWindow(box, NW_SW_SHOW); },
       [&] {
         NWShowWindow(box, NW_SW_HIDE);
         NWShowWindow(form, NW_SW_SHOW);
       }},
      {"the form disabled while a box is up", [&] { NWEnableWindow(form, 0); },
       [&] {
         NWEnableWindow(form, 1);
         NWShowWindow(form, NW_SW_SHOW);
       }},
      {"another window clicked, then the form's background",
       [&] {
         NWShowWindow(box, NW_SW_SHOW);
         NWTestClick(650, 50);
       },
       [&] {
         Advance(1000);
         NWTestClick(130, 150);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.leave();
    NWTestPumpUntilIdle(100);
    EXPECT_NE(NWGetFocus(), second);
    c.back();
    NWTestPumpUntilIdle(100);
    EXPECT_EQ(NWGetFocus(), second);
    Advance(1000);
  }
  NWSetFocus(first);
  const struct {
    int x, y;
    NWHWND turned;
  } wheels[] = {{200, 50, second}, {60, 50, first}, {130, 150, first}, {900, 900, first}};
  for (const auto& wheel : wheels) {
    SCOPED_TRACE(::testing::Message() << wheel.x << ", " << wheel.y);
    NWTestMouseMove(wheel.x, wheel.y);
    NWTestPumpUntilIdle(100);
    seen.clear();
    NWTestWheel(-120);
    NWTestPumpUntilIdle(100);
    // The first to hear of it; unanswered, it goes on to the parents.
    auto turned = std::find_if(seen.begin(), seen.end(), [](const Seen& e) { return e.msg == NW_WM_MOUSEWHEEL; });
    ASSERT_NE(turned, seen.end());
    EXPECT_EQ(turned->hwnd, wheel.turned);
  }
}

TEST_F(WindowsTest, ADisabledWindowGetsNoInputButTheCursorQuestion) {
  NWHWND w = TopLevel(0, 0, 100, 100, NW_WS_POPUP | NW_WS_VISIBLE);
  NWEnableWindow(w, 0);
  NWTestPumpUntilIdle(100);
  seen.clear();
  NWTestClick(50, 50);
  NWTestKey('A', 1);
  NWTestWheel(120);
  NWTestPumpUntilIdle(100);
  ASSERT_FALSE(seen.empty());
  for (auto& s : seen) EXPECT_EQ(s.msg, NW_WM_SETCURSOR);
}

TEST_F(WindowsTest, PolledKeyStateIsLiveWithLockTogglesAndAScriptedTimeline) {
  EXPECT_EQ(NWGetAsyncKeyState(NW_VK_NUMLOCK) & 1, 0);
  NWTestKey(NW_VK_NUMLOCK, 1);
  NWTestKey(NW_VK_NUMLOCK, 0);
  EXPECT_EQ(NWGetAsyncKeyState(NW_VK_NUMLOCK), 1);
  // A spin button polls the mouse button in a loop that runs no messages.
  uint32_t now = NWGetTickCount();
  const uint32_t times[] = {now + 10, now + 50};
  const uint8_t down[] = {1, 0};
  NWTestScriptKey(NW_VK_LBUTTON, times, down, 2);
  int polls = 0;
  bool sawDown = false;
  while (polls++ < 100) {
    bool d = NWGetAsyncKeyState(NW_VK_LBUTTON) & 0x8000;
    sawDown |= d;
    if (sawDown && !d) break;
    Advance(5);
  }
  EXPECT_TRUE(sawDown);
  EXPECT_LT(polls, 100);
}

TEST_F(WindowsTest, NullAndStaleHandlesAreNoOps) {
  EXPECT_EQ(NWShowWindow(nullptr, NW_SW_SHOW), 0);
  EXPECT_EQ(NWSendMessage(nullptr, NW_WM_USER, 0, 0), 0);
  EXPECT_EQ(NWGetDC(reinterpret_cast<NWHWND>(0x1000)), nullptr);
  NWHWND w = TopLevel(0, 0, 10, 10);
  NWHWND c = Child(w, "Rec", "", 0, 0, 0, 5, 5, 1);
  NWPostMessage(c, NW_WM_USER, 0, 0);
  NWSetFocus(c);
  EXPECT_TRUE(NWDestroyWindow(w));
  EXPECT_FALSE(NWIsWindow(c));
  EXPECT_EQ(NWGetFocus(), nullptr);
  EXPECT_EQ(NWDestroyWindow(w), 0);
  EXPECT_EQ(NWTestPumpUntilIdle(100), 0);  // the message for the dead child is dropped
  // Destruction told the children, parent first.
  int parentAt = -1, childAt = -1;
  for (size_t i = 0; i < seen.size(); ++i)
    if (seen[i].msg == NW_WM_DESTROY) (seen[i].hwnd == w ? parentAt : childAt) = (int)i;
  EXPECT_GE(parentAt, 0);
  EXPECT_GT(childAt, parentAt);
}

}  // namespace

// Properties are kept by name, whatever its case, until removed or the
// window goes; a destroyed window has none.
TEST_F(WindowsTest, PropertiesAreKeptByNameUntilRemoved) {
  NWHWND w = TopLevel(0, 0, 10, 10);
  int a = 0, b = 0;
  EXPECT_EQ(NWGetProp(w, "Owner"), nullptr);
  EXPECT_TRUE(NWSetProp(w, "Owner", &a));
  EXPECT_TRUE(NWSetProp(w, "Other", &b));
  EXPECT_EQ(NWGetProp(w, "OWNER"), &a);
  EXPECT_TRUE(NWSetProp(w, "owner", &b));
  EXPECT_EQ(NWGetProp(w, "Owner"), &b);
  EXPECT_EQ(NWRemoveProp(w, "Owner"), &b);
  EXPECT_EQ(NWRemoveProp(w, "Owner"), nullptr);
  EXPECT_EQ(NWGetProp(w, "Other"), &b);
  EXPECT_FALSE(NWSetProp(w, "", &a));
  NWDestroyWindow(w);
  EXPECT_FALSE(NWSetProp(w, "Owner", &a));
  EXPECT_EQ(NWGetProp(w, "Other"), nullptr);
}

}  // namespace windows_test
