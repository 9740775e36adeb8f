// Tool-button bars in a borderless window on the test screen, with a
// clock of the case's own for the delayed tips.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../win/pixfixture.h"
#include "base/xom/dispatcher.h"
#include "platform/clock/clock.h"
#include "platform/nw/nwtest.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

inline int64_t& BarTestMicros() {
  static int64_t micros = 0;
  return micros;
}

// Bars in a borderless window on the headless screen; the definitions
// are the case's and go after the window.
class BarTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    BarTestMicros() = int64_t{1000} * 1000000;
    formerClock_ = PLTInstallMonotonicSource([] { return BarTestMicros(); });
    clockInstalled_ = true;
  }
  void TearDown() override {
    if (window_) window_->DestroyNow();
    window_ = nullptr;
    for (YXTButconDefn* d : defns_) d->DestroyNow();
    // The former source may be null, the real clock.
    if (clockInstalled_) PLTInstallMonotonicSource(formerClock_);
    clockInstalled_ = false;
    // Removed buttons wait for deferred deletes, served one a round once
    // the queues are empty, before any idle wait; the window layer's own
    // messages would keep the rounds going, so they stop after 50 ms.
    dispatcher_.DispatchLoop(EvLow);
    const auto start = std::chrono::steady_clock::now();
    while (dispatcher_.Dispatch(EvAllButLowest) &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50)) {
    }
    PixmapTest::TearDown();
  }
  WUXWindow* Window(int width, int height, int tips = 1) {
    OpenDisplay();
    display_->SetShowToolTip(tips);
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxXSize, width, wuxYSize, height, wuxWindowStyle, 1,
                            wuxMargin, 0, wuxEnd);
    return window_;
  }
  // A definition with a 36 x 36 image: a plain button of 40 x 40.
  template <class... A>
  YXTButconDefn* Defn(const char* name, A... args) {
    image_ = std::make_unique<WUXImage>(36, 36, XOMColor(0, 0, 200));
    defns_.push_back(
        new YXTButconDefn(nullptr, name, wuxImage, new WUXImage(*image_), wuxHintText, "Tip", args..., wuxEnd));
    return defns_.back();
  }
  std::vector<YXTButconDefn*> Defns(const char* prefix, int count) {
    std::vector<YXTButconDefn*> made;
    for (int i = 0; i < count; ++i) made.push_back(Defn((std::string(prefix) + std::to_string(i)).c_str()));
    return made;
  }
  static YXTButconBar* Bar(WUXParent* parent, const char* name, const std::vector<YXTButconDefn*>& shown) {
    auto* bar = new YXTButconBar(parent, name, wuxEnd);
    for (YXTButconDefn* d : shown) bar->AddButcon(d, 0);
    return bar;
  }
  void Show() {
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      NWTestPumpUntilIdle(1000);
      dispatcher_.DispatchLoop(EvLow);
    }
  }
  // The delayed queue is looked at every 25 rounds; an idle round would
  // wait on the stopped clock.
  void Later(double seconds) {
    BarTestMicros() += static_cast<int64_t>(seconds * 1e6);
    for (int i = 0; i < 3; ++i) {
      NWTestPumpUntilIdle(1000);
      for (int round = 0; round < 26; ++round) dispatcher_.Dispatch(EvLow);
    }
    Settle();
  }
  // The pointer of the screen follows, for the tips' pointer test.
  static void Point(int x, int y) {
    NWSetCursorPos(x, y);
    NWTestMouseMove(x, y);
  }
  static YXTButcon* Butcon(const YXTButconBar* bar, int i) { return static_cast<YXTButcon*>(bar->GetButcons()[i]); }
  NWPoint At(const WUXElement* e, int dx, int dy) {
    auto* pixmap = static_cast<const WUXPixmap*>(e->GetParent());
    return Screen(pixmap, e->GetXOff() + dx, e->GetYOff() + dy);
  }
  void Click(const WUXElement* e, int dx = 5, int dy = 5) {
    const NWPoint p = At(e, dx, dy);
    Point(p.x, p.y);
    NWTestClick(p.x, p.y);
    Settle();
  }

  XOMDispatcher dispatcher_;
  std::vector<YXTButconDefn*> defns_;
  std::unique_ptr<WUXImage> image_;
  PLTMicrosSource formerClock_ = nullptr;
  bool clockInstalled_ = false;
};
