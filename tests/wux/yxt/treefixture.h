// Trees on the headless screen: a borderless window holding one tree, and
// readers of what its pixmap's store shows.
#pragma once

#include <cstdint>

#include "../win/pixfixture.h"
#include "base/xom/dispatcher.h"
#include "platform/nw/nwtest.h"
#include "wux/yxt/yxttree.h"

inline constexpr uint32_t kWhite = 0xFFFFFFu, kBlack = 0x000000u, kYellow = 0xFFFF00u, kGrey = 0xC3C3C3u;

class TreeTest : public PixmapTest {
 protected:
  template <class... A>
  YXTTree* Make(int width, int height, A... args) {
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    tree_ = new YXTTree(window_, "T", wuxXOff, 0, wuxYOff, 0, wuxXSize, width, wuxYSize, height, args...);
    return tree_;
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
  uint32_t At(int x, int y) { return Back(tree_->GetPixmap(), x, y); }
  // Whether any pixel of the rectangle has the colour.
  bool Shows(int x, int y, int w, int h, uint32_t color) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (At(i, j) == color) return true;
    return false;
  }

  XOMDispatcher dispatcher_;
  YXTTree* tree_ = nullptr;
};
