// The scroll bar: an integer range with a page (the visible length), a line
// step and a value that keeps a whole page inside the range. This is the
// element half; the bar's own native control comes later, until then the
// element realises without a native window and the layouts use only its
// size and visibility.
#pragma once

#include "wux/element.h"
#include "wux/wuxapi.h"

// Scroll requests, numbered as the native scroll messages number them.
enum WUXScrollRequest {
  WUXScrollLineUp = 0,
  WUXScrollLineDown = 1,
  WUXScrollPageUp = 2,
  WUXScrollPageDown = 3,
  WUXScrollThumbPosition = 4,
  WUXScrollThumbTrack = 5,
  WUXScrollTop = 6,
  WUXScrollBottom = 7
};

// The thickness of a bar across its length, installed by the native layer;
// without one a bar is 16 pixels thick.
typedef int (*WUXScrollBarThickness)(int orientation);
WUX_API WUXScrollBarThickness WUXSetScrollBarThickness(WUXScrollBarThickness thickness);

class WUX_API WUXScrollBar : public WUXElement {
 public:
  // Key 94 in the resources: non-zero makes the program follow the thumb
  // live while it is dragged.
  enum { OptionsKey = 94 };

  template <class... A>
  WUXScrollBar(WUXParent* parent, const char* name, A... args)
      : WUXScrollBar(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXScrollBar(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXScrollBar() override;

  const char* GetClassName() const override { return "WUXScrollBar"; }
  int GetClassIndex() const override { return 22; }
  int IsRealized() const override { return realized; }
  void NTVRealize() override;

  void SetValues(int min, int max, int clickInc, int page, int value, int notify);
  void SetValue(int value, int notify);
  int GetValue() const { return value; }
  int GetMin() const { return minimum; }
  int GetMax() const { return maximum; }
  int GetClickInc() const { return clickInc; }
  int GetViewLength() const { return page; }
  int GetOptions() const { return options; }
  // Stores a position taken from the native control; nothing else.
  void _SetValueFromNTV(int position) { value = position; }

  // A user scroll: moves the value by the request (position: the thumb's
  // 16-bit position for the two thumb requests), then sends Select while
  // the thumb is dragged and ValueChanged otherwise, the latter only when
  // the value changed or the drag ended. 0 for a request it does not know.
  int Scroll(int request, int position);

  // The range as last handed to the native control: maximum − 1, minimum,
  // page and line step.
  struct NativeRange {
    int maximum;
    int minimum;
    int page;
    int clickInc;
  };
  const NativeRange& GetNativeRange() const { return nativeRange; }

 private:
  void NTVSetValue();
  void NTVInitSize();
  void NTVDestroy();
  static const WUXResList* ClassDefaults();
  static void CleanupDefaults();

  int options = 0;
  int value = 0;
  int minimum = 0;
  int maximum = 100;
  int clickInc = 1;
  int page = 10;
  int realized = 0;
  NativeRange nativeRange = {0, 0, 0, 0};
};
