/*
 * Exercises the calls that keep older popup, event and element interfaces working on the current
 * toolkit. The popup tests start the layer in a fresh process and then read what the fixture
 * recorded: the dialogs shown, the elements made and the trace text. The event tests make events
 * from type numbers and pass them to the callback Seen, which notes its calls in gCalls and gSeen;
 * the test that uses these two resets them first. The element tests build a small tree under a
 * root without a parent and destroy it through that root.
 */
#include "gearkit/compat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gearkit/wuevents.h"
#include "legacyfixture.h"
#include "wux/parent.h"
#include "wux/scrollbar.h"

namespace compat_test {

namespace {

class Sender : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "Sender"; }
};

// The names come in child order, so comparing the whole list also fixes the order in which the
// window's children were added.
std::vector<std::string> ChildNames(const WUXParent* parent) {
  std::vector<std::string> names;
  for (int i = 0; i < parent->GetChildren().GetCount(); ++i) names.push_back(parent->GetChildren()[i]->GetName());
  return names;
}

TEST_F(LegacyTest, WarningsUseTheDialogUpToFourLinesElseTheirOwnWindow) {
  // Two things lead to the separate window: a fifth line, or a topic that is not null. An empty
  // topic is enough for the window, but only a topic with text adds HelpB.
  struct Case {
    const char* text;
    const char* topic;
    std::vector<std::string> window;  // none: the dialog was used
  } cases[] = {
      {"one\ntwo\nthree\nfour", nullptr, {}},
      {"one\ntwo\nthree\nfour\nfive", nullptr, {"OKB", "Line-1L", "Line-2L", "Line-3L", "Line-4L", "Line-5L"}},
      {"one", "", {"OKB", "Line-1L"}},
      {"one\ntwo", "warn.htm", {"OKB", "HelpB", "Line-1L", "Line-2L"}},
  };
  IN_FRESH_PROCESS([&] {
    StartLayer();
    for (const Case& c : cases) {
      // Both records gather over the whole process, so they are emptied for each case; otherwise
      // the count of one dialog and the lookup of Line-2L could find an earlier case's entries.
      Dialogs().clear();
      MadeElements().clear();
      EXPECT_EQ(PopupWarning(c.text, c.topic), 1) << c.text;
      auto* window = static_cast<WUXWindow*>(Find("PopupWarningW"));
      if (c.window.empty()) {
        ASSERT_EQ(Dialogs().size(), 1u);
        EXPECT_EQ(Dialogs()[0].type, 3);
        EXPECT_EQ(Dialogs()[0].title, "Warning");
        EXPECT_EQ(Dialogs()[0].text, c.text);
        EXPECT_EQ(Dialogs()[0].buttons, "OK");
        EXPECT_EQ(Dialogs()[0].defaultButton, 1);
        EXPECT_EQ(window, nullptr);
        continue;
      }
      EXPECT_TRUE(Dialogs().empty()) << c.text;
      ASSERT_NE(window, nullptr) << c.text;
      EXPECT_EQ(ChildNames(window), c.window) << c.text;
      EXPECT_TRUE(window->IsShowing());
      EXPECT_STREQ(Find("PopupWarningW|Line-1L")->GetText(), "one");
      // A one-line text has no second label, so this check is skipped for it. Otherwise the label
      // hangs from the one above, a quarter of the toolkit's spacing below it.
      if (const Made* second = MadeNamed("Line-2L")) {
        EXPECT_EQ(second->resources.GetPtr(wuxTopAttach, nullptr), Find("PopupWarningW|Line-1L"));
        EXPECT_EQ(second->resources.GetInt(wuxYOff, -1), WUGetSpacing() / 4);
      }
      // OK pops it down, and it goes.
      Press("PopupWarningW|OKB");
      EXPECT_EQ(Find("PopupWarningW"), nullptr) << c.text;
    }
  });
}

TEST_F(LegacyTest, MessageAndQuestionDialogs) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    // The capture has to exist before the popups, because the ignored help topic is reported only
    // in the trace.
    TraceCapture trace(1);
    PopupMessage("Saved.", "save.htm");
    PopupQuestion("Overwrite?", nullptr, nullptr, nullptr);
    // The leading "@@" of a label is not shown: the buttons read Yes and No. With null labels, as
    // in the call before, they are OK and Cancel.
    PopupQuestion("Keep?", "@@Yes", "@@No", nullptr);
    ASSERT_EQ(Dialogs().size(), 3u);
    EXPECT_EQ(Dialogs()[0].type, 1);
    EXPECT_EQ(Dialogs()[0].title, "Information");
    EXPECT_EQ(Dialogs()[0].buttons, "OK");
    EXPECT_EQ(Dialogs()[1].type, 2);
    EXPECT_EQ(Dialogs()[1].title, "Question");
    EXPECT_EQ(Dialogs()[1].buttons, "OK|Cancel");
    EXPECT_EQ(Dialogs()[1].defaultButton, 1);
    EXPECT_EQ(Dialogs()[2].buttons, "Yes|No");
    EXPECT_NE(trace.text().find("PopupMessage(Saved.,save.htm) - help ignored.\n"), std::string::npos);
  });
}

TEST(CompatEvents, OldTypeNumbersMakeTheirClasses) {
  // The numbers 17, 2, 0, 23 and -4 have no class of their own here, so they fall back to the
  // generic event, which still carries the number it was asked for.
  struct Case {
    int type;
    const char* className;
  } cases[] = {{1, "WCursorMoveEvent"},   {5, "WDataChangeEvent"},   {6, "WObjectDestroyEvent"},
               {12, "WRepaintEvent"},     {22, "WPopupEvent"},       {17, "GenericCompatEvent"},
               {2, "GenericCompatEvent"}, {0, "GenericCompatEvent"}, {23, "GenericCompatEvent"},
               {-4, "GenericCompatEvent"}};
  Sender sender;
  TraceCapture trace(1);
  for (const Case& c : cases) {
    trace.clear();
    // These events are never sent, so the test owns them and frees them itself.
    std::unique_ptr<XOMEvent> event(CreateCompatEvent(c.type, &sender));
    EXPECT_STREQ(event->GetClassName(), c.className) << c.type;
    EXPECT_EQ(event->GetCode(), c.type);
    EXPECT_EQ(event->GetSource(), &sender);
    const bool generic = std::string(c.className) == "GenericCompatEvent";
    // Comparing the two truths checks both directions: the generic event must leave exactly this
    // line in the trace, and an event with its own class must not.
    EXPECT_EQ(trace.text() == "CreateEvent(" + std::to_string(c.type) + ") - Using GenericCompatEvent\n", generic);
    if (generic) {
      // A copy has to keep the number too, since the generic class alone doesn't tell which type
      // was meant.
      std::unique_ptr<XOMEvent> copy(event->Duplicate());
      EXPECT_EQ(copy->GetCode(), c.type);
    }
  }
}

XOMEvObject* gSeen = nullptr;
int gCalls = 0;
void Seen(XOMEvent* event) {
  ++gCalls;
  // User data comes first and the source is the fallback, so the same callback serves registered
  // callbacks without user data and direct delivery to an object.
  gSeen = static_cast<XOMEvObject*>(event->GetUserData() ? event->GetUserData() : event->GetSource());
}

TEST(CompatEvents, SendAndDeliverReachTheCallbacksOfTheObject) {
  Sender object;
  gCalls = 0;
  AddCompatCallback(&object, WRecomputeEvent::Code, Seen, nullptr);
  // Type 4 reaches the callback registered under WRecomputeEvent::Code, so the old number and the
  // class's code must agree.
  SendCompatEvent(CreateCompatEvent(4, &object));
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(gSeen, &object);
  // The removal names EvImmediate although the add took no mode; the next send must then leave
  // gCalls at 1.
  RemoveCompatCallback(&object, WRecomputeEvent::Code, Seen, EvImmediate, nullptr);
  SendCompatEvent(CreateCompatEvent(4, &object));
  EXPECT_EQ(gCalls, 1);
  SendCompatEvent(CreateCompatEvent(4, nullptr));  // no sender: freed

  Sender other;
  gSeen = nullptr;
  // Nothing is registered on this object and the event has no sender: the callback is called
  // directly, and the object passed last is the one it sees.
  DeliverCompatEvent(Seen, CreateCompatEvent(8, nullptr), &other);
  EXPECT_EQ(gCalls, 2);
  EXPECT_EQ(gSeen, &other);
}

// An option menu of the toolkit, its items its children.
class OptionMenu : public WUXArea {
 public:
  explicit OptionMenu(WUXParent* parent) : WUXArea(parent, "ColourOM", wuxEnd) {}
  const char* GetClassName() const override { return "wuxOptionMenu"; }
};

TEST(CompatElements, OptionSensitivityGoesToTheLastMatchingItemOnly) {
  auto* root = new WUXArea(nullptr, "Root", wuxEnd);
  auto* menu = new OptionMenu(root);
  RecElement* items[] = {new RecElement(menu, "A"), new RecElement(menu, "B"), new RecElement(menu, "C")};
  items[0]->SetText("Red", 0);
  items[1]->SetText("RED", 0);
  items[2]->SetText("Blue", 0);
  // This label has the same text as an item but is not in a menu, which the later calls rely on.
  auto* label = new RecElement(root, "RedL");
  label->SetText("Red", 0);

  // Case is ignored, so "red" matches both "Red" and "RED"; only the later of them, item B, goes
  // insensitive, and the menu itself stays usable.
  SetOptionSensitive(menu, 0, "red");
  EXPECT_EQ(items[0]->IsSensitive(), 1);
  EXPECT_EQ(items[1]->IsSensitive(), 0);
  EXPECT_EQ(items[2]->IsSensitive(), 1);
  EXPECT_EQ(menu->IsSensitive(), 1);
  // A text that no item has changes nothing, so A and C are both still sensitive and the sum is 2.
  SetOptionSensitive(menu, 0, "Green");
  EXPECT_EQ(items[0]->IsSensitive() + items[2]->IsSensitive(), 2);
  // On an element that is no option menu a text does nothing; a null text means the element
  // itself.
  SetOptionSensitive(label, 0, "Red");
  EXPECT_EQ(label->IsSensitive(), 1);
  SetOptionSensitive(label, 0, nullptr);
  EXPECT_EQ(label->IsSensitive(), 0);
  root->DestroyNow();
}

TEST(CompatElements, ASliderValueIsClampedAndReportedOnlyWhenAsked) {
  auto* root = new WUXArea(nullptr, "Root", wuxEnd);
  auto* slider = new WUXSlider(root, "Level", wuxMin, 10.0, wuxMax, 0.0, wuxEnd);
  int changes = 0;
  // The lambda captures nothing and reaches the counter through the user data.
  slider->AddCallback(
      214, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr, &changes);
  // 12 is above the maximum and is brought down to 10. The last argument 0 keeps the callback
  // quiet; with 1 below it runs once.
  SetSliderValue(slider, 12, 0);
  EXPECT_EQ(slider->GetValue(), 10.0);
  EXPECT_EQ(changes, 0);
  SetSliderValue(slider, 2.5, 1);
  EXPECT_EQ(slider->GetValue(), 2.5);
  EXPECT_EQ(changes, 1);
  auto* label = new RecElement(root, "L");
  SetSliderValue(label, 3, 1);  // not a slider: nothing
  SetSliderValue(nullptr, 3, 1);
  root->DestroyNow();
}

}  // namespace

}  // namespace compat_test
