// The standard controls the toolkit uses now ("static", push "button")
// and the OK message box.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/nw/controls/ctlint.h"
#include "platform/nw/nwtest.h"

namespace nw {
namespace {

// A static without this style bit is marked transparent to hits when it is created.
const uint32_t kSSNotify = 0x0100;
const uint32_t kSSTypeMask = 0x001F;

NWLRESULT StaticProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  switch (msg) {
    case NW_WM_NCCREATE:
      hwnd->hitTransparent = !(hwnd->style & kSSNotify);
      break;
    case NW_WM_SETTEXT: {
      NWLRESULT r = NWDefWindowProc(hwnd, msg, wParam, lParam);
      NWInvalidateRect(hwnd, nullptr, 1);
      return r;
    }
    // Claims the erasing as done, because the text types fill their whole area when painting;
    // erasing first would only add flicker.
    case NW_WM_ERASEBKGND:
      return 1;
    case NW_WM_PAINT: {
      NWPaintStruct ps;
      NWHDC dc = NWBeginPaint(hwnd, &ps);
      NWRect cr;
      NWGetClientRect(hwnd, &cr);
      uint32_t type = hwnd->style & kSSTypeMask;
      if (type == NW_SS_BLACKFRAME) {
        NWFrameRect(dc, &cr, NWGetSysColorBrush(NW_COLOR_WINDOWFRAME));
      } else {
        // The parent may set colours on `dc` while answering, so it is asked before the grey of a
        // disabled control is set; in the other order the grey could be lost.
        NWHBRUSH b = AskColors(hwnd, NW_WM_CTLCOLORSTATIC, dc);
        NWFillRect(dc, &cr, b);
        NWSetBkMode(dc, NW_TRANSPARENT);
        if (!hwnd->enabled) NWSetTextColor(dc, NWGetSysColor(NW_COLOR_GRAYTEXT));
        NWSelectObject(dc, FontOf(hwnd));
        uint32_t fmt = NW_DT_WORDBREAK | NW_DT_EXPANDTABS;
        if (type == NW_SS_CENTER)
          fmt |= NW_DT_CENTER;
        else if (type == NW_SS_RIGHT)
          fmt |= NW_DT_RIGHT;
        // Without this style an "&" in the text marks the next letter as a shortcut instead of
        // being drawn.
        if (hwnd->style & NW_SS_NOPREFIX) fmt |= NW_DT_NOPREFIX;
        NWDrawText(dc, hwnd->text.c_str(), (int)hwnd->text.size(), &cr, fmt);
      }
      NWEndPaint(hwnd, &ps);
      return 0;
    }
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

struct ButtonState : ControlState {
  // `pressed` is how the button looks, `tracking` says the mouse went down on it and is still
  // held, and `spaceDown` the same for the space bar. They are apart because a held mouse can
  // leave the button, which raises it without ending the hold.
  bool pressed = false, tracking = false, spaceDown = false;
  int check = NW_BST_UNCHECKED;
};

// These two types show a mark and accept NW_BM_SETCHECK; the others are drawn as push buttons or
// by their parent.
bool IsMarkButton(NWHWND hwnd) {
  uint32_t t = hwnd->style & NW_BS_TYPEMASK;
  return t == NW_BS_CHECKBOX || t == NW_BS_RADIOBUTTON;
}

ButtonState* ButtonOf(NWHWND hwnd) { return dynamic_cast<ButtonState*>(hwnd->control.get()); }

void Clicked(NWHWND hwnd) { Notify(hwnd, NW_BN_CLICKED); }

void SetPressed(NWHWND hwnd, ButtonState* b, bool pressed) {
  // Mouse moves call this again and again with the same value; only a real change repaints.
  if (b->pressed == pressed) return;
  b->pressed = pressed;
  NWInvalidateRect(hwnd, nullptr, 0);
}

// A check box or a radio button: the mark at the left, its label beside
// it, both on the parent's colours.
void PaintMarkButton(NWHWND hwnd, ButtonState* b, NWHDC dc, NWRect cr) {
  NWHBRUSH back = AskColors(hwnd, NW_WM_CTLCOLORSTATIC, dc);
  NWFillRect(dc, &cr, back);
  const int k = 13;
  // The mark is centred in the height, so a height of 20 puts it at (20 - 13) / 2 = 3. Labels
  // aligned to the top keep it at 1, beside their first line.
  int top = (hwnd->style & NW_BS_TOP) ? 1 : std::max(0, (cr.bottom - k) / 2);
  NWRect box{0, top, k, top + k};
  int ink = hwnd->enabled ? NW_COLOR_WINDOWTEXT : NW_COLOR_GRAYTEXT;
  NWHBRUSH field = NWGetSysColorBrush(b->pressed || !hwnd->enabled ? NW_COLOR_BTNFACE : NW_COLOR_WINDOW);
  if ((hwnd->style & NW_BS_TYPEMASK) == NW_BS_CHECKBOX) {
    NWFillRect(dc, &box, field);
    Edge(dc, box, NW_COLOR_BTNSHADOW, NW_COLOR_BTNHIGHLIGHT);
    Edge(dc, NWRect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, NW_COLOR_WINDOWFRAME, NW_COLOR_BTNFACE);
    if (b->check) {
      // A tick of 3-pixel strokes: down to the right, then up.
      NWHBRUSH mark = NWGetSysColorBrush(b->check == NW_BST_INDETERMINATE ? NW_COLOR_GRAYTEXT : ink);
      // Seven columns, from x = 3 to 9. The stroke starts at top + 5, falls to top + 7 at i = 2,
      // then rises from top + 6 at i = 3 to top + 3 at i = 6.
      for (int i = 0; i < 7; ++i) {
        int y = i < 3 ? top + 5 + i : top + 9 - i;
        NWRect st{3 + i, y, 4 + i, y + 3};
        NWFillRect(dc, &st, mark);
      }
    }
  } else {
    // The pens are made here and must be deleted; the brushes are system colours and are only put
    // back.
    NWHGDIOBJ oldPen = NWSelectObject(dc, NWCreatePen(NW_PS_SOLID, 1, NWGetSysColor(NW_COLOR_BTNSHADOW)));
    NWHGDIOBJ oldBrush = NWSelectObject(dc, field);
    NWEllipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
    if (b->check) {
      NWHGDIOBJ dot = NWCreatePen(NW_PS_SOLID, 1, NWGetSysColor(ink));
      // Selecting the new pen hands back the shadow pen made above, which is then no longer in use
      // and can be deleted. The pen deleted at the end is whichever of the two is still selected.
      NWDeleteObject(NWSelectObject(dc, dot));
      NWSelectObject(dc, NWGetSysColorBrush(ink));
      NWEllipse(dc, box.left + 4, box.top + 4, box.right - 5, box.bottom - 5);
    }
    NWDeleteObject(NWSelectObject(dc, oldPen));
    NWSelectObject(dc, oldBrush);
  }
  NWSetBkMode(dc, NW_TRANSPARENT);
  if (!hwnd->enabled) NWSetTextColor(dc, NWGetSysColor(NW_COLOR_GRAYTEXT));
  NWSelectObject(dc, FontOf(hwnd));
  NWRect tr{k + 4, cr.top, cr.right, cr.bottom};
  uint32_t fmt = (hwnd->style & NW_BS_MULTILINE) ? (uint32_t)NW_DT_WORDBREAK : (uint32_t)NW_DT_SINGLELINE;
  // Vertical centring works for a single line only, so wrapped labels go without it.
  if (!(hwnd->style & NW_BS_TOP) && !(hwnd->style & NW_BS_MULTILINE)) fmt |= NW_DT_VCENTER;
  NWDrawText(dc, hwnd->text.c_str(), (int)hwnd->text.size(), &tr, fmt);
  if (S().focus == hwnd) {
    NWRect fr = tr;
    NWDrawText(dc, hwnd->text.c_str(), (int)hwnd->text.size(), &fr, fmt | NW_DT_CALCRECT);
    // The frame is one pixel wider than the text but held to the client area, so a long label does
    // not push it out of sight.
    fr = NWRect{fr.left - 1, fr.top, std::min(fr.right + 1, cr.right), std::min(fr.bottom + 1, cr.bottom)};
    NWDrawFocusRect(dc, &fr);
  }
}

void PaintButton(NWHWND hwnd, ButtonState* b) {
  NWPaintStruct ps;
  NWHDC dc = NWBeginPaint(hwnd, &ps);
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  if (IsMarkButton(hwnd)) {
    PaintMarkButton(hwnd, b, dc, cr);
    NWEndPaint(hwnd, &ps);
    return;
  }
  if ((hwnd->style & NW_BS_TYPEMASK) == NW_BS_OWNERDRAW) {
    // The parent does all the drawing of an owner-drawn button; the button only sums up its
    // condition in `state`. A top-level one has no parent to ask and stays undrawn.
    uint32_t state = (b->pressed ? (uint32_t)NW_ODS_SELECTED : 0u) | (hwnd->enabled ? 0u : (uint32_t)NW_ODS_DISABLED) |
                     (S().focus == hwnd ? (uint32_t)NW_ODS_FOCUS : 0u);
    NWDrawItemStruct dis{NW_ODT_BUTTON, (uint32_t)hwnd->id, 0, NW_ODA_DRAWENTIRE, state, hwnd, dc, cr, 0};
    if (!IsTopLevel(hwnd)) NWSendMessage(hwnd->parent, NW_WM_DRAWITEM, (NWWPARAM)hwnd->id, (NWLPARAM)&dis);
    NWEndPaint(hwnd, &ps);
    return;
  }
  // The brush answered is not used: the face keeps its system colour, and the text colour is set
  // again further down.
  AskColors(hwnd, NW_WM_CTLCOLORBTN, dc);
  NWFillRect(dc, &cr, NWGetSysColorBrush(NW_COLOR_BTNFACE));
  NWRect r = cr;
  // The default button gets a dark outline first, and the raised edge then moves in by a pixel to
  // make room for it.
  if ((hwnd->style & NW_BS_TYPEMASK) == NW_BS_DEFPUSHBUTTON) {
    NWFrameRect(dc, &r, NWGetSysColorBrush(NW_COLOR_WINDOWFRAME));
    r = NWRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (b->pressed) {
    Edge(dc, r, NW_COLOR_BTNSHADOW, NW_COLOR_BTNSHADOW);
  } else {
    Edge(dc, r, NW_COLOR_BTNHIGHLIGHT, NW_COLOR_WINDOWFRAME);
    NWRect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    Edge(dc, in, NW_COLOR_BTNFACE, NW_COLOR_BTNSHADOW);
  }
  NWSetBkMode(dc, NW_TRANSPARENT);
  NWSetTextColor(dc, NWGetSysColor(hwnd->enabled ? NW_COLOR_BTNTEXT : NW_COLOR_GRAYTEXT));
  NWSelectObject(dc, FontOf(hwnd));
  NWRect tr = cr;
  // Moving the label one pixel right and down makes the face seem to sink.
  if (b->pressed) tr = NWRect{tr.left + 1, tr.top + 1, tr.right + 1, tr.bottom + 1};
  NWDrawText(dc, hwnd->text.c_str(), (int)hwnd->text.size(), &tr, NW_DT_CENTER | NW_DT_VCENTER | NW_DT_SINGLELINE);
  NWEndPaint(hwnd, &ps);
}

NWLRESULT ButtonProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  if (msg == NW_WM_NCCREATE) hwnd->control = std::make_unique<ButtonState>();
  // Messages that come before NW_WM_NCCREATE has made the state find none and take the default
  // way.
  ButtonState* b = ButtonOf(hwnd);
  if (!b) return NWDefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case NW_WM_SETTEXT: {
      NWLRESULT r = NWDefWindowProc(hwnd, msg, wParam, lParam);
      NWInvalidateRect(hwnd, nullptr, 1);
      return r;
    }
    case NW_WM_ERASEBKGND:
      return 1;
    case NW_WM_PAINT:
      PaintButton(hwnd, b);
      return 0;
    case NW_WM_LBUTTONDOWN:
    case NW_WM_LBUTTONDBLCLK:
      // Set before the focus moves, since that runs other handlers. They may destroy the button,
      // so it is checked to be alive before `b` is used again.
      b->tracking = true;
      NWSetCapture(hwnd);
      NWSetFocus(hwnd);
      if (IsLive(hwnd)) SetPressed(hwnd, b, true);
      return 0;
    case NW_WM_MOUSEMOVE:
      if (b->tracking) {
        NWRect cr;
        NWGetClientRect(hwnd, &cr);
        int x = NW_GET_X_LPARAM(lParam), y = NW_GET_Y_LPARAM(lParam);
        // Dragging off the button raises it and coming back presses it again, as long as the hold
        // lasts.
        SetPressed(hwnd, b, x >= 0 && y >= 0 && x < cr.right && y < cr.bottom);
      }
      return 0;
    case NW_WM_LBUTTONUP: {
      if (!b->tracking) return 0;
      NWRect cr;
      NWGetClientRect(hwnd, &cr);
      int x = NW_GET_X_LPARAM(lParam), y = NW_GET_Y_LPARAM(lParam);
      // The right and bottom limits are outside: on a button 75 wide, x = 74 still clicks and 75
      // does not.
      bool inside = x >= 0 && y >= 0 && x < cr.right && y < cr.bottom;
      // Cleared before the capture is released, so that the NW_WM_CAPTURECHANGED this brings finds
      // no hold to cancel. The click comes last because its handler may destroy the button.
      b->tracking = false;
      SetPressed(hwnd, b, false);
      if (S().capture == hwnd) NWReleaseCapture();
      // A release outside the button cancels the click.
      if (inside && IsLive(hwnd)) Clicked(hwnd);
      return 0;
    }
    case NW_WM_CAPTURECHANGED:
      // Another window taking the capture ends the hold without a click; the mouse release that
      // may follow is then ignored.
      if (b->tracking && (NWHWND)lParam != hwnd) {
        b->tracking = false;
        SetPressed(hwnd, b, false);
      }
      return 0;
    case NW_WM_KEYDOWN:
      // A held key repeats its message, and `spaceDown` lets only the first one through. A press
      // by mouse under way shuts the key out, so the two do not mix.
      if (wParam == NW_VK_SPACE && !b->spaceDown && !b->tracking) {
        b->spaceDown = true;
        SetPressed(hwnd, b, true);
      }
      return 0;
    case NW_WM_KEYUP:
      // The click comes on release, and only if this button saw the key go down: a space pressed
      // elsewhere and released here does nothing.
      if (wParam == NW_VK_SPACE && b->spaceDown) {
        b->spaceDown = false;
        SetPressed(hwnd, b, false);
        Clicked(hwnd);
      }
      return 0;
    case NW_WM_KILLFOCUS:
      // Losing the focus with the key still down calls the click off.
      if (b->spaceDown) {
        b->spaceDown = false;
        SetPressed(hwnd, b, false);
      }
      NWInvalidateRect(hwnd, nullptr, 0);
      return 0;
    case NW_WM_SETFOCUS:
      NWInvalidateRect(hwnd, nullptr, 0);
      return 0;
    case NW_BM_GETSTATE:
      return (b->pressed ? (NWLRESULT)NW_BST_PUSHED : 0) | (S().focus == hwnd ? (NWLRESULT)NW_BST_FOCUS : 0) | b->check;
    case NW_BM_SETSTATE:
      SetPressed(hwnd, b, wParam != 0);
      return 0;
    case NW_BM_GETCHECK:
      return b->check;
    case NW_BM_SETCHECK: {
      // Values other than checked and indeterminate count as unchecked. This is the only place
      // that changes `check`: a click merely notifies the parent, and the program sets the mark.
      int c = wParam == NW_BST_CHECKED         ? (int)NW_BST_CHECKED
              : wParam == NW_BST_INDETERMINATE ? (int)NW_BST_INDETERMINATE
                                               : 0;
      if (c != b->check && IsMarkButton(hwnd)) {
        b->check = c;
        NWInvalidateRect(hwnd, nullptr, 0);
      }
      return 0;
    }
    case NW_BM_SETSTYLE:
      // The type and the alignment change; the window bits stay.
      hwnd->style = (hwnd->style & 0xFFFF0000u) | (uint32_t)(wParam & 0xFFFF);
      if (lParam) NWInvalidateRect(hwnd, nullptr, 1);
      return 0;
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- The message box.

struct Box {
  // A Box lives inside the BoxGuard of the NWMessageBox call that shows it, and the list from
  // Boxes only points to it.
  NWHWND wnd = nullptr;
  std::string text;
  // 0 means still waiting: the loop in NWMessageBox runs until this is something else, so no real
  // answer may be 0.
  int answer = 0;
  int closeAnswer = NW_IDOK;  // what closing the box answers
  uint32_t icon = 0;          // NW_MB_ICON...
};

const int kIconSize = 32;

// A warning is a yellow triangle with "!", a question a blue disc with "?".
void PaintBoxIcon(NWHDC dc, uint32_t icon) {
  // Whatever is not a warning is drawn as a question. That holds because NWMessageBox lets through
  // just these two kinds and BoxProc skips the call for 0.
  NWHBRUSH fill = NWCreateSolidBrush(icon == NW_MB_ICONWARNING ? NW_RGB(255, 204, 0) : NW_RGB(0, 90, 200));
  NWHGDIOBJ oldBrush = NWSelectObject(dc, fill);
  NWHGDIOBJ oldPen = NWSelectObject(dc, NWGetStockObject(NW_NULL_PEN));
  const int x = 20, y = 15, s = kIconSize;
  if (icon == NW_MB_ICONWARNING) {
    // With the origin at 20, 15 and a size of 32, the corners are (36, 15), (52, 47) and (20, 47).
    NWPoint tri[3] = {{x + s / 2, y}, {x + s, y + s}, {x, y + s}};
    NWPolygon(dc, tri, 3);
  } else {
    NWEllipse(dc, x, y, x + s, y + s);
  }
  // The brush has to be out of the device context before it is deleted.
  NWSelectObject(dc, oldPen);
  NWSelectObject(dc, oldBrush);
  NWDeleteObject(fill);
  NWSetBkMode(dc, NW_TRANSPARENT);
  NWSetTextColor(dc, icon == NW_MB_ICONWARNING ? NW_RGB(0, 0, 0) : NW_RGB(255, 255, 255));
  NWSelectObject(dc, DefaultGuiFont());
  // The sign is centred in the lower three quarters, from y = 23 to 47, where the triangle is wide
  // enough for it.
  NWRect r{x, y + s / 4, x + s, y + s};
  NWDrawText(dc, icon == NW_MB_ICONWARNING ? "!" : "?", 1, &r, NW_DT_CENTER | NW_DT_VCENTER | NW_DT_SINGLELINE);
}

// The open boxes, the innermost last, since a handler run by one box's loop can open another. The
// test functions work on the last one.
std::vector<Box*>& Boxes() {
  static std::vector<Box*> boxes;
  return boxes;
}

NWTestBoxCallback gBoxCallback = nullptr;
void* gBoxData = nullptr;

// Gives null for messages sent while the window is still being created, because NWMessageBox adds
// the box only afterwards; callers have to allow for that.
Box* BoxOf(NWHWND hwnd) {
  for (Box* b : Boxes())
    if (b->wnd == hwnd) return b;
  return nullptr;
}

NWLRESULT BoxProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  switch (msg) {
    case NW_WM_COMMAND:
      if (NW_HIWORD(wParam) == NW_BN_CLICKED && NW_LOWORD(wParam) > 0) {
        // Only the answer is noted here. The loop in NWMessageBox sees it after this message, and
        // BoxGuard then destroys the window.
        if (Box* b = BoxOf(hwnd)) b->answer = NW_LOWORD(wParam);
      }
      return 0;
    case NW_WM_CLOSE:
      if (Box* b = BoxOf(hwnd)) b->answer = b->closeAnswer;
      // Returns without the default handling, so the window stays until BoxGuard removes it.
      return 0;
    case NW_WM_PAINT: {
      Box* b = BoxOf(hwnd);
      // A box without an icon leaves the painting to the default procedure.
      if (!b || !b->icon) break;
      NWPaintStruct ps;
      NWHDC dc = NWBeginPaint(hwnd, &ps);
      PaintBoxIcon(dc, b->icon);
      NWEndPaint(hwnd, &ps);
      return 0;
    }
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

// Whatever way the box's loop is left, its window goes, the owner is
// enabled again and the box leaves the stack.
struct BoxGuard {
  // Held by value: its address is what Boxes keeps, so the guard must not be copied or moved while
  // the box is on the list.
  Box box;
  NWHWND owner = nullptr;
  // Set only if the owner was enabled when the box opened, so an owner disabled for another reason
  // stays so.
  bool reenable = false;
  std::vector<NWHWND> disabled;  // the windows a task-modal box disabled
  ~BoxGuard() {
    for (NWHWND w : disabled)
      if (IsLive(w)) NWEnableWindow(w, 1);
    auto& v = Boxes();
    // Taken off the list before the window is destroyed, so messages sent during that no longer
    // find the box.
    v.erase(std::remove(v.begin(), v.end(), &box), v.end());
    if (IsLive(box.wnd)) NWDestroyWindow(box.wnd);
    // The owner may have been destroyed while the box was open. If it is still there it is enabled
    // first, so that it can take the focus.
    if (reenable && IsLive(owner)) {
      NWEnableWindow(owner, 1);
      NWSetFocus(owner);
    }
  }
};

}  // namespace

NWHBRUSH AskColors(NWHWND hwnd, uint32_t msg, NWHDC hdc) {
  NWHBRUSH b = nullptr;
  // The parent is asked first and may set colours on `hdc` as it answers. If it gives no brush, or
  // the window is top-level, the default procedure chooses.
  if (!IsTopLevel(hwnd)) b = (NWHBRUSH)NWSendMessage(hwnd->parent, msg, (NWWPARAM)hdc, (NWLPARAM)hwnd);
  if (!b) b = (NWHBRUSH)NWDefWindowProc(hwnd, msg, (NWWPARAM)hdc, (NWLPARAM)hwnd);
  return b;
}

void Edge(NWHDC dc, NWRect r, int lt, int rb) {
  NWRect top{r.left, r.top, r.right, r.top + 1}, left{r.left, r.top, r.left + 1, r.bottom};
  NWRect bottom{r.left, r.bottom - 1, r.right, r.bottom}, right{r.right - 1, r.top, r.right, r.bottom};
  NWFillRect(dc, &top, NWGetSysColorBrush(lt));
  NWFillRect(dc, &left, NWGetSysColorBrush(lt));
  // Drawn after the top and left, so the corners at the top right and bottom left take the `rb`
  // colour.
  NWFillRect(dc, &bottom, NWGetSysColorBrush(rb));
  NWFillRect(dc, &right, NWGetSysColorBrush(rb));
}

// The parent handles this before the call returns and may destroy the control meanwhile, so a
// caller that goes on using it must test IsLive again. The id goes in the low half and the code in
// the high one, as BoxProc reads them.
void Notify(NWHWND hwnd, uint32_t code) {
  if (IsLive(hwnd) && !IsTopLevel(hwnd))
    NWSendMessage(hwnd->parent, NW_WM_COMMAND, (NWWPARAM)(uint32_t)NW_MAKELONG(hwnd->id, code), (NWLPARAM)hwnd);
}

NWHFONT FontOf(NWHWND hwnd) { return hwnd->font ? hwnd->font : DefaultGuiFont(); }

bool EnabledChain(NWHWND hwnd) {
  // The climb ends with the top-level window, which is still tested itself; its owner is not.
  for (NWWindow* w = hwnd; w; w = IsTopLevel(w) ? nullptr : w->parent)
    if (!w->enabled) return false;
  return true;
}

void AddControlClass(const ControlClass& c) {
  ClassRec rec;
  rec.name = c.name;
  rec.system = true;
  rec.wc.style = c.style;
  rec.wc.lpfnWndProc = c.proc;
  rec.wc.hInstance = 0;
  rec.wc.hCursor = NWLoadCursor(0, c.cursor);
  rec.wc.hbrBackground = c.brush >= 0 ? NWGetSysColorBrush(c.brush) : nullptr;
  S().classes.push_back(rec);
  // The name pointer is taken from the stored record, since `rec` and its string end with this
  // function.
  S().classes.back().wc.lpszClassName = S().classes.back().name.c_str();
}

void RegisterControls() {
  ControlClass classes[] = {{"static", StaticProc, 0, NW_COLOR_BTNFACE, NW_IDC_ARROW},
                            {"button", ButtonProc, NW_CS_DBLCLKS, NW_COLOR_BTNFACE, NW_IDC_ARROW},
                            {"nw_msgbox", BoxProc, 0, NW_COLOR_BTNFACE, NW_IDC_ARROW}};
  for (auto& c : classes) AddControlClass(c);
  RegisterScrollBar();
  RegisterListBox();
  RegisterListView();
  RegisterComboBox();
  RegisterEdit();
  RegisterToolTips();
  RegisterFileDialog();
  RegisterPrintDialog();
  RegisterMenuClass();
}

}  // namespace nw

using namespace nw;

int NWMessageBox(NWHWND owner, const char* text, const char* caption, uint32_t type) {
  if (owner && !IsLive(owner)) owner = nullptr;
  ++S().counters[NW_COUNT_MESSAGE_BOXES];
  // Made before anything can fail, so each way out from here on cleans up through its destructor.
  BoxGuard g;
  g.box.text = text ? text : "";
  g.owner = owner;
  uint32_t icon = type & NW_MB_ICONMASK;
  // Other icon kinds are dropped, and the text is then not indented for them.
  g.box.icon = icon == NW_MB_ICONWARNING || icon == NW_MB_ICONQUESTION ? icon : 0;
  int indent = g.box.icon ? kIconSize + 12 : 0;
  // The text decides the size: measured in the dialog font.
  NWRect tr{0, 0, 400, 0};
  NWHDC dc = NWGetDC(nullptr);
  NWSelectObject(dc, DefaultGuiFont());
  NWDrawText(dc, g.box.text.c_str(), (int)g.box.text.size(), &tr, NW_DT_CALCRECT | NW_DT_WORDBREAK | NW_DT_NOPREFIX);
  NWReleaseDC(nullptr, dc);
  // A text of 200 by 16 gives a box of 240 by 86. With an icon the indent of 44 makes it 284 wide,
  // and the icon's 32 replaces the text height: 102. Short texts still get 160.
  int w = std::max(160, (int)tr.right + 40 + indent), h = std::max((int)tr.bottom, g.box.icon ? kIconSize : 0) + 70;
  int x = (S().screenW - w) / 2, y = (S().screenH - h) / 2;
  g.box.wnd = NWCreateWindowEx((type & NW_MB_TOPMOST) ? NW_WS_EX_TOPMOST : 0u, "nw_msgbox", caption ? caption : "",
                               NW_WS_POPUP | NW_WS_CAPTION | NW_WS_SYSMENU, x, y, w, h, owner, nullptr, 0, nullptr);
  if (!g.box.wnd) return 0;
  // Added once the window exists and before any message is handled, as BoxProc finds its answer
  // slot through this list.
  Boxes().push_back(&g.box);
  NWCreateWindowEx(0, "static", g.box.text.c_str(), NW_WS_CHILD | NW_WS_VISIBLE | NW_SS_NOPREFIX, 20 + indent, 15,
                   tr.right, tr.bottom, g.box.wnd, (NWHMENU)(intptr_t)-1, 0, nullptr);
  struct Choice {
    const char* label;
    int id;
  };
  // The order matters: the first choice becomes the default button with the focus, and the last
  // one supplies the answer for closing the box.
  std::vector<Choice> choices = {{"OK", NW_IDOK}};
  if ((type & NW_MB_TYPEMASK) == NW_MB_OKCANCEL) choices = {{"OK", NW_IDOK}, {"Cancel", NW_IDCANCEL}};
  if ((type & NW_MB_TYPEMASK) == NW_MB_YESNO) choices = {{"Yes", NW_IDYES}, {"No", NW_IDNO}};
  // Closing a question commits to nothing: it answers Cancel or No.
  g.box.closeAnswer = choices.back().id == NW_IDOK ? (int)NW_IDOK : choices.back().id;
  // Two buttons take 2 * 75 + 10 = 160, so in a box 240 wide they start at 40 and 125.
  int across = (int)choices.size() * 75 + ((int)choices.size() - 1) * 10;
  NWHWND ok = nullptr;
  for (size_t i = 0; i < choices.size(); ++i) {
    NWHWND b = NWCreateWindowEx(0, "button", choices[i].label,
                                NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_TABSTOP | (i ? 0u : (uint32_t)NW_BS_DEFPUSHBUTTON),
                                (w - across) / 2 + (int)i * 85, h - 40, 75, 23, g.box.wnd,
                                (NWHMENU)(intptr_t)choices[i].id, 0, nullptr);
    if (!i) ok = b;
  }
  // An owner that is already disabled, perhaps by an outer box, is left alone; otherwise closing
  // this box would enable it too early.
  if (owner && owner->enabled) {
    NWEnableWindow(owner, 0);
    g.reenable = true;
  }
  // A task-modal box with no owner stops every other window of the
  // program until it is answered.
  if (!owner && (type & NW_MB_TASKMODAL)) {
    // A copy, because disabling a window can run handlers that change the list. Only windows found
    // enabled are noted, so BoxGuard does not enable others.
    std::vector<NWWindow*> tops = S().topLevels;
    for (NWWindow* t : tops)
      if (t != g.box.wnd && IsLive(t) && t->enabled) {
        NWEnableWindow(t, 0);
        g.disabled.push_back(t);
      }
  }
  NWShowWindow(g.box.wnd, NW_SW_SHOW);
  NWSetFocus(ok);
  // Called with the box fully built but before its loop: an answer given in here ends the box
  // without a message being fetched.
  if (gBoxCallback) gBoxCallback(gBoxData);
  while (!g.box.answer) {
    NWMsg m;
    // No window filter is given, so messages for the rest of the program are handled as well while
    // the box waits.
    if (!NWPeekMessage(&m, nullptr, 0, 0, NW_PM_REMOVE)) {
      // Nothing more can arrive while the queue is dry: the headless
      // screen has no user, so the box takes its first button.
      g.box.answer = (int)NWGetDlgCtrlID(ok);
      break;
    }
    NWTranslateMessage(&m);
    NWDispatchMessage(&m);
    // If a handler destroyed the box's window, no button can answer any more; it counts as closed,
    // or the loop would go on without a box.
    if (!IsLive(g.box.wnd) && !g.box.answer) g.box.answer = g.box.closeAnswer;
  }
  return g.box.answer;
}

int NWTestMessageBoxOpen() { return (int)Boxes().size(); }

// The pointer leads into the open box's own string and is good only until that box closes; null
// when none is open.
const char* NWTestMessageBoxText() { return Boxes().empty() ? nullptr : Boxes().back()->text.c_str(); }

void NWTestAnswerMessageBox(int answer) {
  // An answer of 0 would leave the box waiting, so it is turned into OK.
  if (!Boxes().empty()) Boxes().back()->answer = answer ? answer : (int)NW_IDOK;
}

// There is one slot: a new callback replaces the old one, and null turns it off. It runs for each
// box opened from then on, so `data` must live as long as it is set.
void NWTestOnMessageBox(NWTestBoxCallback callback, void* data) {
  gBoxCallback = callback;
  gBoxData = data;
}
