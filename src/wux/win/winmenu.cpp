// The native halves of menu items (entries of a window's menu bar and of
// its pull-downs) and pop-up items (context menus built at each showing),
// and the owner drawing of their entries.
#include "wux/win/winmenu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/win/winbutton.h"
#include "wux/win/wincontrols.h"
#include "wux/win/wingdi.h"
#include "wux/win/winwidgets.h"
#include "wux/window.h"

namespace {

// Builds native menus from trees of menu elements, keeps their entries in step with visibility,
// sensitivity and text, and draws the entries itself. Menu items live in lasting menus and
// remember a slot, which the Absent table turns into the current native position; pop-up items are
// built anew at each showing. Owner-drawn entries carry the element's pointer as item data, and
// WINMeasureMenuItem and WINDrawMenuItem go back through EntryOf to read text and image from it.
// Measuring and drawing share one layout and must change together. A parent's menu has to exist
// before its children are realised into it.
constexpr int kTextLimit = 255;
// Extra width measured for an entry when images are in play.
constexpr int kImageRoom = 13;
// Distance from the entry's left edge to its label when images are in play.
constexpr int kImageLabelStart = 22;

// A menu item's record: its own menu (pull-downs and cascades), the menu it
// lies in, its command identifier, its kind, its slot there and whether a
// hidden item has taken its entry out.
struct MenuRecord {
  // Stays null unless the item is a cascade.
  NWHMENU hMenu;
  // Stays null when there was no menu to enter; the setters test this and do nothing then.
  NWHMENU in;
  int32_t id;
  int32_t kind;  // 0 separator, 2 command, 3 pull-down or cascade
  // The slot, fixed when appended; go through NativePosition before giving it to a native call.
  int32_t position;
  bool out;
};
enum { kSeparator = 0, kCommand = 2, kCascade = 3 };

// A pop-up item's record: its menu when it has been built, its identifier.
struct PopupRecord {
  NWHMENU menu;
  int32_t id;
};

MenuRecord* MRec(void* native) { return static_cast<MenuRecord*>(native); }

// A menu entry keeps the slot it was appended at; the slots whose entries
// are out of each menu (hidden or destroyed items) turn a slot into the
// entry's native position, so that the entries after one taken out are
// still found and one shown again goes back to its own place.
std::map<NWHMENU, std::vector<int32_t>>& Absent() {
  static std::map<NWHMENU, std::vector<int32_t>> absent;
  return absent;
}

int32_t NextSlot(NWHMENU menu) {
  auto found = Absent().find(menu);
  // Native entries plus absent ones: 3 entries with 1 taken out make the next slot 4 and not 3,
  // which is still reserved.
  return NWGetMenuItemCount(menu) + (found == Absent().end() ? 0 : static_cast<int32_t>(found->second.size()));
}

uint32_t NativePosition(const MenuRecord* r) {
  auto found = Absent().find(r->in);
  if (found == Absent().end()) return static_cast<uint32_t>(r->position);
  const auto& slots = found->second;
  // Subtracts the absent slots before this one: slot 4 with slots 1 and 3 out is at native
  // position 2. The item's own slot is not counted, so the answer is the same whether it is marked
  // out or not.
  return static_cast<uint32_t>(r->position -
                               (std::lower_bound(slots.begin(), slots.end(), r->position) - slots.begin()));
}

// Call it once per removal, after the entry has left the native menu; calling it twice would list
// the slot twice and shift the entries that follow.
void MarkOut(MenuRecord* r) {
  auto& slots = Absent()[r->in];
  slots.insert(std::lower_bound(slots.begin(), slots.end(), r->position), r->position);
  r->out = true;
}

void MarkIn(MenuRecord* r) {
  auto& slots = Absent()[r->in];
  auto at = std::lower_bound(slots.begin(), slots.end(), r->position);
  if (at != slots.end() && *at == r->position) slots.erase(at);
  // Drops the empty list; the slots reference is dead after this.
  if (slots.empty()) Absent().erase(r->in);
  r->out = false;
}
PopupRecord* PRec(void* native) { return static_cast<PopupRecord*>(native); }

// The native menu only stores this pointer, so the element must outlive its entry.
const char* AsItem(const WUXElement* e) { return reinterpret_cast<const char*>(e); }

bool IsSeparator(const WUXElement* e) { return e->GetName() && strcasecmp(e->GetName(), "SEPARATOR") == 0; }

// The element a menu entry's item data names, when it is one of the kinds
// that draw themselves in menus.
WUXElement* EntryOf(uintptr_t data) {
  auto* e = reinterpret_cast<WUXElement*>(data);
  if (!e) return nullptr;
  const int index = e->GetClassIndex();
  return index == 7 || index == 21 || index == 23 ? e : nullptr;
}

// An entry is in the bar when its parent is the window itself and not another menu item.
bool InBar(const WUXElement* e) {
  return e->GetClassIndex() == 7 && e->GetParent() && e->GetParent() == static_cast<WUXParent*>(e->GetWindow());
}

// Whether the entry leaves room for an image, and the image it shows.
bool ImagesInPlay(const WUXElement* e, WUXImage** image) {
  *image = nullptr;
  // One entry with an image makes its neighbours leave the same room, so the parent is asked as
  // well and labels line up. The image may still be null when the answer is true.
  const WUXElement* p = e->GetParent();
  switch (e->GetClassIndex()) {
    case 7: {
      auto* m = static_cast<const WUXMenuItem*>(e);
      *image = m->GetImage();
      return m->MenuHasImage() || (p && p->GetClassIndex() == 7 && static_cast<const WUXMenuItem*>(p)->MenuHasImage());
    }
    case 21: {
      auto* m = static_cast<const WUXPopupItem*>(e);
      *image = m->GetImage();
      return m->MenuHasImage() ||
             (p && p->GetClassIndex() == 21 && static_cast<const WUXPopupItem*>(p)->MenuHasImage());
    }
    // A check box has no image of its own here and only follows its parent's other entries.
    case 23:
      return p && ((p->GetClassIndex() == 7 && static_cast<const WUXMenuItem*>(p)->MenuHasImage()) ||
                   (p->GetClassIndex() == 21 && static_cast<const WUXPopupItem*>(p)->MenuHasImage()));
    default:
      return false;
  }
}

// For menu items and check boxes this is the composed menu text, in which a tab may set off the
// accelerator; other elements give their plain text, empty when null.
std::string EntryText(const WUXElement* e) {
  if (e->GetClassIndex() == 7) return static_cast<const WUXMenuItem*>(e)->NTVGetMenuText();
  if (e->GetClassIndex() == 23) return static_cast<const WUXCheckBox*>(e)->NTVGetMenuText();
  return e->GetText() ? e->GetText() : "";
}

// Takes out the first "&"; answers where it stood, or -1.
int StripMnemonic(std::string* text) {
  const size_t at = text->find('&');
  if (at == std::string::npos) return -1;
  text->erase(at, 1);
  return static_cast<int>(at);
}

NWSize Extent(NWHDC hdc, const std::string& text) {
  NWSize size{};
  NWGetTextExtentPoint32(hdc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// Right and bottom lie outside the filled area, so a right of left + 1 draws a column one pixel
// wide.
void Fill(NWHDC hdc, int left, int top, int right, int bottom, NWCOLORREF color) {
  NWHBRUSH brush = NWCreateSolidBrush(color);
  const NWRect r{left, top, right, bottom};
  NWFillRect(hdc, &r, brush);
  NWDeleteObject(brush);
}

int CheckWidth() { return NW_LOWORD(NWGetMenuCheckMarkDimensions()); }

}  // namespace

// --- menu item --------------------------------------------------------------

void* WUXMenuItem::GetNTVElement() const { return native ? static_cast<void*>(MRec(native)->hMenu) : nullptr; }
int WUXMenuItem::GetCommandId() const { return native ? MRec(native)->id : 0; }
void* WUXMenuItem::GetContainingMenu() const { return native ? static_cast<void*>(MRec(native)->in) : nullptr; }

void WUXMenuItem::RedrawMenuBar(const WUXElement* element) {
  WUXWindow* w = element ? element->GetWindow() : nullptr;
  // The element may be the window itself, which then stands in for its own window.
  if (!w && element && element->IsWindow()) w = static_cast<WUXWindow*>(const_cast<WUXElement*>(element));
  if (!w) return;
  // During a batch on this window the bar is not drawn for each change; the end of the batch takes
  // care of it.
  if (w == GetBatchedWindow()) return;
  if (NWHWND hwnd = static_cast<NWHWND>(w->GetNTVElement())) NWDrawMenuBar(hwnd);
}

const char* WUXMenuItem::NTVGetMenuText() const {
  // Ampersands in the text are doubled first, so that they are not taken for mnemonic marks. The
  // cut comes before WINMenuText adds mnemonic and accelerator, which therefore are not cut off.
  char* doubled = WINDoubleAmpersands(text ? text : "");
  std::string cut = doubled;
  std::free(doubled);
  if (cut.size() > kTextLimit) cut.resize(kTextLimit);
  // Items that open a menu, and the one named HelpMI, show no accelerator.
  const bool plain = children.GetCount() > 0 || (name && strcasecmp(name, "HelpMI") == 0);
  return WINMenuText(cut.c_str(), mnemonic, plain ? 0 : acceleratorModifiers, plain ? 0 : accelerator);
}

void WUXMenuItem::AppendEntry(void* menu, int inBar) {
  MenuRecord* r = MRec(native);
  r->in = static_cast<NWHMENU>(menu);
  r->id = WINAddControl(this);
  // Must be taken before the append, as it counts the entries already there.
  r->position = NextSlot(r->in);
  // The kind is settled by whether the item has children at this moment, and the later setters go
  // by it.
  if (children.GetCount() > 0) {
    r->kind = kCascade;
    // nw's menu bars are the kind NWCreateMenu makes; pull-downs and
    // cascades are pop-ups.
    r->hMenu = NWCreatePopupMenu();
    // Cascades in the bar are drawn by the system from a text; the other entries are owner-drawn
    // and carry the element instead.
    if (!inBar && acceleratorModifiers) WINAddAccelerator(this, acceleratorModifiers, accelerator);
    if (inBar)
      NWAppendMenu(r->in, NW_MF_POPUP, reinterpret_cast<uintptr_t>(r->hMenu), NTVGetMenuText());
    else
      NWAppendMenu(r->in, NW_MF_OWNERDRAW | NW_MF_POPUP, reinterpret_cast<uintptr_t>(r->hMenu), AsItem(this));
  } else {
    r->kind = kCommand;
    if (acceleratorModifiers) WINAddAccelerator(this, acceleratorModifiers, accelerator);
    NWAppendMenu(r->in, NW_MF_OWNERDRAW, static_cast<uintptr_t>(r->id), AsItem(this));
  }
  // Even a hidden item is appended first and then taken out, which reserves its slot for when it
  // is shown.
  if (!IsVisible()) NTVSetVisible();
  RedrawMenuBar(this);
}

void WUXMenuItem::NTVRealize() {
  native = new MenuRecord{};
  NWHWND hwnd = WINParentWindow(this);
  NWHMENU bar = hwnd ? NWGetMenu(hwnd) : nullptr;
  if (!bar) return;
  // The bar is drawn once for the whole pull-down, not once for each of its
  // entries as they are added.
  WUXWindow* w = GetWindow();
  // A batch already running is left to whoever started it; only the one opened here is closed
  // below.
  const bool batch = w && !GetBatchedWindow();
  if (batch) StartMenuChanges(w);
  AppendEntry(bar, 1);
  NWSetMenu(hwnd, bar);
  // Comes after AppendEntry, which creates the menu the children are added to.
  RealizeChildren();
  if (batch && GetBatchedWindow() == w)
    EndMenuChanges();
  else
    RedrawMenuBar(this);
}

void WUXMenuItem::NTVMenuRealize() {
  native = new MenuRecord{};
  MenuRecord* r = MRec(native);
  NWHMENU in = parent ? static_cast<NWHMENU>(parent->GetNTVElement()) : nullptr;
  if (!in) return;
  // A separator gets an identifier and a slot like other entries, so it can be hidden and shown
  // too, but it never has children.
  if (IsSeparator(this)) {
    r->in = in;
    r->kind = kSeparator;
    r->id = WINAddControl(this);
    r->position = NextSlot(in);
    NWAppendMenu(in, NW_MF_SEPARATOR, 0, nullptr);
    if (!IsVisible()) NTVSetVisible();
    RedrawMenuBar(this);
    return;
  }
  AppendEntry(in, 0);
  if (r->kind == kCascade) {
    RealizeChildren();
    RedrawMenuBar(this);
  }
}

void WUXMenuItem::RealizeChildren() {
  for (int i = 0; i < children.GetCount(); ++i) {
    WUXElement* child = children[i];
    child->NTVMenuRealize();
    // Sensitivity and text can be applied only once the child has its entry. For a label in a menu
    // these calls find no control and return.
    if (!child->IsSensitive()) child->NTVSetSensitive();
    child->NTVSetText();
  }
}

// A hidden entry leaves the native menu and comes back at its slot, with
// the state and text the item has by then.
void WUXMenuItem::NTVSetVisible() {
  MenuRecord* r = MRec(native);
  // Returns when the native menu already agrees with the item: out and hidden, or in and visible.
  if (!r->in || r->out == !IsVisible()) return;
  if (r->out) {
    // With slots 0, 1 and 2, hiding slot 1 moves slot 2 to native position 1; showing it again
    // inserts at position 1 and slot 2 is back at 2. The graying is computed afresh because
    // NTVSetSensitive skips items that are out.
    MarkIn(r);
    const uint32_t state = NW_MF_BYPOSITION | (Grayed() ? NW_MF_GRAYED : 0u);
    if (r->kind == kSeparator)
      NWInsertMenu(r->in, NativePosition(r), NW_MF_BYPOSITION | NW_MF_SEPARATOR, 0, nullptr);
    else if (r->kind == kCommand)
      NWInsertMenu(r->in, NativePosition(r), state | NW_MF_OWNERDRAW, static_cast<uintptr_t>(r->id), AsItem(this));
    else if (InBar(this))
      NWInsertMenu(r->in, NativePosition(r), state | NW_MF_POPUP, reinterpret_cast<uintptr_t>(r->hMenu),
                   NTVGetMenuText());
    else
      NWInsertMenu(r->in, NativePosition(r), state | NW_MF_OWNERDRAW | NW_MF_POPUP,
                   reinterpret_cast<uintptr_t>(r->hMenu), AsItem(this));
  } else {
    // Removing, unlike deleting, leaves a cascade's own menu alive, so the same handle can be
    // inserted again later.
    NWRemoveMenu(r->in, NativePosition(r), NW_MF_BYPOSITION);
    MarkOut(r);
  }
  RedrawMenuBar(this);
}

void WUXMenuItem::NTVSetSensitive() {
  MenuRecord* r = MRec(native);
  if (!r->in || r->out || (r->kind != kCommand && r->kind != kCascade)) return;
  // A cascade's entry was appended with its menu handle in place of the identifier, so it has to
  // be found by position; a command is found by its identifier.
  if (r->kind == kCascade) {
    NWEnableMenuItem(r->in, NativePosition(r), NW_MF_BYPOSITION | (Grayed() ? NW_MF_GRAYED : 0u));
  } else {
    NWEnableMenuItem(r->in, static_cast<uint32_t>(r->id), Grayed() ? NW_MF_GRAYED : NW_MF_ENABLED);
  }
  RedrawMenuBar(this);
}

void WUXMenuItem::NTVSetText() {
  MenuRecord* r = MRec(native);
  // An entry that is out needs no update, since its text is read from the element when it is next
  // drawn.
  if (!r->in || r->out || r->kind != kCommand) return;
  if (!NWModifyMenu(r->in, static_cast<uint32_t>(r->id),
                    NW_MF_BYCOMMAND | NW_MF_OWNERDRAW | (Grayed() ? NW_MF_GRAYED : 0u), static_cast<uintptr_t>(r->id),
                    AsItem(this)))
    Debug("ModifyMenu SetText. WIN32 Error %d\n", static_cast<int>(NWGetLastError()));
  RedrawMenuBar(this);
}

// Only the item's own accelerators go: the other entries' and the
// buttons' stay registered with the window.
void WUXMenuItem::NTVDestroy() {
  MenuRecord* r = MRec(native);
  if (r->id) WINRemoveControl(this, r->id);
  WINRemoveAccelerators(this);
  // The cascade's entry must leave the containing menu before its own menu is destroyed, or the
  // entry would keep a dead handle. Marking the slot out keeps the positions of the entries after
  // it right, although this item does not come back.
  if (r->hMenu) {
    NWHWND hwnd = WINParentWindow(this);
    const bool barEntry = hwnd && r->in == NWGetMenu(hwnd);
    if (!r->out && !(barEntry && static_cast<int>(NWGetMenuItemID(r->in, NativePosition(r))) == r->id) &&
        NWRemoveMenu(r->in, NativePosition(r), NW_MF_BYPOSITION))
      MarkOut(r);
    // Handle values can be reused, so the absent slots go with the menu; otherwise a new menu with
    // the same handle would inherit them.
    WINForgetMenu(r->hMenu);
    NWDestroyMenu(r->hMenu);
  }
  delete r;
  native = nullptr;
}

// Does nothing for a menu that has no slots out.
void WINForgetMenu(void* menu) { Absent().erase(static_cast<NWHMENU>(menu)); }

XOMColor WUXMenuItem::NTVGetBackground() { return WINSystemColor(NW_COLOR_MENU); }
XOMColor WUXMenuItem::NTVGetForeground() { return WINSystemColor(NW_COLOR_MENUTEXT); }

// --- pop-up item ------------------------------------------------------------

int WUXPopupItem::GetCommandId() const { return native ? PRec(native)->id : 0; }
void* WUXPopupItem::GetMenu() const { return native ? static_cast<void*>(PRec(native)->menu) : nullptr; }

// Fills the given menu from the visible children and calls itself for pop-up items that have
// children. Submenus are not stored in the items' records: they hang from the top menu and are
// destroyed with it.
void WUXPopupItem::Build(void* menu) {
  auto current = static_cast<NWHMENU>(menu);
  for (int i = 0; i < children.GetCount(); ++i) {
    WUXElement* child = children[i];
    if (!child->IsVisible()) continue;
    // A long menu is split: a visible child at a multiple of EntriesPerMenu, other than 0, opens a
    // submenu under a "more" entry, and the children after it go there. The index also counts
    // hidden children.
    if (i > 0 && i % EntriesPerMenu == 0) {
      NWHMENU more = NWCreatePopupMenu();
      NWAppendMenu(current, NW_MF_POPUP, reinterpret_cast<uintptr_t>(more), NLSLookup("@@More"));
      current = more;
    }
    const uint32_t grayed = child->IsSensitive() ? 0u : NW_MF_GRAYED;
    switch (child->GetClassIndex()) {
      case 21: {
        auto* item = static_cast<WUXPopupItem*>(child);
        if (!item->native) item->native = new PopupRecord{};
        if (IsSeparator(item)) {
          NWAppendMenu(current, NW_MF_SEPARATOR, 0, nullptr);
        } else if (item->GetNumChildren() > 0) {
          NWHMENU sub = NWCreatePopupMenu();
          item->Build(sub);
          NWAppendMenu(current, NW_MF_OWNERDRAW | NW_MF_POPUP | grayed, reinterpret_cast<uintptr_t>(sub), AsItem(item));
        } else {
          // The identifier is assigned once and kept from one showing to the next; NTVDestroy
          // gives it back.
          if (!PRec(item->native)->id) PRec(item->native)->id = WINAddControl(item);
          NWAppendMenu(current, NW_MF_OWNERDRAW | grayed, static_cast<uintptr_t>(PRec(item->native)->id), AsItem(item));
        }
        break;
      }
      case 5:
        NWAppendMenu(current, NW_MF_STRING | NW_MF_DISABLED | NW_MF_GRAYED, 0, child->GetText());
        break;
      case 23: {
        auto* box = static_cast<WUXCheckBox*>(child);
        // Called before GetCommandId is read for the entry appended next.
        box->MakeMenuEntry(current);
        NWAppendMenu(current, NW_MF_OWNERDRAW | (box->GetPressed() ? NW_MF_CHECKED : 0u) | grayed,
                     static_cast<uintptr_t>(box->GetCommandId()), AsItem(box));
        break;
      }
      default:
        // Only pop-up items, labels and check boxes are entries.
        break;
    }
  }
}

void WUXPopupItem::NTVPopup(int px, int py, int button) {
  if (!native) native = new PopupRecord{};
  PopupRecord* r = PRec(native);
  // The menu of the last showing is kept until the next one or until the item is destroyed.
  if (r->menu) NWDestroyMenu(r->menu);
  r->menu = NWCreatePopupMenu();
  Build(r->menu);
  DebugOver(3, "Created Menu %d\n", NWGetMenuItemCount(r->menu));
  NWHWND owner = WINParentWindow(this);
  // The position comes in relative to the owner's client area, while tracking expects screen
  // coordinates.
  NWPoint at{px, py};
  if (owner) NWClientToScreen(owner, &at);
  NWTrackPopupMenuEx(r->menu, button == 3 ? NW_TPM_RIGHTBUTTON : NW_TPM_LEFTBUTTON, at.x, at.y, owner, nullptr);
  // Tracking returns only when the menu has closed, so this event marks its end.
  SendRecordableEvent(new WUXPopdownEvent);
}

void WUXPopupItem::NTVDestroy() {
  PopupRecord* r = PRec(native);
  if (r->menu) NWDestroyMenu(r->menu);
  if (r->id) WINRemoveControl(this, r->id);
  delete r;
  native = nullptr;
}

XOMColor WUXPopupItem::NTVGetBackground() {
  WUXWindow* w = GetWindow();
  return w ? w->GetBackground() : XOMColor(0, 0, 0);
}

XOMColor WUXPopupItem::NTVGetForeground() {
  WUXWindow* w = GetWindow();
  return w ? w->GetForeground() : XOMColor(0, 0, 0);
}

// --- owner drawing ----------------------------------------------------------

int WINMeasureMenuItem(NWMeasureItemStruct* item, NWHWND hwnd) {
  WUXElement* e = item ? EntryOf(item->itemData) : nullptr;
  // Answering 0 leaves an entry that is not one of ours unmeasured.
  if (!e) return 0;
  WUXImage* image;
  const bool images = ImagesInPlay(e, &image);
  std::string text = EntryText(e);
  const bool bar = InBar(e);
  // Measured as drawn: the mnemonic's mark is no letter of the label.
  StripMnemonic(&text);
  // The accelerator after the tab stands in a column of its own at the
  // right edge, where the drawing puts it: the entry is as wide as the
  // label, a gap and the accelerator with the margin after it.
  const size_t tab = text.find('\t');
  const std::string accelerator = tab == std::string::npos ? std::string() : text.substr(tab + 1);
  if (tab != std::string::npos) text.erase(tab);
  NWHDC hdc = NWGetDC(hwnd);
  const NWSize size = Extent(hdc, text);
  const int acceleratorWidth = accelerator.empty() ? 0 : Extent(hdc, accelerator).cx;
  NWReleaseDC(hwnd, hdc);
  const int k = CheckWidth();
  int width = size.cx + (bar ? 0 : k) + (images ? kImageRoom : 0);
  // Two check widths of gap, the accelerator, and one check width of margin. With a check width of
  // 16, a label of 40 and an accelerator of 30, an entry without images outside the bar is 40 + 16
  // + 32 + 30 + 16 = 134 wide.
  if (!accelerator.empty()) width += 2 * k + acceleratorWidth + k;
  item->itemWidth = static_cast<uint32_t>(width);
  // The system's menu height is used for the entry; the measured text height only decides whether
  // there is any.
  item->itemHeight = static_cast<uint32_t>(size.cy != 0 ? NWGetSystemMetrics(NW_SM_CYMENU) : 0);
  return 1;
}

int WINDrawMenuItem(const NWDrawItemStruct* item, NWHWND) {
  WUXElement* e = item ? EntryOf(item->itemData) : nullptr;
  if (!e) return 0;
  NWHDC hdc = item->hDC;
  const NWRect& R = item->rcItem;
  const bool selected = item->itemState & NW_ODS_SELECTED, greyed = item->itemState & NW_ODS_GRAYED,
             checked = item->itemState & NW_ODS_CHECKED;
  const int k = CheckWidth();
  WUXImage* image;
  const bool images = ImagesInPlay(e, &image);
  const bool bar = InBar(e);
  // With a check width of 16 the label starts at 22 beside images, at 8 in the bar and at 16
  // elsewhere.
  const int start = images ? kImageLabelStart : bar ? k / 2 : k;
  const int x = R.left + start;
  // Greyed wins over selected for the text, while the background follows the selection alone.
  const NWCOLORREF textColor = NWGetSysColor(greyed     ? NW_COLOR_GRAYTEXT
                                             : selected ? NW_COLOR_HIGHLIGHTTEXT
                                                        : NW_COLOR_MENUTEXT);
  const NWCOLORREF back = NWGetSysColor(selected ? NW_COLOR_HIGHLIGHT : NW_COLOR_MENU);
  const NWCOLORREF formerText = NWSetTextColor(hdc, textColor), formerBack = NWSetBkColor(hdc, back);
  const std::string all = EntryText(e);
  const size_t tab = all.find('\t');
  std::string label = all.substr(0, tab);
  const int mark = StripMnemonic(&label);
  NWTextMetric tm{};
  NWGetTextMetrics(hdc, &tm);
  // An empty label is measured as "X", so that the vertical position is still that of a line of
  // text.
  const NWSize size = Extent(hdc, label.empty() ? std::string("X") : label);
  const int y = (R.top + R.bottom) / 2 - size.cy / 2;
  // Draws a text at (tx, ty) in the entry's state: plain, greyed in the
  // highlight, or embossed.
  auto draw = [&](const std::string& s, int tx, int ty, const NWRect* opaque) {
    const uint32_t options = opaque ? static_cast<uint32_t>(NW_ETO_OPAQUE) : 0u;
    if (!greyed || selected) {
      NWExtTextOut(hdc, tx, ty, options, opaque, s.c_str(), static_cast<int>(s.size()), nullptr);
      return;
    }
    // The embossed look is two copies: a light one shifted by one pixel, then the grey one over
    // it. The second is drawn transparently, or its background would wipe out the first.
    NWSetTextColor(hdc, NWGetSysColor(NW_COLOR_HIGHLIGHTTEXT));
    NWExtTextOut(hdc, tx + 1, ty + 1, options, opaque, s.c_str(), static_cast<int>(s.size()), nullptr);
    NWSetTextColor(hdc, NWGetSysColor(NW_COLOR_GRAYTEXT));
    const int formerMode = NWSetBkMode(hdc, NW_TRANSPARENT);
    NWExtTextOut(hdc, tx, ty, 0, nullptr, s.c_str(), static_cast<int>(s.size()), nullptr);
    NWSetBkMode(hdc, formerMode);
    NWSetTextColor(hdc, textColor);
  };
  // The opaque rectangle also paints the entry's whole background, so the label has to be drawn
  // before the underline, check mark, image and accelerator.
  draw(label, x, y, &R);
  // The mark index belongs to the stripped label; the underline starts after the letters before it
  // and is as wide as the letter. Greyed entries show none.
  if (mark >= 0 && !greyed && static_cast<size_t>(mark) < label.size()) {
    const int before = mark > 0 ? Extent(hdc, label.substr(0, static_cast<size_t>(mark))).cx : 0;
    const int w = Extent(hdc, label.substr(static_cast<size_t>(mark), 1)).cx;
    Fill(hdc, x + before, y + tm.tmAscent + 1, x + before + w, y + tm.tmAscent + 2, textColor);
  }
  if (checked) {
    // The check mark is made of one-pixel columns, s high: s of them going down, then s + g going
    // up. With k 16, a height of 20 and start 16, s is 4 and g 2, so the strokes cover x 4 to 7
    // and 8 to 13 from the left edge.
    const int s = std::min(k, static_cast<int>(R.bottom - R.top)) / 4, g = s / 2;
    int cx = start / 2 - s + R.left, cy = (R.top + R.bottom) / 2 - g;
    for (int i = 0; i < s; ++i, ++cx, ++cy) Fill(hdc, cx, cy, cx + 1, cy + s, textColor);
    cy -= 2;
    for (int i = 0; i < s + g; ++i, ++cx, --cy) Fill(hdc, cx, cy, cx + 1, cy + s, textColor);
  }
  // The size test keeps both reduced measures at 1 or more.
  if (images && image && image->GetXSize() > 3 && image->GetYSize() > 3) {
    const int w = image->GetXSize() - 3, h = image->GetYSize() - 3;
    WINRefreshTransferState(e, hdc, image->GetXSize(), image->GetYSize());
    WINTransferImage(e, &hdc, 1, image, 2, 2, R.left, R.top, w, h);
    // A greyed image has every second pixel overpainted in a checkerboard with the menu colour.
    if (greyed) {
      const NWCOLORREF menu = NWGetSysColor(NW_COLOR_MENU);
      for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
          if ((px + py) % 2 == 0) NWSetPixel(hdc, R.left + px, R.top + py, menu);
    }
    // A selected entry's image gets a raised frame, light at the left and top and dark at the
    // bottom and right.
    if (selected) {
      const NWCOLORREF hi = NWGetSysColor(NW_COLOR_BTNHIGHLIGHT), sh = NWGetSysColor(NW_COLOR_BTNSHADOW);
      Fill(hdc, R.left, R.top, R.left + 1, R.top + h, hi);
      Fill(hdc, R.left, R.top, R.left + w, R.top + 1, hi);
      Fill(hdc, R.left, R.top + h - 1, R.left + w, R.top + h, sh);
      Fill(hdc, R.left + w - 1, R.top, R.left + w, R.top + h, sh);
    }
  }
  if (tab != std::string::npos) {
    const std::string accel = all.substr(tab + 1);
    // Right-aligned with one check width of margin, matching the room WINMeasureMenuItem adds.
    const int ax = R.right - k - Extent(hdc, accel).cx;
    if (!greyed || selected)
      NWExtTextOut(hdc, ax + 1, y + 1, 0, nullptr, accel.c_str(), static_cast<int>(accel.size()), nullptr);
    else
      draw(accel, ax, y, nullptr);
  }
  // The device context belongs to the caller, so its colours are put back.
  NWSetTextColor(hdc, formerText);
  NWSetBkColor(hdc, formerBack);
  return 1;
}

// WM_MENUCHAR: the position of the entry of the open menu whose mnemonic
// is the character; a character that matches nothing beeps.
NWLRESULT WINMenuChar(WUXWindow* window, NWWPARAM wParam, NWLPARAM lParam) {
  const char ch = static_cast<char>(NW_LOWORD(wParam) & 0xFF);
  auto menu = reinterpret_cast<NWHMENU>(lParam);
  int position = -1;
  // The menu's owner: a pull-down or cascade among the window's menu items.
  std::vector<WUXParent*> pending{window};
  while (!pending.empty() && position < 0) {
    WUXParent* p = pending.back();
    pending.pop_back();
    const WUXArray& children = p->GetChildren();
    for (int i = 0; i < children.GetCount(); ++i) {
      if (children[i]->GetClassIndex() != 7) continue;
      auto* item = static_cast<WUXMenuItem*>(children[i]);
      if (item->GetNTVElement() == menu) {
        position = item->GetPositionOfMenuWithMnemonic(ch);
        // The open menu was found but has no such mnemonic, so the search stops instead of looking
        // in other menus.
        if (position < 0) pending.clear();
        break;
      }
      pending.push_back(item);
    }
  }
  if (position < 0) {
    NWMessageBeep(0);
    return 0;
  }
  // The low word names the entry and the high word tells the system to execute it.
  return static_cast<NWLRESULT>(NW_MAKELONG(position, NW_MNC_EXECUTE));
}
