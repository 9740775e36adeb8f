// The display as an element: the root of everything the program shows, its
// children the top-level windows, its rectangle the screen. The first
// display made is the default display.
#pragma once

#include "wux/parent.h"
#include "wux/wuxapi.h"

class WUXDisplay;

// Opens the native display: sets the display's rectangle (_Move, _Resize)
// to the screen. The native layer installs it; without one the display
// keeps an empty rectangle.
typedef void (*WUXDisplayOpener)(WUXDisplay* display, const char* name, int depth);
WUX_API WUXDisplayOpener WUXSetDisplayOpener(WUXDisplayOpener opener);

class WUX_API WUXDisplay : public WUXParent {
 public:
  template <class... A>
  explicit WUXDisplay(const char* name, A... args)
      : WUXDisplay(name, WUXResList(wuxKeyFromList, args...)) {}
  WUXDisplay(const char* name, const WUXResList& resources);
  ~WUXDisplay() override;

  const char* GetClassName() const override { return "WUXDisplay"; }
  int GetClassIndex() const override { return 0; }
  int IsRealized() const override { return 1; }
  int IsMovable() const override { return 0; }
  void NTVRealize() override {}
  void* GetNTVElement() const override { return native; }

  // The default margin: 3 on screens narrower than 1024 pixels, else 6.
  int GetIndent() const { return defaultMargin; }
  void* GetNTVDisplay() const { return native; }
  static WUXDisplay* GetDefaultDisplay() { return defaultDisplay; }

 protected:
  void* native = nullptr;
  int defaultMargin = 3;
  int showToolTip = 0;
  void* instance = nullptr;

 private:
  static WUXDisplay* defaultDisplay;
};

WUX_API WUXDisplay* WUXGetFirstDisplay();
