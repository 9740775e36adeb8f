// The scroll-bar control ("ScrollBar"), the inner bars other controls
// carry, and the scroll-information calls on both.
#include <algorithm>
#include <memory>

#include "platform/nw/controls/ctlint.h"

namespace nw {
namespace {

const uintptr_t kRepeatTimer = 0x5B01;
const uint32_t kFirstRepeatMs = 400, kRepeatMs = 100;

enum Part { NONE, ARROW_UP, PAGE_UP, THUMB, PAGE_DOWN, ARROW_DOWN };

// Mouse and key input only sends requests to the parent and leaves pos as it is. Apply is the one
// place that changes pos, so the owner must answer a request by setting the new position.
struct ScrollState : ControlState {
  int minPos = 0, maxPos = 100, pos = 0, trackPos = 0;
  uint32_t page = 0;
  bool disabled = false;
  bool inner = false;  // reports to its owner as the owner's own bar
  Part held = NONE;    // what the pressed mouse holds
  bool tracking = false;
  int grab = 0;  // where in the thumb the drag took it, pixels
};

ScrollState* BarOf(NWHWND hwnd) { return IsLive(hwnd) ? dynamic_cast<ScrollState*>(hwnd->control.get()) : nullptr; }

bool Vertical(NWHWND hwnd) { return (hwnd->style & NW_SBS_VERT) != 0; }

// The arrows, the trough between them and the thumb in it, along the bar.
struct Layout {
  int length = 0, arrow = 0, thumbStart = 0, thumbLength = 0;
  bool thumb = false;
};

// Works out the geometry afresh on each call for painting, hit testing and dragging. Example: a
// vertical bar 16 wide and 200 long, range 0..99, page 10, pos 45. Arrows are 16, the trough 168,
// the thumb 168*10/100 = 16 long, travel 100-10 = 90, the offset 152*45/90 = 76, so the thumb
// starts at 92.
Layout Measure(NWHWND hwnd, const ScrollState* s) {
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  Layout l;
  l.length = Vertical(hwnd) ? cr.bottom : cr.right;
  int thick = Vertical(hwnd) ? cr.right : cr.bottom;
  // Half the length is the limit, so the two arrows cannot overlap on a short bar: length 20 and
  // thickness 16 give two arrows of 10 and no trough.
  l.arrow = std::min(thick, l.length / 2);
  int trough = l.length - 2 * l.arrow;
  // Computed in 64 bits because a range covering most of int would overflow.
  int64_t span = (int64_t)s->maxPos - s->minPos + 1;
  // Returning here leaves thumb false, so HitTest finds only the arrows. The test for 8 also keeps
  // the lower bound of the clamp below from exceeding its upper bound.
  if (s->disabled || span <= 1 || trough < 8) return l;
  // The thumb is as long as the page is part of the range.
  int64_t len = s->page ? (int64_t)trough * s->page / span : thick;
  l.thumbLength = (int)std::clamp<int64_t>(len, 8, trough);
  // A page of 0 counts as 1, so the last position is then maxPos itself.
  int64_t travel = span - std::max<int64_t>(s->page, 1);
  // During a drag the thumb follows the mouse even if the owner has not set a new position yet.
  int at = s->tracking ? s->trackPos : s->pos;
  int64_t off = travel > 0 ? (int64_t)(trough - l.thumbLength) * ((int64_t)at - s->minPos) / travel : 0;
  // The clamp matters when Apply changes the range in mid-drag, because trackPos is not adjusted
  // there and may lie outside the new range.
  l.thumbStart = l.arrow + (int)std::clamp<int64_t>(off, 0, trough - l.thumbLength);
  // A page covering the whole range fills the trough and leaves nothing to drag. Page 0 is exempt,
  // since there a short trough, not the page, may have cut the thumb to full length.
  l.thumb = l.thumbLength < trough || s->page == 0;
  return l;
}

// Only the distance along the bar counts, so points before its start are ARROW_UP and points past
// its end ARROW_DOWN. With the thumb at 92 and 16 long, 91 is PAGE_UP, 92 to 107 THUMB and 108
// PAGE_DOWN.
Part HitTest(const Layout& l, int along) {
  if (along < l.arrow) return ARROW_UP;
  if (along >= l.length - l.arrow) return ARROW_DOWN;
  if (!l.thumb) return NONE;
  if (along < l.thumbStart) return PAGE_UP;
  if (along >= l.thumbStart + l.thumbLength) return PAGE_DOWN;
  return THUMB;
}

void Send(NWHWND hwnd, const ScrollState* s, int code, int pos) {
  if (IsTopLevel(hwnd)) return;
  uint32_t msg = Vertical(hwnd) ? NW_WM_VSCROLL : NW_WM_HSCROLL;
  // Code and position share 32 bits, so a large position does not fit whole; the full value is
  // available through NW_SIF_TRACKPOS or InnerTrackPos. An inner bar sends 0 instead of its
  // handle, as a window's own bar does.
  NWSendMessage(hwnd->parent, msg, (NWWPARAM)(uint32_t)NW_MAKELONG(code, pos), s->inner ? 0 : (NWLPARAM)hwnd);
}

// NONE and THUMB have no step code; the callers sort both out before they send.
int CodeOf(Part p) {
  switch (p) {
    case ARROW_UP:
      return NW_SB_LINEUP;
    case ARROW_DOWN:
      return NW_SB_LINEDOWN;
    case PAGE_UP:
      return NW_SB_PAGEUP;
    case PAGE_DOWN:
      return NW_SB_PAGEDOWN;
    default:
      return -1;
  }
}

// The last position is the one where the page ends at maxPos: range 0..99 with page 10 stops at
// 90. If the page is larger than a range that shrank later, top falls below minPos and the result
// is minPos.
int Clamp(const ScrollState* s, int64_t pos) {
  int64_t top = (int64_t)s->maxPos - std::max<int64_t>((int64_t)s->page - 1, 0);
  return (int)std::max<int64_t>(s->minPos, std::min(pos, std::max<int64_t>(top, s->minPos)));
}

// The held mouse ends: no capture and no repeat stay behind, whether the
// release came or a handler's error unwinds through the bar.
void EndHold(NWHWND hwnd, ScrollState* s) {
  // Cleared before the capture is released, so that a NW_WM_CAPTURECHANGED caused by the release
  // finds nothing held and does nothing.
  s->held = NONE;
  s->tracking = false;
  NWKillTimer(hwnd, kRepeatTimer);
  // Another window may have the capture by now, and it must keep it.
  if (S().capture == hwnd) NWReleaseCapture();
  NWInvalidateRect(hwnd, nullptr, 0);
}

// Handlers set done on their normal way out, so the destructor acts only when an exception leaves
// early. It looks the bar up again by handle because the parent's handler may have destroyed it.
struct HoldGuard {
  NWHWND hwnd;
  bool done = false;
  ~HoldGuard() {
    if (done) return;
    if (ScrollState* s = BarOf(hwnd)) EndHold(hwnd, s);
  }
};

void Paint(NWHWND hwnd, ScrollState* s) {
  NWPaintStruct ps;
  NWHDC dc = NWBeginPaint(hwnd, &ps);
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  NWHBRUSH trough = AskColors(hwnd, NW_WM_CTLCOLORSCROLLBAR, dc);
  NWFillRect(dc, &cr, trough);
  Layout l = Measure(hwnd, s);
  bool v = Vertical(hwnd), enabled = !s->disabled && EnabledChain(hwnd);
  // Turns a stretch along the bar into a rectangle across its full thickness: 92 to 108 on a
  // vertical bar 16 wide becomes {0, 92, 16, 108}.
  auto span = [&](int a, int b) { return v ? NWRect{0, a, cr.right, b} : NWRect{a, 0, b, cr.bottom}; };
  DrawScrollArrow(dc, span(0, l.arrow), v, true, enabled, s->held == ARROW_UP);
  DrawScrollArrow(dc, span(l.length - l.arrow, l.length), v, false, enabled, s->held == ARROW_DOWN);
  if (l.thumb && enabled) {
    NWRect t = span(l.thumbStart, l.thumbStart + l.thumbLength);
    NWFillRect(dc, &t, NWGetSysColorBrush(NW_COLOR_BTNFACE));
    Edge(dc, t, NW_COLOR_BTNHIGHLIGHT, NW_COLOR_WINDOWFRAME);
    Edge(dc, NWRect{t.left + 1, t.top + 1, t.right - 1, t.bottom - 1}, NW_COLOR_BTNFACE, NW_COLOR_BTNSHADOW);
  }
  NWEndPaint(hwnd, &ps);
}

int Along(NWHWND hwnd, NWLPARAM lParam) { return Vertical(hwnd) ? NW_GET_Y_LPARAM(lParam) : NW_GET_X_LPARAM(lParam); }

// The position the thumb stands for when its start is at the pixel.
int PosAt(NWHWND hwnd, const ScrollState* s, int start) {
  Layout l = Measure(hwnd, s);
  // The inverse of the offset in Measure, rounded to the nearest position. With room 152 and
  // travel 90, a start of 92 is px 76 and gives (76*90 + 76) / 152 = 45.
  int room = l.length - 2 * l.arrow - l.thumbLength;
  int64_t travel = (int64_t)s->maxPos - s->minPos + 1 - std::max<int64_t>(s->page, 1);
  if (room <= 0 || travel <= 0) return s->minPos;
  int px = std::clamp(start - l.arrow, 0, room);
  return Clamp(s, s->minPos + ((int64_t)px * travel + room / 2) / room);
}

// Changes only what fMask names, but the order counts: the page is limited by the new range and
// the position by both. The position is clamped even without NW_SIF_POS, so at pos 80 with page
// 10, shrinking the range to 0..49 moves it to 40. The parent is not notified.
void Apply(NWHWND hwnd, ScrollState* s, const NWScrollInfo* si, bool redraw) {
  if (si->fMask & NW_SIF_RANGE) {
    s->minPos = si->nMin;
    // A reversed range collapses to the single position nMin.
    s->maxPos = std::max(si->nMin, si->nMax);
  }
  int64_t span = (int64_t)s->maxPos - s->minPos + 1;
  if (si->fMask & NW_SIF_PAGE) s->page = (uint32_t)std::min<int64_t>(si->nPage, span);
  if (si->fMask & NW_SIF_POS) s->pos = si->nPos;
  s->pos = Clamp(s, s->pos);
  if (redraw) NWInvalidateRect(hwnd, nullptr, 0);
}

NWLRESULT ScrollBarProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  // The state has to exist before the lookup below; messages that find none go to the default
  // procedure.
  if (msg == NW_WM_NCCREATE) hwnd->control = std::make_unique<ScrollState>();
  ScrollState* s = BarOf(hwnd);
  if (!s) return NWDefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case NW_WM_ERASEBKGND:
      // Paint fills the whole client area itself, so a separate erase would only add flicker.
      return 1;
    case NW_WM_PAINT:
      Paint(hwnd, s);
      return 0;
    case NW_WM_ENABLE:
      if (!wParam && s->held != NONE) EndHold(hwnd, s);
      NWInvalidateRect(hwnd, nullptr, 0);
      return 0;
    // The class asks for double clicks, so the second of two quick presses arrives as
    // NW_WM_LBUTTONDBLCLK and must act like any other press.
    case NW_WM_LBUTTONDOWN:
    case NW_WM_LBUTTONDBLCLK: {
      if (s->disabled) return 0;
      Layout l = Measure(hwnd, s);
      int along = Along(hwnd, lParam);
      Part p = HitTest(l, along);
      if (p == NONE) return 0;
      HoldGuard guard{hwnd};
      NWSetCapture(hwnd);
      s->held = p;
      if (p == THUMB) {
        s->tracking = true;
        s->trackPos = s->pos;
        // Keeps the thumb from jumping to the pointer. Pressing at 100 on a thumb that starts at
        // 92 stores 8, and a move to 110 then puts the start at 102.
        s->grab = along - l.thumbStart;
      } else {
        // The first step is sent at once and the next after the longer delay, so a short click
        // gives a single step.
        NWSetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
        Send(hwnd, s, CodeOf(p), 0);
      }
      NWInvalidateRect(hwnd, nullptr, 0);
      guard.done = true;
      return 0;
    }
    case NW_WM_TIMER:
      if (wParam != kRepeatTimer) return 0;
      // A tick can still arrive after the hold has ended; it only stops the timer.
      if (s->held == NONE || s->held == THUMB) {
        NWKillTimer(hwnd, kRepeatTimer);
        return 0;
      }
      {
        HoldGuard guard{hwnd};
        // Setting the same timer id again replaces the first delay with the shorter repeat
        // interval.
        NWSetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
        // A held page keeps going only while the pointer is over the
        // trough on that side of the thumb.
        NWPoint pt = S().cursorPos;
        NWScreenToClient(hwnd, &pt);
        // Measured anew on each tick because the owner may have moved the thumb since. Once the
        // thumb reaches the pointer the part no longer matches and paging pauses, but the timer
        // runs on, so it resumes if the pointer moves further.
        Part under = HitTest(Measure(hwnd, s), Vertical(hwnd) ? pt.y : pt.x);
        if (under == s->held) Send(hwnd, s, CodeOf(s->held), 0);
        guard.done = true;
      }
      return 0;
    case NW_WM_MOUSEMOVE:
      if (s->tracking) {
        HoldGuard guard{hwnd};
        int p = PosAt(hwnd, s, Along(hwnd, lParam) - s->grab);
        if (p != s->trackPos) {
          s->trackPos = p;
          NWInvalidateRect(hwnd, nullptr, 0);
        }
        Send(hwnd, s, NW_SB_THUMBTRACK, s->trackPos);
        guard.done = true;
      }
      return 0;
    case NW_WM_LBUTTONUP: {
      // No press is held, for instance because the capture was lost, so the parent gets no
      // messages.
      if (s->held == NONE) return 0;
      HoldGuard guard{hwnd};
      // Must be read before EndHold clears tracking, or the final NW_SB_THUMBPOSITION would not be
      // sent.
      bool thumb = s->tracking;
      int at = s->trackPos;
      EndHold(hwnd, s);
      if (thumb) Send(hwnd, s, NW_SB_THUMBPOSITION, at);
      Send(hwnd, s, NW_SB_ENDSCROLL, 0);
      guard.done = true;
      return 0;
    }
    case NW_WM_CAPTURECHANGED:
      // The capture has gone to another window, so the hold is dropped here without releasing
      // anything.
      if (s->held != NONE && (NWHWND)lParam != hwnd) {
        s->held = NONE;
        s->tracking = false;
        NWKillTimer(hwnd, kRepeatTimer);
        NWInvalidateRect(hwnd, nullptr, 0);
      }
      return 0;
    case NW_WM_KEYDOWN: {
      if (s->disabled) return 0;
      bool v = Vertical(hwnd);
      int code = -1;
      if (wParam == (v ? NW_VK_UP : NW_VK_LEFT)) code = NW_SB_LINEUP;
      if (wParam == (v ? NW_VK_DOWN : NW_VK_RIGHT)) code = NW_SB_LINEDOWN;
      if (wParam == NW_VK_PRIOR) code = NW_SB_PAGEUP;
      if (wParam == NW_VK_NEXT) code = NW_SB_PAGEDOWN;
      if (wParam == NW_VK_HOME) code = NW_SB_TOP;
      if (wParam == NW_VK_END) code = NW_SB_BOTTOM;
      if (code >= 0) {
        Send(hwnd, s, code, 0);
        // A key press has no later release to end the scroll, so the end follows at once.
        Send(hwnd, s, NW_SB_ENDSCROLL, 0);
      }
      return 0;
    }
    case NW_SBM_SETSCROLLINFO: {
      // Without a structure the call just reports the current position.
      if (!lParam) return s->pos;
      Apply(hwnd, s, (const NWScrollInfo*)lParam, wParam != 0);
      return s->pos;
    }
    case NW_SBM_GETSCROLLINFO: {
      auto* si = (NWScrollInfo*)lParam;
      if (!si) return 0;
      // The caller chooses the fields through fMask; the others stay untouched.
      if (si->fMask & NW_SIF_RANGE) {
        si->nMin = s->minPos;
        si->nMax = s->maxPos;
      }
      if (si->fMask & NW_SIF_PAGE) si->nPage = s->page;
      if (si->fMask & NW_SIF_POS) si->nPos = s->pos;
      if (si->fMask & NW_SIF_TRACKPOS) si->nTrackPos = s->tracking ? s->trackPos : s->pos;
      return 1;
    }
    case NW_SBM_ENABLE_ARROWS: {
      // Only disabling both arrows disables the bar; a mask with just one of them counts as
      // enabled. The result is 1 when the state changed and 0 when it was already so.
      bool off = (wParam & NW_ESB_DISABLE_BOTH) == NW_ESB_DISABLE_BOTH;
      if (off == s->disabled) return 0;
      s->disabled = off;
      if (off && s->held != NONE) EndHold(hwnd, s);
      NWInvalidateRect(hwnd, nullptr, 0);
      return 1;
    }
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

// The bar a call addresses: the control itself or a control's inner bar.
NWHWND Target(NWHWND hwnd, int bar) {
  // NW_SB_CTL needs hwnd itself to be a scroll bar. The other two need an inner bar that
  // PlaceInnerBars has already created.
  if (!IsLive(hwnd)) return nullptr;
  if (bar == NW_SB_CTL) return BarOf(hwnd) ? hwnd : nullptr;
  if (bar == NW_SB_HORZ || bar == NW_SB_VERT) return InnerBar(hwnd, bar == NW_SB_VERT);
  return nullptr;
}

}  // namespace

// For a horizontal bar, up means left. A pressed arrow gets a flat edge and its triangle moves one
// pixel right and down.
void DrawScrollArrow(NWHDC dc, NWRect r, bool vertical, bool up, bool enabled, bool pressed) {
  NWFillRect(dc, &r, NWGetSysColorBrush(NW_COLOR_BTNFACE));
  if (pressed) {
    Edge(dc, r, NW_COLOR_BTNSHADOW, NW_COLOR_BTNSHADOW);
  } else {
    Edge(dc, r, NW_COLOR_BTNHIGHLIGHT, NW_COLOR_WINDOWFRAME);
    Edge(dc, NWRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, NW_COLOR_BTNFACE, NW_COLOR_BTNSHADOW);
  }
  NWHBRUSH ink = NWGetSysColorBrush(enabled ? NW_COLOR_BTNTEXT : NW_COLOR_GRAYTEXT);
  int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
  // A 16 by 16 button gives size 4, so the rows are 1, 3, 5 and 7 pixels wide. At least one pixel
  // is drawn, however small the button.
  int size = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 4);
  for (int i = 0; i < size; ++i) {
    // Row i of the triangle, from its point outward.
    int d = up ? i - size / 2 : size / 2 - i;
    NWRect line =
        vertical ? NWRect{cx - i, cy + d, cx + i + 1, cy + d + 1} : NWRect{cx + d, cy - i, cx + d + 1, cy + i + 1};
    NWFillRect(dc, &line, ink);
  }
}

static NWHWND CreateInnerBar(NWHWND owner, bool vertical) {
  NWHWND bar = NWCreateWindowEx(0, "ScrollBar", "", NW_WS_CHILD | (vertical ? NW_SBS_VERT : NW_SBS_HORZ), 0, 0, 0, 0,
                                owner, (NWHMENU)(intptr_t)(vertical ? -2 : -3), 0, nullptr);
  // InnerBar finds the bar only by this flag. Without it, PlaceInnerBars would create another bar
  // on its next call.
  if (ScrollState* s = BarOf(bar)) s->inner = true;
  return bar;
}

// Returns the client area left for content. Bars are created when first wanted and later hidden
// rather than destroyed, so they keep their range and position. With a 200 by 100 client and bars
// 16 thick, the view is 184 by 84 and the square at the lower right stays free for PaintBarCorner.
NWRect PlaceInnerBars(NWHWND owner, bool wantV, bool wantH) {
  NWRect cr;
  NWGetClientRect(owner, &cr);
  wantV = wantV && (owner->style & NW_WS_VSCROLL);
  wantH = wantH && (owner->style & NW_WS_HSCROLL);
  int cx = NWGetSystemMetrics(NW_SM_CXVSCROLL), cy = NWGetSystemMetrics(NW_SM_CYHSCROLL);
  NWRect view{0, 0, cr.right - (wantV ? cx : 0), cr.bottom - (wantH ? cy : 0)};
  // A client smaller than a bar would otherwise give a negative view.
  view.right = std::max(view.right, 0);
  view.bottom = std::max(view.bottom, 0);
  struct {
    bool vertical, want;
    NWRect r;
  } bars[] = {{true, wantV, {view.right, 0, cr.right, view.bottom}},
              {false, wantH, {0, view.bottom, view.right, cr.bottom}}};
  for (auto& b : bars) {
    NWHWND bar = InnerBar(owner, b.vertical);
    if (!bar && b.want) bar = CreateInnerBar(owner, b.vertical);
    if (!bar) continue;
    if (b.want) {
      // Moving only on a real change spares needless repaints when the layout is run again.
      NWRect now = bar->rect;
      if (now.left != b.r.left || now.top != b.r.top || now.right != b.r.right || now.bottom != b.r.bottom)
        NWMoveWindow(bar, b.r.left, b.r.top, b.r.right - b.r.left, b.r.bottom - b.r.top, 1);
      if (!(bar->style & NW_WS_VISIBLE)) NWShowWindow(bar, NW_SW_SHOW);
    } else if (bar->style & NW_WS_VISIBLE) {
      NWShowWindow(bar, NW_SW_HIDE);
    }
  }
  return view;
}

void PaintBarCorner(NWHWND owner, NWHDC dc) {
  NWHWND v = InnerBar(owner, true), h = InnerBar(owner, false);
  if (!v || !h || !(v->style & NW_WS_VISIBLE) || !(h->style & NW_WS_VISIBLE)) return;
  NWRect corner{v->rect.left, h->rect.top, v->rect.right, h->rect.bottom};
  NWFillRect(dc, &corner, NWGetSysColorBrush(NW_COLOR_BTNFACE));
}

// Does nothing while the bar has not been created. A negative page becomes 0, and unchanged values
// return early without a redraw.
void SetInnerBar(NWHWND owner, bool vertical, int minPos, int maxPos, int page, int pos) {
  NWHWND bar = InnerBar(owner, vertical);
  ScrollState* s = BarOf(bar);
  if (!s) return;
  int64_t span = (int64_t)std::max(maxPos, minPos) - minPos + 1;
  uint32_t pg = (uint32_t)std::clamp<int64_t>(page, 0, span);
  if (s->minPos == minPos && s->maxPos == std::max(maxPos, minPos) && s->page == pg && s->pos == pos) return;
  NWScrollInfo si{sizeof si, NW_SIF_ALL, minPos, maxPos, pg, pos, 0};
  Apply(bar, s, &si, true);
}

// The result is not limited to the range, so the caller has to clamp it: at 2 with a page of 10,
// NW_SB_PAGEUP gives -8. NW_SB_TOP assumes that positions start at 0. Other codes, such as
// NW_SB_ENDSCROLL, leave the position as it is.
int64_t ScrollRequestTarget(NWHWND owner, bool vertical, int code, int64_t now, int64_t line, int64_t page,
                            int64_t last) {
  switch (code) {
    case NW_SB_LINEUP:
      return now - line;
    case NW_SB_LINEDOWN:
      return now + line;
    case NW_SB_PAGEUP:
      return now - page;
    case NW_SB_PAGEDOWN:
      return now + page;
    case NW_SB_THUMBTRACK:
    case NW_SB_THUMBPOSITION:
      return InnerTrackPos(owner, vertical);
    case NW_SB_TOP:
      return 0;
    case NW_SB_BOTTOM:
      return last;
  }
  return now;
}

int InnerTrackPos(NWHWND owner, bool vertical) {
  ScrollState* s = BarOf(InnerBar(owner, vertical));
  return s ? (s->tracking ? s->trackPos : s->pos) : 0;
}

NWHWND InnerBar(NWHWND owner, bool vertical) {
  if (!IsLive(owner)) return nullptr;
  // Scroll bars that a program placed among the children as ordinary controls lack the inner flag
  // and are passed over.
  for (NWWindow* c : owner->children)
    if (ScrollState* s = BarOf(c))
      if (s->inner && Vertical(c) == vertical) return c;
  return nullptr;
}

void RegisterScrollBar() { AddControlClass({"ScrollBar", ScrollBarProc, NW_CS_DBLCLKS, -1, NW_IDC_ARROW}); }

}  // namespace nw

using namespace nw;

int NWSetScrollInfo(NWHWND hwnd, int bar, const NWScrollInfo* info, int redraw) {
  NWHWND t = Target(hwnd, bar);
  if (!t || !info) return 0;
  // Returns the position after clamping, which may differ from the one passed in.
  return (int)NWSendMessage(t, NW_SBM_SETSCROLLINFO, redraw != 0, (NWLPARAM)info);
}

int NWGetScrollInfo(NWHWND hwnd, int bar, NWScrollInfo* info) {
  NWHWND t = Target(hwnd, bar);
  if (!t || !info) return 0;
  return (int)NWSendMessage(t, NW_SBM_GETSCROLLINFO, 0, (NWLPARAM)info);
}

int NWSetScrollRange(NWHWND hwnd, int bar, int minPos, int maxPos, int redraw) {
  NWScrollInfo si{sizeof si, NW_SIF_RANGE, minPos, maxPos, 0, 0, 0};
  // Success is judged by the target, since the position returned by NWSetScrollInfo may itself be
  // 0.
  return Target(hwnd, bar) ? (NWSetScrollInfo(hwnd, bar, &si, redraw), 1) : 0;
}

int NWGetScrollRange(NWHWND hwnd, int bar, int* minPos, int* maxPos) {
  NWScrollInfo si{sizeof si, NW_SIF_RANGE, 0, 0, 0, 0, 0};
  if (!NWGetScrollInfo(hwnd, bar, &si)) return 0;
  if (minPos) *minPos = si.nMin;
  if (maxPos) *maxPos = si.nMax;
  return 1;
}

int NWSetScrollPos(NWHWND hwnd, int bar, int pos, int redraw) {
  // Read before the change, because the call returns the previous position; it is 0 when there is
  // no such bar.
  int old = NWGetScrollPos(hwnd, bar);
  NWScrollInfo si{sizeof si, NW_SIF_POS, 0, 0, 0, pos, 0};
  NWSetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

// Gives the position last set, not the one under a running drag.
int NWGetScrollPos(NWHWND hwnd, int bar) {
  NWScrollInfo si{sizeof si, NW_SIF_POS, 0, 0, 0, 0, 0};
  return NWGetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

int NWEnableScrollBar(NWHWND hwnd, uint32_t bar, uint32_t arrows) {
  if (bar == NW_SB_BOTH) {
    // Both calls run before the results are combined; putting them straight into the || would skip
    // the vertical bar whenever the horizontal one changed.
    int h = NWEnableScrollBar(hwnd, NW_SB_HORZ, arrows), v = NWEnableScrollBar(hwnd, NW_SB_VERT, arrows);
    return h || v;
  }
  NWHWND t = Target(hwnd, (int)bar);
  if (!t) return 0;
  return (int)NWSendMessage(t, NW_SBM_ENABLE_ARROWS, arrows, 0);
}
