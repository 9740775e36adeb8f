// Stand-ins for the toolkit's file selector, list, label and action
// buttons, and a recorder of the dialogs a panel shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../wux/recording.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/panel.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/window.h"

// The file selector: its text is the chosen name; "other" is the test's
// to set. It sends what the real one sends (213, 210, 215).
class StandInSelector : public RecElement {
 public:
  StandInSelector(WUXParent* parent, const char* name) : RecElement(parent, name, 4) {}
  int usedOther = 0;
  int popups = 0;
  // What it was made with; texts copied, as the caller may free them.
  std::string title;
  std::string mask;
  std::string help;
  int helpCode = -1;
  int type = -1;
  int options[2] = {-1, -1};
};

// A list that keeps what it was last given.
class StandInList : public RecElement {
 public:
  StandInList(WUXParent* parent, const char* name) : RecElement(parent, name) {}
  std::vector<std::string> items;
};

struct PanelWidgets {
  static inline StandInSelector* lastSelector = nullptr;

  static WUXElement* Selector(WUXParent* parent, const char* name, const WUXResList& resources) {
    lastSelector = new StandInSelector(parent, name);
    auto text = [&](int key) {
      const char* value = static_cast<const char*>(resources.GetPtr(key, nullptr));
      return std::string(value ? value : "");
    };
    lastSelector->title = text(wuxTitle);
    lastSelector->mask = text(wuxFileMask);
    lastSelector->help = text(wuxCallbackData);
    lastSelector->helpCode = resources.GetInt(wuxCallbackCode, -1);
    lastSelector->type = resources.GetInt(wuxFileSelectorType, -1);
    lastSelector->options[0] = resources.GetInt(wuxShowDir, -1);
    lastSelector->options[1] = resources.GetInt(wuxShowOth, -1);
    resources.SetupCallbacks(lastSelector);
    return lastSelector;
  }
  static int UsedOther(WUXElement* selector) { return static_cast<StandInSelector*>(selector)->usedOther; }
  static void PopupSelector(WUXElement* selector, int) { ++static_cast<StandInSelector*>(selector)->popups; }
  static WUXElement* List(WUXParent* parent, const char* name, const WUXResList&) {
    return new StandInList(parent, name);
  }
  static void SetList(WUXElement* list, const StringList items) {
    auto* l = static_cast<StandInList*>(list);
    l->items.clear();
    for (int i = 0; items && items[i]; ++i) l->items.push_back(items[i]);
  }
  static WUXElement* Label(WUXParent* parent, const char* name, const WUXResList& resources) {
    auto* label = new RecElement(parent, name);
    label->SetText(static_cast<const char*>(resources.GetPtr(wuxText, const_cast<char*>(""))), 0);
    return label;
  }
  static WUXElement* Button(WUXWindow* window, const char* name, const WUXResList& resources) {
    auto* button = new RecElement(window, name);
    button->SetText(static_cast<const char*>(resources.GetPtr(wuxText, const_cast<char*>(""))), 0);
    resources.SetupCallbacks(button);
    return button;
  }
};

// One shown dialog: its title and its lines joined by "\n".
struct ShownDialog {
  std::string title;
  std::string text;
  std::string buttons;
};

class PanelTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // Question panels and their windows go through deferred deletion.
    WUEnsureDispatcher();
    display = MakeDisplay("Screen", 800, 600);
    static const PANWidgetFactories factories = {PanelWidgets::Selector, PanelWidgets::UsedOther,
                                                 PanelWidgets::PopupSelector, PanelWidgets::List,
                                                 PanelWidgets::SetList};
    formerFactories = PANSetWidgetFactories(&factories);
    static WUElementFactories elements = {};
    elements.label = PanelWidgets::Label;
    formerElements = WUSetElementFactories(&elements);
    formerButton = WUXSetActionButtonFactory(PanelWidgets::Button);
    formerShower = WUXSetDialogShower(ShowDialog);
    Dialogs().clear();
    Answer() = 1;
    PanelWidgets::lastSelector = nullptr;
  }
  void TearDown() override {
    Drain();
    WUXSetDialogShower(formerShower);
    WUXSetActionButtonFactory(formerButton);
    WUSetElementFactories(formerElements);
    PANSetWidgetFactories(formerFactories);
    display->DestroyNow();
    WUXWindow::CleanupDefaults();
  }
  static void Drain() {
    for (int i = 0; i < 1000 && gpoDispatcher->Dispatch(EvLow); ++i) {
    }
  }
  static std::vector<ShownDialog>& Dialogs() {
    static std::vector<ShownDialog> shown;
    return shown;
  }
  // 1 chooses the first button of the next dialogs.
  static int& Answer() {
    static int answer = 1;
    return answer;
  }
  static int ShowDialog(WUXDisplay*, WUXDialogType, const char* title, char** lines, char** buttons, int) {
    ShownDialog d{title ? title : "", "", ""};
    for (int i = 0; lines && lines[i]; ++i) d.text += (i ? "\n" : "") + std::string(lines[i]);
    for (int i = 0; buttons && buttons[i]; ++i) d.buttons += (i ? "|" : "") + std::string(buttons[i]);
    Dialogs().push_back(d);
    return Answer();
  }

  WUXDisplay* display = nullptr;
  const PANWidgetFactories* formerFactories = nullptr;
  const WUElementFactories* formerElements = nullptr;
  WUXActionButtonFactory formerButton = nullptr;
  WUXDialogShower formerShower = nullptr;
};

// Counts the events of one code that a source sends.
struct EventCount {
  int count = 0;
  EventCount(XOMEvObject* source, int code) { source->AddCallback(code, Count, EvImmediate, nullptr, this); }
  static void Count(XOMEvent* e) { ++static_cast<EventCount*>(e->GetUserData())->count; }
};
