// The native halves of scroll bars and sliders: both are standard
// scroll-bar controls that report to their window with WM_HSCROLL and
// WM_VSCROLL, which the window procedure hands to their Scroll.

#include <cstdint>

#include "wux/scrollbar.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winwidgets.h"

namespace {

WINWidgetRecord* Rec(void* native) { return static_cast<WINWidgetRecord*>(native); }

NWHWND MakeBar(WUXElement* element, int orientation) {
  const uint32_t style = NW_WS_CHILD | NW_WS_VISIBLE | (orientation == 1 ? NW_SBS_HORZ : NW_SBS_VERT);
  NWHWND hwnd = WINCreateControl(element, 0, "SCROLLBAR", element->GetName(), style, element->GetWinXOff(),
                                 element->GetWinYOff(), element->GetXSize(), element->GetYSize());
  if (hwnd && !element->IsSensitive()) NWEnableScrollBar(hwnd, NW_SB_CTL, NW_ESB_DISABLE_BOTH);
  return hwnd;
}

void Enable(NWHWND hwnd, int sensitive) {
  if (hwnd) NWEnableScrollBar(hwnd, NW_SB_CTL, sensitive ? NW_ESB_ENABLE_BOTH : NW_ESB_DISABLE_BOTH);
}

void Show(NWHWND hwnd, int visible) {
  if (hwnd) NWShowWindow(hwnd, visible ? NW_SW_SHOW : NW_SW_HIDE);
}

void MoveControl(NWHWND hwnd, const WUXElement* e) {
  if (hwnd) WINMoveWindow(hwnd, e->GetWinXOff(), e->GetWinYOff(), e->GetXSize(), e->GetYSize(), 1);
}

void DropBar(WUXElement* e, void** native) {
  if (!*native) return;
  WINDestroyControl(e, Rec(*native)->hwnd);
  delete Rec(*native);
  *native = nullptr;
}

int Orientation(const WUXResList& own) { return own.GetInt(wuxOrientation, 1); }

}  // namespace

// --- scroll bar ---------------------------------------------------------------

void WUXScrollBar::NTVRealize() {
  native = new WINWidgetRecord{};
  Rec(native)->hwnd = MakeBar(this, Orientation(ownResources));
  NTVSetValue();
}

void WUXScrollBar::NTVDestroy() { DropBar(this, &native); }

// The control's range ends one short of the maximum: its last position
// shows the final page.
void WUXScrollBar::NTVSetValue() {
  nativeRange = {maximum - 1, minimum, page, clickInc};
  NWHWND hwnd = native ? Rec(native)->hwnd : nullptr;
  if (!hwnd) return;
  NWScrollInfo info{};
  info.cbSize = sizeof info;
  info.fMask = NW_SIF_RANGE | NW_SIF_PAGE | NW_SIF_POS;
  info.nMin = minimum;
  info.nMax = maximum - 1;
  info.nPage = static_cast<uint32_t>(page);
  info.nPos = value;
  NWSetScrollInfo(hwnd, NW_SB_CTL, &info, 1);
}

int WUXScrollBar::NTVThumbPosition(int request, int position) const {
  NWHWND hwnd = native ? Rec(native)->hwnd : nullptr;
  if (!hwnd) return position;
  NWScrollInfo info{};
  info.cbSize = sizeof info;
  info.fMask = request == WUXScrollThumbTrack ? NW_SIF_TRACKPOS : NW_SIF_POS;
  if (!NWGetScrollInfo(hwnd, NW_SB_CTL, &info)) return position;
  return request == WUXScrollThumbTrack ? info.nTrackPos : info.nPos;
}

void WUXScrollBar::NTVSetSensitive() { Enable(Rec(native)->hwnd, sensitive); }
void WUXScrollBar::NTVSetVisible() { Show(Rec(native)->hwnd, visible); }
void WUXScrollBar::NTVChangeGeometry() { MoveControl(Rec(native)->hwnd, this); }

// --- slider -----------------------------------------------------------------

// The native range is the pixels along the slider, fixed at realisation.
void WUXSlider::NTVRealize() {
  const int orientation = Orientation(ownResources);
  nativeMin = 0;
  nativeMax = orientation == 1 ? width : height;
  native = new WINWidgetRecord{};
  NWHWND hwnd = MakeBar(this, orientation);
  Rec(native)->hwnd = hwnd;
  if (hwnd) NWSetScrollRange(hwnd, NW_SB_CTL, nativeMin, nativeMax, 0);
  NTVSetValue();
}

void WUXSlider::NTVDestroy() { DropBar(this, &native); }

void WUXSlider::NTVSetValue() {
  if (NWHWND hwnd = native ? Rec(native)->hwnd : nullptr) NWSetScrollPos(hwnd, NW_SB_CTL, PositionWUXToNTV(), 1);
}

void WUXSlider::NTVSetSensitive() { Enable(Rec(native)->hwnd, sensitive); }
void WUXSlider::NTVSetVisible() { Show(Rec(native)->hwnd, visible); }
void WUXSlider::NTVChangeGeometry() { MoveControl(Rec(native)->hwnd, this); }
