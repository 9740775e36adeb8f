// The scroll bar's construction, values and the target of each scroll
// request with a whole page kept in range; the slider's range, value and
// its mapping to and from the native control's positions.
#include "wux/scrollbar.h"

#include <algorithm>
#include <cstdint>

#include "base/xom/dispatcher.h"
#include "wux/events.h"
#include "wux/parent.h"

namespace {

WUXScrollBarThickness gThickness = nullptr;
const WUXResList* gScrollBarDefaults = nullptr;

const WUXResList* gSliderDefaults = nullptr;

int Thickness(int orientation) { return gThickness ? gThickness(orientation) : 16; }

// Bars and sliders start at the origin, 100 long; other orientations keep
// the size they have.
void BarSize(int orientation, int* width, int* height) {
  if (orientation == WUXOHorizontal) {
    *width = 100;
    *height = Thickness(WUXOHorizontal);
  } else if (orientation == WUXOVertical) {
    *width = Thickness(WUXOVertical);
    *height = 100;
  }
}

// What both constructors do around their own fields: the callbacks, the
// hint, and the placement with `wuxSize` along the bar's length.
void StartBar(WUXElement* e, const WUXResList& resources) {
  resources.SetupCallbacks(e);
  if (resources.Exist(wuxHintText)) e->SetHintText(static_cast<const char*>(resources.GetPtr(wuxHintText, nullptr)));
}

void PlaceBar(WUXElement* e, const WUXResList& resources, int orientation, int* x, int* y, int* width, int* height) {
  resources.SetupGeometry(e, x, y, width, height);
  if (!resources.Exist(wuxSize)) return;
  if (orientation == WUXOHorizontal)
    *width = resources.GetInt(wuxSize, *width);
  else
    *height = resources.GetInt(wuxSize, *height);
}

// With live updates on, the program follows the thumb: the dispatcher's
// queues run at once after each thumb message.
void FollowThumb(int options, bool thumb) {
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  if (!options || !thumb || !dispatcher) return;
  dispatcher->DispatchLoop(EvUrgent);
  dispatcher->DispatchLoop(EvNormal);
  dispatcher->DispatchLoop(EvLow);
}

// Where a scroll request moves a value: a line or page step, the thumb's
// position (`thumb` reads it), either end of the range; false for a
// request that moves nothing.
template <class T, class Thumb>
bool ScrollTarget(int request, T old, T step, T page, T minimum, T maximum, Thumb thumb, T* next) {
  switch (request) {
    case WUXScrollLineUp:
      *next = old - step;
      return true;
    case WUXScrollLineDown:
      *next = old + step;
      return true;
    case WUXScrollPageUp:
      *next = old - page;
      return true;
    case WUXScrollPageDown:
      *next = old + page;
      return true;
    case WUXScrollThumbPosition:
    case WUXScrollThumbTrack:
      *next = thumb();
      return true;
    case WUXScrollTop:
      *next = minimum;
      return true;
    case WUXScrollBottom:
      *next = maximum;
      return true;
    default:
      return false;
  }
}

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
  StartBar(this, resources);
  ownResources.AttachResList(ClassDefaults());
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
  PlaceBar(this, resources, orientation, &x, &y, &width, &height);
  if (parent) parent->RecomputeSize();
}

WUXScrollBar::~WUXScrollBar() { NTVDestroy(); }

void WUXScrollBar::NTVInitSize() {
  x = 0;
  y = 0;
  BarSize(ownResources.GetInt(wuxOrientation, WUXOHorizontal), &width, &height);
}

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
  // The thumb's position is a signed 16-bit number on the control's range,
  // minimum .. maximum − 1.
  const auto thumb = [&]() -> int64_t {
    const int p = static_cast<int16_t>(NTVThumbPosition(request, position));
    const double span = static_cast<double>(nativeRange.maximum) - nativeRange.minimum;
    return span == 0 ? minimum
                     : static_cast<int64_t>(minimum + (p - nativeRange.minimum) / span * static_cast<double>(range));
  };
  if (!ScrollTarget<int64_t>(request, old, step, page, minimum, maximum, thumb, &next)) return 0;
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
  FollowThumb(options, tracking || final);
  return 1;
}

// --- slider ---------------------------------------------------------------

void WUXSlider::CleanupDefaults() {
  delete gSliderDefaults;
  gSliderDefaults = nullptr;
}

const WUXResList* WUXSlider::ClassDefaults() {
  if (!gSliderDefaults) gSliderDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxOrientation, WUXOHorizontal);
  return gSliderDefaults;
}

WUXSlider::WUXSlider(WUXParent* parent, const char* name, const WUXResList& resources) : WUXElement(parent, name) {
  StartBar(this, resources);
  ownResources.AttachResList(ClassDefaults());
  minimum = resources.GetDouble(wuxMin, 0.0);
  maximum = resources.GetDouble(wuxMax, 100.0);
  clickInc = resources.GetDouble(wuxClickInc, 1.0);
  pageInc = resources.GetDouble(wuxPageInc, 10.0);
  options = resources.GetInt(OptionsKey, 0);
  value = minimum;
  const int orientation = resources.GetInt(wuxOrientation, WUXOHorizontal);
  ownResources.AddInt(wuxOrientation, orientation);
  // Resizable only when asked along its own length.
  ownResources.AddInt(wuxResizable, resources.GetInt(wuxResizable, 0) == orientation ? orientation : 0);
  NTVInitSize();
  PlaceBar(this, resources, orientation, &x, &y, &width, &height);
  if (parent) parent->RecomputeSize();
}

WUXSlider::~WUXSlider() { NTVDestroy(); }

void WUXSlider::NTVInitSize() {
  x = 0;
  y = 0;
  BarSize(ownResources.GetInt(wuxOrientation, WUXOHorizontal), &width, &height);
}

void WUXSlider::SetValue(double v, int notify) {
  value = std::min(std::max(v, std::min(minimum, maximum)), std::max(minimum, maximum));
  if (IsRealized()) NTVSetValue();
  if (notify) SendEvent(new WUXValueChangedEvent);
}

// The new value is clamped by SetValue, which also serves a range that
// runs downward.
void WUXSlider::SetRange(double min, double max, double v) {
  minimum = min;
  maximum = max;
  SetValue(v == 1.1754943508222875e-38 ? value : v, 1);
}

// A slider whose ends coincide has no span to divide: it sits at the
// native minimum.
int WUXSlider::PositionWUXToNTV() const {
  const double span = maximum - minimum;
  if (span == 0) return nativeMin;
  return static_cast<int>((value - minimum) / span * (nativeMax - nativeMin) + nativeMin);
}

double WUXSlider::PositionNTVToWUX(int position) const {
  if (nativeMax == nativeMin) return minimum;
  return minimum + static_cast<double>(position - nativeMin) / (nativeMax - nativeMin) * (maximum - minimum);
}

int WUXSlider::Scroll(int request, int position) {
  const double range = maximum - minimum;
  const double step = range < 0 ? -clickInc : clickInc;
  const double old = value;
  double next = old;
  const bool tracking = request == WUXScrollThumbTrack;
  const bool final = request == WUXScrollThumbPosition;
  const auto thumb = [&] { return PositionNTVToWUX(static_cast<int16_t>(position)); };
  if (!ScrollTarget<double>(request, old, step, range * 0.1, minimum, maximum, thumb, &next)) return 0;
  SetValue(next, 0);
  if (value == old && !final) return 1;
  if (tracking)
    SendRecordableEvent(new WUXSelectEvent);
  else
    SendRecordableEvent(new WUXValueChangedEvent);
  FollowThumb(options, tracking || final);
  return 1;
}
