// Menus: records of menu bars and pop-up menus, the bar drawn in a
// window's menu strip, pop-up windows that never take the focus, and the
// modal loop that tracks them with the mouse and the keys.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/nw/nwint.h"
#include "platform/nw/nwtest.h"

// Keeps menu records in one registry and shows them as a strip in a window's frame or as pop-up
// windows. The NW calls at the end edit the records; Track runs a modal loop on them, and its
// state is reached through gTrack, which is null when no loop runs. Input goes from RunLoop to
// OnKey, OnChar or OnMouse, which move selections, open or close levels, or set done. Layout must
// have run before an entry's rectangle is used for drawing or hit tests. Messages to the owner can
// run code that destroys menus, so handles and levels are checked again afterwards.
struct NWMenuRec;

namespace nw {
namespace {

// One entry of a menu. Fill sets its contents, and Layout sets its rectangle and, for an
// owner-drawn entry, the measured size.
struct Item {
  uint32_t flags = 0;
  uintptr_t id = 0;
  // This pointer does not own the cascade and can outlast it, as a pop-up may be destroyed through
  // its own handle. It is looked up in Menus() before it is followed.
  NWMenuRec* sub = nullptr;
  std::string text;
  // For an owner-drawn entry this holds the caller's item pointer as a plain value, which goes
  // back to the owner in the measure and draw messages. It is 0 for other entries.
  uintptr_t data = 0;
  bool measured = false;
  int w = 0, h = 0;  // the owner's measure
  NWRect rect{};     // in the menu window's client, or in the bar's strip
};

}  // namespace
}  // namespace nw

// The bar flag picks the layout: entries side by side in a strip, or stacked in a pop-up. Entries
// are held by value, so an insertion or removal can move them and leave old Item pointers
// dangling.
struct NWMenuRec {
  bool bar = false;
  std::vector<nw::Item> items;
};

namespace nw {
namespace {

const int kPad = 2;     // inside a pop-up's border
const int kCheck = 13;  // the check-mark column
const int kSepH = 8;    // a separator's row
const int kBarGap = 6;  // each side of a bar entry's text
const char* kMenuClass = "nw_menu";

// The registry of live menus. A handle is the record's own address, so membership here is what
// tells a usable handle from a stale one, without reading through it.
std::set<NWMenuRec*>& Menus() {
  static std::set<NWMenuRec*> menus;
  return menus;
}

// Turns a handle into its record, or sets the invalid-handle error and gives null. Code that only
// wants to ask, without touching the last error, looks in Menus() directly.
NWMenuRec* Live(NWHMENU h) {
  auto* m = (NWMenuRec*)h;
  if (m && Menus().count(m)) return m;
  NWSetLastError(NW_ERROR_INVALID_MENU_HANDLE);
  return nullptr;
}

bool Selectable(const Item& it) { return !(it.flags & (NW_MF_SEPARATOR | NW_MF_GRAYED | NW_MF_DISABLED)); }

// The entry a position or a command stands for; a command is looked for in
// the cascades too, and the menu holding it is given back.
Item* FindItem(NWMenuRec* m, uint32_t item, uint32_t flags, NWMenuRec** holder) {
  // A position counts only in the menu given, never in its cascades, and one past the end finds
  // nothing.
  if (flags & NW_MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (holder) *holder = m;
    return &m->items[item];
  }
  // The search goes depth first in entry order, so the first match wins. An entry with a live
  // cascade is searched through and is not itself a match, since its id is 0.
  for (auto& it : m->items) {
    if (it.sub && Menus().count(it.sub)) {
      if (Item* in = FindItem(it.sub, item, flags, holder)) return in;
    } else if (!(it.flags & NW_MF_SEPARATOR) && it.id == item) {
      if (holder) *holder = m;
      return &it;
    }
  }
  return nullptr;
}

// Rewrites an entry from the arguments of the append, insert and modify calls. The pop-up handle
// is checked before anything is written, so a failure leaves the entry as it was.
bool Fill(Item* it, uint32_t flags, uintptr_t idOrPopup, const char* text) {
  NWMenuRec* sub = nullptr;
  if (flags & NW_MF_POPUP) {
    sub = Live((NWHMENU)idOrPopup);
    if (!sub) return false;
  }
  // The by-position bit says how to find an entry and is no part of its state, so it is not
  // stored.
  it->flags = flags & ~NW_MF_BYPOSITION;
  it->sub = sub;
  it->id = sub ? 0 : idOrPopup;
  it->data = (flags & NW_MF_OWNERDRAW) ? (uintptr_t)text : 0;
  it->text = (!(flags & (NW_MF_OWNERDRAW | NW_MF_SEPARATOR)) && text) ? text : "";
  // New contents may need another size: the owner is asked again at the next Layout.
  it->measured = false;
  return true;
}

// The drawing resources of one step, given back however the step is left:
// an owner's procedure may unwind through it.
struct MenuDC {
  NWHWND wnd = nullptr;
  NWHDC dc = nullptr;
  NWHFONT font = nullptr;
  NWHGDIOBJ oldFont = nullptr;
  explicit MenuDC(NWHWND w, bool withFont) : wnd(w), dc(NWGetDC(w)) {
    if (!withFont) return;
    NWLogFont lf;
    NWGetMenuLogFont(&lf);
    font = NWCreateFontIndirect(&lf);
    oldFont = NWSelectObject(dc, font);
  }
  ~MenuDC() {
    // The font must be out of the device context before it is deleted, and the context is given
    // back last.
    if (font) NWSelectObject(dc, oldFont), NWDeleteObject(font);
    NWReleaseDC(wnd, dc);
  }
};

// Selects the menu font into a device context that belongs to someone else, and puts the earlier
// font back at the end of the scope. Unlike MenuDC it leaves the context itself alone.
struct FontIn {
  NWHDC dc;
  NWHFONT font;
  NWHGDIOBJ old;
  explicit FontIn(NWHDC d) : dc(d) {
    NWLogFont lf;
    NWGetMenuLogFont(&lf);
    font = NWCreateFontIndirect(&lf);
    old = NWSelectObject(dc, font);
  }
  ~FontIn() {
    NWSelectObject(dc, old);
    NWDeleteObject(font);
  }
};

// One open level: the pop-up window of a menu and its selected entry.
struct Level {
  NWMenuRec* menu;
  NWHWND wnd;
  // The index of the selected entry, or -1 while none is selected.
  int sel;
};

// The state of one running loop. It lives inside Track's guard, and gTrack points at it for as
// long as the loop runs.
struct Tracker {
  NWHWND owner = nullptr;
  NWMenuRec* bar = nullptr;  // the bar the loop runs on, null for a pop-up
  int barSel = -1;
  uint32_t flags = 0;
  // Outermost pop-up first, so back() is the innermost one, which gets the keys and holds the
  // pointer. Empty while only the bar is selected.
  std::vector<Level> levels;
  // Setting done ends the loop at its next test. The chose flag is separate because a command of 0
  // could not be told from no choice.
  bool done = false, chose = false;
  uintptr_t command = 0;
  // A press that left the loop while no menu was open (only the bar was
  // selected, as after Escape): it is meant for what it lands on.
  bool replay = false;
  NWMsg press{};
};

Tracker* gTrack = nullptr;
NWTestMenuCallback gIdle = nullptr;
void* gIdleData = nullptr;
// True from a first press of Alt until another key goes down or Alt is released. MenuDefault uses
// it to tell Alt alone, which enters the bar, from Alt held for another key.
bool gAltAlone = false;

// Tells whether target is m itself or lies in one of its live cascades. The depth limit ends the
// search when menus contain each other.
bool Holds(NWMenuRec* m, NWMenuRec* target, int depth = 0) {
  if (m == target) return true;
  if (depth > 32) return false;
  for (auto& it : m->items)
    if (it.sub && Menus().count(it.sub) && Holds(it.sub, target, depth + 1)) return true;
  return false;
}

// Measures owner-drawn entries once and lays out every entry.
void Layout(NWMenuRec* m, NWHWND owner, int barWidth) {
  // A null window is enough here, as the context serves only to measure text in the menu font.
  MenuDC mdc(nullptr, true);
  NWHDC dc = mdc.dc;
  int cyMenu = NWGetSystemMetrics(NW_SM_CYMENU);
  int x = 0, y = kPad, widest = 0;
  for (auto& it : m->items) {
    int w = 0, h = cyMenu;
    if (it.flags & NW_MF_OWNERDRAW) {
      if (!it.measured) {
        // The owner gets both sizes as 0 and fills them in. A height left at 0 falls back to the
        // system menu height below.
        NWMeasureItemStruct mi{NW_ODT_MENU, 0, (uint32_t)it.id, 0, 0, it.data};
        NWSendMessage(owner, NW_WM_MEASUREITEM, 0, (NWLPARAM)&mi);
        it.w = (int)mi.itemWidth;
        it.h = (int)mi.itemHeight;
        it.measured = true;
      }
      // A pop-up's entry gets the width of a check mark beyond what its
      // owner measured, as Windows gives it: the owner's accelerator, drawn
      // that far from the right edge, stays clear of its label, and a
      // cascade has room for the arrow drawn there.
      w = it.w + (m->bar ? 0 : kCheck);
      h = it.h > 0 ? it.h : cyMenu;
    } else if (it.flags & NW_MF_SEPARATOR) {
      h = kSepH;
    } else {
      NWRect tr{0, 0, 0, 0};
      NWDrawText(dc, it.text.data(), (int)it.text.size(), &tr, NW_DT_CALCRECT | NW_DT_SINGLELINE | NW_DT_EXPANDTABS);
      // A bar entry gets 6 pixels on each side. A pop-up entry gets two 13-pixel columns and 8
      // more, so a text 100 wide makes an entry 134 wide.
      w = tr.right + (m->bar ? 2 * kBarGap : 2 * kCheck + 8);
    }
    if (m->bar) {
      h = cyMenu;
      // In a strip 100 wide, entries of 60 and 50 start at 0 and 100. PaintMenuBar skips those
      // that start at the strip's end or beyond. The first entry keeps its place at 0 however wide
      // it is.
      if (x > 0 && x + w > barWidth) x = barWidth;  // what does not fit is not shown
      it.rect = NWRect{x, 0, x + w, h};
      x += w;
    } else {
      // The right edge is still unknown here, since it depends on the widest entry. The loop at
      // the end sets it for all rows, at least 40 pixels from the left.
      it.rect = NWRect{kPad, y, kPad, y + h};
      y += h;
      widest = std::max(widest, w);
    }
  }
  if (!m->bar)
    for (auto& it : m->items) it.rect.right = kPad + std::max(widest, 40);
}

// Works from the rectangles Layout has set, so Layout must run first. With a widest entry of 134
// the rectangles end at 136, the padding makes 138 and the border 140.
NWSize PopupSize(NWMenuRec* m) {
  int w = 40 + 2 * kPad, h = 2 * kPad;
  for (auto& it : m->items) w = std::max(w, (int)it.rect.right + kPad), h = std::max(h, (int)it.rect.bottom + kPad);
  return NWSize{w + 2, h + 2};  // and the border
}

uint32_t StateOf(const Item& it, bool selected) {
  uint32_t s = selected ? (uint32_t)NW_ODS_SELECTED : 0u;
  // Disabled entries report the greyed state too, so both look the same.
  if (it.flags & (NW_MF_GRAYED | NW_MF_DISABLED)) s |= NW_ODS_GRAYED;
  if (it.flags & NW_MF_CHECKED) s |= NW_ODS_CHECKED;
  return s;
}

// Draws nine columns, each one pixel wide and three high. Their tops go down over the first three,
// from y to y+2, then climb from y+1 to y-3, which gives the short and the long stroke of a tick.
void DrawTick(NWHDC dc, int x, int y, NWCOLORREF c) {
  for (int i = 0; i < 3; ++i) {
    NWRect r{x + i, y + i, x + i + 1, y + i + 3};
    NWHBRUSH b = NWCreateSolidBrush(c);
    NWFillRect(dc, &r, b);
    r = NWRect{x + 3 + i, y + 1 - i, x + 4 + i, y + 4 - i};
    NWFillRect(dc, &r, b);
    NWRect r2{x + 6 + i, y - 1 - i, x + 7 + i, y + 2 - i};
    NWFillRect(dc, &r2, b);
    NWDeleteObject(b);
  }
}

// The cascade's arrow at the right of its entry.
void DrawArrow(NWHDC dc, const NWRect& r, NWCOLORREF colour) {
  int cx = r.right - 8, cy = (r.top + r.bottom) / 2;
  NWHBRUSH b = NWCreateSolidBrush(colour);
  // Four columns of 7, 5, 3 and 1 pixels, all centred on cy, make a triangle that points right.
  for (int i = 0; i < 4; ++i) {
    NWRect a{cx + i, cy - 3 + i, cx + i + 1, cy + 4 - i};
    NWFillRect(dc, &a, b);
  }
  NWDeleteObject(b);
}

// Draws one entry in its rectangle: owner-drawn entries by their owner.
void DrawEntry(NWHDC dc, NWHWND owner, NWMenuRec* m, const Item& it, bool selected) {
  NWRect r = it.rect;
  uint32_t state = StateOf(it, selected);
  // Grey wins over the highlight colour, so a selected entry that is disabled still reads as
  // disabled.
  NWCOLORREF text = (state & NW_ODS_GRAYED) ? NWGetSysColor(NW_COLOR_GRAYTEXT)
                    : selected              ? NWGetSysColor(NW_COLOR_HIGHLIGHTTEXT)
                                            : NWGetSysColor(NW_COLOR_MENUTEXT);
  if (it.flags & NW_MF_OWNERDRAW) {
    NWDrawItemStruct di{NW_ODT_MENU, 0, (uint32_t)it.id, NW_ODA_DRAWENTIRE, state, (NWHWND)m, dc, r, it.data};
    NWSendMessage(owner, NW_WM_DRAWITEM, 0, (NWLPARAM)&di);
    // The cascade's arrow is the menu's own, over whatever the owner drew,
    // greyed with its entry.
    if (it.sub && !m->bar) DrawArrow(dc, r, text);
    return;
  }
  NWFillRect(dc, &r, NWGetSysColorBrush(selected ? NW_COLOR_HIGHLIGHT : NW_COLOR_MENU));
  if (it.flags & NW_MF_SEPARATOR) {
    // Two one-pixel lines, shadow above highlight, give the separator its engraved look in the
    // middle of its row.
    int my = (r.top + r.bottom) / 2 - 1;
    NWRect a{r.left + 1, my, r.right - 1, my + 1}, b{r.left + 1, my + 1, r.right - 1, my + 2};
    NWFillRect(dc, &a, NWGetSysColorBrush(NW_COLOR_BTNSHADOW));
    NWFillRect(dc, &b, NWGetSysColorBrush(NW_COLOR_BTNHIGHLIGHT));
    return;
  }
  FontIn font(dc);
  NWSetTextColor(dc, text);
  NWSetBkMode(dc, NW_TRANSPARENT);
  std::string label = it.text, accel;
  // A tab splits the text: "Open\tCtrl+O" draws "Open" at the left and "Ctrl+O" against the right
  // edge of the same rectangle. Without a tab the whole text is the label.
  size_t tab = label.find('\t');
  if (tab != std::string::npos) accel = label.substr(tab + 1), label.resize(tab);
  NWRect tr{r.left + (m->bar ? kBarGap : kCheck + 4), r.top, r.right - (m->bar ? kBarGap : kCheck), r.bottom};
  NWDrawText(dc, label.data(), (int)label.size(), &tr, NW_DT_SINGLELINE | NW_DT_VCENTER);
  if (!accel.empty())
    NWDrawText(dc, accel.data(), (int)accel.size(), &tr, NW_DT_SINGLELINE | NW_DT_VCENTER | NW_DT_RIGHT);
  if (state & NW_ODS_CHECKED) DrawTick(dc, r.left + 3, (r.top + r.bottom) / 2 - 1, text);
  if (it.sub && !m->bar) DrawArrow(dc, r, text);
}

// The pointer leads into the levels vector, so it holds only until a level is opened or closed.
Level* LevelOf(NWHWND wnd) {
  if (!gTrack) return nullptr;
  for (auto& l : gTrack->levels)
    if (l.wnd == wnd) return &l;
  return nullptr;
}

// Paints one entry straight away, outside a paint message. An index of -1 or a closed window is
// quietly ignored, so callers may pass an earlier selection unchecked.
void RedrawEntry(size_t li, int i) {
  if (!gTrack || li >= gTrack->levels.size()) return;
  Level& l = gTrack->levels[li];
  if (i < 0 || i >= (int)l.menu->items.size() || !IsLive(l.wnd)) return;
  MenuDC dc(l.wnd, false);
  DrawEntry(dc.dc, gTrack->owner, l.menu, l.menu->items[(size_t)i], l.sel == i);
}

NWLRESULT MenuWndProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  switch (msg) {
    case NW_WM_PAINT: {
      // The class's menu-coloured background is erased first.
      NWPaintStruct ps;
      NWHDC dc = NWBeginPaint(hwnd, &ps);
      if (Level* l = LevelOf(hwnd))
        for (size_t i = 0; i < l->menu->items.size(); ++i) {
          // Only entries that meet the area to be painted are drawn, which spares the owner draw
          // messages for the rest.
          NWRect in = Intersect(l->menu->items[i].rect, ps.rcPaint);
          if (!RectEmpty(in)) DrawEntry(dc, gTrack->owner, l->menu, l->menu->items[i], l->sel == (int)i);
        }
      NWEndPaint(hwnd, &ps);
      return 0;
    }
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- The loop.

void SendSelect(NWMenuRec* m, int i) {
  if (!gTrack || !IsLive(gTrack->owner)) return;
  // With no entry to report, the flags word is 0xFFFF and the menu null, the Windows sign that the
  // menu has closed. TrackGuard sends this at the end.
  if (!m || i < 0 || i >= (int)m->items.size()) {
    NWSendMessage(gTrack->owner, NW_WM_MENUSELECT, (NWWPARAM)(uint32_t)NW_MAKELONG(0, 0xFFFF), 0);
    return;
  }
  const Item& it = m->items[(size_t)i];
  uint32_t f = (it.flags & (NW_MF_GRAYED | NW_MF_DISABLED | NW_MF_CHECKED | NW_MF_OWNERDRAW)) | NW_MF_HILITE;
  if (it.sub) f |= NW_MF_POPUP;
  // An entry that opens a cascade is reported by its position, another by its id. Only the low 16
  // bits of either fit in the message.
  NWSendMessage(gTrack->owner, NW_WM_MENUSELECT, (NWWPARAM)(uint32_t)NW_MAKELONG(it.sub ? (uintptr_t)i : it.id, f),
                (NWLPARAM)m);
}

// Closes every level from the given index inwards: 0 closes them all, and li + 1 keeps level li
// and those outside it.
void CloseFrom(size_t level) {
  while (gTrack && gTrack->levels.size() > level) {
    NWHWND w = gTrack->levels.back().wnd;
    // The level goes before its window does, so code that runs during the destruction no longer
    // finds it. For the same reason gTrack is tested anew on each turn.
    gTrack->levels.pop_back();
    if (IsLive(w)) NWDestroyWindow(w);
  }
}

void RepaintBar() {
  if (gTrack && gTrack->bar && IsLive(gTrack->owner)) NWDrawMenuBar(gTrack->owner);
}

// Holds the pointer for the innermost pop-up (or for the owner while only
// the bar is selected), so that a click anywhere reaches the loop.
void HoldPointer() {
  if (!gTrack) return;
  NWHWND want = gTrack->levels.empty() ? gTrack->owner : gTrack->levels.back().wnd;
  if (IsLive(want) && S().capture != want) NWSetCapture(want);
}

// Every owner call may close the menu or destroy it: the level is looked
// up again after each.
bool Gone(size_t li) { return !gTrack || gTrack->done || li >= gTrack->levels.size(); }

void Select(size_t li, int i) {
  if (Gone(li) || gTrack->levels[li].sel == i) return;
  int was = gTrack->levels[li].sel;
  // The new selection is stored first, as RedrawEntry reads it to decide how each of the two
  // entries looks.
  gTrack->levels[li].sel = i;
  RedrawEntry(li, was);
  RedrawEntry(li, i);
  // Redrawing may have called the owner, so the level is checked again. A cleared selection, -1,
  // is not reported.
  if (!Gone(li) && i >= 0) SendSelect(gTrack->levels[li].menu, i);
}

// Opens a pop-up as the new innermost level. The last argument is the left edge to flip to when
// there is no room at the right, or -1 when there is nothing to flip around. False means that no
// level was added.
bool OpenLevel(NWMenuRec* m, int x, int y, int avoidLeft) {
  if (!gTrack || !IsLive(gTrack->owner) || m->items.empty()) return false;
  Layout(m, gTrack->owner, 0);
  // Layout may have asked the owner for sizes, and the owner may have ended the loop or destroyed
  // this menu meanwhile.
  if (!gTrack || gTrack->done || !Menus().count(m)) return false;
  NWSize sz = PopupSize(m);
  // Kept on the screen: beside the entry on the other side, or above.
  if (x + sz.cx > S().screenW) x = avoidLeft >= 0 ? avoidLeft - sz.cx : S().screenW - sz.cx;
  // On a screen 800 wide, a pop-up 150 wide at x 700 would end at 850: it moves to 370 if
  // avoidLeft is 520, or to 650 if that is -1. The clamp to 0 comes last, so a pop-up larger than
  // the screen shows its top left part.
  if (y + sz.cy > S().screenH) y = S().screenH - sz.cy;
  x = std::max(x, 0), y = std::max(y, 0);
  NWHWND w = NWCreateWindowEx(NW_WS_EX_TOOLWINDOW | NW_WS_EX_NOACTIVATE | NW_WS_EX_TOPMOST, kMenuClass, "",
                              NW_WS_POPUP | NW_WS_BORDER, x, y, sz.cx, sz.cy, gTrack->owner, nullptr, 0, nullptr);
  if (!w) return false;
  // The level is recorded before the window is shown, because the paint code finds the entries
  // through it.
  gTrack->levels.push_back(Level{m, w, -1});
  NWShowWindow(w, NW_SW_SHOWNA);
  NWBringWindowToTop(w);
  HoldPointer();
  return true;
}

NWRect ScreenOf(const Level& l, int i) {
  NWPoint o = ClientOrigin(l.wnd);
  NWRect r = l.menu->items[(size_t)i].rect;
  return NWRect{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
}

NWRect BarEntryOn(NWHWND owner, NWMenuRec* bar, int i) {
  NWRect wr = ScreenRect(owner), strip = MenuStrip(owner);
  NWRect r = bar->items[(size_t)i].rect;
  // The top and bottom come from the strip rather than the entry, so a pull-down opens right below
  // the strip.
  return NWRect{wr.left + strip.left + r.left, wr.top + strip.top, wr.left + strip.left + r.right,
                wr.top + strip.bottom};
}

NWRect BarEntryScreen(int i) { return BarEntryOn(gTrack->owner, gTrack->bar, i); }

// Moves the selection by one step, wrapping at the ends and skipping separators. Greyed entries
// are not skipped: they can be selected but not chosen.
void MoveSel(size_t li, int step) {
  if (Gone(li)) return;
  Level& l = gTrack->levels[li];
  int n = (int)l.menu->items.size();
  int i = l.sel;
  for (int k = 0; k < n; ++k) {
    // With three entries, a step down from index 2 gives (2 + 1 + 3) % 3 = 0. With none selected,
    // down starts at the first and up at the last. The loop tries each entry once, so a menu of
    // separators alone ends it.
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (!(l.menu->items[(size_t)i].flags & NW_MF_SEPARATOR)) {
      Select(li, i);
      return;
    }
  }
}

void OpenCascade(size_t level, bool selectFirst) {
  Level& l = gTrack->levels[level];
  if (l.sel < 0) return;
  Item& it = l.menu->items[(size_t)l.sel];
  if (!it.sub || !Menus().count(it.sub) || !Selectable(it)) return;
  // The pointer moving within the same entry comes here again and again, and the open cascade must
  // stay as it is.
  if (gTrack->levels.size() > level + 1 && gTrack->levels[level + 1].menu == it.sub) return;
  CloseFrom(level + 1);
  // Both rectangles are read before OpenLevel, which adds to the levels vector and may leave l
  // dangling.
  NWRect r = ScreenOf(l, l.sel);
  NWRect wr = ScreenRect(l.wnd);
  // The window starts 3 pixels above the entry, one for the border and two for the padding, so the
  // cascade's first row lines up with it. It overlaps its parent by 2 pixels on either side.
  if (OpenLevel(it.sub, wr.right - 2, r.top - kPad - 1, wr.left + 2) && selectFirst)
    MoveSel(gTrack->levels.size() - 1, 1);
}

// Selects a bar entry and, if asked, opens its pull-down. A different entry first closes all
// levels. The same entry opens its pull-down only if none is open.
void SelectBar(int i, bool open) {
  Tracker* t = gTrack;
  if (i != t->barSel) {
    CloseFrom(0);
    t->barSel = i;
    RepaintBar();
    if (gTrack) SendSelect(t->bar, i);
  }
  if (!gTrack || gTrack->done || !open || i < 0 || !t->levels.empty()) {
    HoldPointer();
    return;
  }
  Item& it = t->bar->items[(size_t)i];
  if (it.sub && Menus().count(it.sub) && Selectable(it)) {
    NWRect r = BarEntryScreen(i);
    OpenLevel(it.sub, r.left, r.bottom, -1);
  }
  HoldPointer();
}

// Records a command and ends the loop. A disabled entry, a separator or a cascade does nothing, so
// the menu stays open.
void Choose(const Item& it) {
  if (!Selectable(it) || it.sub) return;
  gTrack->chose = true;
  gTrack->command = it.id;
  gTrack->done = true;
}

void MoveBar(int step) {
  Tracker* t = gTrack;
  int n = (int)t->bar->items.size();
  if (n == 0) return;
  // Read before SelectBar closes the levels: if a pull-down was open, the neighbour's opens as
  // well, with its first entry selected.
  bool open = !t->levels.empty();
  SelectBar(((t->barSel < 0 ? 0 : t->barSel) + step + n) % n, open);
  if (gTrack && open && !gTrack->levels.empty()) MoveSel(0, 1);
}

// Lets the owner interpret a character typed into the innermost menu, or into the bar when no
// level is open. The high word of its answer is the action and the low word an entry's position.
void OnChar(uint32_t ch) {
  Tracker* t = gTrack;
  NWMenuRec* m = t->levels.empty() ? t->bar : t->levels.back().menu;
  if (!m) return;
  uint32_t kind = t->levels.empty() ? 0u : (uint32_t)NW_MF_POPUP;
  NWLRESULT r = NWSendMessage(t->owner, NW_WM_MENUCHAR, (NWWPARAM)(uint32_t)NW_MAKELONG(ch & 0xff, kind), (NWLPARAM)m);
  // The owner may have destroyed the menu while answering, so m is looked up before its entries
  // are read.
  if (!gTrack || gTrack->done || !Menus().count(m)) return;
  uint32_t what = NW_HIWORD(r), pos = NW_LOWORD(r);
  if (what == NW_MNC_CLOSE) {
    t->done = true;
  } else if ((what == NW_MNC_EXECUTE || what == NW_MNC_SELECT) && pos < m->items.size()) {
    if (t->levels.empty()) {
      // On the bar, to execute an entry is to open its pull-down, while a mere select only
      // highlights it.
      SelectBar((int)pos, what == NW_MNC_EXECUTE);
      if (gTrack && !gTrack->levels.empty()) MoveSel(0, 1);
      return;
    }
    size_t li = t->levels.size() - 1;
    Select(li, (int)pos);
    if (Gone(li) || !Menus().count(m)) return;
    if (what == NW_MNC_EXECUTE) {
      if (m->items[pos].sub)
        OpenCascade(t->levels.size() - 1, true);
      else
        Choose(m->items[pos]);
    }
  } else {
    NWMessageBeep(0);
  }
}

// Handles the keys that steer the menu. Other keys are translated, and the characters they make go
// to OnChar.
void OnKey(uint32_t vk, const NWMsg& msg) {
  Tracker* t = gTrack;
  bool bar = t->bar != nullptr;
  switch (vk) {
    case NW_VK_ESCAPE:
      // Escape closes one level at a time. On a bar the last pull-down gives way to the bar's
      // selection alone, and a second Escape ends the loop. A lone pop-up ends at once.
      if (t->levels.size() > 1 || (bar && !t->levels.empty()))
        CloseFrom(t->levels.size() - 1), HoldPointer();
      else
        t->done = true;
      return;
    case NW_VK_MENU:
    case NW_VK_F10:
      t->done = true;
      return;
    case NW_VK_LEFT:
      if (t->levels.size() > 1)
        CloseFrom(t->levels.size() - 1), HoldPointer();
      else if (bar)
        MoveBar(-1);
      return;
    case NW_VK_RIGHT: {
      // Right opens a cascade if the selected entry has one, and otherwise moves along the bar. In
      // a lone pop-up without a cascade there it does nothing.
      if (!t->levels.empty()) {
        Level& l = t->levels.back();
        if (l.sel >= 0 && l.menu->items[(size_t)l.sel].sub && Selectable(l.menu->items[(size_t)l.sel])) {
          OpenCascade(t->levels.size() - 1, true);
          return;
        }
      }
      if (bar) MoveBar(1);
      return;
    }
    case NW_VK_UP:
    case NW_VK_DOWN:
    case NW_VK_RETURN:
      if (t->levels.empty()) {
        if (bar && (vk == NW_VK_DOWN || vk == NW_VK_RETURN) && t->barSel >= 0) {
          SelectBar(t->barSel, true);
          if (gTrack && !gTrack->levels.empty()) MoveSel(0, 1);
        }
        return;
      }
      if (vk != NW_VK_RETURN) {
        MoveSel(t->levels.size() - 1, vk == NW_VK_DOWN ? 1 : -1);
        return;
      }
      {
        Level& l = t->levels.back();
        if (l.sel < 0) return;
        if (l.menu->items[(size_t)l.sel].sub)
          OpenCascade(t->levels.size() - 1, true);
        else
          Choose(l.menu->items[(size_t)l.sel]);
      }
      return;
  }
  NWMsg copy = msg;
  if (NWTranslateMessage(&copy)) {
    NWMsg ch;
    if (NWPeekMessage(&ch, nullptr, 0, 0, NW_PM_REMOVE) && (ch.message == NW_WM_CHAR || ch.message == NW_WM_SYSCHAR))
      OnChar((uint32_t)ch.wParam);
  }
}

// The right and bottom edges are outside, so a point on the line between two neighbours belongs to
// only one of them.
bool Contains(const NWRect& r, NWPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

int BarHit(NWPoint p) {
  Tracker* t = gTrack;
  if (!t->bar || !IsLive(t->owner)) return -1;
  for (int i = 0; i < (int)t->bar->items.size(); ++i)
    if (Contains(BarEntryScreen(i), p)) return i;
  return -1;
}

void OnMouse(const NWMsg& m) {
  Tracker* t = gTrack;
  NWPoint p = m.pt;
  // The innermost level under the pointer, and its entry.
  int li = -1, ii = -1;
  // Cascades overlap their parents, so the search runs from the innermost level out and stops at
  // the first window hit. A point on that window's padding gives a level but no entry.
  for (int l = (int)t->levels.size() - 1; l >= 0 && li < 0; --l) {
    if (!Contains(ScreenRect(t->levels[(size_t)l].wnd), p)) continue;
    li = l;
    for (int i = 0; i < (int)t->levels[(size_t)l].menu->items.size(); ++i)
      if (Contains(ScreenOf(t->levels[(size_t)l], i), p)) ii = i;
  }
  bool down = m.message == NW_WM_LBUTTONDOWN || m.message == NW_WM_RBUTTONDOWN || m.message == NW_WM_LBUTTONDBLCLK ||
              m.message == NW_WM_RBUTTONDBLCLK || m.message == NW_WM_MBUTTONDOWN;
  // The right button's release chooses only when the caller asked for it with the right-button
  // flag.
  bool up = m.message == NW_WM_LBUTTONUP || (m.message == NW_WM_RBUTTONUP && (t->flags & NW_TPM_RIGHTBUTTON));
  if (li >= 0) {
    if (m.message == NW_WM_MOUSEMOVE || down) {
      // A separator counts as no entry: the selection is cleared, while cascades already open
      // stay.
      if (ii >= 0 && (t->levels[(size_t)li].menu->items[(size_t)ii].flags & NW_MF_SEPARATOR)) ii = -1;
      Select((size_t)li, ii);
      // Select tells the owner, who may have ended the loop or closed this level.
      if (Gone((size_t)li)) return;
      if (ii >= 0 && t->levels[(size_t)li].menu->items[(size_t)ii].sub)
        OpenCascade((size_t)li, false);
      else if (ii >= 0)
        CloseFrom((size_t)li + 1), HoldPointer();
    } else if (up && ii >= 0) {
      Item& it = t->levels[(size_t)li].menu->items[(size_t)ii];
      if (it.sub)
        OpenCascade((size_t)li, false);
      else
        Choose(it);
    }
    return;
  }
  int bi = BarHit(p);
  if (bi >= 0) {
    if (m.message == NW_WM_MOUSEMOVE) {
      // Moving along the bar switches pull-downs only while one is open. With the bar merely
      // selected, a press is needed.
      if (bi != t->barSel && !t->levels.empty()) SelectBar(bi, true);
    } else if (down) {
      // A press on the entry whose pull-down is open closes the menu again.
      if (bi == t->barSel && !t->levels.empty())
        t->done = true;
      else
        SelectBar(bi, true);
    }
    return;
  }
  if (!down) return;
  t->done = true;
  // With a pop-up open, a press outside only dismisses it. With the bar alone selected, the press
  // is kept for Track to post again.
  if (t->levels.empty()) {
    t->replay = true;
    t->press = m;
  }
}

// The messages that the loop keeps from other windows. Some, such as key releases, have no handler
// in RunLoop and are simply swallowed; without this they would reach the window with the focus.
bool IsMenuInput(uint32_t m) {
  return (m >= NW_WM_MOUSEMOVE && m <= NW_WM_XBUTTONDBLCLK) || m == NW_WM_KEYDOWN || m == NW_WM_SYSKEYDOWN ||
         m == NW_WM_KEYUP || m == NW_WM_SYSKEYUP || m == NW_WM_CHAR || m == NW_WM_SYSCHAR || m == NW_WM_MOUSEWHEEL ||
         m == NW_WM_NCLBUTTONDOWN;
}

// Whatever way the loop is left, a trap included, no menu window, held
// pointer or bar selection stays behind.
struct TrackGuard {
  Tracker track;
  Tracker* outer = nullptr;
  NWHWND heldBefore = nullptr;
  TrackGuard() {
    outer = gTrack;
    heldBefore = S().capture;
    gTrack = &track;
  }
  ~TrackGuard() {
    // The levels close while gTrack still points here, as CloseFrom works through it.
    CloseFrom(0);
    bool bar = track.bar && track.barSel >= 0;
    // Cleared before the repaint, so that the bar is drawn with no entry selected.
    track.barSel = -1;
    if (bar) RepaintBar();
    // Only a pointer hold that began during the loop is released, not one that was there before.
    if (S().capture && S().capture != heldBefore) NWReleaseCapture();
    // No owner call while a trap unwinds: it could throw again.
    if (IsLive(track.owner) && !std::uncaught_exceptions()) SendSelect(nullptr, -1);
    gTrack = outer;
  }
};

void RunLoop() {
  while (gTrack && !gTrack->done) {
    if (!IsLive(gTrack->owner)) break;
    NWMsg m;
    const ModalTurn turn = NextModalMessage(
        &m,
        [](void*) {
          if (gIdle) gIdle(gIdleData);
        },
        [](void*) { return gTrack->done; }, nullptr);
    if (turn == kModalEnd) break;
    if (turn == kModalAgain) continue;
    if (!IsMenuInput(m.message)) {
      // Messages that are not menu input go on to their windows, so the rest of the program keeps
      // running behind the menu.
      NWDispatchMessage(&m);
      continue;
    }
    if (m.message == NW_WM_KEYDOWN || m.message == NW_WM_SYSKEYDOWN)
      OnKey((uint32_t)m.wParam, m);
    else if (m.message == NW_WM_CHAR || m.message == NW_WM_SYSCHAR)
      OnChar((uint32_t)m.wParam);
    else if (m.message >= NW_WM_MOUSEMOVE && m.message <= NW_WM_XBUTTONDBLCLK)
      OnMouse(m);
  }
}

// Runs a menu loop and answers the chosen command (0: none) once every
// level has closed.
uintptr_t Track(NWHWND owner, NWMenuRec* bar, int barSel, bool open, NWMenuRec* popup, int x, int y, uint32_t flags,
                bool* chose) {
  // These copies outlive the guard's block. The menu must be fully closed, and the pointer free,
  // before the press is posted again or the caller sends the command.
  uintptr_t command = 0;
  *chose = false;
  bool replay = false;
  NWMsg press{};
  {
    TrackGuard g;
    g.track.owner = owner;
    g.track.bar = bar;
    g.track.flags = flags;
    if (bar) {
      // SelectBar places the pull-down by its entry's rectangle, so the bar is laid out first.
      Layout(bar, owner, MenuStrip(owner).right - MenuStrip(owner).left);
      SelectBar(barSel, open);
      if (open && gTrack && !gTrack->levels.empty() && !(flags & 0x8000u)) MoveSel(0, 1);
    } else if (!OpenLevel(popup, x, y, -1)) {
      return 0;
    }
    RunLoop();
    *chose = g.track.chose;
    command = g.track.command;
    replay = g.track.replay;
    press = g.track.press;
  }
  // Posted again once the pointer is free, as a double click's second press
  // is a press of its own to whatever now lies under it.
  if (replay) {
    // The messages of a button are numbered down, up, double click. A double click less 2 is thus
    // its press, and a press plus 1 its release.
    const uint32_t msg = press.message == NW_WM_LBUTTONDBLCLK || press.message == NW_WM_RBUTTONDBLCLK ||
                                 press.message == NW_WM_MBUTTONDBLCLK || press.message == NW_WM_XBUTTONDBLCLK
                             ? press.message - 2
                             : press.message;
    // Its release may already wait in the queue, sent to the window that
    // held the pointer: it follows the press to the same place.
    auto& queue = S().queue;
    bool released = false;
    NWPoint at{};
    for (auto it = queue.begin(); it != queue.end(); ++it)
      if (it->message == msg + 1) {
        released = true;
        at = it->pt;
        queue.erase(it);
        break;
      }
    PostMouse(msg, press.pt, 0);
    if (released) PostMouse(msg + 1, at, 0);
  }
  return command;
}

void SendCommand(NWHWND owner, uintptr_t command) {
  // The message carries the low 16 bits of the command, so 0x12345 arrives as 0x2345. The high
  // word is 0, which marks a menu command.
  if (IsLive(owner)) NWSendMessage(owner, NW_WM_COMMAND, (NWWPARAM)(uint32_t)NW_LOWORD(command), 0);
}

void Free(NWMenuRec* m, int depth) {
  if (!Menus().count(m)) return;
  // Taken off the registry before its cascades are freed: a menu that is reached again, through a
  // loop or a shared cascade, is then skipped instead of deleted twice.
  Menus().erase(m);
  for (auto& it : m->items)
    if (it.sub && depth < 32) Free(it.sub, depth + 1);
  delete m;
}

NWWindow* BarOwner(NWMenuRec* m) {
  for (NWWindow* w : S().topLevels)
    if (w->menu == m) return w;
  return nullptr;
}

}  // namespace

void PaintMenuBar(NWWindow* w) {
  NWMenuRec* m = (NWMenuRec*)w->menu;
  NWRect strip = MenuStrip(w);
  if (RectEmpty(strip)) return;
  // Counts the paints that had a strip to fill.
  ++S().counters[NW_COUNT_MENUBAR_DRAWS];
  int sw = strip.right - strip.left, sh = strip.bottom - strip.top;
  // Drawn off the window's client, then put into its frame.
  struct Off {
    NWHDC dc;
    NWHBITMAP bm;
    NWHGDIOBJ old;
    Off(int w, int h) : dc(NWCreateCompatibleDC(nullptr)), bm(NWCreateBitmap(w, h)), old(NWSelectObject(dc, bm)) {}
    ~Off() {
      // The bitmap must be out of the context before it can be deleted.
      NWSelectObject(dc, old);
      NWDeleteObject(bm);
      NWDeleteDC(dc);
    }
  } off(sw, sh);
  NWHDC dc = off.dc;
  NWHBITMAP bm = off.bm;
  NWRect all{0, 0, sw, sh};
  NWFillRect(dc, &all, NWGetSysColorBrush(NW_COLOR_MENU));
  if (m && Menus().count(m)) {
    Layout(m, w, sw);
    // Measuring may have called the owner, who can destroy the window or the menu.
    if (IsLive(w) && Menus().count(m)) {
      int sel = (gTrack && gTrack->bar == m) ? gTrack->barSel : -1;
      for (size_t i = 0; i < m->items.size() && Menus().count(m); ++i)
        if (m->items[i].rect.left < sw) DrawEntry(dc, w, m, m->items[i], (int)i == sel);
    }
  }
  // The owner's draw code may have changed the window's size, so the strip must still fit inside
  // the window's image before rows are copied.
  if (IsLive(w) && bm->bitmap.w == sw && bm->bitmap.h == sh && w->image.w >= strip.right &&
      w->image.h >= strip.bottom) {
    for (int y = 0; y < sh; ++y)
      std::copy(bm->bitmap.row(y), bm->bitmap.row(y) + sw, w->image.row(strip.top + y) + strip.left);
    Damage(w, &strip);
  }
}

// Ends a loop the window owns and destroys the menu attached to it, cascades included. The link is
// cut first, so nothing finds the menu through the window while it is freed.
void ForgetMenuOwner(NWWindow* w) {
  if (gTrack && gTrack->owner == w) gTrack->done = true;
  if (IsTopLevel(w) && w->menu) {
    NWMenuRec* m = (NWMenuRec*)w->menu;
    w->menu = nullptr;
    if (Menus().count(m)) NWDestroyMenu(m);
  }
}

// Starts the bar's loop from the keyboard or a click and sends the chosen command afterwards. True
// means that the message is used up. A loop already running keeps another from starting.
bool MenuDefault(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  NWWindow* top = hwnd;
  while (top && !IsTopLevel(top)) top = top->parent;
  switch (msg) {
    case NW_WM_SYSKEYDOWN:
    case NW_WM_KEYDOWN:
      // Bit 30 of lParam is set when the key was already down, so only a first press of Alt
      // counts. Any other key clears the flag.
      gAltAlone = wParam == NW_VK_MENU && !(lParam & (1 << 30));
      if (msg == NW_WM_SYSKEYDOWN && wParam == NW_VK_F10 && top && Live(top->menu) && !gTrack) {
        bool chose;
        uintptr_t c = Track(top, (NWMenuRec*)top->menu, 0, false, nullptr, 0, 0, 0, &chose);
        if (chose) SendCommand(top, c);
        return true;
      }
      return false;
    case NW_WM_SYSKEYUP:
      if (wParam != NW_VK_MENU || !gAltAlone) return false;
      gAltAlone = false;
      if (!top || !top->menu || !Menus().count((NWMenuRec*)top->menu) || gTrack) return false;
      {
        bool chose;
        uintptr_t c = Track(top, (NWMenuRec*)top->menu, 0, false, nullptr, 0, 0, 0, &chose);
        if (chose) SendCommand(top, c);
      }
      return true;
    case NW_WM_NCLBUTTONDOWN: {
      if (wParam != NW_HTMENU || !IsTopLevel(hwnd) || !hwnd->menu || !Menus().count((NWMenuRec*)hwnd->menu) || gTrack)
        return false;
      NWMenuRec* m = (NWMenuRec*)hwnd->menu;
      NWRect strip = MenuStrip(hwnd);
      Layout(m, hwnd, strip.right - strip.left);
      if (!IsLive(hwnd) || !Menus().count(m)) return true;
      NWRect wr = ScreenRect(hwnd);
      // The click comes in screen coordinates and the entries are relative to the strip: with x
      // 130, a window at 100 and a strip 4 pixels in, the entry is looked up at 26.
      NWPoint p{NW_GET_X_LPARAM(lParam) - wr.left - strip.left, NW_GET_Y_LPARAM(lParam) - wr.top - strip.top};
      for (int i = 0; i < (int)m->items.size(); ++i)
        if (Contains(m->items[(size_t)i].rect, p)) {
          bool chose;
          // A click opens the pull-down with nothing selected in it yet.
          uintptr_t c = Track(hwnd, m, i, true, nullptr, 0, 0, 0x8000u, &chose);
          if (chose) SendCommand(hwnd, c);
          break;
        }
      // A click on the strip beside the entries is used up too, though nothing opens.
      return true;
    }
  }
  return false;
}

void RegisterMenuClass() {
  ClassRec rec;
  rec.name = kMenuClass;
  rec.system = true;
  rec.wc.lpfnWndProc = MenuWndProc;
  rec.wc.hCursor = NWLoadCursor(0, NW_IDC_ARROW);
  rec.wc.hbrBackground = NWGetSysColorBrush(NW_COLOR_MENU);
  S().classes.push_back(rec);
  // The class name must point into the stored record, as the string in rec dies with this
  // function.
  S().classes.back().wc.lpszClassName = S().classes.back().name.c_str();
}

void ResetMenus() {
  if (gTrack) gTrack->done = true;
  while (!Menus().empty()) Free(*Menus().begin(), 0);
  gIdle = nullptr;
  gIdleData = nullptr;
  gAltAlone = false;
  NWSetLastError(0);
}

}  // namespace nw

using namespace nw;

NWHMENU NWCreateMenu() {
  auto* m = new NWMenuRec;
  m->bar = true;
  Menus().insert(m);
  return m;
}

NWHMENU NWCreatePopupMenu() {
  auto* m = new NWMenuRec;
  Menus().insert(m);
  return m;
}

// Unlike the calls that go through Live, this leaves the last error alone when the handle is
// unknown.
int NWIsMenu(NWHMENU menu) { return menu && Menus().count((NWMenuRec*)menu) ? 1 : 0; }

int NWDestroyMenu(NWHMENU menu) {
  NWMenuRec* m = Live(menu);
  if (!m) return 0;
  if (gTrack) {
    // The menu counts as open if the bar or a level is this menu or lies in its cascades, as all
    // of those are about to be freed.
    bool open = gTrack->bar && Holds(m, gTrack->bar);
    for (auto& l : gTrack->levels) open = open || Holds(m, l.menu);
    if (open) {
      gTrack->done = true;
      // The levels hold plain pointers to the records, so they close before Free runs.
      CloseFrom(0);
    }
  }
  if (NWWindow* w = BarOwner(m)) w->menu = nullptr;
  Free(m, 0);
  return 1;
}

// Attaches a menu, or removes it if null. The menu that was there is only detached: it stays
// alive, and its owner must destroy it.
int NWSetMenu(NWHWND hwnd, NWHMENU menu) {
  if (!IsLive(hwnd) || !IsTopLevel(hwnd)) {
    NWSetLastError(NW_ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (menu && !Live(menu)) return 0;
  // The strip comes and goes with the menu: the client area changes.
  bool had = hwnd->menu != nullptr;
  hwnd->menu = menu;
  if (had != (menu != nullptr)) {
    DrawFrame(hwnd);
    Damage(hwnd, nullptr);
    NWInvalidateRect(hwnd, nullptr, 1);
    NWRect cr;
    NWGetClientRect(hwnd, &cr);
    // Only gaining or losing the strip changes the client area, so only then is the window told
    // its new size. Swapping one menu for another just redraws the bar.
    NWSendMessage(hwnd, NW_WM_SIZE, NW_SIZE_RESTORED, NW_MAKELONG(cr.right, cr.bottom));
    return 1;
  }
  NWDrawMenuBar(hwnd);
  return 1;
}

NWHMENU NWGetMenu(NWHWND hwnd) { return IsLive(hwnd) && IsTopLevel(hwnd) ? hwnd->menu : nullptr; }

int NWDrawMenuBar(NWHWND hwnd) {
  if (!IsLive(hwnd) || !IsTopLevel(hwnd) || !hwnd->menu) return 0;
  PaintMenuBar(hwnd);
  return 1;
}

int NWAppendMenu(NWHMENU menu, uint32_t flags, uintptr_t idOrPopup, const char* item) {
  NWMenuRec* m = Live(menu);
  if (!m) return 0;
  Item it;
  if (!Fill(&it, flags, idOrPopup, item)) return 0;
  m->items.push_back(it);
  return 1;
}

int NWModifyMenu(NWHMENU menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, const char* item) {
  NWMenuRec* m = Live(menu);
  if (!m) return 0;
  Item* it = FindItem(m, position, flags, nullptr);
  if (!it) {
    NWSetLastError(NW_ERROR_MENU_ITEM_NOT_FOUND);
    return 0;
  }
  // Fill works on a copy, so a bad pop-up handle leaves the entry untouched.
  Item copy = *it;
  if (!Fill(&copy, flags, idOrPopup, item)) return 0;
  *it = copy;
  return 1;
}

// The entries of an open level move under the user's pointer: it closes
// rather than show others.
static void CloseIfOpen(NWMenuRec* holder) {
  if (!gTrack) return;
  for (auto& l : gTrack->levels)
    if (l.menu == holder || (gTrack->bar == holder)) gTrack->done = true;
  // The windows close now, before the caller changes the entries they show. The loop itself ends
  // later, when it sees done.
  if (gTrack->done) CloseFrom(0);
}

int NWInsertMenu(NWHMENU menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, const char* item) {
  NWMenuRec* m = Live(menu);
  if (!m) return 0;
  NWMenuRec* holder = m;
  size_t at = m->items.size();
  if (!(flags & NW_MF_BYPOSITION) || position < m->items.size()) {
    Item* before = FindItem(m, position, flags, &holder);
    if (!before) {
      NWSetLastError(NW_ERROR_MENU_ITEM_NOT_FOUND);
      return 0;
    }
    // Kept as an index into the menu that holds the entry, which for a command may be a cascade
    // rather than the menu passed in.
    at = (size_t)(before - holder->items.data());
  } else if (position != m->items.size()) {
    NWSetLastError(NW_ERROR_MENU_ITEM_NOT_FOUND);
    return 0;
  }
  Item it;
  // Filled before CloseIfOpen, so that a refused insertion does not close a menu the user has
  // open.
  if (!Fill(&it, flags, idOrPopup, item)) return 0;
  CloseIfOpen(holder);
  holder->items.insert(holder->items.begin() + (std::ptrdiff_t)at, it);
  return 1;
}

// Replaces the masked bits of an entry and answers the old ones, or -1 if it is not found. The
// same flags tell how to look it up and what to set: greying an enabled entry returns 0, and
// enabling it again returns the grey bit.
static int ChangeState(NWHMENU menu, uint32_t item, uint32_t flags, uint32_t mask) {
  NWMenuRec* m = Live(menu);
  if (!m) return -1;
  Item* it = FindItem(m, item, flags, nullptr);
  if (!it) {
    NWSetLastError(NW_ERROR_MENU_ITEM_NOT_FOUND);
    return -1;
  }
  int was = (int)(it->flags & mask);
  it->flags = (it->flags & ~mask) | (flags & mask);
  // An open pop-up shows the change at once.
  if (gTrack)
    for (size_t li = 0; li < gTrack->levels.size(); ++li) {
      // The entry may sit in a cascade, so its level is found by asking whose array its address
      // falls in.
      auto& items = gTrack->levels[li].menu->items;
      if (!items.empty() && it >= &items.front() && it <= &items.back()) RedrawEntry(li, (int)(it - &items.front()));
    }
  return was;
}

int NWEnableMenuItem(NWHMENU menu, uint32_t item, uint32_t flags) {
  return ChangeState(menu, item, flags, NW_MF_GRAYED | NW_MF_DISABLED);
}

int NWCheckMenuItem(NWHMENU menu, uint32_t item, uint32_t flags) {
  return ChangeState(menu, item, flags, NW_MF_CHECKED);
}

static int Remove(NWHMENU menu, uint32_t position, uint32_t flags, bool destroy) {
  NWMenuRec* m = Live(menu);
  if (!m) return 0;
  NWMenuRec* holder = nullptr;
  Item* it = FindItem(m, position, flags, &holder);
  if (!it) {
    NWSetLastError(NW_ERROR_MENU_ITEM_NOT_FOUND);
    return 0;
  }
  CloseIfOpen(holder);
  // Read before the erase, after which the entry's pointer is no longer valid.
  NWMenuRec* sub = it->sub;
  holder->items.erase(holder->items.begin() + (it - holder->items.data()));
  if (destroy && sub) NWDestroyMenu(sub);
  return 1;
}

// Only the entry goes: its pop-up stays alive for the caller to use again or destroy. Deleting
// instead destroys the pop-up along with its own cascades.
int NWRemoveMenu(NWHMENU menu, uint32_t position, uint32_t flags) { return Remove(menu, position, flags, false); }
int NWDeleteMenu(NWHMENU menu, uint32_t position, uint32_t flags) { return Remove(menu, position, flags, true); }

// A cascade has no command, so it answers -1 just as a bad handle or position does, while a
// separator answers 0.
uint32_t NWGetMenuItemID(NWHMENU menu, int position) {
  NWMenuRec* m = Live(menu);
  if (!m || position < 0 || position >= (int)m->items.size()) return (uint32_t)-1;
  const Item& it = m->items[(size_t)position];
  if (it.sub) return (uint32_t)-1;
  return (it.flags & NW_MF_SEPARATOR) ? 0 : (uint32_t)it.id;
}

int NWGetMenuItemCount(NWHMENU menu) {
  NWMenuRec* m = Live(menu);
  return m ? (int)m->items.size() : -1;
}

NWHMENU NWGetSubMenu(NWHMENU menu, int position) {
  NWMenuRec* m = Live(menu);
  if (!m || position < 0 || position >= (int)m->items.size()) return nullptr;
  NWMenuRec* sub = m->items[(size_t)position].sub;
  // The pop-up may have been destroyed through its own handle, in which case null is answered.
  return sub && Menus().count(sub) ? sub : nullptr;
}

int32_t NWGetMenuCheckMarkDimensions() { return (int32_t)NW_MAKELONG(kCheck, kCheck); }

NWHMENU NWGetSystemMenu(NWHWND hwnd, int revert) {
  (void)hwnd;
  (void)revert;
  return nullptr;
}

int NWTrackPopupMenuEx(NWHMENU menu, uint32_t flags, int x, int y, NWHWND owner, const void* params) {
  (void)params;
  NWMenuRec* m = Live(menu);
  if (!m) return 0;
  if (!IsLive(owner)) {
    NWSetLastError(NW_ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // One menu loop at a time; an empty menu has nothing to show.
  if (gTrack || m->items.empty()) return 0;
  bool chose = false;
  // The 0x8000 bit is used inside this file to open a pull-down with nothing selected, so a
  // caller's value for it is dropped.
  uintptr_t c = Track(owner, nullptr, -1, false, m, x, y, flags & ~0x8000u, &chose);
  if (!chose) return 0;
  // With the return-command flag the caller gets the id and no message is sent. Otherwise the
  // owner gets the command and the answer is 1. In both cases 0 stands for nothing chosen.
  if (flags & NW_TPM_RETURNCMD) return (int)c;
  SendCommand(owner, c);
  return 1;
}

int NWTestMenuDepth() { return gTrack ? (int)gTrack->levels.size() : 0; }

NWHWND NWTestMenuWindow(int level) {
  if (!gTrack || level < 0 || level >= (int)gTrack->levels.size()) return nullptr;
  return gTrack->levels[(size_t)level].wnd;
}

// Gives an entry's screen rectangle. A negative level means the owner's bar, which needs no
// running loop; others count the open pop-ups from the outermost, 0.
int NWTestMenuItemRect(NWHWND owner, int level, int index, NWRect* screen) {
  if (!screen || index < 0) return 0;
  if (level < 0) {
    NWMenuRec* bar = IsLive(owner) && IsTopLevel(owner) ? Live(owner->menu) : nullptr;
    if (!bar || index >= (int)bar->items.size()) return 0;
    NWRect strip = MenuStrip(owner);
    Layout(bar, owner, strip.right - strip.left);
    // Layout may have called the owner, so the window, the menu and the index are checked again.
    if (!IsLive(owner) || !Live(owner->menu) || index >= (int)bar->items.size()) return 0;
    *screen = BarEntryOn(owner, bar, index);
    return 1;
  }
  if (!gTrack || level >= (int)gTrack->levels.size()) return 0;
  const Level& l = gTrack->levels[(size_t)level];
  if (index >= (int)l.menu->items.size()) return 0;
  *screen = ScreenOf(l, index);
  return 1;
}

void NWTestOnMenuIdle(NWTestMenuCallback callback, void* data) {
  gIdle = callback;
  gIdleData = data;
}
