/*
 * Checks lists and option menus for their size, their selection and the events they send, both
 * before and after they have a native control. Selections are made through the element, by a
 * simulated click or by a hand-sent notification, and are then read back from the element, the
 * native control or both. Two records are kept: an EventLog sees the events of the elements it
 * watches, while the fixture's hook sees those offered to a macro recorder. In both, 214 stands
 * for a change and 213 for a Select.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "widgetfixture.h"
#include "wux/list.h"
#include "wux/win/wincontrols.h"

namespace winlist_test {

namespace {

// The codes of the recordable events, as a macro recorder sees them.
std::vector<int>& Recorded() {
  // Static because the hook is a plain function without captures. The vector therefore outlives
  // each test, and SetUp() has to empty it.
  static std::vector<int> codes;
  return codes;
}

class ListTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    if (IsSkipped()) return;
    Recorded().clear();
    // The former hook is kept and put back in TearDown(), before the base class tears down, so
    // later events no longer land here. A skipped test installs nothing and so restores nothing.
    formerHook_ = InstallRecordableEventHook([](XOMEvent* e) { Recorded().push_back(e->GetCode()); });
  }
  void TearDown() override {
    if (!IsSkipped()) InstallRecordableEventHook(formerHook_);
    WidgetTest::TearDown();
  }
  // GetSelection() hands over an allocated array of indexes ended by -1, which the caller frees. A
  // pointer left null counts as no selection.
  static std::vector<int> Selected(WUXList* list) {
    int* out = nullptr;
    list->GetSelection(&out);
    std::vector<int> v;
    for (int i = 0; out && out[i] != -1; ++i) v.push_back(out[i]);
    std::free(out);
    return v;
  }

  XOMEventHook formerHook_ = nullptr;
};

TEST_F(ListTest, ListsSizeByLinesAndBars) {
  WUXList list(window_, "L", wuxHeightInChars, 5, wuxHasScrollBar, 3, wuxEnd);
  const int line = WINCharHeight(&list) + WINDisplayMetrics(&list)->tmExternalLeading;
  // With a line of 16, edges of 2, a scroll bar of 17 and borders of 1, five lines need 80 + 8 +
  // 17 + 2 = 107 pixels.
  EXPECT_EQ(list.GetYSize(), line * 5 + 4 * NWGetSystemMetrics(NW_SM_CYEDGE) + NWGetSystemMetrics(NW_SM_CYHSCROLL) +
                                 2 * NWGetSystemMetrics(NW_SM_CYBORDER));
  // With no entries and no width given, one average character is left between the bar and the
  // borders.
  EXPECT_EQ(list.GetXSize(),
            WINAveCharWidth(&list) + NWGetSystemMetrics(NW_SM_CXVSCROLL) + 2 * NWGetSystemMetrics(NW_SM_CXBORDER));
  // Unrealised, the out array holds the stored index alone.
  char* entries[] = {const_cast<char*>("a"), const_cast<char*>("b"), nullptr};
  // The initial text is matched without regard to case, so "B" selects entry 1, and GetText()
  // answers in the list's own spelling.
  WUXList chosen(window_, "C", wuxStringList, entries, wuxText, "B", wuxEnd);
  EXPECT_EQ(Selected(&chosen), std::vector<int>{1});
  EXPECT_STREQ(chosen.GetText(), "b");
}

TEST_F(ListTest, SelectionsFollowTheListStyle) {
  auto* single = new WUXList(window_, "S", wuxTokenString, "one|two|One|three", wuxHeightInChars, 4, wuxXOff, 0,
                             wuxYOff, 0, wuxEnd);
  auto* multi = new WUXList(window_, "M", wuxTokenString, "one|two|One|three", wuxListStyle, WUXLSMulti,
                            wuxHeightInChars, 4, wuxXOff, 100, wuxYOff, 0, wuxEnd);
  Show();
  EventLog log;
  log.Watch(single);
  log.Watch(multi);

  // The same strings in another case change nothing.
  single->SetList(1, wuxTokenString, "ONE|Two|one|THREE", wuxEnd);
  EXPECT_STREQ(single->GetList()[0], "one");
  EXPECT_TRUE(log.codes.empty());

  // Text listed twice: both in multiple mode, the later one in single mode.
  single->SetText("one", 0);
  multi->SetText("one", 0);
  EXPECT_EQ(Selected(single), std::vector<int>{2});
  EXPECT_EQ(Selected(multi), (std::vector<int>{0, 2}));

  // The same entry again: a multiple-selection list reports it each time.
  for (int i = 0; i < 2; ++i) {
    single->SetSelection(1, 1, 0);
    multi->SetSelection(1, 1, 0);
  }
  // One change comes from the single list, which ignores the repeat, and two from the multiple
  // one. All four calls send a Select. The SetText() calls above, made with 0, added nothing.
  EXPECT_EQ(log.Count(214), 3);
  EXPECT_EQ(log.Count(213), 4);

  // Several at once only in multiple mode.
  const int picks[] = {3, 0, -1};
  single->SetMultiSelection(picks, 1, 1);
  EXPECT_EQ(Selected(single), std::vector<int>{1});
  multi->SetMultiSelection(picks, 1, 0);
  EXPECT_EQ(Selected(multi), (std::vector<int>{0, 3}));
  EXPECT_EQ(multi->GetSelection(), 3);

  // Other strings: nothing selected any more.
  log.codes.clear();
  single->SetList(1, wuxTokenString, "red|green", wuxEnd);
  // Index 1 would still be valid in the new list, but a selection is not carried over to different
  // strings.
  EXPECT_EQ(single->GetSelection(), -1);
  EXPECT_EQ(Selected(single), std::vector<int>{});
  EXPECT_EQ(log.codes, std::vector<int>{214});
  EXPECT_EQ(NWSendMessage(Hwnd(single), NW_LB_GETCOUNT, 0, 0), 2);
}

TEST_F(ListTest, AUserClickSelectsAndIsRecorded) {
  auto* list = new WUXList(window_, "L", wuxTokenString, "first|second|third", wuxHeightInChars, 3, wuxXOff, 0, wuxYOff,
                           0, wuxWidthInChars, 10, wuxEnd);
  Show();
  EventLog log;
  log.Watch(list);
  NWRect item{};
  NWSendMessage(Hwnd(list), NW_LB_GETITEMRECT, 1, reinterpret_cast<NWLPARAM>(&item));
  NWPoint at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  // The item's rectangle is in the list's client coordinates, while the click needs screen
  // coordinates.
  NWClientToScreen(Hwnd(list), &at);
  NWTestClick(at.x, at.y);
  // The click is only queued until messages are pumped, so nothing can be checked before this.
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_STREQ(list->GetText(), "second");
  // The change comes before the Select, so a Select handler already finds the new selection.
  EXPECT_EQ(log.codes, (std::vector<int>{214, 213}));
  // The Select is recorded; the change it made is not.
  ASSERT_FALSE(Recorded().empty());
  EXPECT_EQ(Recorded().back(), 213);
  EXPECT_EQ(std::count(Recorded().begin(), Recorded().end(), 214), 0);
  // A double click also reports the double press.
  Command(list, NW_LBN_DBLCLK);
  EXPECT_EQ(log.Count(223), 1);
  // The double click hits the entry already selected, so no second change is reported.
  EXPECT_EQ(log.Count(214), 1);
  // A notification the list does not handle falls through to the default window procedure's
  // answer.
  EXPECT_EQ(Command(list, NW_LBN_SETFOCUS), NWDefWindowProc(NWGetParent(Hwnd(list)), NW_WM_COMMAND, 0, 0));
}

TEST_F(ListTest, LongAndEmptyListsWork) {
  // One slot more than there are entries: calloc leaves it null, and that ends the list.
  auto many = static_cast<StringList>(std::calloc(100001, sizeof(char*)));
  for (int i = 0; i < 100000; ++i) many[i] = strdup(("entry " + std::to_string(i)).c_str());
  auto* list = new WUXList(window_, "Many", wuxStringList, many, wuxHeightInChars, 4, wuxEnd);
  auto* none = new WUXList(window_, "None", wuxEnd);
  Show();
  EXPECT_EQ(NWSendMessage(Hwnd(list), NW_LB_GETCOUNT, 0, 0), 100000);
  list->SetSelection(99999, 0, 0);
  EXPECT_EQ(Selected(list), std::vector<int>{99999});
  // Selecting the last entry scrolls it into view; with four lines showing, the top one lies close
  // to the end.
  EXPECT_GT(list->GetFirstVisibleLine(), 99990);
  EXPECT_STREQ(none->GetText(), "");
  // An index outside the list is ignored, here 0 in a list with no entries.
  none->SetSelection(0, 1, 0);
  EXPECT_EQ(none->GetSelection(), -1);
  EXPECT_EQ(Selected(none), std::vector<int>{});
  DestroyStringList(many);
}

TEST_F(ListTest, OptionMenusChooseAmongTheirEntries) {
  auto* menu = new WUXOptionMenu(window_, "Kind", wuxTokenString, "Alpha|Beta|Gamma", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  auto* empty = new WUXOptionMenu(window_, "Empty", wuxXOff, 0, wuxYOff, 100, wuxEnd);
  // Each entry is a child element of the menu, named after the menu with its index counted from
  // zero, so 01 is the second.
  ASSERT_EQ(menu->GetNumChildren(), 3);
  EXPECT_STREQ(menu->GetChildren()[1]->GetName(), "Kind-01OI");
  // The first entry is chosen from the start, while a menu without entries answers with an empty
  // text.
  EXPECT_STREQ(menu->GetText(), "Alpha");
  int widest = 0, tallest = 0;
  for (const char* t : {"Alpha", "Beta", "Gamma"}) {
    int w = 0, h = 0;
    WINTextExtent(menu, 0, t, &w, &h);
    widest = std::max(widest, w);
    tallest = std::max(tallest, h);
  }
  const NWTextMetric* tm = WINDisplayMetrics(menu);
  // The widest entry sets the width and the tallest the height. With a widest of 40, a scroll bar
  // of 17 and a maximum character of 14, the width is 40 + 17 + 4 + 14 = 75.
  EXPECT_EQ(menu->GetXSize(), widest + NWGetSystemMetrics(NW_SM_CXVSCROLL) + 4 + tm->tmMaxCharWidth);
  EXPECT_EQ(menu->GetYSize(), static_cast<int>(tallest * 1.5) + 1);
  // An index of -1 is corrected to the first entry.
  EXPECT_EQ(menu->VerifySelection(-1), 0);
  EXPECT_STREQ(empty->GetText(), "");
  // The name is an allocated copy that the caller frees.
  char* name = menu->GetOptionItemName(2);
  EXPECT_STREQ(name, "Gamma");
  std::free(name);
  EXPECT_EQ(menu->GetOptionItemIndex("beta"), 1);

  Show();
  const int line = tm->tmHeight + tm->tmExternalLeading;
  auto* record = static_cast<WINWidgetRecord*>(menu->GetNativeRecord());
  // A combo box's native height includes its drop-down part, so the record asks for more than the
  // element's own height.
  EXPECT_EQ(record->requestedHeight, menu->GetYSize() + 4 * line);
  EXPECT_EQ(NWSendMessage(Hwnd(menu), NW_CB_GETCURSEL, 0, 0), 0);

  EventLog log;
  log.Watch(menu);
  // An insensitive entry cannot be chosen: the old one stays.
  menu->GetChildren()[2]->SetSensitive(0);
  // Setting the selection by message sends no notification, so the next line supplies the one a
  // user's choice would cause.
  NWSendMessage(Hwnd(menu), NW_CB_SETCURSEL, 2, 0);
  Command(menu, NW_CBN_SELCHANGE);
  EXPECT_EQ(menu->GetSelection(), 0);
  EXPECT_EQ(NWSendMessage(Hwnd(menu), NW_CB_GETCURSEL, 0, 0), 0);
  // The refused choice still sends a Select, but no change. The accepted one below sends the
  // change and then the Select.
  EXPECT_EQ(log.codes, std::vector<int>{213});
  NWSendMessage(Hwnd(menu), NW_CB_SETCURSEL, 1, 0);
  Command(menu, NW_CBN_SELCHANGE);
  EXPECT_STREQ(menu->GetText(), "Beta");
  EXPECT_EQ(log.codes, (std::vector<int>{213, 214, 213}));

  // New entries: the first is chosen and the box makes room for them.
  menu->SetList(1, wuxTokenString, "One|Two|Three", wuxEnd);
  EXPECT_STREQ(menu->GetText(), "One");
  EXPECT_EQ(record->requestedHeight, menu->GetYSize() + 5 * line);
  EXPECT_EQ(NWSendMessage(Hwnd(menu), NW_CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(log.Count(214), 2);
  // Equal strings in another case leave the menu as it is, so the count stays at 2.
  menu->SetList(1, wuxTokenString, "one|TWO|three", wuxEnd);
  EXPECT_EQ(log.Count(214), 2);
}

}  // namespace

}  // namespace winlist_test
