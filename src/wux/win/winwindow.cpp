// The window's and area's native operations (frames by kind, fixed sizes,
// the menu bar counted in the frame), the toolkit's own window classes, one
// per instance, and the handle-to-window cache with the frame painter.
#include "wux/win/winwindow.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include "base/low/debug.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/win/winbutton.h"
#include "wux/win/wincontrols.h"
#include "wux/win/windisplay.h"
#include "wux/win/winmain.h"
#include "wux/win/winmenu.h"
#include "wux/win/winpixmap.h"
#include "wux/win/winsplitter.h"
#include "wux/window.h"

namespace {

// Gives windows and areas their native behaviour through two tables of functions, which
// WINInstallWindowHooks hands to the toolkit. An element's native record is made by its realise
// function and deleted by its destroy function; the functions between work on the handles in it.
// FrameMetrics turns a window's kind into styles and border sizes, on which both creation and
// later moves build. WINClassName registers the toolkit's window classes when they are first asked
// for. The map from handle to window is filled at realisation and emptied before the native window
// is destroyed.
std::unordered_map<NWHWND, WUXWindow*>* gWindows = nullptr;
WINFramePainter gFramePainter = nullptr;

// The record is stored untyped, and the argument's type picks the cast. The result is null once
// the destroy function has run.
WINWindowRecord* Rec(const WUXWindow* window) { return static_cast<WINWindowRecord*>(window->GetNativeRecord()); }
WINAreaRecord* Rec(const WUXArea* area) { return static_cast<WINAreaRecord*>(area->GetNativeRecord()); }

int EndOnExhaustedResources(const WUXElement* element) {
  const WINDisplayRecord* r = WINGetDisplayRecord(element ? element->GetDisplay() : nullptr);
  // Without a display record the answer is 1.
  return r ? r->endOnExhaustedResources : 1;
}

// What a window's frame adds around the client area. left and top lead from the outer corner to
// the client's corner; extraWidth and extraHeight are the sums of both sides, so they are not the
// same as left and top.
struct Frame {
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int left = 0;
  int top = 0;
  int extraWidth = 0;
  int extraHeight = 0;
};

Frame FrameMetrics(const WUXWindow* window) {
  Frame f;
  const int kind = window->GetWindowStyle();
  const int version = WINGetStartup()->nVersion;
  // Kinds 1 and 2 get no allowance for an edge. For the others it lies on both sides: an edge of 2
  // adds 2 to left and 4 to extraWidth.
  if (kind != 1 && kind != 2) {
    const bool edge = version == 1 || version >= 101;
    const int bx = NWGetSystemMetrics(edge ? NW_SM_CXEDGE : NW_SM_CXBORDER);
    const int by = NWGetSystemMetrics(edge ? NW_SM_CYEDGE : NW_SM_CYBORDER);
    f.left += bx;
    f.top += by;
    f.extraWidth += 2 * bx;
    f.extraHeight += 2 * by;
  }
  // The bar lies only above the client, so top and extraHeight grow by the same amount. One line
  // is counted, however many items there are.
  if (window->GetChildren().HasClass("WUXMenuItem")) {
    f.top += NWGetSystemMetrics(NW_SM_CYMENU);
    f.extraHeight += NWGetSystemMetrics(NW_SM_CYMENU);
  }
  if (kind != 0) {
    f.exStyle = NW_WS_EX_TOOLWINDOW;
    // Kinds past 3 are not defined; they get the plainest pop-up.
    f.style = kind == 2   ? NW_WS_POPUP | NW_WS_BORDER
              : kind == 3 ? NW_WS_POPUP | NW_WS_BORDER | NW_WS_SYSMENU
                          : NW_WS_POPUP;
  } else {
    f.exStyle = NW_WS_EX_CLIENTEDGE | NW_WS_EX_WINDOWEDGE;
    f.top += NWGetSystemMetrics(NW_SM_CYCAPTION);
    f.extraHeight += NWGetSystemMetrics(NW_SM_CYCAPTION);
    int fx, fy;
    if (window->IsResizable()) {
      f.style = NW_WS_OVERLAPPEDWINDOW;
      fx = NWGetSystemMetrics(NW_SM_CXFRAME);
      fy = NWGetSystemMetrics(NW_SM_CYFRAME);
    } else {
      // The style and the metrics of each branch belong together: a fixed window has the thinner
      // dialog frame, and measuring it with the other one would misplace the client area.
      f.style = NW_WS_CAPTION | NW_WS_SYSMENU;
      fx = NWGetSystemMetrics(NW_SM_CXDLGFRAME);
      fy = NWGetSystemMetrics(NW_SM_CYDLGFRAME);
    }
    f.left += fx;
    f.top += fy;
    f.extraWidth += 2 * fx;
    f.extraHeight += 2 * fy;
  }
  // For a resizable window of kind 0 with an edge of 2, a menu and a caption of 20 each and a
  // frame of 4, left is 6, top 46, extraWidth 12 and extraHeight 52.
  return f;
}

NWHWND NativeOf(const WUXElement* element) { return element ? static_cast<NWHWND>(element->GetNTVElement()) : nullptr; }

// --- windows --------------------------------------------------------------------

void WindowRealize(WUXWindow* window) {
  WINTrace("<WUXWindow::NTVRealize %s>\n", window->GetName());
  auto* r = new WINWindowRecord{};
  // Areas among the children find the window's handle through this record, so it is attached early
  // and hwnd is filled in before the children are realised.
  window->SetNativeRecord(r);
  const Frame f = FrameMetrics(window);

  WUXElement* owner = window->GetParent();
  // A parent that lies inside a window is replaced by that window, or by its display when it has
  // none.
  if (owner && owner->GetClassIndex() != 0 && !owner->IsWindow())
    owner = owner->GetWindow() ? static_cast<WUXElement*>(owner->GetWindow()) : owner->GetDisplay();
  // Only a realised window has a handle to own another; in the other cases the new window has no
  // owner.
  NWHWND ownerHwnd = owner && owner->IsWindow() && owner->IsRealized() ? NativeOf(owner) : nullptr;

  int x = window->GetXOff(), y = window->GetYOff();
  // One unset offset is enough to leave the whole place to the system. The element's offsets then
  // stay as they are, and WindowChangeGeometry keeps the present place for each that is -1000.
  if (x == -1000 || y == -1000) {
    x = y = NW_CW_USEDEFAULT;
  } else {
    // From here on the element's offsets describe the client area.
    window->_SetOffsets(x + f.left, y + f.top);
  }
  // The menu items fill the bar when they are realised.
  if (window->GetChildren().HasClass("WUXMenuItem")) r->menuBar = NWCreateMenu();
  // With the frame of the example in FrameMetrics, a client of 400 by 300 makes a window of 412 by
  // 352.
  const int width = window->GetOuterXSize() + f.extraWidth;
  const int height = window->GetOuterYSize() + f.extraHeight;
  r->hwnd = NWCreateWindowEx(f.exStyle, WINClassName("WUX_MAIN"), window->GetText(), f.style, x, y, width, height,
                             ownerHwnd, r->menuBar, WINGetStartup()->hInstance, nullptr);
  NWSendMessage(r->hwnd, NW_WM_SETFONT, reinterpret_cast<NWWPARAM>(WINElementFont(window)), 1);
  // The outer size is packed with the height in the high word and the width in the low word: 412
  // by 352 gives 0x0160019C.
  if (!window->IsResizable()) {
    // A fixed size: the window procedure makes the tracking sizes equal.
    NWSetWindowLong(r->hwnd, NW_GWL_USERDATA,
                    static_cast<intptr_t>((uint32_t(height & 0xFFFF) << 16) | uint32_t(width & 0xFFFF)));
  }
  WINTrace("psNTV->hwnd =%p\n", static_cast<void*>(r->hwnd));
  WINTrace("nXOff=%d\nnYOff=%d\nnXSize=%d\nnYSize=%d\n", x, y, width, height);
  // Messages sent while NWCreateWindowEx runs come before this entry, so WINFindWindow answers
  // null for them.
  WINAddWindow(window, r->hwnd);
  r->firstSize = 1;

  const WUXArray& actions = window->GetActionElements();
  if (actions.GetCount() > 0) {
    // The sash belongs to no element, hence the null here and again when WindowDestroy gives the
    // identifier back.
    r->sashId = WINAddControl(nullptr);
    const int margin = window->GetDisplay() ? window->GetDisplay()->GetIndent() : 3;
    // A line one pixel high, set above the first action element: with that element at 270 and a
    // margin of 3 it lies at 267.
    r->sash = NWCreateWindowEx(0, "static", "button-sash", NW_WS_CHILD | NW_WS_VISIBLE | NW_SS_BLACKFRAME, 0,
                               actions[0]->GetWinYOff() - margin, window->GetOuterXSize(), 1, r->hwnd,
                               reinterpret_cast<NWHMENU>(static_cast<intptr_t>(r->sashId)), WINGetStartup()->hInstance,
                               nullptr);
  }
  // The tip window is owned by the new window and so is destroyed along with it; WindowDestroy has
  // no step of its own for it.
  if (window->GetDisplay() && window->GetDisplay()->CanShowToolTip())
    r->toolTip = NWCreateWindowEx(0, "tooltips_class32", "", NW_TTS_ALWAYSTIP, 0, 0, 0, 0, r->hwnd, nullptr,
                                  WINGetStartup()->hInstance, nullptr);
  r->cursor = WINCurrentCursor();
  // Comes last, so that the children find the handle, the menu bar and the tip window already in
  // the record.
  window->RealizeChildren();
}

void WindowPopup(WUXWindow* window) {
  NWHWND hwnd = Rec(window)->hwnd;
  // Showing a minimised window would leave it minimised, so it is restored instead.
  if (NWIsIconic(hwnd)) {
    NWOpenIcon(hwnd);
  } else {
    NWShowWindow(hwnd, NW_SW_SHOW);
  }
  NWBringWindowToTop(hwnd);
  WINCheckResources(EndOnExhaustedResources(window));
}

void WindowPopdown(WUXWindow* window) { NWShowWindow(Rec(window)->hwnd, NW_SW_HIDE); }
void WindowEnable(WUXWindow* window) { NWEnableWindow(Rec(window)->hwnd, window->IsEnabled()); }
void WindowSetText(WUXWindow* window) { NWSetWindowText(Rec(window)->hwnd, window->GetText()); }
// Sets the same native state as WindowEnable, so the later of the two calls decides.
void WindowSetSensitive(WUXWindow* window) { NWEnableWindow(Rec(window)->hwnd, window->IsSensitive()); }

void WindowChangeGeometry(WUXWindow* window) {
  WINWindowRecord* r = Rec(window);
  const Frame f = FrameMetrics(window);
  // The rectangle ends on the last pixel, and the 1 is added back below: a width of 400 ends at
  // 399, borders of 6 make that -6 to 405, and 405 + 6 + 1 is 412.
  NWRect rect{0, 0, window->GetOuterXSize() - 1, window->GetOuterYSize() - 1};
  NWAdjustWindowRectEx(&rect, f.style, r->menuBar != nullptr, f.exStyle);
  NWRect now{};
  NWGetWindowRect(r->hwnd, &now);
  // The offsets describe the client area and rect.left is negative, so the sum is the outer
  // corner: 106 and -6 give 100. An unset offset keeps the window's present edge, each direction
  // for itself.
  const int x = window->GetXOff() == -1000 ? now.left : window->GetXOff() + rect.left;
  const int y = window->GetYOff() == -1000 ? now.top : window->GetYOff() + rect.top;
  const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
  Debug("<NTVChangeGeometry %d %d %d %d>\n", window->GetOuterXSize(), window->GetOuterYSize(), width, height);
  WINMoveWindow(r->hwnd, x, y, width, height, 1);
  window->ChangeGeometry();
}

void WindowMoveSash(WUXWindow* window, int y) {
  WINWindowRecord* r = Rec(window);
  // Action elements may have come after realisation, when no sash was made, so the handle is
  // tested besides the count.
  if (window->GetActionElements().GetCount() > 0 && r->sash) NWMoveWindow(r->sash, 0, y, window->GetXSize(), 1, 1);
}

int WindowIsObscured(WUXWindow* window, XOMRect* rect) {
  NWHWND hwnd = Rec(window)->hwnd;
  NWRect mine{};
  NWGetWindowRect(hwnd, &mine);
  // Walks upwards in the stacking order from the window itself and stops at the first visible one
  // that overlaps. Only that overlap is reported, even if others higher up cover more.
  for (NWHWND above = NWGetWindow(hwnd, NW_GW_HWNDPREV); above; above = NWGetWindow(above, NW_GW_HWNDPREV)) {
    // Hidden windows keep their place in the order and their rectangle, so they have to be passed
    // over.
    if (!NWIsWindowVisible(above)) continue;
    NWRect theirs{};
    NWGetWindowRect(above, &theirs);
    const int left = std::max(mine.left, theirs.left), top = std::max(mine.top, theirs.top);
    const int right = std::min(mine.right, theirs.right), bottom = std::min(mine.bottom, theirs.bottom);
    // Windows that only touch do not count: one ending at 100 and one starting at 100 give left =
    // right = 100.
    if (left >= right || top >= bottom) continue;
    // Screen coordinates, as corner and size. A caller that wants only the yes or no passes null.
    if (rect) *rect = XOMRect(left, top, right - left, bottom - top);
    return 1;
  }
  return 0;
}

// The native menu bar lies in the window's frame, outside its client area
// (the frame metrics and the window rectangle count it): the toolkit's own
// client keeps no room for it, or the bar would be counted twice and the
// contents pushed down under an empty band.
int WindowMenubarYSize(WUXWindow*) { return 0; }

void WindowDestroy(WUXWindow* window) {
  WINWindowRecord* r = Rec(window);
  // There is no record before realisation or after an earlier destruction, and then there is
  // nothing to release.
  if (!r) return;
  // Only the identifier needs releasing; the sash is a child window and goes with its parent.
  if (r->sash) {
    WINTrace("Deleting Sash\n");
    WINRemoveControl(nullptr, r->sashId);
  }
  NWHWND hwnd = r->hwnd;
  // The window is forgotten first, so that nothing its destruction sends
  // reaches the element that is going.
  WINRemoveWindow(hwnd);
  // The menu is asked of the window, so this must come before the destruction, which takes an
  // attached menu with it.
  WINForgetMenu(NWGetMenu(hwnd));
  NWDestroyWindow(hwnd);
  WINFreeSplitterBars(r);
  WINFreeAccelerators(window);
  delete r;
  // Without this reset Rec and WindowHwnd would go on using the deleted record.
  window->SetNativeRecord(nullptr);
}

void WindowFramePosition(const WUXWindow* window, int* x, int* y) {
  NWRect outer{};
  // This is the outer corner on the screen, whereas the element's offsets describe the client
  // area.
  NWGetWindowRect(Rec(window)->hwnd, &outer);
  *x = outer.left;
  *y = outer.top;
}

// The table is filled by position and must follow the order of the hook fields. Several entries
// have the same signature, so two swapped ones would compile without a word.
const WUXWindowHooks kWindowNative = {WindowRealize,    WindowPopup,        WindowPopdown,        WindowEnable,
                                      WindowSetText,    WindowSetSensitive, WindowChangeGeometry, WindowMoveSash,
                                      WindowIsObscured, WindowMenubarYSize, WindowDestroy,        WindowFramePosition};

// --- areas ------------------------------------------------------------------------

NWHWND WindowHwnd(const WUXElement* element) {
  const WUXWindow* window = element->GetWindow();
  // Null as long as the window has no record, which the callers have to expect.
  return window && window->GetNativeRecord() ? Rec(window)->hwnd : nullptr;
}

void AreaRealize(WUXArea* area) {
  auto* r = new WINAreaRecord{};
  area->SetNativeRecord(r);
  // An area without a title keeps a null handle from the record's initialisation, and the
  // functions below test for it.
  if (area->HasTitle()) {
    int w = 0, h = 0;
    WUXStringSize(area, area->GetText(), &w, &h, -1);
    r->titleId = WINAddControl(area);
    // The static is 4 pixels wider than the text and centres it, which leaves 2 on each side.
    r->title = NWCreateWindowEx(
        0, "static", area->GetText(), NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_TABSTOP | NW_SS_NOPREFIX | NW_SS_CENTER,
        area->GetWinXOff() + area->GetMargin() + 2, area->GetWinYOff(), w + 4, h, WindowHwnd(area),
        reinterpret_cast<NWHMENU>(static_cast<intptr_t>(r->titleId)), WINGetStartup()->hInstance, nullptr);
    NWSendMessage(r->title, NW_WM_SETFONT, reinterpret_cast<NWWPARAM>(WINElementFont(area)), 1);
  }
  area->RealizeChildren();
  WINAddToolTip(area, r->title, area->GetHintText());
}

void AreaDestroy(WUXArea* area) {
  WINAreaRecord* r = Rec(area);
  if (!r) return;
  if (r->title) {
    WINRemoveControl(area, r->titleId);
    NWDestroyWindow(r->title);
  }
  delete r;
  area->SetNativeRecord(nullptr);
}

void InvalidateWindow(const WUXArea* area) {
  // An area has no native window besides its title, so the whole client area of its window is
  // marked for repainting.
  if (NWHWND hwnd = WindowHwnd(area)) NWInvalidateRect(hwnd, nullptr, 1);
}

void AreaChangeGeometry(WUXArea* area) {
  // This only marks the window; the painting follows later from the message queue and shows the
  // geometry set in the next step.
  InvalidateWindow(area);
  area->ChangeGeometry();
}

void AreaSetVisible(WUXArea* area) {
  InvalidateWindow(area);
  if (WINAreaRecord* r = Rec(area); r && r->title) NWShowWindow(r->title, area->IsVisible() ? NW_SW_SHOW : NW_SW_HIDE);
  // The loop works on an array taken beforehand, in case making a child visible or hidden changes
  // the area's own list.
  WUXArray copy = area->GetChildren();
  for (int i = 0; i < copy.GetCount(); ++i) copy[i]->SetVisible(area->IsVisible());
}

void AreaSetText(WUXArea* area) {
  WINAreaRecord* r = Rec(area);
  if (!r || !r->title) return;
  NWSetWindowText(r->title, area->GetText());
  InvalidateWindow(area);
}

void AreaSetSensitive(WUXArea* area) {
  WINAreaRecord* r = Rec(area);
  if (r && r->title) NWEnableWindow(r->title, area->IsSensitive());
}

const WUXAreaHooks kAreaNative = {AreaRealize,    AreaDestroy, AreaChangeGeometry,
                                  AreaSetVisible, AreaSetText, AreaSetSensitive};

}  // namespace

// --- classes and the window cache --------------------------------------------------

namespace {

NWWNDPROC gPopupProc = nullptr;
NWWNDPROC gSpinButtonProc = nullptr;

// The message box and the spin buttons bring their procedures later; until
// one is installed their windows behave as plain windows.
NWLRESULT PopupProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  // The class is registered with this fixed function and the pointer is read at each message, so a
  // procedure installed later also serves windows that exist already.
  return gPopupProc ? gPopupProc(hwnd, message, wParam, lParam) : NWDefWindowProc(hwnd, message, wParam, lParam);
}

NWLRESULT SpinButtonProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  return gSpinButtonProc ? gSpinButtonProc(hwnd, message, wParam, lParam)
                         : NWDefWindowProc(hwnd, message, wParam, lParam);
}

// Fills the class record of one of the toolkit's own classes; false for
// any other name.
bool FillToolkitClass(const std::string& base, NWHINSTANCE instance, NWWndClass* wc) {
  if (base == "WUX_MAIN" || base == "WUX_POPUP" || base == "WUX_SPINBUTTON") {
    // A change of width or height repaints the whole client area, not just the strip that was
    // uncovered.
    wc->style = NW_CS_HREDRAW | NW_CS_VREDRAW;
    wc->hCursor = NWLoadCursor(0, NW_IDC_ARROW);
    wc->hbrBackground = NWGetSysColorBrush(base == "WUX_SPINBUTTON" ? NW_COLOR_BTNFACE : WINBackgroundColorIndex());
    if (base == "WUX_MAIN") {
      wc->lpfnWndProc = WndProc;
      wc->cbWndExtra = 8;
      wc->hIcon = NWLoadIcon(instance, 100);
    } else {
      wc->lpfnWndProc = base == "WUX_POPUP" ? PopupProc : SpinButtonProc;
    }
  } else if (base == "WUX_PIXMAP") {
    // A DC of its own per window: drawing contexts leave their pens and
    // clips selected in it between uses.
    wc->style = NW_CS_OWNDC | NW_CS_DBLCLKS;
    wc->lpfnWndProc = WINPixmapProc;
    wc->hbrBackground = static_cast<NWHBRUSH>(NWGetStockObject(NW_BLACK_BRUSH));
  } else if (base == "WUX_BUTTON") {
    // Starts from the system's own button class and changes only its procedure and instance. If
    // the class cannot be read, WINClassName falls back to the plain name.
    if (!NWGetClassInfo(instance, "button", wc)) return false;
    // The system's procedure has to be handed over before the next line overwrites it.
    WINSetSystemButtonProc(wc->lpfnWndProc);
    wc->lpfnWndProc = WINButtonProc;
  } else {
    return false;
  }
  wc->hInstance = instance;
  return true;
}

}  // namespace

const char* WINClassName(const char* base) {
  if (!base) return base;
  const std::string name(base);
  if (name == "EDIT" || name == "edit") return "edit";
  // Names outside the toolkit's five come back as the caller's own pointer, with nothing
  // registered.
  if (name != "WUX_MAIN" && name != "WUX_POPUP" && name != "WUX_SPINBUTTON" && name != "WUX_PIXMAP" &&
      name != "WUX_BUTTON")
    return base;
  // One class per instance, so that two toolkit instances in one process
  // do not share a class.
  static std::map<std::pair<std::string, NWHINSTANCE>, std::string> registered;
  const NWHINSTANCE instance = WINGetStartup()->hInstance;
  const auto key = std::make_pair(name, instance);
  auto it = registered.find(key);
  NWWndClass known{};
  // The stored name counts only while the system still knows the class; otherwise it is registered
  // again below.
  if (it != registered.end() && NWGetClassInfo(instance, it->second.c_str(), &known)) return it->second.c_str();
  char full[64];
  // The instance number is appended: instance 4194304 makes "WUX_MAIN4194304". The longest base
  // has 14 characters and an int at most 11, so 26 bytes with the end mark fit easily.
  std::snprintf(full, sizeof full, "%s%d", base, static_cast<int>(instance));
  NWWndClass wc{};
  if (!FillToolkitClass(name, instance, &wc)) return base;
  wc.lpszClassName = full;
  NWRegisterClass(&wc);
  registered[key] = full;
  // Points into the map's string, since the local buffer ends with the call. Entries of a std::map
  // do not move when others are added.
  return registered[key].c_str();
}

NWWNDPROC WINSetClassProcedure(const char* base, NWWNDPROC proc) {
  NWWNDPROC* slot = !base                                      ? nullptr
                    : std::strcmp(base, "WUX_POPUP") == 0      ? &gPopupProc
                    : std::strcmp(base, "WUX_SPINBUTTON") == 0 ? &gSpinButtonProc
                                                               : nullptr;
  // Null is the answer for a name without a slot, where nothing is installed, and also for a slot
  // that was still empty.
  if (!slot) return nullptr;
  NWWNDPROC former = *slot;
  *slot = proc;
  return former;
}

void WINAddWindow(WUXWindow* window, NWHWND hwnd) {
  // The map is made with the first window and deleted by WINRemoveWindow with the last, so the
  // other functions must expect a null pointer.
  if (!gWindows) gWindows = new std::unordered_map<NWHWND, WUXWindow*>;
  (*gWindows)[hwnd] = window;
  WINCheckResources(EndOnExhaustedResources(window));
}

WUXWindow* WINFindWindow(NWHWND hwnd) {
  if (!gWindows) return nullptr;
  auto it = gWindows->find(hwnd);
  // Handles that are not toolkit windows, such as those of child controls, give null.
  return it == gWindows->end() ? nullptr : it->second;
}

void WINRemoveWindow(NWHWND hwnd) {
  if (!gWindows) return;
  gWindows->erase(hwnd);
  if (gWindows->empty()) {
    delete gWindows;
    gWindows = nullptr;
  }
}

WINFramePainter WINSetFramePainter(WINFramePainter painter) {
  // The former painter is returned so that the caller can put it back; installing null turns the
  // painting off.
  WINFramePainter former = gFramePainter;
  gFramePainter = painter;
  return former;
}

void WINPaintFrames(WUXWindow* window) {
  if (gFramePainter) gFramePainter(window);
}

void WINInstallWindowHooks() {
  // The toolkit is handed the addresses of the tables, which are constants at namespace scope and
  // last as long as the program.
  WUXSetWindowHooks(&kWindowNative);
  WUXSetAreaHooks(&kAreaNative);
}
