/*
 * Drives the class merge panel as a user would and checks what is left in the class list. The
 * panel is opened through the class table's MergeSelected or directly through Open, and its
 * buttons are pressed by sending them select events. Callbacks on the list record each merge and
 * deletion as a number, so the tests can compare the pairs and their order. Requests are followed
 * by Deliver, which runs the queued events before the results are read. The last test checks how
 * the table handles queued changes of the current class.
 */
#include "cv/classification/classmerge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../wux/win/pixfixture.h"
#include "base/low/debug.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/sessionevents.h"
#include "gearkit/wuevents.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/window.h"

namespace classmerge_test {
namespace {

class ClassMergeTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    OpenDisplay();
    list = new TYRNClassInfoList(nullptr, 0, nullptr);
    const char* names[] = {"Water", "Forest", "Grass", "Urban"};
    const int values[] = {2, 3, 5, 7};
    for (int i = 0; i < 4; ++i) list->AddClass(values[i], 0)->SetName(names[i], 0);
    // Both events share one callback; the user data decides which vector it fills.
    list->AddCallback(JClassMergeEvent::Code, CountCB, EvImmediate, nullptr, &merges);
    list->AddCallback(JClassDeletionEvent::Code, CountCB, EvImmediate, nullptr, &deletions);
  }
  // Runs even when SetUp returned early, hence the null checks. The table goes before the list it
  // shows, and window_ is cleared so that the base class finds no pointer to a destroyed window.
  void TearDown() override {
    if (table) table->DestroyNow();
    if (list) list->DestroyNow();
    Deliver();
    if (window_) window_->DestroyNow();
    window_ = nullptr;
    Deliver();
    PixmapTest::TearDown();
  }
  // Packs source and destination into one number: class 3 merged into 2 gives 3 * 1000 + 2 = 3002,
  // and a plain deletion of 3 gives 3000. An event without a class gives -1. The static cast
  // relies on the merge event being a kind of deletion event.
  static void CountCB(XOMEvent* e) {
    auto* seen = static_cast<std::vector<int>*>(e->GetUserData());
    auto* merge = dynamic_cast<JClassMergeEvent*>(e);
    TYRNClassInfo* c = static_cast<JClassDeletionEvent*>(e)->classInfo;
    seen->push_back(c ? c->GetValue() * 1000 + (merge && merge->otherClass ? merge->otherClass->GetValue() : 0) : -1);
  }
  static void Deliver() {
    XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
    XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
    XOMGetDispatcher()->DispatchLoop(EvLow);
  }
  // Keeps the given order, which decides the panel's default destination. With no values the list
  // is not touched, so an empty choice can be built even after the list is gone.
  XOMArray* Classes(std::initializer_list<int> values) {
    auto* a = new XOMArray();
    for (int v : values) a->Add(list->FindClass(v));
    return a;
  }
  static std::vector<int> Selected(TYRNYXTClassListTable* t) {
    XOMArray chosen;
    t->GetSelectedClasses(&chosen);
    std::vector<int> values;
    for (int i = 0; i < chosen.GetCount(); ++i) values.push_back(static_cast<TYRNClassInfo*>(chosen[i])->GetValue());
    // The classes belong to the list, so the array lets go of them before it goes out of scope.
    chosen.Empty();
    return values;
  }
  static std::vector<int> Rows(TYRNYXTClassListTable* t) {
    std::vector<int> values;
    for (int r = 0; r < t->GetRowCount(); ++r) values.push_back(t->GetRowClass(r)->GetValue());
    return values;
  }
  std::vector<int> Values() {
    std::vector<int> values;
    for (int i = 0; i < list->GetClassCount(); ++i) values.push_back(list->GetClass(i)->GetValue());
    return values;
  }
  // A failed assertion here returns only from Press, not from the calling test. The button may
  // close the panel during Deliver, so a panel pointer taken earlier must not be used afterwards.
  static void Press(const char* button) {
    JMSClassMerge* panel = JMSClassMerge::GetOpenPanel();
    ASSERT_NE(panel, nullptr);
    auto* element = dynamic_cast<WUXElement*>(panel->GetWindow()->FindElement(button));
    ASSERT_NE(element, nullptr) << button;
    element->SendEvent(new WUXSelectEvent(element));
    Deliver();
  }
  TYRNClassInfoList* list = nullptr;
  TYRNYXTClassListTable* table = nullptr;
  std::vector<int> merges, deletions;
};

// The class list table's Merge: the rows selected there are the sources
// and the first of them the destination until the user picks another.
TEST_F(ClassMergeTest, SelectedSourcesMergeIntoTheDestination) {
  window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  table = new TYRNYXTClassListTable(window_, "ClassTable", wuxXOff, 0, wuxYOff, 0, wuxXSize, 500, wuxYSize, 200);
  table->SetClassList(list);
  table->HighlightClass(list->FindClass(3), 1, 1);
  // The 0 adds class 5 to the selection; a 1 there, as in the call before, replaces what was
  // selected.
  table->HighlightClass(list->FindClass(5), 0, 1);
  table->MergeSelected();
  Deliver();
  JMSClassMerge* panel = JMSClassMerge::GetOpenPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->GetWindow()->GetName(), "MergeW");
  TYRNYXTClassListTable* sources = panel->GetSourceTable();
  TYRNYXTClassListTable* destination = panel->GetDestinationTable();
  EXPECT_STREQ(sources->GetName(), "MergeTable");
  EXPECT_STREQ(destination->GetName(), "DestTable");
  EXPECT_EQ(sources->GetColumns(), 4) << "Value, Name, Color, Description";
  EXPECT_EQ(Selected(sources), (std::vector<int>{3, 5}));
  EXPECT_EQ(Selected(destination), (std::vector<int>{3}));
  TYRNClassInfo* water = list->FindClass(2);
  destination->HighlightClass(water, 1, 1);
  Press("MergeB");
  EXPECT_EQ(Values(), (std::vector<int>{2, 7}));
  // Classes 3 and 5 each merge into 2 and are then reported as deleted, in source order. Class 7
  // was not selected and stays.
  EXPECT_EQ(merges, (std::vector<int>{3002, 5002}));
  EXPECT_EQ(deletions, (std::vector<int>{3000, 5000}));
  EXPECT_EQ(list->IsModified(), 1);
  EXPECT_EQ(Rows(table), (std::vector<int>{2, 7}));
  EXPECT_EQ(JMSClassMerge::GetOpenPanel(), nullptr) << "Merge closes the panel";
  EXPECT_STREQ(water->GetName(), "Water");
}

// A destination that is also among the sources stays; with no source the
// panel merges nothing and closes.
TEST_F(ClassMergeTest, TheDestinationAmongTheSourcesIsSkipped) {
  // The first class given, 2, becomes the destination while it is also a source, so only 3 is
  // merged and 2 is not deleted into itself.
  JMSClassMerge::Open(list, Classes({2, 3}));
  Deliver();
  ASSERT_NE(JMSClassMerge::GetOpenPanel(), nullptr);
  EXPECT_EQ(Selected(JMSClassMerge::GetOpenPanel()->GetDestinationTable()), (std::vector<int>{2}));
  Press("MergeB");
  EXPECT_EQ(Values(), (std::vector<int>{2, 5, 7}));
  EXPECT_EQ(merges, (std::vector<int>{3002}));

  JMSClassMerge::Open(list, new XOMArray());
  Deliver();
  // Highlighting null with replacement clears the selection, so there is surely no source when
  // Merge is pressed.
  JMSClassMerge::GetOpenPanel()->GetSourceTable()->HighlightClass(nullptr, 1, 0);
  Press("MergeB");
  EXPECT_EQ(Values(), (std::vector<int>{2, 5, 7}));
  EXPECT_EQ(JMSClassMerge::GetOpenPanel(), nullptr);
}

// Opening again while the panel shows reuses it with the new choice;
// Cancel and the list's destruction close it.
TEST_F(ClassMergeTest, ReopeningReplacesTheChoiceAndTheListClosesIt) {
  JMSClassMerge::Open(list, Classes({3}));
  Deliver();
  JMSClassMerge* panel = JMSClassMerge::GetOpenPanel();
  ASSERT_NE(panel, nullptr);
  JMSClassMerge::Open(list, Classes({5, 7}));
  Deliver();
  EXPECT_EQ(JMSClassMerge::GetOpenPanel(), panel);
  EXPECT_EQ(Selected(panel->GetSourceTable()), (std::vector<int>{5, 7}));
  EXPECT_EQ(Selected(panel->GetDestinationTable()), (std::vector<int>{5}));
  Press("CancelB");
  EXPECT_EQ(JMSClassMerge::GetOpenPanel(), nullptr);
  EXPECT_EQ(Values(), (std::vector<int>{2, 3, 5, 7}));

  JMSClassMerge::Open(list, Classes({3}));
  Deliver();
  ASSERT_NE(JMSClassMerge::GetOpenPanel(), nullptr);
  list->DestroyNow();
  // TearDown must not destroy the list again. The next check comes before Deliver on purpose: the
  // panel has to be closed by the destruction itself, not by a later event.
  list = nullptr;
  EXPECT_EQ(JMSClassMerge::GetOpenPanel(), nullptr);
  Deliver();
  // Without a list there is no panel.
  JMSClassMerge::Open(nullptr, Classes({}));
  Deliver();
  EXPECT_EQ(JMSClassMerge::GetOpenPanel(), nullptr);
}

// A burst of current-class changes is handled once by the table.
TEST_F(ClassMergeTest, QueuedCurrentClassChangesHighlightOnce) {
  window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  table = new TYRNYXTClassListTable(window_, "ClassTable", wuxXOff, 0, wuxYOff, 0, wuxXSize, 500, wuxYSize, 200);
  table->SetClassList(list);
  table->SetFollowCurrent(1);
  // Events left from the setup are run now, so they do not enter the count.
  Deliver();
  // Static, because the handler lambda captures nothing; the assignment resets it when the test is
  // repeated in one process.
  static int handled = 0;
  handled = 0;
  DebugHandler former = InstallDebugHandler([](const char* text) {
    if (std::strstr(text, "CurrentClassChange")) ++handled;
  });
  const int mode = DebugMode;
  DebugMode = 2;
  // All three changes are made before one Deliver, so they wait together. The table must answer
  // once and end on the last class, 7.
  for (int v : {3, 5, 7}) list->SetCurrentClass(list->FindClass(v));
  Deliver();
  // The debug mode and handler are shared by the whole process, so both are restored before the
  // checks.
  DebugMode = mode;
  InstallDebugHandler(former);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(Selected(table), (std::vector<int>{7}));
}

}  // namespace
}  // namespace classmerge_test
