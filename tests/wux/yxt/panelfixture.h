// Panels of the composite widgets on the headless screen: a display and a
// window to put them in, the dialogs they show recorded and answered, and
// a dispatcher to run their queued events.
#pragma once

#include <string>
#include <vector>

#include "../win/pixfixture.h"
#include "base/low/stringlist.h"
#include "base/xom/dispatcher.h"
#include "platform/nw/nwtest.h"
#include "wux/button.h"

struct ShownDialog {
  int type;
  std::string title, text, buttons;
};

class PanelTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    gPanelTest = this;
    formerShower_ = WUXSetDialogShower(Record);
    // Action rows get plain buttons, as the program's factory gives them.
    formerButtons_ = WUXSetActionButtonFactory([](WUXWindow* w, const char* name, const WUXResList& list) {
      return static_cast<WUXElement*>(new WUXButton(w, name, list));
    });
  }
  void TearDown() override {
    WUXSetDialogShower(formerShower_);
    WUXSetActionButtonFactory(formerButtons_);
    gPanelTest = nullptr;
    PixmapTest::TearDown();
  }
  WUXWindow* OpenWindow(int w = 500, int h = 300) {
    OpenDisplay();
    if (!window_)
      window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxXSize, w,
                              wuxYSize, h, wuxEnd);
    return window_;
  }
  void Show() {
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    Settle();
  }
  void Settle() {
    NWTestPumpUntilIdle(1000);
    dispatcher_.DispatchLoop(EvLow);
    NWTestPumpUntilIdle(1000);
  }
  // Also the objects waiting for their deferred deletion.
  void Drain() {
    Settle();
    dispatcher_.DispatchLoop(EvAllButLowest);
  }
  static int Record(WUXDisplay*, WUXDialogType type, const char* title, char** lines, char** buttons, int) {
    ShownDialog d{type, title ? title : "", "", ""};
    for (char** l = lines; l && *l; ++l) d.text += (l == lines ? "" : "\n") + std::string(*l);
    for (char** b = buttons; b && *b; ++b) d.buttons += (b == buttons ? "" : "|") + std::string(*b);
    gPanelTest->dialogs_.push_back(d);
    const int answer = gPanelTest->answers_.empty() ? 1 : gPanelTest->answers_.front();
    if (!gPanelTest->answers_.empty()) gPanelTest->answers_.erase(gPanelTest->answers_.begin());
    return answer;
  }
  std::string LastText() const { return dialogs_.empty() ? std::string() : dialogs_.back().text; }

  XOMDispatcher dispatcher_;
  std::vector<ShownDialog> dialogs_;
  // The answers of the next dialogs, 1 for the first button, 0 the second.
  std::vector<int> answers_;
  WUXDialogShower formerShower_ = nullptr;
  WUXActionButtonFactory formerButtons_ = nullptr;
  static inline PanelTest* gPanelTest = nullptr;
};
