// The list box: its entries and answers, the three ways of selecting,
// scrolling by keys, wheel and inner bars, and redrawing turned off.
#include <string>

#include "nwfixture.h"

namespace listbox_test {

namespace {

using ListBoxTest = NwTest;

// A visible top-level window holding one list box with control id 9, filled with "entry 0", "entry
// 1" and so on. The window rectangle and row height are read once, after the pump, so a test that
// later resizes the list may go on using only the left and top of wr.
struct Box {
  NWHWND w = nullptr, list = nullptr;
  NWRect wr{};
  int h = 0;
  explicit Box(uint32_t style, int count = 5, int height = 200) {
    w = NwTest::TopLevel(0, 0, 400, 400, NW_WS_POPUP | NW_WS_VISIBLE);
    // NW_LBS_NOINTEGRALHEIGHT keeps the height exactly as asked, so the tests can work out
    // positions from it.
    list = NwTest::Child(w, "LISTBOX", "", NW_LBS_NOTIFY | NW_LBS_NOINTEGRALHEIGHT | style, 20, 20, 120, height, 9);
    for (int i = 0; i < count; ++i) {
      std::string t = "entry " + std::to_string(i);
      NWSendMessage(list, NW_LB_ADDSTRING, 0, (NWLPARAM)t.c_str());
    }
    NWTestPumpUntilIdle(1000);
    NWGetWindowRect(list, &wr);
    h = (int)NWSendMessage(list, NW_LB_GETITEMHEIGHT, 0, 0);
    // Messages from the set-up are dropped here, so Notes reports just what the test itself
    // causes.
    NwTest::seen.clear();
  }
  // A click on the middle of a row, with the modifier key held.
  void Click(int row, int key = 0) const {
    if (key) NWTestKey(key, 1);
    // The row counts from the top of the window, not from the first entry, so it equals an entry's
    // index only while the list is unscrolled. With rows of 16 pixels, row 2 is clicked 2 * 16 + 8
    // = 40 pixels down.
    NWTestClick(wr.left + 30, wr.top + row * h + h / 2);
    if (key) NWTestKey(key, 0);
    NWTestPumpUntilIdle(1000);
    NwTest::Advance(1000);  // no double click with the next one
  }
  // Reads the selected indices and checks that the separate count message agrees with them. The
  // buffer bounds this to 64 entries, and a negative answer becomes an empty vector instead of an
  // invalid range.
  std::vector<int> Selection() const {
    int buf[64];
    int n = (int)NWSendMessage(list, NW_LB_GETSELITEMS, 64, (NWLPARAM)buf);
    EXPECT_EQ(n, (int)NWSendMessage(list, NW_LB_GETSELCOUNT, 0, 0));
    return std::vector<int>(buf, buf + std::max(n, 0));
  }
};

// Picks this list's notification codes out of the recorded messages, in order of arrival. Nothing
// is removed from the record, so a test clears seen itself before it looks at a new step.
std::vector<int> Notes(NWHWND list) {
  std::vector<int> v;
  for (auto& s : NwTest::seen)
    if (s.msg == NW_WM_COMMAND && (NWHWND)s.lParam == list) {
      EXPECT_EQ(NW_LOWORD(s.wParam), 9);
      v.push_back(NW_HIWORD(s.wParam));
    }
  return v;
}

TEST_F(ListBoxTest, EntriesAnswerTheirIndexAndBadIndicesAnswerAnError) {
  Box b(0, 0);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_ADDSTRING, 0, (NWLPARAM) "a"), 0);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_ADDSTRING, 0, (NWLPARAM) "b"), 1);
  // Inserting at 0 pushes "a" and "b" to 1 and 2, which is why index 2 reads "b" below.
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_INSERTSTRING, 0, (NWLPARAM) "first"), 0);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETCOUNT, 0, 0), 3);
  char buf[32];
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETTEXT, 2, (NWLPARAM)buf), 1);
  EXPECT_STREQ(buf, "b");
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETTEXTLEN, 0, 0), 5);
  // With three entries, 3 is the first index past the end. The last two messages fail for another
  // reason: they belong to multiple selection, and this box has single selection.
  struct Case {
    uint32_t msg;
    NWWPARAM w;
    NWLPARAM l;
  } bad[] = {{NW_LB_GETTEXT, 3, (NWLPARAM)buf},
             {NW_LB_GETTEXTLEN, (NWWPARAM)-1, 0},
             {NW_LB_GETSEL, 7, 0},
             {NW_LB_DELETESTRING, 3, 0},
             {NW_LB_SETTOPINDEX, 3, 0},
             {NW_LB_INSERTSTRING, 9, (NWLPARAM) "x"},
             {NW_LB_SETCURSEL, 3, 0},
             {NW_LB_ADDSTRING, 0, 0},
             {NW_LB_GETSELCOUNT, 0, 0},
             {NW_LB_SETSEL, 1, 0}};
  for (const Case& c : bad) EXPECT_EQ(NWSendMessage(b.list, c.msg, c.w, c.l), NW_LB_ERR) << std::hex << c.msg;
  // The failed insert, add and delete must have left the entries as they were.
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_RESETCONTENT, 0, 0), 0);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETCURSEL, 0, 0), NW_LB_ERR);
  char name[16];
  NWGetClassName(b.list, name, sizeof name);
  EXPECT_STREQ(name, "ListBox");

  // A hundred thousand entries, redrawing off, then one paint.
  NWSendMessage(b.list, NW_WM_SETREDRAW, 0, 0);
  // ASSERT stops at the first wrong index, where EXPECT could report a hundred thousand failures.
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(NWSendMessage(b.list, NW_LB_ADDSTRING, 0, (NWLPARAM) "row"), i);
  NWSendMessage(b.list, NW_WM_SETREDRAW, 1, 0);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_SETTOPINDEX, 99990, 0), NW_LB_OKAY);
  // A lower bound is enough here, so the check also holds if the list stops early to keep its last
  // page full.
  EXPECT_GT(NWSendMessage(b.list, NW_LB_GETTOPINDEX, 0, 0), 99000);
  // A destroyed list answers nothing.
  NWDestroyWindow(b.list);
  // The list still held its entries when it was destroyed, so this 0 comes from the dead handle
  // and not from an empty list.
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, ASingleSelectionFollowsClicksAndShowsTheChosenRow) {
  Box b(0);
  uint32_t high = NWGetSysColor(NW_COLOR_HIGHLIGHT);
  // A system colour has red in its low byte, a pixel has it in bits 16 to 23, so the two outer
  // bytes trade places: 0xC08040 becomes 0x4080C0.
  uint32_t highPx = ((high & 0xff) << 16) | (high & 0xff00) | ((high >> 16) & 0xff);
  b.Click(2);
  // The click brings the focus first and changes the selection after it, and the order is part of
  // the check.
  EXPECT_EQ(Notes(b.list), (std::vector<int>{NW_LBN_SETFOCUS, NW_LBN_SELCHANGE}));
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETCURSEL, 0, 0), 2);
  // Column 110 of 120 lies near the right edge, away from the short text, so the sample is the
  // row's background.
  EXPECT_EQ(NWTestWindowPixel(b.list, 110, 2 * b.h + 2), highPx);
  EXPECT_NE(NWTestWindowPixel(b.list, 110, 1 * b.h + 2), highPx);
  // The same entry again is no change; a double click reports itself.
  seen.clear();
  // These clicks bypass Box::Click because it advances the clock after each one, which would keep
  // the two from pairing as a double click.
  NWTestClick(b.wr.left + 30, b.wr.top + 2 * b.h + 2);
  NWTestClick(b.wr.left + 30, b.wr.top + 2 * b.h + 2);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(Notes(b.list), (std::vector<int>{NW_LBN_DBLCLK}));
  // Index -1 clears the selection and still answers NW_LB_ERR, so the answer alone does not mean
  // that nothing happened.
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_SETCURSEL, (NWWPARAM)-1, 0), NW_LB_ERR);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETCURSEL, 0, 0), NW_LB_ERR);
  NWTestPumpUntilIdle(1000);
  EXPECT_NE(NWTestWindowPixel(b.list, 110, 2 * b.h + 2), highPx);
  // Keys move the selection and report it.
  seen.clear();
  NWTestKey(NW_VK_DOWN, 1);
  NWTestKey(NW_VK_DOWN, 0);
  NWTestKey(NW_VK_END, 1);
  NWTestKey(NW_VK_END, 0);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(Notes(b.list), (std::vector<int>{NW_LBN_SELCHANGE, NW_LBN_SELCHANGE}));
  // End lands on 4, the last of five. Its own change notice shows that Down had stopped on an
  // earlier entry.
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETCURSEL, 0, 0), 4);
}

TEST_F(ListBoxTest, ExtendedSelectionTakesCtrlAndShiftClicks) {
  Box b(NW_LBS_MULTIPLESEL | NW_LBS_EXTENDEDSEL, 6);
  b.Click(0);
  b.Click(2, NW_VK_CONTROL);
  EXPECT_EQ(b.Selection(), (std::vector<int>{0, 2}));
  // The Ctrl click made entry 2 the anchor, so Shift selects 2 to 4 and drops entry 0, which lies
  // outside the range.
  b.Click(4, NW_VK_SHIFT);
  EXPECT_EQ(b.Selection(), (std::vector<int>{2, 3, 4}));
  // Ctrl on a selected entry takes it out and leaves the others.
  b.Click(3, NW_VK_CONTROL);
  EXPECT_EQ(b.Selection(), (std::vector<int>{2, 4}));
  b.Click(1);
  EXPECT_EQ(b.Selection(), (std::vector<int>{1}));
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_SETSEL, 1, 5), NW_LB_OKAY);
  EXPECT_EQ(b.Selection(), (std::vector<int>{1, 5}));
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETSEL, 5, 0), 1);
  // Index -1 addresses all entries, here to deselect them.
  NWSendMessage(b.list, NW_LB_SETSEL, 0, -1);
  EXPECT_TRUE(b.Selection().empty());
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_SETCURSEL, 1, 0), NW_LB_ERR) << "single selection only";
  int n = 0;
  for (int c : Notes(b.list)) n += c == NW_LBN_SELCHANGE;
  // Five clicks give five notices; the selection changes made by message add none.
  EXPECT_EQ(n, 5);
}

TEST_F(ListBoxTest, KeysTheWheelAndTheInnerBarScrollTheEntries) {
  Box b(NW_WS_VSCROLL, 50, 0);
  // The row height is known only once the box exists, so the list is made with no height and then
  // sized to five rows. Its corner stays put, which keeps wr.left and wr.top valid.
  NWMoveWindow(b.list, 20, 20, 120, 5 * b.h, 1);
  NWTestPumpUntilIdle(1000);
  NWSetFocus(b.list);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETTOPINDEX, 0, 0), 0);
  for (int i = 0; i < 8; ++i) {
    NWTestKey(NW_VK_DOWN, 1);
    NWTestKey(NW_VK_DOWN, 0);
  }
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETCURSEL, 0, 0), 7);
  // The first Down selects entry 0, so eight presses reach 7. With five rows showing, the top must
  // be 7 - 5 + 1 = 3.
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETTOPINDEX, 0, 0), 3) << "the chosen entry on the last row";
  NWTestWheel(-(int)NW_WHEEL_DELTA);
  NWTestPumpUntilIdle(1000);
  // One wheel notch towards the user moves three lines, from 3 to 6.
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETTOPINDEX, 0, 0), 6);
  NWTestKey(NW_VK_NEXT, 1);
  NWTestKey(NW_VK_NEXT, 0);
  NWTestPumpUntilIdle(1000);
  // Page Down moves by a page less one row: 7 + 5 - 1 = 11.
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETCURSEL, 0, 0), 11);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_SETTOPINDEX, 20, 0), NW_LB_OKAY);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETTOPINDEX, 0, 0), 20);
  NWScrollInfo si{sizeof si, NW_SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(NWGetScrollInfo(b.list, NW_SB_VERT, &si));
  // The range is inclusive, so 50 entries end at 49; the page is the five visible rows and the
  // position is the top index.
  EXPECT_EQ(si.nMax, 49);
  EXPECT_EQ(si.nPage, 5u);
  EXPECT_EQ(si.nPos, 20);
  // The bar's lower arrow at the bottom right scrolls one line.
  NWTestClick(b.wr.left + 120 - 4, b.wr.top + 5 * b.h - 4);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWSendMessage(b.list, NW_LB_GETTOPINDEX, 0, 0), 21);
  EXPECT_EQ(NWGetScrollPos(b.list, NW_SB_VERT), 21);
  // A list that fits shows no bar.
  NWSendMessage(b.list, NW_LB_RESETCONTENT, 0, 0);
  NWTestPumpUntilIdle(1000);
  EXPECT_FALSE(NWIsWindowVisible(NWGetWindow(b.list, NW_GW_CHILD)));
}

TEST_F(ListBoxTest, ASidewaysExtentScrollsWithTheHorizontalBar) {
  Box b(NW_WS_HSCROLL, 3, 100);
  NWScrollInfo si{sizeof si, NW_SIF_ALL, 0, 0, 0, 0, 0};
  NWSendMessage(b.list, NW_LB_SETHORIZONTALEXTENT, 500, 0);
  NWTestPumpUntilIdle(1000);
  ASSERT_TRUE(NWGetScrollInfo(b.list, NW_SB_HORZ, &si));
  // Here the units are pixels: an extent of 500 ends at 499, and the page is the list's width.
  EXPECT_EQ(si.nMax, 499);
  EXPECT_EQ(si.nPage, 120u);
  int inkBefore = 0, inkAfter = 0;
  uint32_t white = 0xFFFFFF;
  // Counts the non-white pixels in the first ten columns of row 0. It must run before the click,
  // as the same count afterwards shows whether the text moved.
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < b.h; ++y) inkBefore += NWTestWindowPixel(b.list, x, y) != white;
  // The right arrow of the bar at the bottom.
  NWTestClick(b.wr.left + 120 - 4, b.wr.top + 100 - 4);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWGetScrollPos(b.list, NW_SB_HORZ), 8);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < b.h; ++y) inkAfter += NWTestWindowPixel(b.list, x, y) != white;
  EXPECT_NE(inkBefore, inkAfter) << "the text moved left";
}

TEST_F(ListBoxTest, RedrawingOffPaintsNothingAndIntegralHeightCutsToWholeRows) {
  Box b(0, 0);
  NWSendMessage(b.list, NW_WM_SETREDRAW, 0, 0);
  NWSendMessage(b.list, NW_LB_ADDSTRING, 0, (NWLPARAM) "WWWWWWWW");
  NWSendMessage(b.list, NW_LB_SETCURSEL, 0, 0);
  // Asks for a paint explicitly, so a white pixel below means that the painting was held back and
  // not merely never requested.
  NWInvalidateRect(b.list, nullptr, 1);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWTestWindowPixel(b.list, 60, b.h / 2), 0xFFFFFFu);
  NWSendMessage(b.list, NW_WM_SETREDRAW, 1, 0);
  NWTestPumpUntilIdle(1000);
  EXPECT_NE(NWTestWindowPixel(b.list, 60, b.h / 2), 0xFFFFFFu);

  NWRect cr;
  // Made without Box, which adds NW_LBS_NOINTEGRALHEIGHT to each list. The three spare pixels are
  // cut from this one and kept in the next.
  NWHWND cut = Child(b.w, "ListBox", "", 0, 200, 20, 100, 5 * b.h + 3, 3);
  NWGetClientRect(cut, &cr);
  EXPECT_EQ(cr.bottom, 5 * b.h);
  NWHWND kept = Child(b.w, "ListBox", "", NW_LBS_NOINTEGRALHEIGHT, 200, 200, 100, 5 * b.h + 3, 4);
  NWGetClientRect(kept, &cr);
  EXPECT_EQ(cr.bottom, 5 * b.h + 3);
}

}  // namespace

}  // namespace listbox_test
