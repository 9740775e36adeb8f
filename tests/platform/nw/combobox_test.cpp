// The combo box as a drop-down list: its closed height, the dropped list
// as an unfocused pop-up, and choosing by mouse and keys.
#include <stdexcept>
#include <string>

#include "nwfixture.h"

namespace combobox_test {

namespace {

using ComboBoxTest = NwTest;

// A top-level window holding one combo box with entries "choice 0" onwards. The rectangle in wr is
// a copy in screen coordinates, so a test that moves the combo must read it again before clicking
// by it.
struct Combo {
  NWHWND w = nullptr, combo = nullptr;
  NWRect wr{};
  explicit Combo(int count = 4) {
    w = NwTest::TopLevel(0, 0, 400, 400, NW_WS_POPUP | NW_WS_VISIBLE);
    // The height of 200 takes in the dropped list; the closed control is much lower, which is why
    // wr is read back instead of being computed from these numbers.
    combo = NWCreateWindowEx(
        NW_WS_EX_CLIENTEDGE, "COMBOBOX", "",
        NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_VSCROLL | NW_WS_TABSTOP | NW_CBS_DROPDOWNLIST | NW_CBS_HASSTRINGS, 20, 20,
        150, 200, w, (NWHMENU)(intptr_t)4, 0, nullptr);
    for (int i = 0; i < count; ++i) {
      std::string t = "choice " + std::to_string(i);
      NWSendMessage(combo, NW_CB_ADDSTRING, 0, (NWLPARAM)t.c_str());
    }
    // Messages from the creation are worked off before the rectangle is read and the record
    // cleared, so a test's record begins with its own actions.
    NWTestPumpUntilIdle(1000);
    NWGetWindowRect(combo, &wr);
    NwTest::seen.clear();
  }
  // The list is looked up without a parent because it is a pop-up of its own, not a child of the
  // combo. A closed list is still found while hidden, so callers also ask whether it is visible.
  NWHWND List() const { return NWTestFindWindow("ComboLBox", nullptr, -1, nullptr); }
  // Alt goes down before the key and up after it, so both the press and the release of the key
  // happen with Alt held. The events take effect in the pump at the end.
  void Key(int vk, bool alt = false) const {
    if (alt) NWTestKey(NW_VK_MENU, 1);
    NWTestKey(vk, 1);
    NWTestKey(vk, 0);
    if (alt) NWTestKey(NW_VK_MENU, 0);
    NWTestPumpUntilIdle(1000);
  }
};

// Picks this combo's WM_COMMAND messages out of the shared record and returns their notification
// codes in order of arrival. The record keeps growing, so a test clears it before the action it
// wants to judge.
std::vector<int> Notes(NWHWND combo) {
  std::vector<int> v;
  for (auto& s : NwTest::seen)
    if (s.msg == NW_WM_COMMAND && (NWHWND)s.lParam == combo) v.push_back(NW_HIWORD(s.wParam));
  return v;
}

TEST_F(ComboBoxTest, ItShowsOneLineAndDropsAnUnfocusedListBelowItself) {
  Combo c;
  int closed = c.wr.bottom - c.wr.top;
  EXPECT_LT(closed, 40);
  EXPECT_GT(closed, 10);
  // A new size with the list included keeps the closed height.
  NWMoveWindow(c.combo, 20, 30, 180, 300, 1);
  NWGetWindowRect(c.combo, &c.wr);
  EXPECT_EQ(c.wr.bottom - c.wr.top, closed);
  EXPECT_EQ(c.wr.right - c.wr.left, 180);
  NWTestPumpUntilIdle(1000);
  // Drops whatever the move and the pump recorded, so the notes checked below come from the click.
  seen.clear();

  NWTestClick(c.wr.left + 20, c.wr.top + 5);
  NWTestPumpUntilIdle(1000);
  NWHWND list = c.List();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(NWIsWindowVisible(list));
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_GETDROPPEDSTATE, 0, 0), 1);
  NWRect lr;
  NWGetWindowRect(list, &lr);
  EXPECT_EQ(lr.top, c.wr.bottom);
  EXPECT_EQ(lr.left, c.wr.left);
  EXPECT_EQ(NWGetFocus(), c.combo) << "the list takes no focus";
  EXPECT_EQ(NWGetActiveWindow(), c.w);
  EXPECT_EQ(NWGetWindow(c.w, NW_GW_HWNDFIRST), list) << "the list is on top";
  // Focus is reported before the drop, since the click first makes the combo the focused window.
  EXPECT_EQ(Notes(c.combo), (std::vector<int>{NW_CBN_SETFOCUS, NW_CBN_DROPDOWN}));

  // A click on the third entry chooses it and closes the list.
  seen.clear();
  int rowH = (int)NWSendMessage(list, NW_LB_GETITEMHEIGHT, 0, 0);
  // One pixel of border, two whole rows and half a row lead to the middle of entry 2. With rows of
  // 16 pixels that is 1 + 32 + 8 = 41 below the list's top.
  NWTestClick(lr.left + 20, lr.top + 1 + 2 * rowH + rowH / 2);
  NWTestPumpUntilIdle(1000);
  EXPECT_FALSE(NWIsWindowVisible(list));
  // The order is part of the check: the list is reported closed before the program hears of the
  // new choice.
  EXPECT_EQ(Notes(c.combo), (std::vector<int>{NW_CBN_CLOSEUP, NW_CBN_SELCHANGE}));
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_GETCURSEL, 0, 0), 2);
  char text[32];
  NWGetWindowText(c.combo, text, sizeof text);
  EXPECT_STREQ(text, "choice 2");
  EXPECT_EQ(NWGetCapture(), nullptr);

  // A click outside closes it without a change.
  Advance(1000);
  NWTestClick(c.wr.left + 20, c.wr.top + 5);
  NWTestPumpUntilIdle(1000);
  // The same handle is tested again: closing had hidden the list, not destroyed it.
  ASSERT_TRUE(NWIsWindowVisible(list));
  seen.clear();
  // Still inside the 400 x 400 parent, but right of the combo, whose right edge is at 200 after
  // the move.
  NWTestClick(350, 350);
  NWTestPumpUntilIdle(1000);
  EXPECT_FALSE(NWIsWindowVisible(list));
  EXPECT_EQ(Notes(c.combo), (std::vector<int>{NW_CBN_CLOSEUP}));
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(NWGetCapture(), nullptr);
}

TEST_F(ComboBoxTest, KeysChangeTheChoiceClosedAndAltDownDropsTheList) {
  Combo c;
  // Focus is set directly because a click would also drop the list, and the first part is about
  // keys on a closed combo.
  NWSetFocus(c.combo);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_SETCURSEL, 1, 0), 1);
  seen.clear();
  c.Key(NW_VK_DOWN);
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_GETCURSEL, 0, 0), 2);
  c.Key(NW_VK_UP);
  c.Key(NW_VK_UP);
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_GETCURSEL, 0, 0), 0);
  c.Key(NW_VK_UP);  // already first: no change
  // From entry 1 the keys lead to 2, 1 and 0, one note for each step; the fourth key finds no
  // earlier entry and adds none.
  EXPECT_EQ(Notes(c.combo), (std::vector<int>{NW_CBN_SELCHANGE, NW_CBN_SELCHANGE, NW_CBN_SELCHANGE}));
  c.Key(NW_VK_DOWN, true);
  ASSERT_TRUE(NWIsWindowVisible(c.List()));
  // While dropped the keys move in the list; Return takes its entry.
  seen.clear();
  // The list opens at entry 0, so two steps reach entry 2. The program hears nothing of them until
  // Return commits the choice.
  c.Key(NW_VK_DOWN);
  c.Key(NW_VK_DOWN);
  EXPECT_TRUE(Notes(c.combo).empty());
  c.Key(NW_VK_RETURN);
  EXPECT_FALSE(NWIsWindowVisible(c.List()));
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Notes(c.combo), (std::vector<int>{NW_CBN_CLOSEUP, NW_CBN_SELCHANGE}));

  // The contents.
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_SETCURSEL, 9, 0), NW_CB_ERR);
  // Index 9 is past the four entries: the call fails and also clears the selection, instead of
  // keeping entry 2.
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_GETCURSEL, 0, 0), NW_CB_ERR);
  NWSendMessage(c.combo, NW_CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_ADDSTRING, 0, (NWLPARAM) "only"), 0);
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_SETCURSEL, 0, 0), 0);
  char text[16];
  // The result is the length without the terminator, so the buffer needs one byte more than it
  // says.
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_GETLBTEXT, 0, (NWLPARAM)text), 4);
  EXPECT_STREQ(text, "only");
  char name[16];
  NWGetClassName(c.combo, name, sizeof name);
  // The window was created as "COMBOBOX"; class names match without regard to case and are
  // reported in the registered spelling.
  EXPECT_STREQ(name, "ComboBox");
  // Gone with its window, the list goes too.
  NWDestroyWindow(c.combo);
  EXPECT_EQ(c.List(), nullptr);
  // A message to the destroyed handle is answered with 0 rather than failing.
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboBoxTest, AnErrorInTheProgramsAnswerLeavesNoListOpenAndNoCapture) {
  Combo c;
  // Throws from inside the notification that a choice sends to the parent; returning false leaves
  // the other messages to their normal handling.
  handler = [](NWHWND, uint32_t m, NWWPARAM w, NWLPARAM, NWLRESULT*) -> bool {
    if (m == NW_WM_COMMAND && NW_HIWORD(w) == NW_CBN_SELCHANGE) throw std::runtime_error("trap");
    return false;
  };
  NWTestClick(c.wr.left + 20, c.wr.top + 5);
  NWTestPumpUntilIdle(1000);
  NWHWND list = c.List();
  ASSERT_TRUE(NWIsWindowVisible(list));
  NWRect lr;
  NWGetWindowRect(list, &lr);
  int rowH = (int)NWSendMessage(list, NW_LB_GETITEMHEIGHT, 0, 0);
  // The middle of entry 1: the border, one row and half a row.
  NWTestClick(lr.left + 20, lr.top + 1 + rowH + rowH / 2);
  // The click merely queues input. The notification is sent while the pump dispatches it, so the
  // exception comes out here, through the combo's own code, and the state is checked afterwards.
  EXPECT_THROW(NWTestPumpUntilIdle(1000), std::runtime_error);
  EXPECT_FALSE(NWIsWindowVisible(list));
  EXPECT_EQ(NWGetCapture(), nullptr);
  EXPECT_EQ(NWSendMessage(c.combo, NW_CB_GETDROPPEDSTATE, 0, 0), 0);
}

}  // namespace

}  // namespace combobox_test
