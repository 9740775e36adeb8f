// The native halves of lists (a list box) and option menus (a drop-down
// list combo box).
#include <algorithm>
#include <cstdlib>

#include "base/low/debug.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winwidgets.h"
#include "wux/win/winwindow.h"
#include "wux/window.h"

namespace {

// Fills and sizes native list boxes and drop-down combo boxes from their elements, and carries the
// user's choice back. Both kinds keep their control handle in a WINWidgetRecord under native,
// which Send reads, so the record must exist before any message goes out. Realising creates the
// control, loads the entries and then sets the selection, since an index means nothing until its
// entry is there. Notifications reach HandleCommand, which reads the control's current index and
// hands it to _SetSelection. That index also names the element's entry because entries are added
// in the element's own order, without sorting.
WINWidgetRecord* Rec(void* native) { return static_cast<WINWidgetRecord*>(native); }

// Does not test the handle; callers that may run without a control check hwnd themselves.
NWLRESULT Send(void* native, uint32_t message, NWWPARAM wParam = 0, NWLPARAM lParam = 0) {
  return NWSendMessage(Rec(native)->hwnd, message, wParam, lParam);
}

// Scroll bar setting: 1 is horizontal, 2 vertical, 3 both; other values give no bar.
bool HasHorizontal(int bars) { return bars == 1 || bars == 3; }
bool HasVertical(int bars) { return bars == 2 || bars == 3; }

// Redrawing is off while a batch of changes goes to the control.
void Redraw(NWHWND hwnd, bool on) {
  NWSendMessage(hwnd, NW_WM_SETREDRAW, on ? 1 : 0, 0);
  // Changes made while drawing was off never reached the screen, so switching it on repaints the
  // whole control. Each call with false therefore needs a later one with true on every path.
  if (on) {
    NWInvalidateRect(hwnd, nullptr, 1);
    NWUpdateWindow(hwnd);
  }
}

}  // namespace

// --- list -------------------------------------------------------------------

void WUXList::NTVInitSize() {
  const int bars = ownResources.GetInt(wuxHasScrollBar, 2);
  width = WINAveCharWidth(this) * widthInChars;
  // A line is the character height plus the font's external leading. Edges, borders and the chosen
  // scroll bars are added on top, so that they do not eat into the lines and characters asked for:
  // 20 characters of 7 with a vertical bar of 17 and borders of 1 give 140 + 17 + 2 = 159.
  height = (WINCharHeight(this) + WINDisplayMetrics(this)->tmExternalLeading) * heightInLines +
           4 * NWGetSystemMetrics(NW_SM_CYEDGE);
  if (HasHorizontal(bars)) height += NWGetSystemMetrics(NW_SM_CYHSCROLL);
  if (HasVertical(bars)) width += NWGetSystemMetrics(NW_SM_CXVSCROLL);
  width += 2 * NWGetSystemMetrics(NW_SM_CXBORDER);
  height += 2 * NWGetSystemMetrics(NW_SM_CYBORDER);
}

void WUXList::NTVRealize() {
  auto* r = new WINWidgetRecord{};
  native = r;
  const int bars = ownResources.GetInt(wuxHasScrollBar, 2);
  // NW_LBS_NOTIFY makes the box report selection changes and double clicks, which HandleCommand
  // depends on. NW_LBS_NOINTEGRALHEIGHT keeps the box at the height given instead of shrinking it
  // to whole lines.
  uint32_t style = NW_WS_CHILD | NW_WS_VISIBLE | NW_LBS_NOTIFY | NW_LBS_NOINTEGRALHEIGHT;
  if (ownResources.GetInt(wuxListStyle, 0) == WUXLSMulti) style |= NW_LBS_MULTIPLESEL | NW_LBS_EXTENDEDSEL;
  if (HasHorizontal(bars)) style |= NW_WS_HSCROLL;
  if (HasVertical(bars)) style |= NW_WS_VSCROLL;
  r->hwnd = WINCreateControl(this, NW_WS_EX_CLIENTEDGE, WINClassName("LISTBOX"), name, style, GetWinXOff(),
                             GetWinYOff(), width, height);
  // The extent list tracks entry widths for the horizontal bar. It has to be in the record before
  // NTVSetList runs, which adds an extent for each string only if it finds the list there.
  if (HasHorizontal(bars)) {
    WINExtentList* extents = nullptr;
    InitializeListboxExtents(r->hwnd, &extents);
    r->extents = extents;
  }
  NTVSetList();
  NTVSetSelection();
}

void WUXList::NTVDestroy() {
  // The extents go first, while the control they belong to still exists; the record goes last
  // because both calls read from it.
  FreeListboxExtents(Rec(native)->hwnd, static_cast<WINExtentList*>(Rec(native)->extents));
  WINDestroyControl(this, Rec(native)->hwnd);
  delete Rec(native);
  native = nullptr;
}

void WUXList::NTVSetList() {
  NWHWND hwnd = Rec(native)->hwnd;
  if (!hwnd) return;
  auto* extents = static_cast<WINExtentList*>(Rec(native)->extents);
  // Emptying the box loses the scroll position, so it is read here and put back at the end.
  const NWLRESULT top = Send(native, NW_LB_GETTOPINDEX);
  Redraw(hwnd, false);
  Send(native, NW_LB_RESETCONTENT);
  if (extents) {
    // The reset may change the local pointer, so it is written back to the record for later calls.
    ResetListboxExtents(hwnd, &extents);
    Rec(native)->extents = extents;
  }
  // The strings end with a null pointer; a null array counts as an empty list.
  for (int i = 0; strings && strings[i]; ++i) {
    const NWLRESULT at = Send(native, NW_LB_ADDSTRING, 0, reinterpret_cast<NWLPARAM>(strings[i]));
    if (at == NW_LB_ERR) Debug("LB_ADDSTRING LB_ERR\n");
    if (at == NW_LB_ERRSPACE) Debug("LB_ADDSTRING LB_ERRSPACE\n");
    if (extents) AdddExtentEntry(hwnd, strings[i], extents);
  }
  Redraw(hwnd, true);
  // Clamped so that an error answer from the earlier query does not become a huge unsigned index.
  Send(native, NW_LB_SETTOPINDEX, static_cast<NWWPARAM>(std::max<NWLRESULT>(top, 0)));
  Send(native, NW_WM_SETFONT, reinterpret_cast<NWWPARAM>(WINElementFont(this)), 1);
}

void WUXList::NTVSetSelection() {
  NWHWND hwnd = Rec(native)->hwnd;
  if (!hwnd || Count() == 0) return;
  const bool multi = ownResources.GetInt(wuxListStyle, 0) == WUXLSMulti;
  Redraw(hwnd, false);
  // A negative selection means none. A multiple-selection box clears by unselecting item -1, which
  // stands for all items; a single-selection box clears by making -1 current.
  if (selection < 0) {
    if (multi)
      Send(native, NW_LB_SETSEL, 0, -1);
    else
      Send(native, NW_LB_SETCURSEL, static_cast<NWWPARAM>(-1));
  } else {
    // The lines the box shows, whatever height it was given.
    NWRect client{};
    NWGetClientRect(hwnd, &client);
    const int item = std::max(static_cast<int>(Send(native, NW_LB_GETITEMHEIGHT)), 1);
    // Scrolls only when the selected line is out of view, and then puts it near the middle. A
    // client height of 160 with items of 16 shows 10 lines; from top 0, selection 10 is just below
    // the last one shown, so the top becomes 10 - 5 = 5. Both floors of 1 keep the division valid
    // and the view at least one line.
    const int visible = std::max((client.bottom - client.top) / item, 1);
    const int top = static_cast<int>(Send(native, NW_LB_GETTOPINDEX));
    if (selection < top || selection >= top + visible)
      Send(native, NW_LB_SETTOPINDEX, static_cast<NWWPARAM>(std::max(0, selection - visible / 2)));
    if (multi) {
      if (Send(native, NW_LB_SETSEL, 1, selection) == NW_LB_ERR) Debug("LB_SETSEL iSelection= %d\n", selection);
    } else if (Send(native, NW_LB_SETCURSEL, static_cast<NWWPARAM>(selection)) == NW_LB_ERR) {
      Debug("LB_SETCURSEL iSelection= %d\n", selection);
    }
  }
  Redraw(hwnd, true);
}

void WUXList::NTVSetMultiSelection(const int* indices, int clear) {
  NWHWND hwnd = Rec(native)->hwnd;
  if (!hwnd) return;
  const bool multi = ownResources.GetInt(wuxListStyle, 0) == WUXLSMulti;
  Redraw(hwnd, false);
  if (clear) Send(native, NW_LB_SETSEL, 0, -1);
  // The indices end with -1, so the array must not be null. In a single-selection box each index
  // replaces the one before and the last one stays.
  for (int i = 0; indices[i] != -1; ++i) {
    if (multi) {
      Send(native, NW_LB_SETSEL, 1, indices[i]);
    } else {
      if (i > 0) Debug("Not valid use of NTVSetMultiSelection for single selection list\n");
      Send(native, NW_LB_SETCURSEL, static_cast<NWWPARAM>(indices[i]));
    }
  }
  Redraw(hwnd, true);
}

// Answers a malloc'ed array that ends with -1 and belongs to the caller. Items 2 and 5 selected
// give {2, 5, -1}; no selection gives {-1}.
int* WUXList::NTVGetSelection() const {
  int* out = nullptr;
  if (ownResources.GetInt(wuxListStyle, 0) == WUXLSMulti) {
    const int n = static_cast<int>(Send(native, NW_LB_GETSELCOUNT));
    if (n <= 0) Debug("NTVList nPosCount <= 0\n");
    // The count can be negative on error, so it is clamped before it sizes the array, with one
    // more place for the end mark.
    out = static_cast<int*>(std::malloc((static_cast<size_t>(std::max(n, 0)) + 1) * sizeof(int)));
    if (n > 0) Send(native, NW_LB_GETSELITEMS, static_cast<NWWPARAM>(n), reinterpret_cast<NWLPARAM>(out));
    out[std::max(n, 0)] = -1;
  } else {
    const int current = static_cast<int>(Send(native, NW_LB_GETCURSEL));
    out = static_cast<int*>(std::malloc(2 * sizeof(int)));
    int n = 0;
    if (current >= 0) out[n++] = current;
    out[n] = -1;
  }
  return out;
}

void WUXList::NTVSetFirstVisibleLine() { Send(native, NW_LB_SETTOPINDEX, static_cast<NWWPARAM>(firstVisibleLine)); }

int WUXList::NTVGetFirstVisibleLine() const { return static_cast<int>(Send(native, NW_LB_GETTOPINDEX)); }

void WUXList::NTVSetSensitive() {
  if (Rec(native)->hwnd) NWEnableWindow(Rec(native)->hwnd, sensitive);
}

void WUXList::NTVSetVisible() {
  if (Rec(native)->hwnd) NWShowWindow(Rec(native)->hwnd, visible ? NW_SW_SHOW : NW_SW_HIDE);
}

void WUXList::NTVChangeGeometry() {
  if (Rec(native)->hwnd) WINMoveWindow(Rec(native)->hwnd, GetWinXOff(), GetWinYOff(), width, height, 1);
}

XOMColor WUXList::NTVGetBackground() { return window ? window->GetBackground() : XOMColor(0, 0, 0); }
XOMColor WUXList::NTVGetForeground() { return window ? window->GetForeground() : XOMColor(0, 0, 0); }

int WUXList::HandleCommand(int code) {
  if (code != NW_LBN_SELCHANGE && code != NW_LBN_DBLCLK) return 0;
  // The selection is stored before the double-click event goes out, so that a handler sees the
  // entry that was clicked.
  _SetSelection(static_cast<int>(Send(native, NW_LB_GETCURSEL)), 1);
  if (code == NW_LBN_DBLCLK) SendRecordableEvent(new WUXDoubleButtonPressEvent);
  // Asked after the calls above, since the record is needed again for the repaint.
  if (IsRealized()) {
    NWInvalidateRect(Rec(native)->hwnd, nullptr, 1);
    NWUpdateWindow(Rec(native)->hwnd);
  }
  return 1;
}

// --- option menu ------------------------------------------------------------

void WUXOptionMenu::NTVRecomputeSize() {
  int widest = 0, tallest = 0;
  for (int i = 0; i < children.GetCount(); ++i) {
    int w = 0, h = 0;
    WINTextExtent(this, GetFont(), children[i]->GetText(), &w, &h);
    widest = std::max(widest, w);
    tallest = std::max(tallest, h);
  }
  // Room for the longest entry, the drop-down button, reckoned as wide as a scroll bar, and some
  // slack. The height is one and a half times the tallest entry plus 1: 16 gives 25.
  width = widest + NWGetSystemMetrics(NW_SM_CXVSCROLL) + 4 + WINDisplayMetrics(this)->tmMaxCharWidth;
  height = static_cast<int>(tallest * 1.5) + 1;
  // Sizes given as resources override the computed ones.
  width = ownResources.GetInt(wuxXSize, width);
  height = ownResources.GetInt(wuxYSize, height);
}

// The native box is as tall as the element and the dropped list together.
int WUXOptionMenu::NativeHeight(int rows) const {
  const NWTextMetric* tm = WINDisplayMetrics(this);
  // With a height of 25 and 4 rows of 16 without leading this gives 25 + 64 = 89.
  return height + rows * (tm->tmHeight + tm->tmExternalLeading);
}

void WUXOptionMenu::NTVRealize() {
  auto* r = new WINWidgetRecord{};
  native = r;
  // One spare row, and never more than 10: 3 entries give 4 rows, 20 entries give 10.
  const int rows = std::min(children.GetCount() + 1, 10);
  r->requestedHeight = NativeHeight(rows);
  const uint32_t style =
      NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_VSCROLL | NW_WS_TABSTOP | NW_CBS_DROPDOWNLIST | NW_CBS_HASSTRINGS;
  r->hwnd = WINCreateControl(this, NW_WS_EX_CLIENTEDGE, WINClassName("COMBOBOX"), name, style, GetWinXOff(),
                             GetWinYOff(), width, r->requestedHeight);
  // The list is filled without resizing, because the control was just created at the right height.
  NTVSetList(false);
  NTVSetSelection();
}

void WUXOptionMenu::NTVDestroy() {
  WINDestroyControl(this, Rec(native)->hwnd);
  delete Rec(native);
  native = nullptr;
}

// At realisation the box keeps the height it was made with; a new list
// makes room for two more rows.
void WUXOptionMenu::NTVSetList(bool resize) {
  NWHWND hwnd = Rec(native)->hwnd;
  if (!hwnd) return;
  Redraw(hwnd, false);
  Send(native, NW_CB_RESETCONTENT);
  // Native index and child index must agree, as HandleCommand looks the chosen index up in
  // children. Insensitive entries are therefore added too.
  for (int i = 0; i < children.GetCount(); ++i)
    Send(native, NW_CB_ADDSTRING, 0, reinterpret_cast<NWLPARAM>(children[i]->GetText()));
  Redraw(hwnd, true);
  if (!resize) return;
  NWRect r{};
  NWGetWindowRect(hwnd, &r);
  Rec(native)->requestedHeight = NativeHeight(std::min(children.GetCount() + 2, 10));
  // Keeps the width the control has on screen; only the height is new.
  WINMoveWindow(hwnd, GetWinXOff(), GetWinYOff(), r.right - r.left, Rec(native)->requestedHeight, 1);
}

void WUXOptionMenu::NTVSetSelection() {
  if (!Rec(native)->hwnd) return;
  Send(native, NW_CB_SETCURSEL, static_cast<NWWPARAM>(selection));
  NWUpdateWindow(Rec(native)->hwnd);
}

void WUXOptionMenu::NTVChangeGeometry() {
  if (!Rec(native)->hwnd) return;
  // The element's height may have changed, so the combined height is worked out again and
  // remembered before the move.
  Rec(native)->requestedHeight = NativeHeight(std::min(children.GetCount() + 1, 10));
  WINMoveWindow(Rec(native)->hwnd, GetWinXOff(), GetWinYOff(), width, Rec(native)->requestedHeight, 1);
  Debug("Changing Geometry.");
}

void WUXOptionMenu::NTVSetSensitive() {
  if (Rec(native)->hwnd) NWEnableWindow(Rec(native)->hwnd, sensitive);
}

void WUXOptionMenu::NTVSetVisible() {
  if (Rec(native)->hwnd) NWShowWindow(Rec(native)->hwnd, visible ? NW_SW_SHOW : NW_SW_HIDE);
}

// An insensitive entry cannot be chosen: the box goes back to the old one
// and the Select names it.
int WUXOptionMenu::HandleCommand(int code) {
  if (code != NW_CBN_SELCHANGE) return 0;
  // The old index must be read before _SetSelection can change it. With 1 selected and an
  // insensitive entry 3 picked, the control already shows 3, so besides storing 1 again the box
  // itself has to be set back.
  const int old = selection;
  const int chosen = static_cast<int>(Send(native, NW_CB_GETCURSEL));
  const WUXElement* item = children[chosen];
  if ((item && item->IsSensitive()) || chosen == old) {
    _SetSelection(chosen, 1);
  } else {
    _SetSelection(old, 1);
    Send(native, NW_CB_SETCURSEL, static_cast<NWWPARAM>(old));
  }
  return 1;
}
