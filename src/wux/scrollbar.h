// The scroll bar: an integer range with a page (the visible length), a line
// step and a value that keeps a whole page inside the range. The native
// control's half lives in win/winscroll.cpp.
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
  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void NTVRealize() override;
  void NTVSetSensitive() override;
  void NTVSetVisible() override;
  void NTVChangeGeometry() override;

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
  // The thumb's position for the two thumb requests: the control's own
  // (final or tracking) when it exists, else the message's.
  int NTVThumbPosition(int request, int position) const;
  static const WUXResList* ClassDefaults();
  static void CleanupDefaults();

  int options = 0;
  int value = 0;
  int minimum = 0;
  int maximum = 100;
  int clickInc = 1;
  int page = 10;
  void* native = nullptr;  // the control's window first
  NativeRange nativeRange = {0, 0, 0, 0};
};

// The slider: a real-valued range mapped onto a native scroll bar whose
// positions are the pixels along it. The range may run from a larger
// minimum to a smaller maximum.
class WUX_API WUXSlider : public WUXElement {
 public:
  // Key 93 in the resources: non-zero makes the program follow the thumb
  // live while it is dragged.
  enum { OptionsKey = 93 };

  template <class... A>
  WUXSlider(WUXParent* parent, const char* name, A... args)
      : WUXSlider(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXSlider(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXSlider() override;

  const char* GetClassName() const override { return "WUXSlider"; }
  int GetClassIndex() const override { return 15; }
  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void NTVRealize() override;
  void NTVSetSensitive() override;
  void NTVSetVisible() override;
  void NTVChangeGeometry() override;

  void SetValue(double value, int notify);
  // A value of 1.1754943508222875e-38 keeps the current one; always
  // reports a ValueChanged.
  void SetRange(double min, double max, double value);
  void SetResolution(int) {}
  double GetValue() const { return value; }
  double GetMin() const { return minimum; }
  double GetMax() const { return maximum; }
  double GetClickInc() const { return clickInc; }
  double GetPageInc() const { return pageInc; }
  int GetOptions() const { return options; }
  void _SetValueFromNTV(int position) { value = PositionNTVToWUX(position); }
  // A user scroll, as for the scroll bar; the thumb's position is a pixel
  // of the native range.
  int Scroll(int request, int position);
  int PositionWUXToNTV() const;
  double PositionNTVToWUX(int position) const;
  int GetNativeMin() const { return nativeMin; }
  int GetNativeMax() const { return nativeMax; }

 private:
  void NTVSetValue();
  void NTVInitSize();
  void NTVDestroy();
  static const WUXResList* ClassDefaults();
  static void CleanupDefaults();

  int options = 0;
  double value = 0, minimum = 0, maximum = 100, clickInc = 1, pageInc = 10;
  int nativeMin = 0, nativeMax = 0;
  void* native = nullptr;  // the control's window first
};
