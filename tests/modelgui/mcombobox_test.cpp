/*
 * Exercises the combo box and the file selector built on it by sending events to their button and
 * pop-up entries, then reading back text, selection, pixels and the events sent on. The recent
 * file names are static in MPopupMenuFileSelector and shared by its instances, so the fixture
 * clears them after each test. Answers for the file selector are queued before the event that
 * opens it, which lets the tests run without a user.
 */
#include "modelgui/mcombobox.h"

#include <gtest/gtest.h>

#include <string>

#include "../wux/yxt/panelfixture.h"
#include "gearkit/wpref.h"
#include "modelgui/mpopupfilesel.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/menu.h"

namespace mcombobox_test {

namespace {

class ComboTest : public PanelTest {
 protected:
  // The recent files would otherwise leak into the next test of this process, where one test
  // relies on an empty list. Events are drained before the base class takes the window down, and
  // tests that opened no window skip that step.
  void TearDown() override {
    MPopupMenuFileSelector::ClearRecentFiles();
    if (window_) Drain();
    PanelTest::TearDown();
  }
  // The event goes to the button rather than to the combo box, and Settle lets the handlers
  // finish, so a caller can fetch pop-up entries right afterwards.
  void Press(MComboBox* combo) {
    combo->GetButton()->SendEvent(new WUXButtonPressEvent(combo->GetButton()));
    Settle();
  }
};

TEST_F(ComboTest, FieldWidthsThresholdAndSeparators) {
  WUXWindow* w = OpenWindow();
  MComboBox wide(w, 100, 2), narrow(w, 50, 2);
  // The field gets what the button and gap leave: 100 - 14 - 2 = 84. For a width of 50 that would
  // be 34, but the field does not go below 60, so the narrow box becomes wider than asked.
  EXPECT_EQ(wide.GetTextField()->GetXSize(), 84);
  EXPECT_EQ(narrow.GetTextField()->GetXSize(), 60);
  EXPECT_EQ(wide.GetWidth(), 84 + 14 + 2);

  StringList one = AddStringToList(nullptr, "only");
  wide.SetPopupMenuList(one);
  // The list is destroyed straight after the call, so the combo box may not lean on the caller's
  // strings later on.
  DestroyStringList(one);
  EventCopies sent(&wide);
  Press(&wide);
  // With a single entry the press is passed on to the listeners of the combo box.
  EXPECT_EQ(sent.Of(WUXButtonPressEvent::Code).size(), 1u);

  StringList three = AddStringToList(AddStringToList(AddStringToList(nullptr, "a"), "SEPARATOR"), "c");
  wide.SetPopupMenuList(three);
  DestroyStringList(three);
  WUXElement* third = wide.GetPopupEntry(2);
  ASSERT_NE(third, nullptr);
  // A separator has no element of its own: asking for index 1 gives the entry before it. It still
  // takes up an index, so "c" is found and selected as 2, not 1.
  EXPECT_EQ(wide.GetPopupEntry(1), wide.GetPopupEntry(0));
  third->SendEvent(new WUXSelectEvent(third));
  Settle();
  EXPECT_EQ(wide.GetSelectedIndex(), 2);
  EXPECT_STREQ(wide.GetText(), "c");
  EXPECT_EQ(sent.Of(WUXSelectEvent::Code).size(), 1u);
}

TEST_F(ComboTest, TheButtonLooksPressedWhilePressedAndDarkWhenInsensitive) {
  WUXWindow* w = OpenWindow();
  MComboBox combo(w, 100, 2);
  Show();
  // Raised: light top-left edge and a black arrow; pressed: the edge dark;
  // insensitive: the arrow grey.
  WUXPixmap* button = combo.GetButton();
  EXPECT_EQ(Front(button, 0, 0), 0xFAFAFAu);
  EXPECT_EQ(Front(button, 6, 9), 0u);
  button->SendEvent(new WUXButtonPressEvent(button));
  Settle();
  EXPECT_EQ(Front(button, 0, 0), 0x787878u);
  button->SendEvent(new WUXButtonReleaseEvent(button));
  Settle();
  EXPECT_EQ(Front(button, 0, 0), 0xFAFAFAu);
  combo.SetSensitive(0);
  Settle();
  // Insensitivity reaches the text field as well as the button.
  EXPECT_EQ(combo.GetTextField()->IsSensitive(), 0);
  EXPECT_EQ(Front(button, 6, 9), 0x969696u);
}

TEST_F(ComboTest, RecentFilesMoveToTheFrontOnceAndLoadAtMostTwenty) {
  for (int i = 1; i <= 25; ++i)
    WPrefSet(("RecentPopupMenuFile-" + std::to_string(i)).c_str(), ("/data/f" + std::to_string(i)).c_str());
  LoadRecentPopupMenuFiles();
  // Twenty-five names are stored in the preferences, and loading stops at twenty.
  EXPECT_EQ(CountStringList(MPopupMenuFileSelector::GetRecentFiles()), 20);
  EXPECT_EQ(MPopupMenuFileSelector::GetShownCount(), 20);
  // Names are compared without regard to case, so this one replaces "/data/f3" instead of joining
  // it. The count stays at 20, and the stored preferences are rewritten in the new order.
  MPopupMenuFileSelector::AddRecentFilename("/DATA/F3");
  StringList list = MPopupMenuFileSelector::GetRecentFiles();
  EXPECT_STREQ(list[0], "/DATA/F3");
  EXPECT_EQ(CountStringList(list), 20);
  int threes = 0;
  for (int i = 0; list[i]; ++i) threes += strcasecmp(list[i], "/data/f3") == 0;
  EXPECT_EQ(threes, 1);
  EXPECT_STREQ(WPrefFetch("RecentPopupMenuFile-1"), "/DATA/F3");

  // The pop-up lists them, a separator and the way to browse.
  WUXWindow* w = OpenWindow();
  MPopupMenuFileSelector selector(w, 200, 1);
  StringList items = selector.GetComboBox()->GetItems();
  EXPECT_STREQ(items[0], "/DATA/F3");
  // The files take indices 0 to 19, which puts the separator at 20.
  EXPECT_STREQ(items[20], "SEPARATOR");
  EXPECT_STREQ(items[21], "Browse...");
}

TEST_F(ComboTest, AChosenDeletedFileWarnsOnlyWhenExistenceIsChecked) {
  // The name is listed without the file ever being created, which is what a deleted file looks
  // like to the selector.
  MPopupMenuFileSelector::AddRecentFilename(scratch_.file("gone.zyq").c_str());
  WUXWindow* w = OpenWindow();
  for (int check : {1, 0}) {
    MPopupMenuFileSelector selector(w, 200, check);
    int changed = 0;
    // The lambda captures nothing, so the counter travels as the user data pointer.
    selector.AddCallback(
        2201, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr, &changed);
    MComboBox* combo = selector.GetComboBox();
    Press(combo);
    WUXElement* first = combo->GetPopupEntry(0);
    // Without the program's display the warning is written to the standard
    // error, where the user of a headless run reads it.
    testing::internal::CaptureStderr();
    first->SendEvent(new WUXSelectEvent(first));
    Settle();
    const std::string warned = testing::internal::GetCapturedStderr();
    if (check) {
      EXPECT_NE(warned.find("File, " + scratch_.file("gone.zyq") + ",\ndoes not exist."), std::string::npos) << warned;
      // A refused file leaves no trace: no change is reported and the text stays empty.
      EXPECT_EQ(changed, 0);
      EXPECT_STREQ(selector.GetText(), "");
    } else {
      EXPECT_EQ(warned.find("does not exist"), std::string::npos);
      EXPECT_EQ(changed, 1);
      EXPECT_EQ(std::string(selector.GetText()), scratch_.file("gone.zyq"));
    }
  }
}

TEST_F(ComboTest, WithoutRecentFilesTheButtonOpensTheSelectorAndBrowseToo) {
  const std::string chosen = scratch_.file("chosen.zyq");
  WriteFile(chosen, "x");
  WUXWindow* w = OpenWindow();
  MPopupMenuFileSelector selector(w, 200, 1);
  int changed = 0;
  selector.AddCallback(
      2201, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr, &changed);
  // The file selector is made on first use.
  EXPECT_EQ(selector.GetFileSelector(), nullptr);
  MComboBox* combo = selector.GetComboBox();
  // The answer has to be queued before the event, since the selector takes it while the event is
  // being handled.
  WUXFileSelector::PushResponse(chosen.c_str());
  combo->GetButton()->SendEvent(new WUXButtonReleaseEvent(combo->GetButton()));
  Settle();
  ASSERT_NE(selector.GetFileSelector(), nullptr);
  EXPECT_EQ(std::string(selector.GetText()), chosen);
  EXPECT_EQ(changed, 1);

  // With a recent file listed, "Browse..." (the last entry) opens it.
  MPopupMenuFileSelector::AddRecentFilename("/elsewhere/old.zyq");
  Press(combo);
  StringList items = combo->GetItems();
  // One recent file, the separator and "Browse..." make three, so the file chosen through the
  // selector above was not added to the recent ones.
  ASSERT_EQ(CountStringList(items), 3);
  WUXFileSelector::PushResponse(chosen.c_str());
  // Clearing the field makes sure that the name found below comes from the second choice.
  combo->SetText("");
  WUXElement* browse = combo->GetPopupEntry(2);
  browse->SendEvent(new WUXSelectEvent(browse));
  Settle();
  EXPECT_EQ(std::string(selector.GetText()), chosen);
  EXPECT_EQ(changed, 2);
}

}  // namespace

}  // namespace mcombobox_test
