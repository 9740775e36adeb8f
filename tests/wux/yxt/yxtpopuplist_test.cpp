/*
 * Drives a popup list of entries mostly through its key handler and checks focus, scrolling,
 * selection, naming and colours. Make opens a display and a window and creates the list; a test
 * then fills it with SetList or Add, pops it up, sends keys with Keys and reads the state back.
 * Where layout or queued events matter, Settle runs between the popup and the checks.
 */
#include <string>

#include "../win/pixfixture.h"
#include "base/xom/dispatcher.h"
#include "platform/nw/nwtest.h"
#include "wux/pixmapbutton.h"
#include "wux/scrollbar.h"
#include "wux/yxt/yxtpopuplist.h"

namespace yxtpopuplist_test {

namespace {

class PopupListTest : public PixmapTest {
 protected:
  // The callers end their arguments with their own wuxEnd, so the one added after args is a spare.
  template <class... A>
  YXTPopupGraphicList* Make(YXTGLButtonStyle style, A... args) {
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxXSize, 300,
                            wuxYSize, 200, wuxEnd);
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    return new YXTPopupGraphicList(window_, "Drop", style, args..., wuxEnd);
  }
  // Native messages come first, then the events they queued, then the native messages those events
  // caused in turn.
  void Settle() {
    NWTestPumpUntilIdle(1000);
    dispatcher_.DispatchLoop(EvLow);
    NWTestPumpUntilIdle(1000);
  }
  static void Keys(YXTPopupGraphicList* list, std::initializer_list<int> keys) {
    for (int key : keys) list->HandleKey(key);
  }
  XOMDispatcher dispatcher_;
};

const char* kTen = "a|b|c|d|e|f|g|h|i|j";

TEST_F(PopupListTest, TenEntriesInThreeRowsScrollByOneRow) {
  auto* list = Make(YXTGLNoButtons, YXTResColumns, 1, YXTResRows, 3, wuxEnd);
  list->SetList(wuxTokenString, kTen, wuxEnd);
  // The third argument is the entry to focus at the start; -3 stands for none, so the first Down
  // lands on entry 0.
  list->Popup(10, 10, -3);
  Settle();
  WUXScrollBar* bar = list->GetScrollBar();
  EXPECT_TRUE(bar->IsVisible());
  // The bar counts rows from 0, so ten rows end at 9, and its view length is one less than the
  // three rows shown.
  EXPECT_EQ(bar->GetMax(), 9);
  EXPECT_EQ(bar->GetViewLength(), 2);
  Keys(list, {WUXKeyDown, WUXKeyDown, WUXKeyDown});
  EXPECT_EQ(list->GetFocusedItem(), 2);
  EXPECT_EQ(list->GetFirstVisibleRow(), 0);
  Keys(list, {WUXKeyDown});
  EXPECT_EQ(list->GetFocusedItem(), 3);
  // Focus on row 3 does not fit in rows 0 to 2, so the view moves by just one row, to rows 1 to 3.
  EXPECT_EQ(list->GetFirstVisibleRow(), 1);
  EXPECT_EQ(bar->GetValue(), 1);
  // The first row's button went out of sight, the new one came in.
  EXPECT_FALSE(list->GetItem(0)->GetButton()->IsVisible());
  EXPECT_TRUE(list->GetItem(3)->GetButton()->IsVisible());
}

TEST_F(PopupListTest, OneSizeGivenFixesBothAndIsTraced) {
  // The message looked for at the end is a debug trace, so tracing is switched on before the list
  // exists.
  DebugMode = 1;
  auto* list = Make(YXTGLNoButtons, wuxYSize, 200, wuxEnd);
  list->SetList(wuxTokenString, "x|y", wuxEnd);
  list->Popup(0, 0, -3);
  Settle();
  EXPECT_EQ(list->GetXSize(), 200);
  EXPECT_EQ(list->GetYSize(), 200);
  EXPECT_NE(Traced().find("Setting x size to y size\n"), std::string::npos);
}

TEST_F(PopupListTest, SetListAppendsAndButtonsTakeTheSmallestFreeName) {
  auto* list = Make(YXTGLNoButtons, wuxEnd);
  // A name already taken in the pixmap is skipped, the ones below it used.
  new WUXPixmapButton(list->GetMainPixmap(), "PB-1", wuxEnd);
  list->SetList(wuxTokenString, "one|two", wuxEnd);
  list->SetList(wuxTokenString, "three", wuxEnd);
  ASSERT_EQ(list->GetCount(), 3);
  // Entries are found whatever the case of their letters, and the second SetList call continued
  // the numbering at 2.
  EXPECT_EQ(list->GetEntryIndex("THREE"), 2);
  EXPECT_STREQ(list->GetItem(0)->GetButton()->GetName(), "PB-0");
  EXPECT_STREQ(list->GetItem(1)->GetButton()->GetName(), "PB-2");
  EXPECT_STREQ(list->GetItem(2)->GetButton()->GetName(), "PB-3");
  EXPECT_STREQ(list->GetItem(2)->GetButton()->GetText(), "three");
}

TEST_F(PopupListTest, ChoosingSendsSelectEveryPopupAndClosing) {
  auto* list = Make(YXTGLNoButtons, wuxEnd);
  list->SetList(wuxTokenString, "a|b|c", wuxEnd);
  // Counting starts before the first popup. The second round picks the same entry again and must
  // still send its event, hence 2 in total.
  EventCopies seen(list, WUXSelectEvent::Code);
  for (int round = 0; round < 2; ++round) {
    list->Popup(0, 0, 1);
    EXPECT_TRUE(list->GetItem(1)->GetButton()->GetPressed());
    Keys(list, {WUXKeyReturn});
    EXPECT_EQ(list->GetPopupSelection(), 1);
    EXPECT_FALSE(list->IsShowing());
  }
  EXPECT_EQ(seen.events.size(), 2u);
  // Return with nothing focused and Escape both close without a choice.
  for (int key : {WUXKeyReturn, WUXKeyEscape}) {
    list->Popup(0, 0, -3);
    EXPECT_TRUE(list->IsShowing());
    Keys(list, {key});
    EXPECT_FALSE(list->IsShowing());
  }
  EXPECT_EQ(seen.events.size(), 2u);
}

TEST_F(PopupListTest, RightFromTheLastEntryByStyle) {
  struct Case {
    YXTGLButtonStyle style;
    // Indices below zero name the extra buttons: -1 is More and -2 is None. Without either, Right
    // wraps from entry 2 to entry 0; with both, More comes first.
    int expected;
  } cases[] = {{YXTGLNoButtons, 0}, {YXTGLNoneButton, -2}, {YXTGLMoreButton, -1}, {YXTGLBothButtons, -1}};
  for (const Case& c : cases) {
    auto* list = Make(c.style, wuxEnd);
    list->SetList(wuxTokenString, "a|b|c", wuxEnd);
    list->Popup(0, 0, 2);
    Keys(list, {WUXKeyRight});
    EXPECT_EQ(list->GetFocusedItem(), c.expected) << "style " << c.style;
    list->Popdown();
    // The list goes with its window, and the next pass of the loop makes a new pair.
    window_->DestroyNow();
    window_ = nullptr;
  }
}

TEST_F(PopupListTest, EmptyWhileShowingKeepsTheEntries) {
  auto* list = Make(YXTGLNoButtons, wuxEnd);
  list->SetList(wuxTokenString, "a|b", wuxEnd);
  list->Popup(0, 0, -3);
  // A list that is showing ignores Empty, so both entries are still counted; after Popdown the
  // same call clears them.
  list->Empty();
  EXPECT_EQ(list->GetCount(), 2);
  list->Popdown();
  list->Empty();
  EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(PopupListTest, FocusingAnEntryHighlightsItWithValueChanged) {
  auto* list = Make(YXTGLNoButtons, wuxEnd);
  list->SetList(wuxTokenString, "a|b", wuxEnd);
  list->Popup(0, 0, -3);
  // Registered after Popup, so that the count of 2 covers the two Down keys alone.
  EventCopies seen(list, WUXValueChangedEvent::Code);
  Keys(list, {WUXKeyDown, WUXKeyDown});
  EXPECT_EQ(list->GetHighligthItem(), list->GetItem(1));
  EXPECT_EQ(seen.events.size(), 2u);
}

TEST_F(PopupListTest, TextOnControlColourOneTakesControlColourTwo) {
  auto* list = Make(YXTGLNoButtons, wuxEnd);
  list->SetList(wuxTokenString, "a", wuxEnd);
  const XOMColor hover = display_->GetCtrlColor(1), plain(255, 255, 255);
  // Control colour 1 as background switches the text to control colour 2 to stay readable; with
  // other backgrounds, such as white here, the text goes back to the display's foreground.
  list->ChangeBackgroundColor(list->GetItem(0), &hover);
  WUXPixmapButton* button = list->GetItem(0)->GetButton();
  EXPECT_EQ(Rgb(button->GetForeground()), Rgb(display_->GetCtrlColor(2)));
  list->ChangeBackgroundColor(list->GetItem(0), &plain);
  EXPECT_EQ(Rgb(button->GetForeground()), Rgb(display_->GetForeground()));
}

TEST_F(PopupListTest, NoneAndMoreSensitivityFollowTheirButtons) {
  auto* list = Make(YXTGLBothButtons, wuxEnd);
  list->Add(10, 20, 30);
  EXPECT_EQ(list->IsEntrySensitive(-2), 0);  // no button before the first layout
  list->Popup(0, 0, -3);
  EXPECT_EQ(list->IsEntrySensitive(-2), 1);
  EXPECT_EQ(list->IsEntrySensitive(-1), 1);
  list->SetSensitive(-1, 0);
  EXPECT_EQ(list->IsEntrySensitive(-1), 0);
  // An index past the entries answers 0, just like an entry that is switched off.
  EXPECT_EQ(list->IsEntrySensitive(5), 0);
}

TEST(PopupColorText, ReadsOnlyThreeComponents) {
  XOMColor c(1, 1, 1);
  EXPECT_TRUE(YXTParseColorText("10|20|30", &c));
  EXPECT_EQ(c, XOMColor(10, 20, 30));
  // With two components the call fails and must leave the colour from the successful call
  // untouched.
  EXPECT_FALSE(YXTParseColorText("255|0", &c));
  EXPECT_EQ(c, XOMColor(10, 20, 30));
}

}  // namespace

}  // namespace yxtpopuplist_test
