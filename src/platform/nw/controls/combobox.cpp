// The combo box ("ComboBox") as a drop-down list of choices: a field
// showing the choice and a button; the list drops as a pop-up below it
// that never takes the focus.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/nw/controls/ctlint.h"

namespace nw {
namespace {

struct ComboState : ControlState {
  // The pop-up that holds the items themselves; made in NW_WM_CREATE and null before that and
  // after NW_WM_DESTROY.
  NWHWND list = nullptr;
  // The index of the choice shown, -1 for none. It is kept apart from the row highlighted in the
  // open list, which becomes the choice only through Choose.
  int64_t current = -1;
  int dropHeight = 0;  // the list's height as the program's size gave it
  // `sizing` is set while FoldHeight moves the window, so that a size message caused by that move
  // does not fold it again.
  bool dropped = false, sizing = false;
};

// Gives null for a window that is gone or that carries another control's state, so callers can use
// it as the test for both.
ComboState* ComboOf(NWHWND hwnd) { return IsLive(hwnd) ? dynamic_cast<ComboState*>(hwnd->control.get()) : nullptr; }

// The closed height: one line of the list's font and a margin, with the
// frame.
int ClosedHeight(NWHWND hwnd, ComboState* c) {
  NWRect in = ClientInsets(hwnd);
  // With a row of 16 and a frame of 1 at top and bottom this is 16 + 4 + 2 = 22.
  return ListItemHeight(c->list) + 4 + in.top + in.bottom;
}

// The program sizes the box with the dropped list included; the window
// keeps one line and the rest is the list's.
void FoldHeight(NWHWND hwnd, ComboState* c) {
  if (c->sizing) return;
  int h = hwnd->rect.bottom - hwnd->rect.top, closed = ClosedHeight(hwnd, c);
  // A box already at its closed height says nothing about the list, so the `dropHeight` from an
  // earlier size is kept.
  if (h == closed) return;
  // A size of 200 with a closed height of 22 leaves 178 for the list. A size below the closed
  // height leaves 0, and Drop then still shows one row.
  c->dropHeight = std::max(h - closed, 0);
  c->sizing = true;
  NWMoveWindow(hwnd, hwnd->rect.left, hwnd->rect.top, hwnd->rect.right - hwnd->rect.left, closed, 1);
  c->sizing = false;
}

int64_t Count(ComboState* c) { return (int64_t)NWSendMessage(c->list, NW_LB_GETCOUNT, 0, 0); }

void CloseUp(NWHWND hwnd, ComboState* c) {
  if (!c->dropped) return;
  // Cleared before anything else, so a call that comes back here during the steps below returns at
  // once and the program hears of one closing only. `current` is not touched: closing alone
  // chooses nothing.
  c->dropped = false;
  if (S().capture == c->list) NWReleaseCapture();
  NWShowWindow(c->list, NW_SW_HIDE);
  NWInvalidateRect(hwnd, nullptr, 0);
  Notify(hwnd, NW_CBN_CLOSEUP);
}

void Drop(NWHWND hwnd, ComboState* c) {
  if (c->dropped || !IsLive(c->list)) return;
  // Sent before the list is counted and measured, so items the program adds in its handler are
  // included. The handler may also destroy the box, hence the check after it.
  Notify(hwnd, NW_CBN_DROPDOWN);
  if (!IsLive(hwnd)) return;
  NWRect wr;
  NWGetWindowRect(hwnd, &wr);
  int rowH = ListItemHeight(c->list);
  // As many rows as there are items, but no more than fit `dropHeight` and at least one. With 178
  // and rows of 16 up to 11 fit: 3 items give 3 rows, 40 give 11, and an empty list gives 1.
  int rows = (int)std::clamp<int64_t>(Count(c), 1, std::max(1, c->dropHeight / std::max(rowH, 1)));
  int h = rows * rowH + 2;
  // Below the box, or above it when the screen ends first.
  int y = wr.bottom + h <= S().screenH ? wr.bottom : std::max(0, wr.top - h);
  NWMoveWindow(c->list, wr.left, y, wr.right - wr.left, h, 1);
  // The highlight starts from the choice each time, whatever row was highlighted when the list
  // last closed.
  ListSetCurrent(c->list, c->current);
  c->dropped = true;
  // Shown without being activated: the focus stays on the box, which passes keys on with ListKey.
  // The capture below brings the list the mouse input, also from outside it.
  NWShowWindow(c->list, NW_SW_SHOWNA);
  NWBringWindowToTop(c->list);
  NWSetCapture(c->list);
  NWInvalidateRect(hwnd, nullptr, 0);
}

// A choice made: the list closes before the program hears of it, so
// nothing stays open whatever the program does then.
void Choose(NWHWND hwnd, ComboState* c, int64_t i) {
  CloseUp(hwnd, c);
  // The highlighted row may be none (-1), and picking the present choice again changes nothing; in
  // both cases the list has closed but no NW_CBN_SELCHANGE is sent.
  if (i < 0 || i >= Count(c) || i == c->current) return;
  c->current = i;
  NWInvalidateRect(hwnd, nullptr, 0);
  Notify(hwnd, NW_CBN_SELCHANGE);
}

void Paint(NWHWND hwnd, ComboState* c) {
  NWPaintStruct ps;
  NWHDC dc = NWBeginPaint(hwnd, &ps);
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  NWHBRUSH back = AskColors(hwnd, NW_WM_CTLCOLOREDIT, dc);
  NWFillRect(dc, &cr, back);
  int bw = std::min(NWGetSystemMetrics(NW_SM_CXVSCROLL), (int)cr.right);
  NWRect button{cr.right - bw, 0, cr.right, cr.bottom};
  bool enabled = EnabledChain(hwnd);
  DrawScrollArrow(dc, button, true, false, enabled, c->dropped);
  NWRect field{1, 1, button.left - 1, cr.bottom - 1};
  // The field loses its highlight while the list is open.
  bool focused = S().focus == hwnd && !c->dropped;
  if (focused) {
    NWFillRect(dc, &field, NWGetSysColorBrush(NW_COLOR_HIGHLIGHT));
    NWSetTextColor(dc, NWGetSysColor(NW_COLOR_HIGHLIGHTTEXT));
  }
  // Comes after the highlight colour so that grey wins for a disabled box.
  if (!enabled) NWSetTextColor(dc, NWGetSysColor(NW_COLOR_GRAYTEXT));
  NWSetBkMode(dc, NW_TRANSPARENT);
  NWSelectObject(dc, FontOf(hwnd));
  if (c->current >= 0) {
    int n = (int)NWSendMessage(c->list, NW_LB_GETTEXTLEN, (NWWPARAM)c->current, 0);
    if (n >= 0) {
      // One byte more than the text, for the terminating zero the list writes; the resize below
      // takes it off again.
      std::string t((size_t)n + 1, '\0');
      NWSendMessage(c->list, NW_LB_GETTEXT, (NWWPARAM)c->current, (NWLPARAM)&t[0]);
      t.resize((size_t)n);
      NWRect tr{field.left + 2, field.top, field.right, field.bottom};
      NWDrawText(dc, t.data(), (int)t.size(), &tr, NW_DT_SINGLELINE | NW_DT_VCENTER | NW_DT_NOPREFIX);
    }
  }
  if (focused) NWDrawFocusRect(dc, &field);
  NWEndPaint(hwnd, &ps);
}

// Moves the choice of a closed box. The result tells whether the key is one of those handled, not
// whether the choice changed.
bool MoveChoice(NWHWND hwnd, ComboState* c, NWWPARAM vk) {
  int64_t n = Count(c), to = c->current;
  switch (vk) {
    case NW_VK_UP:
    case NW_VK_LEFT:
      // With no choice yet, Up starts at the first item; Down gets there too, from -1 + 1.
      to = c->current < 0 ? 0 : c->current - 1;
      break;
    case NW_VK_DOWN:
    case NW_VK_RIGHT:
      to = c->current + 1;
      break;
    case NW_VK_HOME:
    case NW_VK_PRIOR:
      to = 0;
      break;
    case NW_VK_END:
    case NW_VK_NEXT:
      to = n - 1;
      break;
    default:
      return false;
  }
  // The bounds stop the choice at the ends: Down on the last of 5 items asks for 5, is held to 4
  // and Choose sees no change. An empty list must be kept out, as std::clamp needs a lower bound
  // not above the upper one.
  if (n > 0) Choose(hwnd, c, std::clamp<int64_t>(to, 0, n - 1));
  return true;
}

// The messages the combo box hands on to its list unchanged.
bool ForList(uint32_t msg, uint32_t* lb) {
  static const struct {
    uint32_t cb, lb;
  } map[] = {{NW_CB_ADDSTRING, NW_LB_ADDSTRING},     {NW_CB_INSERTSTRING, NW_LB_INSERTSTRING},
             {NW_CB_GETCOUNT, NW_LB_GETCOUNT},       {NW_CB_GETLBTEXT, NW_LB_GETTEXT},
             {NW_CB_GETLBTEXTLEN, NW_LB_GETTEXTLEN}, {NW_CB_GETITEMDATA, NW_LB_GETITEMDATA},
             {NW_CB_SETITEMDATA, NW_LB_SETITEMDATA}};
  for (auto& m : map)
    if (m.cb == msg) {
      *lb = m.lb;
      return true;
    }
  return false;
}

NWLRESULT ComboProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  // The state is made with the first message that needs it; until then ComboOf gives null and the
  // default procedure answers.
  if (msg == NW_WM_NCCREATE) hwnd->control = std::make_unique<ComboState>();
  ComboState* c = ComboOf(hwnd);
  if (!c) return NWDefWindowProc(hwnd, msg, wParam, lParam);
  uint32_t lb = 0;
  if (ForList(msg, &lb)) return NWSendMessage(c->list, lb, wParam, lParam);
  switch (msg) {
    case NW_WM_CREATE: {
      c->list = NWCreateWindowEx(NW_WS_EX_TOOLWINDOW | NW_WS_EX_NOACTIVATE, "ComboLBox", "",
                                 NW_WS_POPUP | NW_WS_BORDER | NW_WS_VSCROLL | NW_LBS_NOINTEGRALHEIGHT, 0, 0, 10, 10,
                                 hwnd, nullptr, 0, nullptr);
      if (!c->list) return -1;
      ListSetCombo(c->list, hwnd);
      // Folding measures a row of the list, so it can be done only now that the list exists.
      FoldHeight(hwnd, c);
      return 0;
    }
    case NW_WM_SIZE:
      FoldHeight(hwnd, c);
      return 0;
    case NW_WM_DESTROY:
      // Closing comes first, while the list is still alive to be hidden and to give up the
      // capture.
      CloseUp(hwnd, c);
      if (IsLive(c->list)) NWDestroyWindow(c->list);
      c->list = nullptr;
      return 0;
    case NW_WM_SETFONT:
      hwnd->font = (NWHFONT)wParam;
      NWSendMessage(c->list, NW_WM_SETFONT, wParam, 0);
      FoldHeight(hwnd, c);
      if (lParam) NWInvalidateRect(hwnd, nullptr, 1);
      return 0;
    case NW_WM_ERASEBKGND:
      return 1;
    case NW_WM_PAINT:
      Paint(hwnd, c);
      return 0;
    case NW_WM_GETTEXT:
    case NW_WM_GETTEXTLENGTH: {
      if (c->current < 0) {
        if (msg == NW_WM_GETTEXT && wParam && lParam) *(char*)lParam = 0;
        return 0;
      }
      int n = (int)NWSendMessage(c->list, NW_LB_GETTEXTLEN, (NWWPARAM)c->current, 0);
      if (msg == NW_WM_GETTEXTLENGTH || n < 0) return std::max(n, 0);
      if (!wParam || !lParam) return 0;
      std::string t((size_t)n + 1, '\0');
      NWSendMessage(c->list, NW_LB_GETTEXT, (NWWPARAM)c->current, (NWLPARAM)&t[0]);
      // `wParam` counts the terminating zero as well: a buffer of 4 gets "Gre" out of "Green", and
      // the answer is 3.
      size_t k = std::min((size_t)n, (size_t)wParam - 1);
      std::copy(t.begin(), t.begin() + (ptrdiff_t)k, (char*)lParam);
      ((char*)lParam)[k] = 0;
      return (NWLRESULT)k;
    }
    case NW_WM_SETFOCUS:
      NWInvalidateRect(hwnd, nullptr, 0);
      Notify(hwnd, NW_CBN_SETFOCUS);
      return 0;
    case NW_WM_KILLFOCUS:
      CloseUp(hwnd, c);
      NWInvalidateRect(hwnd, nullptr, 0);
      Notify(hwnd, NW_CBN_KILLFOCUS);
      return 0;
    case NW_WM_ENABLE:
      if (!wParam) CloseUp(hwnd, c);
      NWInvalidateRect(hwnd, nullptr, 0);
      return 0;
    case NW_WM_LBUTTONDOWN:
    case NW_WM_LBUTTONDBLCLK:
      NWSetFocus(hwnd);
      // Moving the focus runs the program's handlers, which may destroy the box or send the focus
      // elsewhere; the list drops only if the box really got it.
      if (!IsLive(hwnd) || S().focus != hwnd) return 0;
      if (c->dropped)
        CloseUp(hwnd, c);
      else
        Drop(hwnd, c);
      return 0;
    case NW_WM_SYSKEYDOWN:
      if (wParam == NW_VK_DOWN || wParam == NW_VK_UP) {
        // Alt with Up or Down on an open list takes the highlighted row, whereas F4 and Escape
        // close it and keep the old choice.
        if (c->dropped)
          Choose(hwnd, c, ListCurrent(c->list));
        else
          Drop(hwnd, c);
        return 0;
      }
      break;
    case NW_WM_KEYDOWN:
      if (wParam == NW_VK_F4) {
        if (c->dropped)
          CloseUp(hwnd, c);
        else
          Drop(hwnd, c);
        return 0;
      }
      // While the list is open, other keys move only its highlight; the program hears nothing
      // until Return makes the choice.
      if (c->dropped) {
        if (wParam == NW_VK_RETURN)
          Choose(hwnd, c, ListCurrent(c->list));
        else if (wParam == NW_VK_ESCAPE)
          CloseUp(hwnd, c);
        else
          ListKey(c->list, wParam);
        return 0;
      }
      MoveChoice(hwnd, c, wParam);
      return 0;
    case NW_WM_MOUSEWHEEL:
      if (c->dropped) return NWSendMessage(c->list, msg, wParam, lParam);
      // The high word is a signed distance, so it is narrowed to 16 bits before its sign is read.
      // Each message moves one item, however large the distance.
      MoveChoice(hwnd, c, (int16_t)NW_HIWORD(wParam) > 0 ? NW_VK_UP : NW_VK_DOWN);
      return 0;
    case NW_CB_DELETESTRING: {
      NWLRESULT r = NWSendMessage(c->list, NW_LB_DELETESTRING, wParam, lParam);
      // The choice follows its item: with item 3 chosen, deleting item 1 makes it 2, and deleting
      // item 3 leaves none. A failed deletion changes nothing.
      if (r >= 0 && (int64_t)wParam == c->current)
        c->current = -1;
      else if (r >= 0 && (int64_t)wParam < c->current)
        --c->current;
      NWInvalidateRect(hwnd, nullptr, 0);
      return r;
    }
    case NW_CB_RESETCONTENT:
      CloseUp(hwnd, c);
      NWSendMessage(c->list, NW_LB_RESETCONTENT, 0, 0);
      c->current = -1;
      NWInvalidateRect(hwnd, nullptr, 0);
      return 0;
    case NW_CB_SETCURSEL: {
      // The cast keeps -1 negative, which is how a program clears the choice; that, like any index
      // out of range, answers NW_CB_ERR. No NW_CBN_SELCHANGE is sent, since only Choose sends it.
      int64_t i = (int64_t)(intptr_t)wParam;
      bool ok = i >= 0 && i < Count(c);
      c->current = ok ? i : -1;
      if (c->dropped) ListSetCurrent(c->list, c->current);
      NWInvalidateRect(hwnd, nullptr, 0);
      return ok ? (NWLRESULT)i : (NWLRESULT)NW_CB_ERR;
    }
    case NW_CB_GETCURSEL:
      return c->current >= 0 ? (NWLRESULT)c->current : (NWLRESULT)NW_CB_ERR;
    case NW_CB_SHOWDROPDOWN:
      if (wParam)
        Drop(hwnd, c);
      else
        CloseUp(hwnd, c);
      return 1;
    case NW_CB_GETDROPPEDSTATE:
      return c->dropped ? 1 : 0;
    case NW_CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return NW_CB_ERR;
      NWRect wr;
      // The rectangle uses the full `dropHeight`, though Drop may show fewer rows or put the list
      // above the box.
      NWGetWindowRect(hwnd, &wr);
      *(NWRect*)lParam = NWRect{wr.left, wr.top, wr.right, wr.bottom + c->dropHeight};
      return 1;
    }
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void ComboListNotify(NWHWND combo, uint32_t code) {
  // The list reports here when a row is picked or the pop-up is given up. A report that comes once
  // the list has closed is dropped, so a choice is not made twice.
  ComboState* c = ComboOf(combo);
  if (!c || !c->dropped) return;
  if (code == kComboListChosen)
    Choose(combo, c, ListCurrent(c->list));
  else if (code == kComboListCancel)
    CloseUp(combo, c);
}

// The -1 asks for no background brush: Paint fills the whole client area itself. With
// NW_CS_DBLCLKS the second of two quick clicks comes as a double click, which ComboProc treats
// like the first.
void RegisterComboBox() { AddControlClass({"ComboBox", ComboProc, NW_CS_DBLCLKS, -1, NW_IDC_ARROW}); }

}  // namespace nw
