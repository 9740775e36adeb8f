#include "wux/scrollbar.h"

#include <algorithm>
#include <cstdint>

#include "base/xom/dispatcher.h"
#include "wux/events.h"
#include "wux/parent.h"

namespace {

WUXScrollBarThickness gThickness = nullptr;
const WUXResList* gScrollBarDefaults = nullptr;

int Thickness(int orientation) { return gThickness ? gThickness(orientation) : 16; }

}  // namespace

WUXScrollBarThickness WUXSetScrollBarThickness(WUXScrollBarThickness thickness) {
  WUXScrollBarThickness former = gThickness;
  gThickness = thickness;
  return former;
}

void WUXScrollBar::CleanupDefaults() {
  delete gScrollBarDefaults;
  gScrollBarDefaults = nullptr;
}

const WUXResList* WUXScrollBar::ClassDefaults() {
  if (!gScrollBarDefaults) gScrollBarDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxOrientation, WUXOHorizontal);
  return gScrollBarDefaults;
}

WUXScrollBar::WUXScrollBar(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXElement(parent, name) {
  resources.SetupCallbacks(this);
  ownResources.AttachResList(ClassDefaults());
  if (resources.Exist(wuxHintText)) SetHintText(static_cast<const char*>(resources.GetPtr(wuxHintText, nullptr)));
  // GetInt truncates doubles toward zero, as the range wants.
  minimum = resources.GetInt(wuxMin, 0);
  maximum = resources.GetInt(wuxMax, 100);
  clickInc = resources.GetInt(wuxClickInc, 1);
  page = resources.GetInt(wuxScrollPageInc, 10);
  options = resources.GetInt(OptionsKey, 0);
  value = minimum;
  const int orientation = resources.GetInt(wuxOrientation, WUXOHorizontal);
  ownResources.AddInt(wuxOrientation, orientation);
  // A bar stretches only along its length.
  ownResources.AddInt(wuxResizable, resources.GetInt(wuxResizable, 0) ? orientation : 0);
  NTVInitSize();
  int nx = x;
  int ny = y;
  resources.SetupGeometry(this, &nx, &ny, &width, &height);
  x = nx;
  y = ny;
  if (resources.Exist(wuxSize)) {
    if (orientation == WUXOHorizontal)
      width = resources.GetInt(wuxSize, width);
    else
      height = resources.GetInt(wuxSize, height);
  }
  if (parent) parent->RecomputeSize();
}

WUXScrollBar::~WUXScrollBar() { NTVDestroy(); }

void WUXScrollBar::NTVInitSize() {
  x = 0;
  y = 0;
  switch (ownResources.GetInt(wuxOrientation, WUXOHorizontal)) {
    case WUXOHorizontal:
      width = 100;
      height = Thickness(WUXOHorizontal);
      break;
    case WUXOVertical:
      width = Thickness(WUXOVertical);
      height = 100;
      break;
    default:
      break;
  }
}

// Until the native control exists, realising keeps the range it would be
// given, so that the bar takes part in geometry changes of its window.
void WUXScrollBar::NTVRealize() {
  realized = 1;
  NTVSetValue();
}

void WUXScrollBar::NTVDestroy() { realized = 0; }

void WUXScrollBar::NTVSetValue() { nativeRange = {maximum - 1, minimum, page, clickInc}; }

void WUXScrollBar::SetValues(int min, int max, int click, int newPage, int newValue, int notify) {
  if (min == max) max = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(min) + newPage, INT32_MAX));
  if (max < min) std::swap(min, max);
  // The widths are taken in 64 bits: a range over the whole int span must
  // not wrap into a negative page.
  if (static_cast<int64_t>(max) - min < newPage) newPage = max - min;
  if (newValue < min) newValue = min;
  if (newPage < click) click = newPage;
  value = static_cast<int>(std::min<int64_t>(newValue, static_cast<int64_t>(max) - newPage));
  minimum = min;
  maximum = max;
  page = std::max(newPage, 1);
  clickInc = std::max(click, 1);
  if (IsRealized()) NTVSetValue();
  if (notify) SendEvent(new WUXValueChangedEvent);
}

void WUXScrollBar::SetValue(int newValue, int notify) { SetValues(minimum, maximum, clickInc, page, newValue, notify); }

int WUXScrollBar::Scroll(int request, int position) {
  const int64_t range = static_cast<int64_t>(maximum) - minimum;
  int64_t step = clickInc;
  if (range < 0) step = -step;
  const int64_t old = value;
  int64_t next = old;
  const bool tracking = request == WUXScrollThumbTrack;
  const bool final = request == WUXScrollThumbPosition;
  switch (request) {
    case WUXScrollLineUp:
      next = old - step;
      break;
    case WUXScrollLineDown:
      next = old + step;
      break;
    case WUXScrollPageUp:
      next = old - page;
      break;
    case WUXScrollPageDown:
      next = old + page;
      break;
    case WUXScrollThumbPosition:
    case WUXScrollThumbTrack: {
      // The thumb's position is a signed 16-bit number on the control's
      // range, minimum .. maximum − 1.
      const int p = static_cast<int16_t>(position);
      const double span = static_cast<double>(nativeRange.maximum) - nativeRange.minimum;
      next = span == 0 ? minimum
                       : static_cast<int64_t>(minimum + (p - nativeRange.minimum) / span * static_cast<double>(range));
      break;
    }
    case WUXScrollTop:
      next = minimum;
      break;
    case WUXScrollBottom:
      next = maximum;
      break;
    default:
      return 0;
  }
  // A whole page stays inside the range, whichever way it runs.
  if (range >= 0) {
    if (next < minimum) next = minimum;
    if (next + page > maximum) next = static_cast<int64_t>(maximum) - page;
  } else {
    if (next + page < maximum) next = static_cast<int64_t>(maximum) - page;
    if (next > minimum) next = minimum;
  }
  SetValue(static_cast<int>(next), 0);
  if (value == old && !final) return 1;
  if (tracking)
    SendRecordableEvent(new WUXSelectEvent);
  else
    SendRecordableEvent(new WUXValueChangedEvent);
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  if (options && (tracking || final) && dispatcher) {
    dispatcher->DispatchLoop(EvUrgent);
    dispatcher->DispatchLoop(EvNormal);
    dispatcher->DispatchLoop(EvLow);
  }
  return 1;
}
