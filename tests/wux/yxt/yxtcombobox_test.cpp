/*
 * Checks the combo box as a user meets it: choosing from the drop list, typing into the field,
 * moving with the arrow keys and looking at the drawn text. Each test builds a shown combo box,
 * acts on it, and compares its selection, text and list size with the events it sent. Settle must
 * run between an action and a check of its queued effects or its pixels. Pixels are read from the
 * text pixmap's back buffer.
 */
#include <string>

#include "../win/pixfixture.h"
#include "base/xom/dispatcher.h"
#include "platform/nw/nwtest.h"
#include "wux/button.h"
#include "wux/pixmapbutton.h"
#include "wux/pixmapeditor.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtpopuplist.h"

namespace yxtcombobox_test {

namespace {

class ComboTest : public PixmapTest {
 protected:
  // Opens the display and a 300 by 200 window, puts the combo box in it and shows both before
  // returning. The extra arguments continue the combo box's own resource list, so the caller must
  // end them with wuxEnd. T lets a test build a derived combo box in the same setting.
  template <class T = YXTComboBox, class... A>
  T* Make(A... args) {
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxXSize, 300,
                            wuxYSize, 200, wuxEnd);
    auto* combo = new T(window_, "Combo", wuxXOff, 5, wuxYOff, 5, wuxXSize, 120, wuxYSize, 22, args...);
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    Settle();
    return combo;
  }
  // Pumping the platform's messages can queue events, and dispatching those can cause new messages
  // such as repaints, so a second pump follows the dispatch.
  void Settle() {
    NWTestPumpUntilIdle(1000);
    dispatcher_.DispatchLoop(EvLow);
    NWTestPumpUntilIdle(1000);
  }
  // Types the text over the whole field and ends with Return.
  void Type(YXTComboBox* combo, const char* text) {
    // Editing must be started first, as the editor is taken from the combo box right after. A
    // failed ASSERT here leaves only this helper, not the calling test.
    combo->StartEditing();
    ASSERT_NE(combo->GetEditor(), nullptr);
    combo->GetEditor()->SetText(text, 0);
    // This event goes straight to the editor instead of through SendEvent, so it stays ours and is
    // deleted after the call.
    auto* key = new WUXKeyPressEvent(combo->GetTextPixmap());
    key->key = WUXKeyReturn;
    combo->GetEditor()->ProcessMouseOrKeyEvent(key);
    delete key;
    Settle();
  }
  XOMDispatcher dispatcher_;
};

TEST_F(ComboTest, WithoutEntriesTheDropButtonIsInsensitive) {
  auto* combo = Make(wuxEnd);
  EXPECT_FALSE(combo->GetDropButton()->IsSensitive());
  // Called directly, past the insensitive button, to show that an empty list refuses to open by
  // itself.
  combo->ButtonPressed();
  EXPECT_FALSE(combo->GetDropList()->IsShowing());
  // Filling the list also chooses its first entry, which is why the text reads "one" without a
  // selection being made.
  combo->SetList(0, wuxTokenString, "one|two", wuxEnd);
  EXPECT_TRUE(combo->GetDropButton()->IsSensitive());
  EXPECT_STREQ(combo->GetText(), "one");
  combo->ButtonPressed();
  EXPECT_TRUE(combo->GetDropList()->IsShowing());
  combo->GetDropList()->Choose(1);
  Settle();
  EXPECT_STREQ(combo->GetText(), "two");
  EXPECT_FALSE(combo->GetDropButton()->GetPressed());
}

TEST_F(ComboTest, TextsAndInsertion) {
  auto* combo = Make(wuxTokenString, "Red|Green", wuxEnd);
  EventCopies seen(combo);
  // Entry 0 is already chosen, and its name in another case counts as no change, so no event
  // comes.
  combo->SetText("RED", 1);
  EXPECT_TRUE(seen.events.empty());
  // The match ignores case: "green" selects the existing entry 1 and the list stays at two. "Blue"
  // matches nothing and is appended as entry 2.
  combo->InsertString("green");
  EXPECT_EQ(combo->GetListSize(), 2);
  EXPECT_EQ(combo->GetSelection(), 1);
  combo->InsertString("Blue");
  EXPECT_EQ(combo->GetListSize(), 3);
  EXPECT_EQ(combo->GetSelection(), 2);
  EXPECT_TRUE(seen.events.empty());
}

// A typed text that matches an entry selects it. One that matches none is either appended and
// selected, with a value change but no new text event, or, when adding is off, kept as free text
// with selection -1 and both events.
TEST_F(ComboTest, TypedTexts) {
  struct Case {
    int add;
    const char* typed;
    int size, selection, newText, changed;
  } cases[] = {{0, "green", 2, 1, 1, 1}, {1, "Cyan", 3, 2, 0, 1}, {0, "Cyan", 2, -1, 1, 1}};
  for (const Case& c : cases) {
    auto* combo = Make(wuxTokenString, "Red|Green", YXTResEditable, 1, YXTResAddTypedText, c.add, wuxEnd);
    {
      EventCopies seen(combo);
      Type(combo, c.typed);
      EXPECT_EQ(combo->GetListSize(), c.size) << c.typed << c.add;
      EXPECT_EQ(combo->GetSelection(), c.selection) << c.typed << c.add;
      const auto entered = seen.Of(YXTNewTextEnteredEvent::Code);
      EXPECT_EQ(int(entered.size()), c.newText) << c.typed << c.add;
      if (c.add == 0 && c.selection < 0 && !entered.empty()) {
        EXPECT_STREQ(static_cast<const YXTNewTextEnteredEvent*>(entered[0])->GetText(), "Cyan");
      }
      EXPECT_EQ(int(seen.Of(WUXValueChangedEvent::Code).size()), c.changed) << c.typed << c.add;
    }
    // Each round builds its own window, so the old one goes first, after the block above has ended
    // the event copying. Clearing window_ leaves no pointer to a destroyed window.
    window_->DestroyNow();
    window_ = nullptr;
  }
}

TEST_F(ComboTest, ArrowsSkipInsensitiveEntriesAndWrap) {
  auto* combo = Make(wuxTokenString, "a|b|c|d", wuxEnd);
  combo->SetEntrySensitive(0, 3);
  // With nothing selected, Up starts from the end of the list; entry 3 is insensitive, so it lands
  // on 2.
  combo->SetSelection(-1, 0, 0);
  combo->HandleKey(WUXKeyUp, 0);
  EXPECT_EQ(combo->GetSelection(), 2) << "the last valid entry";
  combo->SetSelection(2, 0, 0);
  // Entry 3 is made sensitive again so that it can be the start: Down from the last entry wraps to
  // 0.
  combo->SetEntrySensitive(1, 3);
  combo->SetSelection(3, 0, 0);
  combo->HandleKey(WUXKeyDown, 0);
  EXPECT_EQ(combo->GetSelection(), 0);
}

TEST_F(ComboTest, TwentyFiveEntriesShowTenRows) {
  std::string list;
  // The separator goes before each entry but the first, giving "e0|e1" and so on up to e24.
  for (int i = 0; i < 25; ++i) list += (i ? "|e" : "e") + std::to_string(i);
  auto* combo = Make(wuxTokenString, list.c_str(), wuxEnd);
  EXPECT_EQ(combo->GetDropList()->GetNumRows(), 10);
}

TEST_F(ComboTest, InsensitiveTextIsGreyOnTheParentsBackground) {
  auto* combo = Make(wuxTokenString, "WWWW", wuxEnd);
  const XOMColor panel(200, 220, 240);
  window_->SetColor(nullptr, &panel);
  combo->SetSensitive(0);
  Settle();
  WUXPixmap* p = combo->GetTextPixmap();
  // The window's 200, 220, 240 written as 0xC8DCF0.
  const uint32_t back = 0xC8DCF0u;
  int ink = 0, black = 0;
  for (int y = 0; y < p->GetYSize(); ++y)
    for (int x = 0; x < p->GetXSize(); ++x) {
      ink += Back(p, x, y) != back;
      black += Back(p, x, y) == 0;
    }
  // A pixel near the top right corner, where the background must show.
  EXPECT_EQ(Back(p, p->GetXSize() - 2, 1), back);
  EXPECT_GT(ink, 4) << "the text is still drawn";
  EXPECT_EQ(black, 0) << "in grey, not black";
}

// Inside a plain area, which has no colour of its own, an insensitive
// combo shows the display's background rather than black.
TEST_F(ComboTest, InsensitiveInAPlainAreaShowsTheDisplaysBackground) {
  OpenDisplay();
  window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxXSize, 300,
                          wuxYSize, 200, wuxEnd);
  auto* area = new WUXArea(window_, "A", wuxEnd);
  auto* combo = new YXTComboBox(area, "Combo", wuxXOff, 5, wuxYOff, 5, wuxXSize, 120, wuxYSize, 22, wuxEnd);
  // Made insensitive before the window is shown, so the first painting is already in that state.
  combo->SetSensitive(0);
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  Settle();
  WUXPixmap* p = combo->GetTextPixmap();
  const uint32_t expected = Rgb(display_->GetBackground());
  // With a black display background the checks below could not tell the right colour from black.
  ASSERT_NE(expected, 0u);
  EXPECT_EQ(Back(p, p->GetXSize() - 2, 1), expected);
  EXPECT_EQ(Back(p, 1, p->GetYSize() - 2), expected);
}

TEST_F(ComboTest, HoveredItemTakesControlColourOne) {
  auto* combo = Make(wuxTokenString, "a|b", wuxEnd);
  combo->ButtonPressed();
  YXTPopupGraphicList* list = combo->GetDropList();
  list->HandleKey(WUXKeyDown);  // from the chosen entry 0 to 1
  Settle();
  EXPECT_EQ(Rgb(list->GetItem(1)->GetButton()->GetBackground()), Rgb(display_->GetCtrlColor(1)));
  // The entry left behind must not keep the colour, so that just the hovered one stands out.
  EXPECT_NE(Rgb(list->GetItem(0)->GetButton()->GetBackground()), Rgb(display_->GetCtrlColor(1)));
}

TEST_F(ComboTest, FilterShowsDescriptionsAndAnswersPatterns) {
  auto* combo = Make<YXTFilterComboBox>(wuxTokenString, "ASCII File (*.txt) *.txt|All *", wuxEnd);
  // An entry is split into a description and a pattern: the list shows "ASCII File (*.txt)" while
  // GetText answers the "*.txt" after it. A pattern that is in no entry comes back as it was set.
  EXPECT_STREQ(combo->GetOptionFromList(0), "ASCII File (*.txt)");
  EXPECT_STREQ(combo->GetText(), "*.txt");
  combo->SetText("*.dat", 0);
  EXPECT_STREQ(combo->GetText(), "*.dat");
}

}  // namespace

}  // namespace yxtcombobox_test
