// The list box ("ListBox"): entries of text, single, multiple or extended
// selection, its own inner scroll bars. The combo box's dropped list is
// one too, as a pop-up that reports to its combo box.
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/nw/controls/ctlint.h"

namespace nw {
namespace {

// One row. The selected flag counts only in the multiple styles; a single-selection list goes by
// ListState::current. The data value is the caller's and is only stored and handed back.
struct Entry {
  std::string text;
  uintptr_t data = 0;
  bool selected = false;
};

bool Extended(NWHWND hwnd) { return (hwnd->style & NW_LBS_EXTENDEDSEL) != 0; }
// Extended selection is also multiple, so code that must tell the two apart asks Extended as well.
bool Multiple(NWHWND hwnd) { return (hwnd->style & (NW_LBS_MULTIPLESEL | NW_LBS_EXTENDEDSEL)) != 0; }

}  // namespace

// The state of one list, owned by its window through hwnd->control and created on NCCREATE. User
// input goes through Choose, which updates selection, caret and anchor together; Relayout keeps
// top, xOffset and the bars in step with the entries.
struct ListState : ControlState {
  std::vector<Entry> entries;
  // top is the first row shown. current is the single selection, -1 for none. caret is the focus
  // row, and anchor the fixed end of a Shift range.
  int64_t top = 0, current = -1, caret = 0, anchor = 0;
  int itemHeight = 16, extent = 0, xOffset = 0;
  // With redraw off, layout and invalidation wait. tracking lasts while a press on an entry is
  // held. sized is set while FitRows resizes the window.
  bool redraw = true, tracking = false, sized = false;
  NWHWND combo = nullptr;  // the combo box a dropped list reports to
  NWRect view{};           // the client area less the inner bars

  int64_t Count() const { return (int64_t)entries.size(); }
  bool Valid(int64_t i) const { return i >= 0 && i < Count(); }
  // Counts whole rows only: a view 200 high with rows of 16 gives 12. Never less than 1, so that
  // page steps and the limit for top stay sensible in a tiny window.
  int Rows() const { return std::max(1, (view.bottom - view.top) / std::max(itemHeight, 1)); }
};

namespace {

ListState* ListOf(NWHWND hwnd) { return IsLive(hwnd) ? dynamic_cast<ListState*>(hwnd->control.get()) : nullptr; }

void Refresh(NWHWND hwnd, ListState* l) {
  if (l->redraw) NWInvalidateRect(hwnd, nullptr, 1);
}

// The bars follow the count and the extent; the top stays where a whole
// last page still shows.
void Relayout(NWHWND hwnd, ListState* l) {
  // Adding many entries with redraw off costs no layout this way; NW_WM_SETREDRAW has to call this
  // again when it turns redraw on.
  if (!l->redraw) return;
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  // A first estimate from the whole client area, as the view is not known until the bars are
  // placed.
  int rows = std::max(1, cr.bottom / std::max(l->itemHeight, 1));
  bool wantH = l->extent > cr.right;
  bool wantV = l->Count() > rows;
  l->view = PlaceInnerBars(hwnd, wantV, wantH);
  // The horizontal bar takes room from the rows: look again.
  if (!wantV && l->Count() > l->Rows()) l->view = PlaceInnerBars(hwnd, true, wantH);
  // With 20 entries and 12 rows the top goes no further than 8, so the last page is full.
  l->top = std::clamp<int64_t>(l->top, 0, std::max<int64_t>(0, l->Count() - l->Rows()));
  int width = l->view.right - l->view.left;
  l->xOffset = std::clamp(l->xOffset, 0, std::max(0, l->extent - width));
  SetInnerBar(hwnd, true, 0, (int)std::max<int64_t>(l->Count() - 1, 0), l->Rows(), (int)l->top);
  SetInnerBar(hwnd, false, 0, std::max(l->extent - 1, 0), width, l->xOffset);
}

void ReadItemHeight(NWHWND hwnd, ListState* l) {
  NWHDC dc = NWGetDC(hwnd);
  NWSelectObject(dc, FontOf(hwnd));
  NWTextMetric tm{};
  // If the metrics cannot be read the previous height stays, which is 16 at first.
  if (NWGetTextMetrics(dc, &tm) && tm.tmHeight > 0) l->itemHeight = tm.tmHeight;
  NWReleaseDC(hwnd, dc);
}

// The top is limited before it is compared, so scrolling on at either end changes nothing and
// repaints nothing.
void SetTop(NWHWND hwnd, ListState* l, int64_t top) {
  top = std::clamp<int64_t>(top, 0, std::max<int64_t>(0, l->Count() - l->Rows()));
  if (top == l->top) return;
  l->top = top;
  Relayout(hwnd, l);
  Refresh(hwnd, l);
}

// Scrolls no more than needed. With top 0 and 12 rows, entry 12 moves the top to 1 and becomes the
// last row shown.
void ShowEntry(NWHWND hwnd, ListState* l, int64_t i) {
  if (!l->Valid(i)) return;
  if (i < l->top)
    SetTop(hwnd, l, i);
  else if (i >= l->top + l->Rows())
    SetTop(hwnd, l, i - l->Rows() + 1);
}

// A dropped list reports straight to its combo box, whatever its style; any other list tells its
// parent only with LBS_NOTIFY.
void Changed(NWHWND hwnd, ListState* l, uint32_t code) {
  if (l->combo) {
    ComboListNotify(l->combo, code);
    return;
  }
  if (hwnd->style & NW_LBS_NOTIFY) Notify(hwnd, code);
}

void ClearAll(ListState* l) {
  for (Entry& e : l->entries) e.selected = false;
}

// Takes the ends in either order and cuts them to the list. On an empty list the range 0 to -1
// touches nothing.
void SelectRange(ListState* l, int64_t a, int64_t b, bool on) {
  if (a > b) std::swap(a, b);
  for (int64_t i = std::max<int64_t>(a, 0); i <= b && i < l->Count(); ++i) l->entries[(size_t)i].selected = on;
}

// Moves the selection to the entry as a click or a key does, with the
// modifiers of extended selection.
void Choose(NWHWND hwnd, ListState* l, int64_t i, bool shift, bool ctrl, bool toggle) {
  if (!l->Valid(i)) return;
  l->caret = i;
  if (!Multiple(hwnd)) {
    l->current = i;
  } else if (!Extended(hwnd)) {
    // The plain multiple style has no ranges: an entry changes only when toggled, and the others
    // stay as they are.
    if (toggle) l->entries[(size_t)i].selected = !l->entries[(size_t)i].selected;
  } else if (shift) {
    // The anchor stays put, so a range can be changed again and again: from anchor 3, Shift on 6
    // selects 3 to 6, and then Shift on 2 selects 2 to 3. With Ctrl as well, the earlier selection
    // is kept.
    if (!ctrl) ClearAll(l);
    SelectRange(l, l->anchor, i, true);
  } else if (ctrl) {
    // Without toggle this moves only the caret and the anchor.
    if (toggle) l->entries[(size_t)i].selected = !l->entries[(size_t)i].selected;
    l->anchor = i;
  } else {
    ClearAll(l);
    l->entries[(size_t)i].selected = true;
    l->anchor = i;
  }
  ShowEntry(hwnd, l, i);
  Refresh(hwnd, l);
}

// The entry at a height in the client area, or -1 above or below the view and in the empty space
// after the last entry.
int64_t EntryAt(const ListState* l, int y) {
  if (y < l->view.top || y >= l->view.bottom) return -1;
  int64_t i = l->top + (y - l->view.top) / std::max(l->itemHeight, 1);
  return l->Valid(i) ? i : -1;
}

// The index must be valid, as the multiple styles read the entry without a check.
bool Selected(NWHWND hwnd, const ListState* l, int64_t i) {
  return Multiple(hwnd) ? l->entries[(size_t)i].selected : i == l->current;
}

void Paint(NWHWND hwnd, ListState* l) {
  NWPaintStruct ps;
  NWHDC dc = NWBeginPaint(hwnd, &ps);
  // The begin and end calls are still made with redraw off, because they mark the area as painted;
  // without them the paint message would keep coming back.
  if (!l->redraw) {
    NWEndPaint(hwnd, &ps);
    return;
  }
  NWHBRUSH back = AskColors(hwnd, NW_WM_CTLCOLORLISTBOX, dc);
  // NWSetTextColor returns the colour that was set before, so this reads the ink already in the
  // device context. The 0 it leaves behind does not matter, since every row sets its own colour.
  NWCOLORREF ink = EnabledChain(hwnd) ? NWSetTextColor(dc, 0) : NWGetSysColor(NW_COLOR_GRAYTEXT);
  // This is the only clearing of the background, as NW_WM_ERASEBKGND does nothing.
  NWFillRect(dc, &l->view, back);
  PaintBarCorner(hwnd, dc);
  NWSelectObject(dc, FontOf(hwnd));
  NWSetBkMode(dc, NW_TRANSPARENT);
  // Keeps long or shifted text and the cut last row off the inner bars.
  NWIntersectClipRect(dc, l->view.left, l->view.top, l->view.right, l->view.bottom);
  int h = std::max(l->itemHeight, 1);
  // Goes on until a row would start below the view, so a partly visible last row is painted though
  // Rows does not count it.
  for (int64_t i = l->top; i < l->Count() && (i - l->top) * h < l->view.bottom; ++i) {
    int y = l->view.top + (int)(i - l->top) * h;
    NWRect row{l->view.left, y, l->view.right, y + h};
    bool sel = Selected(hwnd, l, i);
    if (sel) NWFillRect(dc, &row, NWGetSysColorBrush(NW_COLOR_HIGHLIGHT));
    NWSetTextColor(dc, sel ? NWGetSysColor(NW_COLOR_HIGHLIGHTTEXT) : ink);
    const std::string& t = l->entries[(size_t)i].text;
    NWTextOut(dc, l->view.left + 2 - l->xOffset, y, t.data(), (int)t.size());
    if (i == l->caret && S().focus == hwnd) NWDrawFocusRect(dc, &row);
  }
  NWEndPaint(hwnd, &ps);
}

int64_t Add(ListState* l, int64_t at, const char* text) {
  if (!text) return NW_LB_ERR;
  if (at > l->Count()) return NW_LB_ERR;
  // A negative position appends, which is how NW_LB_ADDSTRING calls this.
  if (at < 0) at = l->Count();
  // Positions are handed out as int elsewhere, so the count may not pass that range.
  if (l->Count() >= INT32_MAX) return NW_LB_ERRSPACE;
  try {
    l->entries.insert(l->entries.begin() + at, Entry{text, 0, false});
  } catch (const std::bad_alloc&) {
    return NW_LB_ERRSPACE;
  }
  // Inserting at or before the current entry moves it down by one. A current of -1 is below every
  // position and stays.
  if (l->current >= at) ++l->current;
  // The first entry of an empty list leaves the caret at 0; moving it then would put it past the
  // end.
  if (l->caret >= at && l->Count() > 1) ++l->caret;
  return at;
}

void Scroll(NWHWND hwnd, ListState* l, bool vertical, int code) {
  if (vertical) {
    // A page is one row less than the view, so one row stays in sight for orientation.
    SetTop(hwnd, l, ScrollRequestTarget(hwnd, true, code, l->top, 1, std::max(1, l->Rows() - 1), l->Count()));
    return;
  }
  int width = std::max(1, l->view.right - l->view.left);
  int x = (int)ScrollRequestTarget(hwnd, false, code, l->xOffset, 8, width, l->extent);
  x = std::clamp(x, 0, std::max(0, l->extent - width));
  if (x == l->xOffset) return;
  l->xOffset = x;
  Relayout(hwnd, l);
  Refresh(hwnd, l);
}

// Without LBS_NOINTEGRALHEIGHT the box is cut to whole rows.
void FitRows(NWHWND hwnd, ListState* l) {
  // NWMoveWindow below leads to another NW_WM_SIZE and so back here; the sized flag stops that
  // second pass.
  if ((hwnd->style & NW_LBS_NOINTEGRALHEIGHT) || l->sized || l->combo) return;
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  // A client height of 100 with rows of 16 leaves 4 over, and the box shrinks to 96. The surplus
  // comes off the outer height, so the frame keeps its size. A box lower than one row is left
  // alone.
  int extra = cr.bottom % std::max(l->itemHeight, 1);
  if (extra == 0 || cr.bottom < l->itemHeight) return;
  l->sized = true;
  NWMoveWindow(hwnd, hwnd->rect.left, hwnd->rect.top, hwnd->rect.right - hwnd->rect.left,
               hwnd->rect.bottom - hwnd->rect.top - extra, 1);
  l->sized = false;
}

// Returns whether the key was used, which ListKey passes on to its caller; the list's own window
// procedure ignores it.
bool Key(NWHWND hwnd, ListState* l, NWWPARAM vk) {
  bool shift = NWGetKeyState(NW_VK_SHIFT) < 0, ctrl = NWGetKeyState(NW_VK_CONTROL) < 0;
  // Multiple styles move from the focus row, a single selection from the current entry, or from 0
  // when there is none.
  int64_t from = Multiple(hwnd) ? l->caret : std::max<int64_t>(l->current, 0);
  int64_t to = from;
  switch (vk) {
    case NW_VK_UP:
      to = from - 1;
      break;
    case NW_VK_DOWN:
      // With nothing selected, Down picks the first entry instead of stepping over it to the
      // second.
      to = l->current < 0 && !Multiple(hwnd) ? 0 : from + 1;
      break;
    case NW_VK_PRIOR:
      to = from - std::max(1, l->Rows() - 1);
      break;
    case NW_VK_NEXT:
      to = from + std::max(1, l->Rows() - 1);
      break;
    case NW_VK_HOME:
      to = 0;
      break;
    case NW_VK_END:
      to = l->Count() - 1;
      break;
    case NW_VK_SPACE:
      if (!Multiple(hwnd) || !l->Valid(l->caret)) return false;
      // Passed as a Ctrl toggle, so in extended selection the other entries keep their state.
      Choose(hwnd, l, l->caret, false, true, true);
      if (!Extended(hwnd)) Choose(hwnd, l, l->caret, false, false, false);
      Changed(hwnd, l, NW_LBN_SELCHANGE);
      return true;
    default:
      return false;
  }
  if (l->Count() == 0) return true;
  to = std::clamp<int64_t>(to, 0, l->Count() - 1);
  // In the plain multiple style the arrows move only the focus; Space does the selecting. Nothing
  // is reported, as the selection has not changed.
  if (Multiple(hwnd) && !Extended(hwnd)) {
    l->caret = to;
    ShowEntry(hwnd, l, to);
    Refresh(hwnd, l);
    return true;
  }
  if (Extended(hwnd) && ctrl && !shift) {
    // Ctrl moves the focus alone.
    l->caret = to;
    ShowEntry(hwnd, l, to);
    Refresh(hwnd, l);
    return true;
  }
  // A key that leads back to the same entry, such as Up on the first, sends no notification.
  if (!Multiple(hwnd) && to == l->current) return true;
  Choose(hwnd, l, to, shift, false, false);
  Changed(hwnd, l, NW_LBN_SELCHANGE);
  return true;
}

// A dropped list holds the mouse: a press outside it closes it, a press
// on its bar goes to the bar, which gives the mouse back when done.
bool ComboPress(NWHWND hwnd, ListState* l, NWWPARAM keys, NWLPARAM lParam) {
  NWPoint p{NW_GET_X_LPARAM(lParam), NW_GET_Y_LPARAM(lParam)};
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  // With the mouse captured, presses outside the window arrive here too, with coordinates beyond
  // the client area.
  if (p.x < 0 || p.y < 0 || p.x >= cr.right || p.y >= cr.bottom) {
    ComboListNotify(l->combo, kComboListCancel);
    return true;
  }
  NWHWND bar = InnerBar(hwnd, true);
  if (bar && (bar->style & NW_WS_VISIBLE) && p.x >= bar->rect.left) {
    // The capture keeps the bar from getting the press itself, so it is passed on in the bar's own
    // coordinates: x 185 with the bar at 180 becomes 5.
    NWSendMessage(bar, NW_WM_LBUTTONDOWN, keys, NW_MAKELONG(p.x - bar->rect.left, p.y - bar->rect.top));
    return true;
  }
  return false;
}

void Press(NWHWND hwnd, ListState* l, NWWPARAM keys, NWLPARAM lParam, bool dbl) {
  if (l->combo && ComboPress(hwnd, l, keys, lParam)) return;
  if (!l->combo) NWSetFocus(hwnd);
  // Taking the focus notifies other windows, and one of them may have destroyed this list.
  if (!IsLive(hwnd)) return;
  int64_t i = EntryAt(l, NW_GET_Y_LPARAM(lParam));
  if (i < 0) return;
  l->tracking = true;
  // Keeps moves and the release coming here when the pointer leaves the window during a drag.
  NWSetCapture(hwnd);
  // Read before Choose changes it. A single selection reports only a press on a different entry;
  // the multiple styles report each one.
  bool before = Selected(hwnd, l, i) && (Multiple(hwnd) || l->current == i);
  bool shift = keys & NW_MK_SHIFT, ctrl = keys & NW_MK_CONTROL;
  Choose(hwnd, l, i, shift, ctrl, true);
  bool changed = Multiple(hwnd) || !before;
  // A double click sends only its own code, the first press having already sent the change. The
  // file dialog counts on that: its name box is filled by then.
  if (changed && !dbl) Changed(hwnd, l, NW_LBN_SELCHANGE);
  if (dbl && IsLive(hwnd)) Changed(hwnd, l, NW_LBN_DBLCLK);
}

NWLRESULT ListBoxProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  // The state must exist before ListOf looks for it. Messages that arrive without one get the
  // default handling.
  if (msg == NW_WM_NCCREATE) hwnd->control = std::make_unique<ListState>();
  ListState* l = ListOf(hwnd);
  if (!l) return NWDefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case NW_WM_CREATE:
      // The row height comes first, as both the fitting and the layout divide by it.
      ReadItemHeight(hwnd, l);
      FitRows(hwnd, l);
      Relayout(hwnd, l);
      return 0;
    case NW_WM_SIZE:
      FitRows(hwnd, l);
      Relayout(hwnd, l);
      return 0;
    case NW_WM_SETFONT:
      hwnd->font = (NWHFONT)wParam;
      ReadItemHeight(hwnd, l);
      Relayout(hwnd, l);
      if (lParam) Refresh(hwnd, l);
      return 0;
    case NW_WM_SETREDRAW:
      l->redraw = wParam != 0;
      if (l->redraw) {
        Relayout(hwnd, l);
        NWInvalidateRect(hwnd, nullptr, 1);
      }
      return 0;
    case NW_WM_ERASEBKGND:
      return 1;
    case NW_WM_PAINT:
      Paint(hwnd, l);
      return 0;
    case NW_WM_SETFOCUS:
    case NW_WM_KILLFOCUS:
      Refresh(hwnd, l);
      Changed(hwnd, l, msg == NW_WM_SETFOCUS ? NW_LBN_SETFOCUS : NW_LBN_KILLFOCUS);
      return 0;
    case NW_WM_ENABLE:
      Refresh(hwnd, l);
      return 0;
    case NW_WM_LBUTTONDOWN:
    case NW_WM_LBUTTONDBLCLK:
      Press(hwnd, l, wParam, lParam, msg == NW_WM_LBUTTONDBLCLK);
      return 0;
    case NW_WM_MOUSEMOVE: {
      int64_t i = EntryAt(l, NW_GET_Y_LPARAM(lParam));
      if (l->combo && !l->tracking) {
        // The dropped list shows the entry under the pointer.
        if (i >= 0 && i != l->current && NW_GET_X_LPARAM(lParam) >= 0 && NW_GET_X_LPARAM(lParam) < l->view.right) {
          // Following the pointer is not reported to the combo box; the release of a press reports
          // the choice.
          l->current = l->caret = i;
          Refresh(hwnd, l);
        }
        return 0;
      }
      if (!l->tracking) return 0;
      bool dragOn = Extended(hwnd) || !Multiple(hwnd);
      if (i >= 0 && dragOn && (Multiple(hwnd) ? i != l->caret : i != l->current)) {
        // In extended selection a drag acts like Shift and stretches the range from the anchor set
        // by the press. In a single selection it simply moves the current entry.
        Choose(hwnd, l, i, Extended(hwnd), false, false);
        Changed(hwnd, l, NW_LBN_SELCHANGE);
      }
      return 0;
    }
    case NW_WM_LBUTTONUP:
      if (l->tracking) {
        // Cleared before the capture is released, so the loss of capture that follows finds no
        // press in progress.
        l->tracking = false;
        if (S().capture == hwnd) NWReleaseCapture();
        if (l->combo) ComboListNotify(l->combo, kComboListChosen);
      }
      return 0;
    case NW_WM_CAPTURECHANGED:
      // Another window taking the mouse ends the drag without a choice. The list's own capture
      // request does not.
      if ((NWHWND)lParam != hwnd) l->tracking = false;
      return 0;
    case NW_WM_KEYDOWN:
      Key(hwnd, l, wParam);
      return 0;
    case NW_WM_MOUSEWHEEL: {
      // The high word is signed: turning away from the user is positive and lowers the top, by 3
      // rows a notch. Less than a whole notch does nothing.
      int notches = (int16_t)NW_HIWORD(wParam) / (int)NW_WHEEL_DELTA;
      SetTop(hwnd, l, l->top - 3 * notches);
      return 0;
    }
    case NW_WM_VSCROLL:
    case NW_WM_HSCROLL:
      if (!lParam) Scroll(hwnd, l, msg == NW_WM_VSCROLL, NW_LOWORD(wParam));
      // The bar had the mouse during its drag. A dropped list that is still open takes it back, or
      // it would not hear of a press outside.
      if (l->combo && NW_LOWORD(wParam) == NW_SB_ENDSCROLL && NWIsWindowVisible(hwnd)) NWSetCapture(hwnd);
      return 0;

    case NW_LB_ADDSTRING:
    case NW_LB_INSERTSTRING: {
      int64_t at = msg == NW_LB_ADDSTRING ? -1 : (int64_t)(intptr_t)wParam;
      int64_t r = Add(l, at, (const char*)lParam);
      if (r >= 0) {
        Relayout(hwnd, l);
        Refresh(hwnd, l);
      }
      return (NWLRESULT)r;
    }
    case NW_LB_DELETESTRING: {
      int64_t i = (int64_t)(intptr_t)wParam;
      if (!l->Valid(i)) return NW_LB_ERR;
      l->entries.erase(l->entries.begin() + i);
      // Deleting the current entry leaves none selected; deleting one before it moves the index
      // down so that it names the same entry.
      if (l->current == i)
        l->current = -1;
      else if (l->current > i)
        --l->current;
      if (l->caret >= l->Count()) l->caret = std::max<int64_t>(l->Count() - 1, 0);
      Relayout(hwnd, l);
      Refresh(hwnd, l);
      return (NWLRESULT)l->Count();
    }
    case NW_LB_RESETCONTENT:
      l->entries.clear();
      l->entries.shrink_to_fit();
      l->top = l->caret = l->anchor = 0;
      l->current = -1;
      Relayout(hwnd, l);
      Refresh(hwnd, l);
      return 0;
    case NW_LB_GETCOUNT:
      return (NWLRESULT)l->Count();
    case NW_LB_GETTEXT:
    case NW_LB_GETTEXTLEN: {
      int64_t i = (int64_t)(intptr_t)wParam;
      if (!l->Valid(i)) return NW_LB_ERR;
      const std::string& t = l->entries[(size_t)i].text;
      if (msg == NW_LB_GETTEXT) {
        if (!lParam) return NW_LB_ERR;
        // No size comes with the message: the buffer must hold the length from NW_LB_GETTEXTLEN
        // plus one for the terminator.
        std::copy(t.begin(), t.end(), (char*)lParam);
        ((char*)lParam)[t.size()] = 0;
      }
      return (NWLRESULT)t.size();
    }
    case NW_LB_GETITEMDATA:
    case NW_LB_SETITEMDATA: {
      int64_t i = (int64_t)(intptr_t)wParam;
      if (!l->Valid(i)) return NW_LB_ERR;
      if (msg == NW_LB_GETITEMDATA) return (NWLRESULT)l->entries[(size_t)i].data;
      l->entries[(size_t)i].data = (uintptr_t)lParam;
      return NW_LB_OKAY;
    }
    case NW_LB_SETCURSEL: {
      if (Multiple(hwnd)) return NW_LB_ERR;
      int64_t i = (int64_t)(intptr_t)wParam;
      // An index out of range, such as -1, clears the selection and still returns NW_LB_ERR.
      ListSetCurrent(hwnd, i);
      return l->Valid(i) ? (NWLRESULT)i : (NWLRESULT)NW_LB_ERR;
    }
    case NW_LB_GETCURSEL:
      // The multiple styles have no current entry, so this is the focus row, which need not be
      // selected.
      if (Multiple(hwnd)) return l->Valid(l->caret) ? (NWLRESULT)l->caret : (NWLRESULT)NW_LB_ERR;
      return l->current >= 0 ? (NWLRESULT)l->current : (NWLRESULT)NW_LB_ERR;
    case NW_LB_SETSEL: {
      if (!Multiple(hwnd)) return NW_LB_ERR;
      int64_t i = (int64_t)(intptr_t)lParam;
      // The index is in lParam and the state in wParam; -1 means every entry and leaves the caret
      // and anchor alone. No notification is sent, as those are for what the user does.
      if (i == -1) {
        SelectRange(l, 0, l->Count() - 1, wParam != 0);
      } else {
        if (!l->Valid(i)) return NW_LB_ERR;
        l->entries[(size_t)i].selected = wParam != 0;
        l->caret = l->anchor = i;
      }
      Refresh(hwnd, l);
      return NW_LB_OKAY;
    }
    case NW_LB_GETSEL: {
      int64_t i = (int64_t)(intptr_t)wParam;
      if (!l->Valid(i)) return NW_LB_ERR;
      return Selected(hwnd, l, i) ? 1 : 0;
    }
    case NW_LB_GETSELCOUNT: {
      if (!Multiple(hwnd)) return NW_LB_ERR;
      return (NWLRESULT)std::count_if(l->entries.begin(), l->entries.end(), [](const Entry& e) { return e.selected; });
    }
    case NW_LB_GETSELITEMS: {
      if (!Multiple(hwnd)) return NW_LB_ERR;
      auto* out = (int*)lParam;
      // Writes no more than wParam indexes, in ascending order, and returns how many were written.
      int64_t n = 0, room = (int64_t)wParam;
      for (int64_t i = 0; i < l->Count() && n < room && out; ++i)
        if (l->entries[(size_t)i].selected) out[n++] = (int)i;
      return (NWLRESULT)n;
    }
    case NW_LB_GETTOPINDEX:
      return (NWLRESULT)l->top;
    case NW_LB_SETTOPINDEX: {
      int64_t i = (int64_t)(intptr_t)wParam;
      // Position 0 is accepted in an empty list as well.
      if (!l->Valid(i) && !(i == 0 && l->Count() == 0)) return NW_LB_ERR;
      SetTop(hwnd, l, i);
      return NW_LB_OKAY;
    }
    case NW_LB_SETCARETINDEX: {
      int64_t i = (int64_t)(intptr_t)wParam;
      if (!l->Valid(i)) return NW_LB_ERR;
      l->caret = i;
      ShowEntry(hwnd, l, i);
      Refresh(hwnd, l);
      return NW_LB_OKAY;
    }
    case NW_LB_GETCARETINDEX:
      return (NWLRESULT)l->caret;
    case NW_LB_GETITEMHEIGHT:
      return l->itemHeight;
    case NW_LB_GETITEMRECT: {
      int64_t i = (int64_t)(intptr_t)wParam;
      if (!l->Valid(i) || !lParam) return NW_LB_ERR;
      // Measured from the top row, so an entry scrolled out of sight gets a rectangle outside the
      // view: with top 5 and rows of 16, entry 3 starts 32 above it.
      int y = l->view.top + (int)((i - l->top) * l->itemHeight);
      *(NWRect*)lParam = NWRect{l->view.left, y, l->view.right, y + l->itemHeight};
      return NW_LB_OKAY;
    }
    case NW_LB_SETHORIZONTALEXTENT:
      l->extent = std::max(0, (int)wParam);
      Relayout(hwnd, l);
      Refresh(hwnd, l);
      return 0;
    case NW_LB_GETHORIZONTALEXTENT:
      return l->extent;
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void ListSetCombo(NWHWND list, NWHWND combo) {
  if (ListState* l = ListOf(list)) l->combo = combo;
}

int64_t ListCurrent(NWHWND list) {
  ListState* l = ListOf(list);
  return l ? l->current : -1;
}

// Sets the selection from code: nothing is reported, and an index out of range clears it. In a
// valid case the entry is scrolled into sight.
void ListSetCurrent(NWHWND list, int64_t i) {
  ListState* l = ListOf(list);
  if (!l) return;
  l->current = l->Valid(i) ? i : -1;
  if (l->Valid(i)) {
    l->caret = i;
    ShowEntry(list, l, i);
  }
  Refresh(list, l);
}

int ListItemHeight(NWHWND list) {
  ListState* l = ListOf(list);
  // For a window that is not a list this is the same 16 that a new ListState starts with.
  return l ? l->itemHeight : 16;
}

bool ListKey(NWHWND list, NWWPARAM vk) {
  ListState* l = ListOf(list);
  return l && Key(list, l, vk);
}

void RegisterListBox() {
  // Only this class asks for double clicks. In the dropped list a quick second press arrives as an
  // ordinary one.
  AddControlClass({"ListBox", ListBoxProc, NW_CS_DBLCLKS, -1, NW_IDC_ARROW});
  AddControlClass({"ComboLBox", ListBoxProc, 0, -1, NW_IDC_ARROW});
}

}  // namespace nw
