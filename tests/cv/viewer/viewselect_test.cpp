// The two-list chooser on the headless screen: Add All, rows picked in the
// upper list and rows removed from the lower one, as a person selects them.
#include "cv/viewer/viewselect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browserprogram.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/window.h"

namespace viewselect_test {

// The list is an array of C strings ended by a null pointer, and a null array counts as no rows.
// The texts are copied, so the result stays valid when the list changes later.
std::vector<std::string> Rows(const WUXList* list) {
  std::vector<std::string> rows;
  for (char** r = list->GetList(); r && *r; ++r) rows.push_back(*r);
  return rows;
}

// Adding returns the list to go on with, so the result must be assigned back each time; the first
// call starts from null. The caller destroys the list.
StringList Items(std::initializer_list<const char*> items) {
  StringList list = nullptr;
  for (const char* item : items) list = AddStringToList(list, item);
  return list;
}

// The chooser in a window of the started program, on three files.
struct Chooser {
  Chooser() {
    window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "ChooserW", wuxEnd);
    chooser = new WViewSelect(window, "Available Files:         ");
    StringList items = Items({"a.zyq", "b.zyq", "c.zyq"});
    chooser->SetAvailable(items);
    // The list is destroyed straight away, so the rows read later must not depend on it.
    DestroyStringList(items);
    // The cast picks the overload that takes an argument array, which a bare null would leave
    // ambiguous.
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    chooser->Layout(300, 300);
    programstart::Settle();
  }
  // The name is a path from the chooser's area, such as "ViewA|AddAllB" for a button inside a
  // named part.
  void Press(const char* name) {
    WUXElement* button = chooser->GetArea()->FindElement(name);
    ASSERT_NE(button, nullptr) << name;
    button->SendEvent(new WUXSelectEvent(button));
    programstart::Settle();
  }
  // A person selects the rows (in the order given) and lets go.
  void Pick(WUXList* list, std::vector<int> rows) {
    // The selection array ends with -1, so rows 2 and 0 are passed as 2, 0, -1. The vector is a
    // copy, which leaves the caller's rows alone.
    rows.push_back(-1);
    list->SetMultiSelection(rows.data(), 1, 1);
    programstart::Settle();
  }
  // Declared before the window and the chooser, so the program is running when the constructor
  // body creates them.
  browserprogram::Ops program;
  WUXWindow* window = nullptr;
  WViewSelect* chooser = nullptr;
};

TEST(ViewSelect, AddAllTwiceListsEveryItemTwiceAndClearAllEmptiesTheList) {
  IN_FRESH_PROCESS([] {
    Chooser c;
    WViewSelect* chooser = c.chooser;
    auto Press = [&](const char* name) { c.Press(name); };
    EXPECT_EQ(Rows(chooser->GetViewList()), (std::vector<std::string>{"a.zyq", "b.zyq", "c.zyq"}));
    // The second press appends the three items again: duplicates are kept, which gives six rows.
    Press("ViewA|AddAllB");
    Press("ViewA|AddAllB");
    EXPECT_EQ(Rows(chooser->GetSelectionList()),
              (std::vector<std::string>{"a.zyq", "b.zyq", "c.zyq", "a.zyq", "b.zyq", "c.zyq"}));
    EXPECT_EQ(CountStringList(chooser->GetSelected()), 6);
    Press("SelectionA|ClearAllB");
    EXPECT_TRUE(Rows(chooser->GetSelectionList()).empty());
    // After clearing, the selection is a null list and not merely one without entries.
    EXPECT_EQ(chooser->GetSelected(), nullptr);
  });
}

TEST(ViewSelect, PickedUpperRowsAreAppendedInListOrderAndPickedLowerRowsLeave) {
  IN_FRESH_PROCESS([] {
    Chooser c;
    WViewSelect* chooser = c.chooser;
    auto Pick = [&](WUXList* list, std::vector<int> rows) { c.Pick(list, rows); };
    // Row 2 is named before row 0, yet the result is a, c: items are appended in the order of the
    // upper list, not in the order of picking.
    Pick(chooser->GetViewList(), {2, 0});
    EXPECT_EQ(Rows(chooser->GetSelectionList()), (std::vector<std::string>{"a.zyq", "c.zyq"}));
    int* left = nullptr;
    chooser->GetViewList()->GetSelection(&left);
    // No selection may come back as a null array or as one that starts with -1, and both count as
    // empty here. The array belongs to the caller, who frees it.
    EXPECT_EQ(left ? left[0] : -1, -1) << "the upper list keeps no selection";
    free(left);
    // A later pick goes to the end, so b follows c although it stands before it in the upper list.
    Pick(chooser->GetViewList(), {1});
    EXPECT_EQ(Rows(chooser->GetSelectionList()), (std::vector<std::string>{"a.zyq", "c.zyq", "b.zyq"}));
    // Rows count within the lower list itself: row 1 of a, c, b is c.
    Pick(chooser->GetSelectionList(), {1});
    EXPECT_EQ(Rows(chooser->GetSelectionList()), (std::vector<std::string>{"a.zyq", "b.zyq"}));
    Pick(chooser->GetSelectionList(), {0, 1});
    EXPECT_TRUE(Rows(chooser->GetSelectionList()).empty()) << "every lower row selected empties it";
    EXPECT_EQ(CountStringList(chooser->GetSelected()), 0);
  });
}

// With no parent there are no widgets to build, so every call here must work on the stored items
// alone. Adding the same item twice gives a count of 2, as it does with the lists shown.
TEST(ViewSelectWithoutParent, KeepsItsItemsAndShowsNothing) {
  WViewSelect chooser(nullptr, "none");
  StringList items = Items({"x"});
  chooser.SetAvailable(items);
  chooser.AddSelected(items);
  chooser.AddSelected(items);
  chooser.Layout(100, 100);
  DestroyStringList(items);
  EXPECT_EQ(chooser.GetArea(), nullptr);
  EXPECT_EQ(CountStringList(chooser.GetSelected()), 2);
}

}  // namespace viewselect_test
