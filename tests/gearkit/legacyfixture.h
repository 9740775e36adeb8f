// What the legacy layer's tests share: stand-ins for the toolkit elements
// that do not exist yet (labels, text fields, text blocks, action buttons)
// and for the message box, and a window of the window layer whose messages
// run scripted user actions, so that the message loops of the layer's
// windows can be driven the way a user drives them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "../wux/win/winfixture.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/window.h"

// One element made through a stand-in factory, with its resource list.
struct Made {
  std::string name;
  WUXResList resources;
};

struct Dialog {
  int type;
  std::string title, text, buttons;
  int defaultButton;
};

inline std::vector<Made>& MadeElements() {
  static std::vector<Made> made;
  return made;
}

inline std::vector<Dialog>& Dialogs() {
  static std::vector<Dialog> dialogs;
  return dialogs;
}

// A plain element that keeps its text and its callbacks, as the real
// label, field and button will.
inline WUXElement* MakeStandIn(WUXParent* parent, const char* name, const WUXResList& resources) {
  MadeElements().push_back({name, resources});
  auto* element = new RecElement(parent, name);
  resources.SetupCallbacks(element);
  if (const char* text = static_cast<const char*>(resources.GetPtr(wuxText, nullptr))) element->SetText(text, 0);
  return element;
}

// A text block, like the toolkit's, starts empty whatever its list says.
inline WUXElement* MakeBlockStandIn(WUXParent* parent, const char* name, const WUXResList& resources) {
  MadeElements().push_back({name, resources});
  auto* element = new RecElement(parent, name);
  resources.SetupCallbacks(element);
  return element;
}

inline WUXElement* MakeButton(WUXWindow* window, const char* name, const WUXResList& resources) {
  return MakeStandIn(window, name, resources);
}

inline int ShowDialog(WUXDisplay*, WUXDialogType type, const char* title, char** lines, char** buttons,
                      int defaultButton) {
  auto join = [](char** list, const char* separator) {
    std::string joined;
    for (int i = 0; list && list[i]; ++i) joined += (i ? separator : "") + std::string(list[i]);
    return joined;
  };
  Dialogs().push_back({type, title ? title : "", join(lines, "\n"), join(buttons, "|"), defaultButton});
  return 1;
}

// The scripted user: each posted message runs the next action.
inline std::deque<std::function<void()>>& Script() {
  static std::deque<std::function<void()>> script;
  return script;
}

inline NWLRESULT ScriptProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  if (message != NW_WM_USER + 7) return NWDefWindowProc(hwnd, message, wParam, lParam);
  if (!Script().empty()) {
    auto step = Script().front();
    Script().pop_front();
    step();
  }
  return 0;
}

// The text of the field warning showing ("" for none), after pressing its
// OK button, which must close it.
inline std::string TakeFieldWarning() {
  WUXElement* label = WUGetPrimaryDisplay()->FindElement("ErrorWindowW|AreaA|LabelL");
  if (!label) return "";
  std::string text = label->GetText() ? label->GetText() : "";
  auto* window = static_cast<WUXWindow*>(WUGetPrimaryDisplay()->FindElement("ErrorWindowW"));
  EXPECT_STREQ(window->GetText(), "Warning");
  EXPECT_TRUE(window->IsShowing());
  WUGetPrimaryDisplay()->FindElement("ErrorWindowW|OkB")->SendEvent(new WUXSelectEvent);
  WUDispatchEvents(0);
  EXPECT_EQ(WUGetPrimaryDisplay()->FindElement("ErrorWindowW"), nullptr);
  return text;
}

// A new headless screen with the toolkit's native layer, a scratch working
// folder and the stand-ins installed. LegacyLayerInit is the test's to call,
// in a process of its own.
class LegacyTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    if (IsSkipped()) return;
    MadeElements().clear();
    Dialogs().clear();
    Script().clear();
    formerFactories_ = WUSetElementFactories(&kStandIns);
    formerButtons_ = WUXSetActionButtonFactory(MakeButton);
    formerShower_ = WUXSetDialogShower(ShowDialog);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    WUSetElementFactories(formerFactories_);
    WUXSetActionButtonFactory(formerButtons_);
    WUXSetDialogShower(formerShower_);
    WinTest::TearDown();
  }

  // Starts the layer as the program does, with the native windows. The
  // preferences are read and written in the scratch folder only.
  static void StartLayer(std::vector<const char*> args = {}) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    setenv("HOME", here, 1);
    args.insert(args.begin(), "brisel");
    args.push_back(nullptr);
    WuxWinMain(NWGetModuleHandle(), static_cast<int>(args.size()) - 1, const_cast<char**>(args.data()));
    // The native layer brings its own message box: the recorded dialogs
    // stay the test's.
    WUXSetDialogShower(ShowDialog);
    LegacyLayerInit(static_cast<int>(args.size()) - 1, const_cast<char**>(args.data()), "brisel");
  }

  // Queues the actions, one window message each.
  static void Post(std::vector<std::function<void()>> steps) {
    static NWHWND driver = nullptr;
    if (!driver) {
      NWWndClass wc{};
      wc.lpfnWndProc = ScriptProc;
      wc.hInstance = NWGetModuleHandle();
      wc.lpszClassName = "LegacyScript";
      NWRegisterClass(&wc);
      driver = NWCreateWindowEx(0, "LegacyScript", "", 0, 0, 0, 1, 1, nullptr, nullptr, NWGetModuleHandle(), nullptr);
    }
    for (auto& step : steps) {
      Script().push_back(step);
      NWPostMessage(driver, NW_WM_USER + 7, 0, 0);
    }
  }

  // "Window|Element" on the primary display.
  static WUXElement* Find(const char* path) { return WUGetPrimaryDisplay()->FindElement(path); }
  static void Press(const char* path) {
    WUXElement* button = Find(path);
    ASSERT_NE(button, nullptr) << path;
    button->SendEvent(new WUXSelectEvent);
  }
  static const Made* MadeNamed(const std::string& name) {
    for (const Made& m : MadeElements())
      if (m.name == name) return &m;
    return nullptr;
  }

 private:
  static inline const WUElementFactories kStandIns = {MakeStandIn, nullptr, MakeStandIn, MakeStandIn, MakeBlockStandIn};
  const WUElementFactories* formerFactories_ = nullptr;
  WUXActionButtonFactory formerButtons_ = nullptr;
  WUXDialogShower formerShower_ = nullptr;
};
