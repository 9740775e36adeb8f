// Menus as a user meets them: a window's menu bar with owner-drawn
// entries, pull-downs and cascades opened with the mouse and the keys, and
// pop-up menus tracked modally.
#include <functional>
#include <string>

#include "nwfixture.h"

namespace menus_test {

namespace {

const uint32_t kRed = 0xff0000, kBlue = 0x0000ff;
const int kBarW = 50, kRowH = 20;

class MenusTest : public NwTest {
 public:
  // The user's next step whenever the open menu waits: step counts up from
  // 0 each time it is asked.
  inline static std::function<void(int step)> idle;
  inline static int step = 0;
  static void OnIdle(void*) {
    if (idle) idle(step++);
  }
  void SetUp() override {
    NwTest::SetUp();
    if (IsSkipped()) return;
    idle = nullptr;
    step = 0;
    NWTestOnMenuIdle(&MenusTest::OnIdle, nullptr);
    // Owner-drawn entries are kBarW by kRowH, red when selected, else blue.
    handler = [](NWHWND, uint32_t m, NWWPARAM, NWLPARAM l, NWLRESULT* r) {
      if (m == NW_WM_MEASUREITEM) {
        auto* mi = (NWMeasureItemStruct*)l;
        mi->itemWidth = kBarW;
        mi->itemHeight = kRowH;
        *r = 1;
        return true;
      }
      if (m == NW_WM_DRAWITEM) {
        auto* di = (NWDrawItemStruct*)l;
        NWHBRUSH b = NWCreateSolidBrush((di->itemState & NW_ODS_SELECTED) ? NW_RGB(255, 0, 0) : NW_RGB(0, 0, 255));
        NWFillRect(di->hDC, &di->rcItem, b);
        NWDeleteObject(b);
        *r = 1;
        return true;
      }
      return false;
    };
  }
  void TearDown() override {
    idle = nullptr;
    NwTest::TearDown();
  }

  // A pop-up of owner-drawn entries with identifiers first, first + 1, ...
  static NWHMENU OwnerDrawn(int count, uintptr_t first) {
    NWHMENU m = NWCreatePopupMenu();
    for (int i = 0; i < count; ++i)
      NWAppendMenu(m, NW_MF_OWNERDRAW, first + (uintptr_t)i, (const char*)(1000 + first + i));
    return m;
  }
  // A window at (100, 100) with a bar of two owner-drawn entries: "File"
  // (ids 11 to 13, the last a cascade of 21 and 22) and "Edit" (31, 32).
  static NWHWND WithBar(NWHMENU* file = nullptr, NWHMENU* cascade = nullptr) {
    NWHMENU bar = NWCreateMenu();
    NWHMENU f = OwnerDrawn(2, 11), c = OwnerDrawn(2, 21), e = OwnerDrawn(2, 31);
    NWAppendMenu(f, NW_MF_POPUP | NW_MF_OWNERDRAW, (uintptr_t)c, (const char*)13);
    NWAppendMenu(bar, NW_MF_POPUP | NW_MF_OWNERDRAW, (uintptr_t)f, (const char*)1);
    NWAppendMenu(bar, NW_MF_POPUP | NW_MF_OWNERDRAW, (uintptr_t)e, (const char*)2);
    if (file) *file = f;
    if (cascade) *cascade = c;
    NWHWND w = NWCreateWindowEx(0, "Rec", "top", NW_WS_POPUP | NW_WS_VISIBLE, 100, 100, 300, 200, nullptr, bar,
                                NWGetModuleHandle(), nullptr);
    NWTestPumpUntilIdle(1000);
    seen.clear();
    return w;
  }
  // The screen centre of row i of an open level.
  static NWPoint Row(int level, int i) {
    NWPoint o{0, 0};
    NWClientToScreen(NWTestMenuWindow(level), &o);
    return NWPoint{o.x + 2 + kBarW / 2, o.y + 2 + i * kRowH + kRowH / 2};
  }
  static NWPoint BarEntry(NWHWND w, int i) {
    NWRect r;
    NWGetWindowRect(w, &r);
    return NWPoint{r.left + i * kBarW + kBarW / 2, r.top + NWGetSystemMetrics(NW_SM_CYMENU) / 2};
  }
  // Menu commands: controls' notifications carry their window.
  static int Commands(uintptr_t* id) {
    int n = 0;
    for (auto& s : seen)
      if (s.msg == NW_WM_COMMAND && !s.lParam) ++n, *id = NW_LOWORD(s.wParam);
    return n;
  }
  // A pixel of the window's frame, the bar's strip at the top.
  static uint32_t BarPixel(NWHWND w, int x, int y) {
    NWRect r;
    NWGetWindowRect(w, &r);
    return NWTestScreenPixel(r.left + x, r.top + y);
  }
  static void NothingLeftOpen() {
    EXPECT_EQ(NWTestMenuDepth(), 0);
    EXPECT_EQ(NWGetCapture(), nullptr);
    EXPECT_EQ(NWTestFindWindow("nw_menu", nullptr, -1, nullptr), nullptr);
  }
};

TEST_F(MenusTest, BuildingKeepsEntriesTheirStatesAndTheLastError) {
  NWHMENU m = NWCreatePopupMenu(), sub = NWCreatePopupMenu();
  ASSERT_TRUE(m && sub);
  EXPECT_TRUE(NWAppendMenu(m, NW_MF_STRING, 5, "Open"));
  EXPECT_TRUE(NWAppendMenu(m, NW_MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(NWAppendMenu(m, NW_MF_POPUP, (uintptr_t)sub, "More"));
  EXPECT_TRUE(NWAppendMenu(m, NW_MF_OWNERDRAW | NW_MF_CHECKED, 6, (const char*)0x1234));
  EXPECT_TRUE(NWAppendMenu(m, NW_MF_STRING | NW_MF_GRAYED, 7, "Close"));
  EXPECT_TRUE(NWAppendMenu(sub, NW_MF_STRING, 8, "Deep"));
  EXPECT_EQ(NWGetMenuItemCount(m), 5);
  struct Case {
    int pos;
    uint32_t id;
  } ids[] = {{0, 5}, {1, 0}, {2, (uint32_t)-1}, {3, 6}, {4, 7}, {5, (uint32_t)-1}};
  for (auto& c : ids) EXPECT_EQ(NWGetMenuItemID(m, c.pos), c.id) << c.pos;
  EXPECT_EQ(NWGetSubMenu(m, 2), sub);

  // States by command reach into cascades and answer the previous state.
  EXPECT_EQ(NWEnableMenuItem(m, 7, NW_MF_ENABLED), (int)NW_MF_GRAYED);
  EXPECT_EQ(NWEnableMenuItem(m, 8, NW_MF_DISABLED), 0);
  EXPECT_EQ(NWEnableMenuItem(m, 8, NW_MF_ENABLED), (int)NW_MF_DISABLED);
  EXPECT_EQ(NWCheckMenuItem(m, 6, NW_MF_UNCHECKED), (int)NW_MF_CHECKED);
  EXPECT_EQ(NWCheckMenuItem(m, 3, NW_MF_BYPOSITION | NW_MF_CHECKED), 0);
  EXPECT_EQ(NWCheckMenuItem(m, 99, NW_MF_CHECKED), -1);

  // A failed ModifyMenu tells why through the last error.
  NWSetLastError(0);
  EXPECT_TRUE(NWModifyMenu(m, 5, NW_MF_BYCOMMAND | NW_MF_STRING, 9, "Open again"));
  EXPECT_EQ(NWGetMenuItemID(m, 0), 9u);
  EXPECT_FALSE(NWModifyMenu(m, 5, NW_MF_BYCOMMAND | NW_MF_STRING, 9, "gone"));
  EXPECT_EQ(NWGetLastError(), (uint32_t)NW_ERROR_MENU_ITEM_NOT_FOUND);

  // RemoveMenu by position takes exactly that entry; the pop-up stays.
  EXPECT_TRUE(NWRemoveMenu(m, 2, NW_MF_BYPOSITION));
  EXPECT_EQ(NWGetMenuItemCount(m), 4);
  EXPECT_EQ(NWGetMenuItemID(m, 2), 6u);
  EXPECT_TRUE(NWIsMenu(sub));
  EXPECT_FALSE(NWRemoveMenu(m, 4, NW_MF_BYPOSITION));

  // InsertMenu puts the entry back before the one named, by position or by
  // command (into a cascade); one past the end appends, further fails.
  EXPECT_TRUE(NWInsertMenu(m, 2, NW_MF_BYPOSITION | NW_MF_POPUP, (uintptr_t)sub, "More"));
  EXPECT_EQ(NWGetSubMenu(m, 2), sub);
  EXPECT_EQ(NWGetMenuItemID(m, 3), 6u);
  EXPECT_TRUE(NWInsertMenu(m, 8, NW_MF_BYCOMMAND | NW_MF_STRING | NW_MF_GRAYED, 10, "Before deep"));
  EXPECT_EQ(NWGetMenuItemID(sub, 0), 10u);
  EXPECT_EQ(NWEnableMenuItem(m, 10, NW_MF_ENABLED), (int)NW_MF_GRAYED);
  EXPECT_TRUE(NWInsertMenu(m, 5, NW_MF_BYPOSITION | NW_MF_STRING, 11, "Last"));
  EXPECT_EQ(NWGetMenuItemID(m, 5), 11u);
  EXPECT_FALSE(NWInsertMenu(m, 7, NW_MF_BYPOSITION | NW_MF_STRING, 12, "Far"));
  EXPECT_FALSE(NWInsertMenu(m, 99, NW_MF_BYCOMMAND | NW_MF_STRING, 12, "Nowhere"));
  EXPECT_EQ(NWGetLastError(), (uint32_t)NW_ERROR_MENU_ITEM_NOT_FOUND);
  EXPECT_TRUE(NWRemoveMenu(m, 5, NW_MF_BYPOSITION));
  EXPECT_TRUE(NWRemoveMenu(m, 10, NW_MF_BYCOMMAND));
  EXPECT_TRUE(NWRemoveMenu(m, 2, NW_MF_BYPOSITION));
  EXPECT_EQ(NWGetMenuItemCount(m), 4);

  int32_t check = NWGetMenuCheckMarkDimensions();
  EXPECT_GT(NW_LOWORD(check), 0);
  EXPECT_GT(NW_HIWORD(check), 0);

  // DestroyMenu takes its pop-ups; a stale handle is a no-op.
  NWAppendMenu(m, NW_MF_POPUP, (uintptr_t)sub, "Again");
  EXPECT_TRUE(NWDestroyMenu(m));
  EXPECT_FALSE(NWIsMenu(sub));
  NWSetLastError(0);
  EXPECT_FALSE(NWDestroyMenu(m));
  EXPECT_EQ(NWGetLastError(), (uint32_t)NW_ERROR_INVALID_MENU_HANDLE);
  EXPECT_EQ(NWGetMenuItemCount(m), -1);
  EXPECT_FALSE(NWAppendMenu(m, NW_MF_STRING, 1, "x"));
  EXPECT_EQ(NWGetMenuItemID(sub, 0), (uint32_t)-1);
  NWHWND w = TopLevel(0, 0, 100, 100);
  EXPECT_EQ(NWTrackPopupMenuEx(m, 0, 10, 10, w, nullptr), 0);
  EXPECT_EQ(NWGetSystemMenu(w, 0), nullptr);
}

TEST_F(MenusTest, TheBarIsDrawnInTheReservedStripWithOwnerDrawnEntriesMeasuredOnce) {
  NWHWND w = WithBar();
  NWHMENU bar = NWGetMenu(w);
  ASSERT_NE(bar, nullptr);
  int cyMenu = NWGetSystemMetrics(NW_SM_CYMENU);
  NWRect cr, adj{0, 0, 0, 0};
  NWGetClientRect(w, &cr);
  EXPECT_EQ(cr.bottom, 200 - cyMenu);
  EXPECT_TRUE(NWAdjustWindowRectEx(&adj, NW_WS_POPUP, 1, 0));
  EXPECT_EQ(adj.bottom - adj.top, cyMenu);
  EXPECT_EQ(BarPixel(w, kBarW / 2, cyMenu / 2), kBlue);
  EXPECT_EQ(BarPixel(w, kBarW + kBarW / 2, cyMenu / 2), kBlue);
  EXPECT_EQ(BarPixel(w, 2 * kBarW + 10, cyMenu / 2), 0xd4d0c8u) << "the rest of the strip";

  int64_t draws = NWTestCounter(NW_COUNT_MENUBAR_DRAWS);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(NWDrawMenuBar(w));
  EXPECT_EQ(NWTestCounter(NW_COUNT_MENUBAR_DRAWS) - draws, 3);
  EXPECT_EQ(Count(NW_WM_MEASUREITEM), 0) << "measured when first shown only";
  const Seen* d = Last(NW_WM_DRAWITEM);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->hwnd, w);

  // A new entry is measured once when it first shows, with its item data.
  static uintptr_t measuredData;
  auto draw = handler;
  handler = [draw](NWHWND h, uint32_t m, NWWPARAM wp, NWLPARAM l, NWLRESULT* r) {
    if (m == NW_WM_MEASUREITEM) {
      EXPECT_EQ(((NWMeasureItemStruct*)l)->CtlType, (uint32_t)NW_ODT_MENU);
      measuredData = ((NWMeasureItemStruct*)l)->itemData;
    }
    return draw(h, m, wp, l, r);
  };
  NWAppendMenu(bar, NW_MF_OWNERDRAW | NW_MF_GRAYED, 40, (const char*)0x4321);
  NWDrawMenuBar(w);
  NWDrawMenuBar(w);
  EXPECT_EQ(Count(NW_WM_MEASUREITEM), 1);
  EXPECT_EQ(measuredData, 0x4321u);
  EXPECT_EQ(BarPixel(w, 2 * kBarW + 10, cyMenu / 2), kBlue);

  // Taking the menu away gives the strip back to the client.
  EXPECT_TRUE(NWSetMenu(w, nullptr));
  NWGetClientRect(w, &cr);
  EXPECT_EQ(cr.bottom, 200);
  EXPECT_FALSE(NWDrawMenuBar(w));
  NWDestroyMenu(bar);
}

TEST_F(MenusTest, TheMouseOpensSwitchesCascadesAndChoosesFromTheBar) {
  NWHMENU file, cascade;
  NWHWND w = WithBar(&file, &cascade);
  NWHWND edit = Child(w, "edit", "typed", 0, 10, 10, 100, 20, 3);
  NWSetFocus(edit);
  NWTestPumpUntilIdle(1000);
  static int depthAtFirstSelect;
  depthAtFirstSelect = -1;
  auto draw = handler;
  handler = [draw](NWHWND h, uint32_t m, NWWPARAM wp, NWLPARAM l, NWLRESULT* r) {
    if (m == NW_WM_MENUSELECT && depthAtFirstSelect < 0) depthAtFirstSelect = NWTestMenuDepth();
    return draw(h, m, wp, l, r);
  };
  idle = [&](int s) {
    switch (s) {
      case 0: {
        // File's pull-down below its entry, unfocused, the edit keeps focus.
        ASSERT_EQ(NWTestMenuDepth(), 1);
        NWHWND pull = NWTestMenuWindow(0);
        NWRect pr, wr;
        NWGetWindowRect(pull, &pr);
        NWGetWindowRect(w, &wr);
        EXPECT_EQ(pr.left, wr.left);
        EXPECT_EQ(pr.top, wr.top + NWGetSystemMetrics(NW_SM_CYMENU));
        EXPECT_TRUE(NWGetWindowLong(pull, NW_GWL_EXSTYLE) & NW_WS_EX_NOACTIVATE);
        EXPECT_EQ(NWGetFocus(), edit);
        NWPoint p = Row(0, 0);
        NWTestMouseMove(p.x, p.y);
        break;
      }
      case 1: {
        // Its owner-drawn entries are on the screen, the one under the
        // pointer selected.
        NWPoint p = Row(0, 0), q = Row(0, 1);
        EXPECT_EQ(NWTestScreenPixel(p.x, p.y), kRed);
        EXPECT_EQ(NWTestScreenPixel(q.x, q.y), kBlue);
        NWPoint e = BarEntry(w, 1);
        NWTestMouseMove(e.x, e.y);
        break;
      }
      case 2: {
        // Edit's pull-down, below its own entry. (The window may take the
        // memory of File's, so only its place tells them apart.)
        ASSERT_EQ(NWTestMenuDepth(), 1);
        NWRect pr, wr;
        NWGetWindowRect(NWTestMenuWindow(0), &pr);
        NWGetWindowRect(w, &wr);
        EXPECT_EQ(pr.left, wr.left + kBarW) << "moving along the bar switches pull-downs";
        NWPoint e = BarEntry(w, 0);
        NWTestMouseMove(e.x, e.y);
        break;
      }
      case 3: {
        NWPoint p = Row(0, 2);
        NWTestMouseMove(p.x, p.y);
        break;
      }
      case 4: {
        // The cascade opens beside its entry.
        ASSERT_EQ(NWTestMenuDepth(), 2);
        NWRect a, b;
        NWGetWindowRect(NWTestMenuWindow(0), &a);
        NWGetWindowRect(NWTestMenuWindow(1), &b);
        EXPECT_GE(b.left, a.right - 4);
        NWPoint p = Row(1, 1);
        NWTestClick(p.x, p.y);
        break;
      }
      default:
        ADD_FAILURE() << "the menu stayed open";
        NWTestKey(NW_VK_ESCAPE, 1);
    }
  };
  NWPoint e = BarEntry(w, 0);
  NWTestClick(e.x, e.y);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(depthAtFirstSelect, 0) << "WM_MENUSELECT comes before the pull-down";
  uintptr_t id = 0;
  EXPECT_EQ(Commands(&id), 1);
  EXPECT_EQ(id, 22u);
  NothingLeftOpen();
  EXPECT_EQ(NWGetFocus(), edit);
  char text[16];
  NWGetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "typed");
}

TEST_F(MenusTest, OwnerDrawnEntriesAreDrawnWithTheirStatesAtEachChange) {
  NWHWND w = TopLevel(100, 100, 300, 200, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHMENU m = OwnerDrawn(3, 60);
  NWCheckMenuItem(m, 61, NW_MF_CHECKED);
  NWEnableMenuItem(m, 62, NW_MF_GRAYED);
  NWTestPumpUntilIdle(100);
  // The state each entry was last drawn with.
  static uint32_t last[3];
  static int draws;
  draws = 0;
  auto draw = handler;
  handler = [draw](NWHWND h, uint32_t msg, NWWPARAM wp, NWLPARAM l, NWLRESULT* r) {
    if (msg == NW_WM_DRAWITEM) {
      auto* di = (NWDrawItemStruct*)l;
      EXPECT_EQ(di->CtlType, (uint32_t)NW_ODT_MENU);
      EXPECT_EQ(di->itemData, 1000 + di->itemID);
      last[di->itemID - 60] = di->itemState, ++draws;
    }
    return draw(h, msg, wp, l, r);
  };
  const uint32_t sel = NW_ODS_SELECTED, gray = NW_ODS_GRAYED, check = NW_ODS_CHECKED;
  idle = [&](int s) {
    struct Case {
      uint32_t states[3];
    } cases[] = {{{0, check, gray}}, {{sel, check, gray}}, {{0, check | sel, gray}}, {{0, sel, gray}}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(last[i], cases[s].states[i]) << s << " entry " << i;
    int before = draws;
    if (s == 0) NWTestKey(NW_VK_DOWN, 1);
    if (s == 1) NWTestKey(NW_VK_DOWN, 1);
    if (s == 2) {
      NWCheckMenuItem(m, 61, NW_MF_UNCHECKED);
      EXPECT_EQ(draws, before + 1) << "only the changed entry is drawn again";
      for (int i = 0; i < 3; ++i) EXPECT_EQ(last[i], cases[3].states[i]) << "unchecked, entry " << i;
      NWTestKey(NW_VK_ESCAPE, 1);
    }
  };
  NWTrackPopupMenuEx(m, 0, 200, 200, w, nullptr);
  EXPECT_EQ(step, 3);
}

TEST_F(MenusTest, GrayedDisabledAndSeparatorEntriesCannotBeChosenAndAClickOutsideCloses) {
  NWHWND w = TopLevel(100, 100, 300, 200, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHMENU m = NWCreatePopupMenu();
  NWAppendMenu(m, NW_MF_OWNERDRAW | NW_MF_GRAYED, 1, nullptr);
  NWAppendMenu(m, NW_MF_OWNERDRAW | NW_MF_DISABLED, 2, nullptr);
  NWAppendMenu(m, NW_MF_SEPARATOR, 0, nullptr);
  NWAppendMenu(m, NW_MF_OWNERDRAW, 4, nullptr);
  NWTestPumpUntilIdle(100);
  seen.clear();
  idle = [&](int s) {
    if (s < 2) {
      NWPoint p = Row(0, s);  // the grayed, then the disabled entry
      NWTestClick(p.x, p.y);
    } else if (s == 2) {
      NWPoint o{0, 0};
      NWClientToScreen(NWTestMenuWindow(0), &o);
      NWTestClick(o.x + 10, o.y + 2 + 2 * kRowH + 3);  // the separator
    } else if (s == 3) {
      EXPECT_EQ(NWTestMenuDepth(), 1) << "still open";
      NWTestClick(700, 700);
    } else {
      ADD_FAILURE() << "a click outside did not close";
      NWTestKey(NW_VK_ESCAPE, 1);
    }
  };
  EXPECT_EQ(NWTrackPopupMenuEx(m, NW_TPM_LEFTBUTTON, 150, 150, w, nullptr), 0);
  uintptr_t id = 0;
  EXPECT_EQ(Commands(&id), 0);
  EXPECT_EQ(step, 4);
  NothingLeftOpen();
}

// A pull-down opened with the mouse and closed with Escape leaves only the
// bar selected: the person's next click elsewhere ends the menu and
// reaches the window it lands on, press and release.
TEST_F(MenusTest, AfterEscapeTheNextClickOutsideTheBarReachesItsWindow) {
  NWHWND w = WithBar();
  NWHWND other = TopLevel(500, 100, 200, 200, NW_WS_POPUP | NW_WS_VISIBLE);
  NWTestPumpUntilIdle(100);
  seen.clear();
  idle = [&](int s) {
    if (s == 0) {
      EXPECT_EQ(NWTestMenuDepth(), 1);
      NWTestKey(NW_VK_ESCAPE, 1);
      NWTestKey(NW_VK_ESCAPE, 0);
    } else if (s == 1) {
      EXPECT_EQ(NWTestMenuDepth(), 0) << "the pull-down closed, the bar still selected";
      NWTestClick(600, 150);
    } else {
      ADD_FAILURE() << "the click did not end the menu";
      NWTestKey(NW_VK_ESCAPE, 1);
    }
  };
  const NWPoint file = BarEntry(w, 0);
  NWTestClick(file.x, file.y);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(step, 2);
  NothingLeftOpen();
  EXPECT_EQ(Count(NW_WM_LBUTTONDOWN, other), 1) << "the click was lost";
  EXPECT_EQ(Count(NW_WM_LBUTTONUP, other), 1);
  const Seen* press = Last(NW_WM_LBUTTONDOWN);
  ASSERT_NE(press, nullptr);
  EXPECT_EQ(press->hwnd, other);
  EXPECT_EQ(NW_GET_X_LPARAM(press->lParam), 100);
  EXPECT_EQ(NW_GET_Y_LPARAM(press->lParam), 50);
}

TEST_F(MenusTest, KeysWalkTheBarThePullDownsAndTheCascades) {
  NWHWND w = WithBar();
  struct Key {
    uint32_t vk;
    int depth;  // open levels after the key
  };
  // Alt alone selects File; Right goes to Edit; Down opens; Left back to
  // File's (open); Down to the cascade entry; Right opens it; Left and
  // Escape close one level each; Down opens File again; Return chooses.
  const Key keys[] = {{NW_VK_RIGHT, 0},  {NW_VK_DOWN, 1},   {NW_VK_LEFT, 1}, {NW_VK_DOWN, 1},
                      {NW_VK_DOWN, 1},   {NW_VK_RIGHT, 2},  {NW_VK_LEFT, 1}, {NW_VK_RIGHT, 2},
                      {NW_VK_ESCAPE, 1}, {NW_VK_ESCAPE, 0}, {NW_VK_DOWN, 1}, {NW_VK_RETURN, 0}};
  idle = [&](int s) {
    if (s > 0 && s <= (int)(sizeof keys / sizeof keys[0])) {
      EXPECT_EQ(NWTestMenuDepth(), keys[s - 1].depth) << s;
    }
    if (s < (int)(sizeof keys / sizeof keys[0])) {
      NWTestKey((int)keys[s].vk, 1);
      NWTestKey((int)keys[s].vk, 0);
    } else {
      ADD_FAILURE() << "Return did not choose";
      NWTestKey(NW_VK_ESCAPE, 1);
    }
  };
  NWTestKey(NW_VK_MENU, 1);
  NWTestKey(NW_VK_MENU, 0);
  NWTestPumpUntilIdle(1000);
  uintptr_t id = 0;
  EXPECT_EQ(Commands(&id), 1);
  EXPECT_EQ(id, 11u) << "the first entry of File";
  NothingLeftOpen();

  // F10 selects the bar too; Escape leaves it.
  step = 0;
  seen.clear();
  idle = [&](int s) {
    if (s == 0) {
      EXPECT_EQ(BarPixel(w, kBarW / 2, 5), kRed) << "File selected";
    }
    NWTestKey(NW_VK_ESCAPE, 1);
  };
  NWTestKey(NW_VK_F10, 1);
  NWTestKey(NW_VK_F10, 0);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(step, 1);
  EXPECT_EQ(Commands(&id), 0);
  EXPECT_EQ(BarPixel(w, kBarW / 2, 5), kBlue);

  // Alt+F4 still closes the window.
  NWTestKey(NW_VK_MENU, 1);
  NWTestKey(NW_VK_F4, 1);
  NWTestKey(NW_VK_F4, 0);
  NWTestKey(NW_VK_MENU, 0);
  NWTestPumpUntilIdle(1000);
  EXPECT_FALSE(NWIsWindow(w));
  NothingLeftOpen();
}

TEST_F(MenusTest, ATypedCharacterAsksTheOwnerWhichEntryItChooses) {
  NWHWND w = TopLevel(100, 100, 300, 200, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHMENU m = OwnerDrawn(3, 50);
  static NWLRESULT answer;
  static NWWPARAM askedW;
  static NWLPARAM askedL;
  auto draw = handler;
  handler = [draw](NWHWND h, uint32_t msg, NWWPARAM wp, NWLPARAM l, NWLRESULT* r) {
    if (msg == NW_WM_MENUCHAR) {
      askedW = wp, askedL = l;
      *r = answer;
      return true;
    }
    return draw(h, msg, wp, l, r);
  };
  answer = 0;
  int64_t beeps = NWTestCounter(NW_COUNT_BEEPS);
  idle = [&](int s) {
    if (s == 0) {
      NWTestKey('Q', 1);
      NWTestKey('Q', 0);
    } else if (s == 1) {
      EXPECT_EQ(NWTestCounter(NW_COUNT_BEEPS) - beeps, 1);
      EXPECT_EQ(NWTestMenuDepth(), 1) << "kept open";
      EXPECT_EQ(NW_LOWORD(askedW), 'q');
      EXPECT_EQ((NWHMENU)askedL, m);
      answer = NW_MAKELONG(2, NW_MNC_EXECUTE);
      NWTestKey('C', 1);
      NWTestKey('C', 0);
    } else {
      ADD_FAILURE() << "the answer did not choose";
      NWTestKey(NW_VK_ESCAPE, 1);
    }
  };
  EXPECT_TRUE(NWTrackPopupMenuEx(m, NW_TPM_LEFTBUTTON, 120, 120, w, nullptr));
  uintptr_t id = 0;
  EXPECT_EQ(Commands(&id), 1);
  EXPECT_EQ(id, 52u);
  NothingLeftOpen();
}

TEST_F(MenusTest, TrackPopupMenuExIsModalAndChoosesWithTheKeys) {
  NWHWND w = TopLevel(100, 100, 300, 200, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHWND other = TopLevel(500, 100, 100, 100, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHMENU m = OwnerDrawn(3, 70);
  NWTestPumpUntilIdle(100);
  seen.clear();
  // Down, Down, Return: the second entry.
  NWTestKey(NW_VK_DOWN, 1);
  NWTestKey(NW_VK_DOWN, 1);
  NWTestKey(NW_VK_RETURN, 1);
  EXPECT_TRUE(NWTrackPopupMenuEx(m, NW_TPM_RIGHTBUTTON, 200, 200, w, nullptr));
  uintptr_t id = 0;
  EXPECT_EQ(Commands(&id), 1);
  EXPECT_EQ(id, 71u);
  EXPECT_EQ(Count(NW_WM_COMMAND, w), 1);
  NothingLeftOpen();

  // Another window's timer fires while the menu is open; its keys then
  // close the menu with none chosen.
  seen.clear();
  step = 0;
  NWSetTimer(other, 5, 10, nullptr);
  auto draw = handler;
  handler = [draw, other](NWHWND h, uint32_t msg, NWWPARAM wp, NWLPARAM l, NWLRESULT* r) {
    if (msg == NW_WM_TIMER && h == other) {
      EXPECT_EQ(NWTestMenuDepth(), 1);
      NWKillTimer(other, 5);
      NWTestKey(NW_VK_DOWN, 1);
      NWTestKey(NW_VK_ESCAPE, 1);
    }
    return draw(h, msg, wp, l, r);
  };
  idle = [&](int) { Advance(10); };
  EXPECT_EQ(NWTrackPopupMenuEx(m, NW_TPM_LEFTBUTTON, 200, 200, w, nullptr), 0);
  EXPECT_EQ(Count(NW_WM_TIMER, other), 1);
  EXPECT_EQ(Commands(&id), 0);
  NothingLeftOpen();

  // TPM_RETURNCMD answers the identifier and sends nothing.
  seen.clear();
  idle = nullptr;
  NWTestKey(NW_VK_UP, 1);
  NWTestKey(NW_VK_RETURN, 1);
  EXPECT_EQ(NWTrackPopupMenuEx(m, NW_TPM_RETURNCMD, 200, 200, w, nullptr), 72);
  EXPECT_EQ(Commands(&id), 0);

  // An empty menu returns at once.
  NWHMENU empty = NWCreatePopupMenu();
  idle = [&](int) { ADD_FAILURE() << "an empty menu opened"; };
  EXPECT_EQ(NWTrackPopupMenuEx(empty, 0, 200, 200, w, nullptr), 0);
  NothingLeftOpen();
}

TEST_F(MenusTest, AMenuDestroyedWhileOpenOrATrapInTheOwnerLeavesNothingOpen) {
  NWHWND w = TopLevel(100, 100, 300, 200, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHMENU m = OwnerDrawn(2, 90);
  NWHMENU sub = OwnerDrawn(2, 95);
  NWAppendMenu(m, NW_MF_POPUP | NW_MF_OWNERDRAW, (uintptr_t)sub, nullptr);
  idle = [&](int s) {
    if (s == 0) {
      NWPoint p = Row(0, 2);
      NWTestMouseMove(p.x, p.y);
    } else {
      EXPECT_EQ(NWTestMenuDepth(), 2);
      NWDestroyMenu(m);
    }
  };
  EXPECT_EQ(NWTrackPopupMenuEx(m, 0, 200, 200, w, nullptr), 0);
  EXPECT_FALSE(NWIsMenu(sub));
  NothingLeftOpen();

  // A trap unwinding out of the owner's drawing, called from the loop.
  struct Trap {};
  NWHMENU again = OwnerDrawn(2, 90);
  idle = [&](int) {
    NWPoint p = Row(0, 1);
    NWTestMouseMove(p.x, p.y);
  };
  auto draw = handler;
  handler = [draw](NWHWND h, uint32_t msg, NWWPARAM wp, NWLPARAM l, NWLRESULT* r) {
    if (msg == NW_WM_DRAWITEM && (((NWDrawItemStruct*)l)->itemState & NW_ODS_SELECTED)) throw Trap{};
    return draw(h, msg, wp, l, r);
  };
  EXPECT_THROW(NWTrackPopupMenuEx(again, 0, 200, 200, w, nullptr), Trap);
  NothingLeftOpen();
  // No modal state is left behind: the next menu runs.
  handler = draw;
  idle = nullptr;
  NWTestKey(NW_VK_DOWN, 1);
  NWTestKey(NW_VK_RETURN, 1);
  EXPECT_TRUE(NWTrackPopupMenuEx(again, 0, 200, 200, w, nullptr));
  NWDestroyMenu(again);
}

}  // namespace

}  // namespace menus_test
