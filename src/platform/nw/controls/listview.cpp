// The report-style list view: a header of column titles over rows of
// texts, one per column, with the selection of a list box that takes
// several rows.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/nw/controls/ctlint.h"
#include "platform/nw/nwlistview.h"

namespace nw {
namespace {

// Painting, hit testing and VisibleRows all measure with this one value, so the three stay in step
// when it changes.
const int kRow = 18;  // the height of a row and of the header

// A row may hold fewer texts than there are columns; SetText lengthens the list on demand and
// Paint draws the lacking ones blank.
struct Row {
  std::vector<std::string> texts;  // the item's, then its subitems'
  uint32_t state = 0;
  NWLPARAM lParam = 0;
};

struct Column {
  std::string title;
  int width;
};

}  // namespace

// The window owns this through its control pointer. ListViewProc creates it on NW_WM_NCCREATE and
// ViewOf finds it again for later messages.
struct ListViewState : ControlState {
  std::vector<Column> columns;
  std::vector<Row> rows;
  int top = 0;  // the first row shown
  // The fixed end of a Shift range. It is compared with row numbers and not used as an index.
  int anchor = 0;

  bool Valid(int i) const { return i >= 0 && i < (int)rows.size(); }
};

namespace {

// Null for a dead window, and also for one whose control is missing or of another type, since
// dynamic_cast yields null for both.
ListViewState* ViewOf(NWHWND hwnd) {
  return IsLive(hwnd) ? dynamic_cast<ListViewState*>(hwnd->control.get()) : nullptr;
}

bool Single(NWHWND hwnd) { return (hwnd->style & NW_LVS_SINGLESEL) != 0; }

// A client height of 200 gives (200 - 18) / 18 = 10 whole rows. The floor of 1 matters to Choose:
// with 0 its scroll step would put the top one past the focused row.
int VisibleRows(NWHWND hwnd) {
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  return std::max(1, (cr.bottom - kRow) / kRow);
}

// Sets a row's state under the mask, and tells the parent when it changed.
void SetState(NWHWND hwnd, ListViewState* v, int i, uint32_t state, uint32_t mask) {
  Row& r = v->rows[(size_t)i];
  // Bits outside the mask survive: old 01 with state 10 and mask 11 becomes 10, but with mask 10
  // it becomes 11.
  uint32_t old = r.state, now = (old & ~mask) | (state & mask);
  if (now == old) return;
  // The new state is stored before the parent is told, so a parent that asks for the item's state
  // while handling the notice gets the new value.
  r.state = now;
  NWInvalidateRect(hwnd, nullptr, 1);
  if (IsTopLevel(hwnd)) return;
  NWNMListView nm{{hwnd, (uintptr_t)hwnd->id, NW_LVN_ITEMCHANGED}, i, now, old, r.lParam};
  NWSendMessage(hwnd->parent, NW_WM_NOTIFY, (NWWPARAM)hwnd->id, (NWLPARAM)&nm);
}

// The focus moves to row i; the selection becomes that row, the range
// from the anchor, or (toggle) gains or loses the row.
void Choose(NWHWND hwnd, ListViewState* v, int i, bool range, bool toggle) {
  if (!v->Valid(i)) return;
  // With both flags off, the range loop below clears every other row, which is what keeps a single
  // selection.
  if (Single(hwnd)) range = toggle = false;
  for (int k = 0; k < (int)v->rows.size(); ++k)
    if (k != i) SetState(hwnd, v, k, 0, NW_LVIS_FOCUSED);
  if (toggle) {
    // The exclusive or flips the selection bit and the or sets the focus bit; the mask discards
    // the row's other bits, so SetState leaves them alone.
    SetState(hwnd, v, i, (v->rows[(size_t)i].state ^ NW_LVIS_SELECTED) | NW_LVIS_FOCUSED,
             NW_LVIS_SELECTED | NW_LVIS_FOCUSED);
    v->anchor = i;
    return;
  }
  // Without a range the anchor joins row i, so the bounds below meet and one row stays selected.
  // With the anchor at 5 and i at 2, rows 2 to 5 are selected, and the anchor stays for the next
  // Shift move.
  if (!range) v->anchor = i;
  int lo = std::min(v->anchor, i), hi = std::max(v->anchor, i);
  for (int k = 0; k < (int)v->rows.size(); ++k)
    SetState(hwnd, v, k, k >= lo && k <= hi ? (uint32_t)NW_LVIS_SELECTED : 0u, NW_LVIS_SELECTED);
  SetState(hwnd, v, i, NW_LVIS_FOCUSED, NW_LVIS_FOCUSED);
  // The focused row stays in view.
  int shown = VisibleRows(hwnd);
  if (i < v->top) v->top = i;
  // With 10 rows shown from row 0, moving to row 12 gives a top of 3, so rows 3 to 12 are in view.
  if (i >= v->top + shown) v->top = i - shown + 1;
}

// The first row with the focus bit, or -1 when there is none; the key handler counts on the -1.
int Focused(const ListViewState* v) {
  for (size_t i = 0; i < v->rows.size(); ++i)
    if (v->rows[i].state & NW_LVIS_FOCUSED) return (int)i;
  return -1;
}

void Paint(NWHWND hwnd, ListViewState* v) {
  NWPaintStruct ps;
  NWHDC dc = NWBeginPaint(hwnd, &ps);
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  NWFillRect(dc, &cr, NWGetSysColorBrush(NW_COLOR_WINDOW));
  NWSelectObject(dc, FontOf(hwnd));
  NWSetBkMode(dc, NW_TRANSPARENT);
  NWRect header{0, 0, cr.right, kRow};
  NWFillRect(dc, &header, NWGetSysColorBrush(NW_COLOR_BTNFACE));
  int x = 0;
  NWSetTextColor(dc, NWGetSysColor(NW_COLOR_BTNTEXT));
  for (const Column& c : v->columns) {
    NWRect cell{x, 0, x + c.width, kRow};
    Edge(dc, cell, NW_COLOR_BTNHIGHLIGHT, NW_COLOR_BTNSHADOW);
    NWRect text{cell.left + 4, 0, cell.right - 2, kRow};
    NWDrawText(dc, c.title.c_str(), (int)c.title.size(), &text,
               NW_DT_LEFT | NW_DT_SINGLELINE | NW_DT_VCENTER | NW_DT_NOPREFIX);
    x += c.width;
  }
  // Losing the focus hides the highlight but leaves the rows' states as they are, so it returns
  // with the focus.
  bool showSel = NWGetFocus() == hwnd || (hwnd->style & NW_LVS_SHOWSELALWAYS);
  // The test is on the row's upper edge, so a last row that fits only in part is still drawn.
  for (int i = v->top, y = kRow; i < (int)v->rows.size() && y < cr.bottom; ++i, y += kRow) {
    const Row& r = v->rows[(size_t)i];
    bool sel = showSel && (r.state & NW_LVIS_SELECTED);
    if (sel) {
      // By now x is the sum of the column widths, so the band covers the columns or the client
      // width, whichever is wider.
      NWRect band{0, y, std::max(x, cr.right), y + kRow};
      NWFillRect(dc, &band, NWGetSysColorBrush(NW_COLOR_HIGHLIGHT));
    }
    NWSetTextColor(dc, NWGetSysColor(sel ? NW_COLOR_HIGHLIGHTTEXT : NW_COLOR_WINDOWTEXT));
    int cx = 0;
    for (size_t c = 0; c < v->columns.size(); ++c) {
      // The conditional yields a temporary string, which the reference keeps alive until the end
      // of this pass.
      const std::string& t = c < r.texts.size() ? r.texts[c] : std::string();
      NWRect cell{cx + 4, y, cx + v->columns[c].width - 2, y + kRow};
      NWDrawText(dc, t.c_str(), (int)t.size(), &cell, NW_DT_LEFT | NW_DT_SINGLELINE | NW_DT_VCENTER | NW_DT_NOPREFIX);
      cx += v->columns[c].width;
    }
  }
  NWEndPaint(hwnd, &ps);
}

// Setting text 3 on a row with one text makes four, with 1 and 2 empty. The limit of 255 bounds
// that growth, and a null text is stored as an empty one.
void SetText(Row& r, int sub, const char* text) {
  if (sub < 0 || sub > 255) return;
  if ((int)r.texts.size() <= sub) r.texts.resize((size_t)sub + 1);
  r.texts[(size_t)sub] = text ? text : "";
}

NWLRESULT ListViewProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  // The state must exist before ViewOf runs. The message then matches no case and goes on to the
  // default procedure, as creation requires.
  if (msg == NW_WM_NCCREATE) hwnd->control = std::make_unique<ListViewState>();
  ListViewState* v = ViewOf(hwnd);
  if (!v) return NWDefWindowProc(hwnd, msg, wParam, lParam);
  // Meaningful just for the messages that pass an item; the cast alone reads nothing.
  auto* item = reinterpret_cast<NWLVItem*>(lParam);
  // Taken before the message acts, so in the insert case it is the old count.
  int count = (int)v->rows.size();
  switch (msg) {
    case NW_WM_PAINT:
      Paint(hwnd, v);
      return 0;
    case NW_WM_SETFONT:
      hwnd->font = (NWHFONT)wParam;
      if (lParam) NWInvalidateRect(hwnd, nullptr, 1);
      return 0;
    case NW_WM_SETFOCUS:
    case NW_WM_KILLFOCUS:
      NWInvalidateRect(hwnd, nullptr, 1);
      return 0;
    case NW_WM_LBUTTONDOWN: {
      NWSetFocus(hwnd);
      int y = NW_GET_Y_LPARAM(lParam);
      // With row 3 on top, a click at y 60 is (60 - 18) / 18 = 2 rows down, row 5. Clicks on the
      // header stop here, and those below the last row are turned away by Choose. With Shift and
      // Control both held, the toggle wins.
      if (y >= kRow) Choose(hwnd, v, v->top + (y - kRow) / kRow, wParam & NW_MK_SHIFT, wParam & NW_MK_CONTROL);
      return 0;
    }
    case NW_WM_KEYDOWN: {
      // With no focus the start is -1, and up and down both lead to row 0; in an empty list Choose
      // refuses that row. At either end the target equals the start and nothing happens.
      int at = Focused(v), to = at;
      if (wParam == NW_VK_UP) to = std::max(0, at - 1);
      if (wParam == NW_VK_DOWN) to = std::min(count - 1, at + 1);
      if (to != at || at < 0) Choose(hwnd, v, std::max(to, 0), NWGetKeyState(NW_VK_SHIFT) < 0, false);
      return 0;
    }
    case NW_LVM_INSERTCOLUMN: {
      auto* c = reinterpret_cast<const NWLVColumn*>(lParam);
      if (!c) return -1;
      // An index past the end appends, and so does -1, which is huge once unsigned.
      size_t at = std::min((size_t)wParam, v->columns.size());
      v->columns.insert(v->columns.begin() + (std::ptrdiff_t)at, Column{c->text ? c->text : "", std::max(c->width, 0)});
      // Rows that already have a text at this place get an empty one there, so their later texts
      // stay under their own columns.
      for (Row& r : v->rows)
        if (r.texts.size() > at) r.texts.insert(r.texts.begin() + (std::ptrdiff_t)at, std::string());
      NWInvalidateRect(hwnd, nullptr, 1);
      return (NWLRESULT)at;
    }
    case NW_LVM_GETCOLUMNWIDTH:
      return wParam < v->columns.size() ? v->columns[wParam].width : 0;
    case NW_LVM_SETCOLUMNWIDTH:
      if (wParam >= v->columns.size()) return 0;
      // The low word is read as signed, so 0xFFFF is -1 and becomes a width of 0.
      v->columns[wParam].width = std::max((int)(int16_t)NW_LOWORD(lParam), 0);
      NWInvalidateRect(hwnd, nullptr, 1);
      return 1;
    case NW_LVM_INSERTITEM: {
      if (!item || item->subItem != 0) return -1;
      // A negative index goes to the front and one past the end appends; the reply is the index
      // really used.
      int at = std::clamp(item->item, 0, count);
      Row r;
      if (item->mask & NW_LVIF_TEXT) SetText(r, 0, item->text);
      if (item->mask & NW_LVIF_PARAM) r.lParam = item->lParam;
      v->rows.insert(v->rows.begin() + at, r);
      // This has to follow the insertion, because SetState finds the row by its index and reports
      // that index to the parent.
      if (item->mask & NW_LVIF_STATE) SetState(hwnd, v, at, item->state, item->stateMask);
      NWInvalidateRect(hwnd, nullptr, 1);
      return at;
    }
    case NW_LVM_SETITEM: {
      if (!item || !v->Valid(item->item)) return 0;
      Row& r = v->rows[(size_t)item->item];
      if (item->mask & NW_LVIF_TEXT) SetText(r, item->subItem, item->text);
      if ((item->mask & NW_LVIF_PARAM) && item->subItem == 0) r.lParam = item->lParam;
      // The state comes last so that the notice carries the lParam set just above.
      if (item->mask & NW_LVIF_STATE) SetState(hwnd, v, item->item, item->state, item->stateMask);
      NWInvalidateRect(hwnd, nullptr, 1);
      return 1;
    }
    case NW_LVM_GETITEMTEXT: {
      int i = (int)(intptr_t)wParam;
      if (!item || !item->text || item->textMax <= 0) return 0;
      std::string t;
      if (v->Valid(i) && item->subItem >= 0 && (size_t)item->subItem < v->rows[(size_t)i].texts.size())
        t = v->rows[(size_t)i].texts[(size_t)item->subItem];
      // One byte is kept for the terminator: a text of 10 in a buffer of 8 copies 7 and returns 7.
      // An unknown row or column gives an empty text and 0.
      size_t n = std::min(t.size(), (size_t)item->textMax - 1);
      std::memcpy(item->text, t.data(), n);
      item->text[n] = '\0';
      return (NWLRESULT)n;
    }
    case NW_LVM_GETITEMCOUNT:
      return count;
    case NW_LVM_DELETEITEM: {
      int i = (int)(intptr_t)wParam;
      if (!v->Valid(i)) return 0;
      v->rows.erase(v->rows.begin() + i);
      // Keeps the top on an existing row when the tail of the list goes, or at 0 when the list is
      // empty.
      v->top = std::clamp(v->top, 0, std::max(0, (int)v->rows.size() - 1));
      NWInvalidateRect(hwnd, nullptr, 1);
      return 1;
    }
    case NW_LVM_DELETEALLITEMS:
      v->rows.clear();
      v->top = v->anchor = 0;
      NWInvalidateRect(hwnd, nullptr, 1);
      return 1;
    case NW_LVM_SETITEMSTATE: {
      if (!item) return 0;
      int i = (int)(intptr_t)wParam;
      // An index of -1 stands for all the rows, and each one that changes sends its own notice.
      if (i == -1) {
        for (int k = 0; k < count; ++k) SetState(hwnd, v, k, item->state, item->stateMask);
        return 1;
      }
      if (!v->Valid(i)) return 0;
      SetState(hwnd, v, i, item->state, item->stateMask);
      return 1;
    }
    case NW_LVM_GETITEMSTATE: {
      int i = (int)(intptr_t)wParam;
      return v->Valid(i) ? (NWLRESULT)(v->rows[(size_t)i].state & (uint32_t)lParam) : 0;
    }
    case NW_LVM_GETNEXTITEM: {
      // Of the flags asked for, just the selected one counts; without it the next row matches
      // whatever its state. The search begins after wParam, so starting at -1 and passing each
      // answer back walks the selection until -1 returns.
      uint32_t want = (uint32_t)NW_LOWORD(lParam) & NW_LVIS_SELECTED;
      for (int k = std::max((int)(intptr_t)wParam + 1, 0); k < count; ++k)
        if (!want || (v->rows[(size_t)k].state & want)) return k;
      return -1;
    }
    case NW_LVM_GETSELECTEDCOUNT:
      return std::count_if(v->rows.begin(), v->rows.end(), [](const Row& r) { return r.state & NW_LVIS_SELECTED; });
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterListView() { AddControlClass({NW_WC_LISTVIEW, ListViewProc, NW_CS_DBLCLKS, -1, NW_IDC_ARROW}); }

}  // namespace nw
