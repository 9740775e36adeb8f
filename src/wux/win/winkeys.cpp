// The toolkit's windows are plain top-level windows, not dialogs, and the
// message step translates nothing: navigation, accelerators and key events
// come from a keyboard hook on the GUI thread instead.

#include "wux/win/winkeys.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "base/low/debug.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/textblock.h"
#include "wux/win/winbutton.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winmain.h"
#include "wux/win/winpixmap.h"
#include "wux/win/winwidgets.h"
#include "wux/win/winwindow.h"
#include "wux/window.h"

namespace {

constexpr int kSlots = 36;  // A to Z, then 0 to 9
constexpr int kRow = 2;     // centres this close count as one row or column

struct AcceleratorEntry {
  unsigned char mask;
  WUXElement* element;
};

struct AcceleratorTable {
  std::vector<AcceleratorEntry> slots[kSlots];
};

AcceleratorTable* gCurrent = nullptr;

WINWindowRecord* Rec(const WUXWindow* window) {
  return window ? static_cast<WINWindowRecord*>(window->GetNativeRecord()) : nullptr;
}

WUXWindow* WindowOf(WUXElement* element) {
  if (!element) return nullptr;
  if (element->GetClassIndex() == 1) return static_cast<WUXWindow*>(element);
  return element->GetWindow();
}

int SlotOf(int upper) {
  if (upper >= 'A' && upper <= 'Z') return upper - 'A';
  if (upper >= '0' && upper <= '9') return 26 + upper - '0';
  return -1;
}

bool Down(int vk) { return (NWGetAsyncKeyState(vk) & 0x8000) != 0; }

NWHWND NativeOf(const WUXElement* e) { return static_cast<NWHWND>(e->GetNTVElement()); }

// The registered control of the focus window, else its toolkit window.
WUXElement* FocusElement(bool controlFirst) {
  NWHWND focus = NWGetFocus();
  if (!focus) return nullptr;
  WUXElement* control = WINFindControl(NWGetDlgCtrlID(focus));
  WUXElement* window = WINFindWindow(focus);
  if (controlFirst) return control ? control : window;
  return window ? window : control;
}

struct Centre {
  int x, y;
};

Centre CentreOf(const WUXElement* e) {
  return Centre{e->GetWinXOff() + e->GetXSize() / 2, e->GetWinYOff() + e->GetYSize() / 2};
}

void Collect(const WUXParent* parent, std::vector<WUXElement*>* out) {
  const WUXArray& children = parent->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) out->push_back(children[i]);
  for (int i = 0; i < children.GetCount(); ++i)
    if (children[i]->IsParent()) Collect(static_cast<const WUXParent*>(children[i]), out);
}

std::vector<WUXElement*> Candidates(WUXElement* e) {
  std::vector<WUXElement*> all, out;
  if (WUXWindow* window = WindowOf(e)) Collect(window, &all);
  for (WUXElement* k : all)
    if (k != e && WINCanTakeFocus(k)) out.push_back(k);
  return out;
}

bool Near(int a, int b) { return std::abs(a - b) <= kRow; }

// Forward and backward traversal are one search in mirrored coordinates:
// backward negates both axes, so "right" becomes "left" and "below" above.
// Backward rows match on the exact distance, forward ones within kRow.
WUXElement* Traverse(WUXElement* e, int sign) {
  const std::vector<WUXElement*> c = Candidates(e);
  if (c.empty()) return e;
  auto X = [&](const WUXElement* k) { return sign * CentreOf(k).x; };
  auto Y = [&](const WUXElement* k) { return sign * CentreOf(k).y; };
  if (e->GetClassIndex() == 1) {
    WUXElement* best = c[0];
    for (WUXElement* k : c)
      if (Y(k) < Y(best) - kRow || (Near(Y(k), Y(best)) && X(k) < X(best) - kRow)) best = k;
    return best;
  }
  const int xE = X(e), yE = Y(e);
  WUXElement *R = nullptr, *B = c[0], *A = c[0];
  int b = Y(c[0]) - yE, a = b;
  bool searching = true;
  for (WUXElement* k : c) {
    const int dx = X(k) - xE, dy = Y(k) - yE;
    if (std::abs(dy) <= kRow && dx > kRow) {
      if (!R || X(k) < X(R) - kRow) R = k;
      b = dy;
      searching = false;
    } else if (dy > 0) {
      const bool sameRow = sign > 0 ? Near(dy, b) : dy == b;
      if (sameRow) {
        if (X(k) < X(B) - kRow) B = k;
      } else if (dy < b - kRow || b <= kRow) {
        B = k;
        b = dy;
      }
      searching = false;
    } else if (searching) {
      if (Near(dy, a)) {
        if (!(X(A) < X(k) - kRow)) A = k;
      } else if (dy < a - kRow) {
        A = k;
        a = dy;
      }
    }
  }
  if (R) return R;
  if (searching && a <= kRow) return A;
  return B;
}

// Tab into a radio group lands on its selected button.
WUXElement* RadioFocusTarget(WUXElement* from, WUXElement* to) {
  if (to->GetClassIndex() != 13 || from->GetClassIndex() == 13) return to;
  WUXRadioManager* manager = static_cast<WUXRadioButton*>(to)->GetRadioManager();
  if (!manager) return to;
  const WUXArray& buttons = manager->GetRadioButtons();
  if (buttons.GetCount() == 0) return nullptr;
  const int selected = manager->GetSelection();
  return buttons[selected >= 0 && selected < buttons.GetCount() ? selected : 0];
}

void RadioArrow(WUXElement* button, int vk) {
  WUXRadioManager* manager = static_cast<WUXRadioButton*>(button)->GetRadioManager();
  if (!manager) return;
  const int current = manager->GetSelection();
  const bool up = vk == NW_VK_LEFT || vk == NW_VK_UP;
  if (current < 0 && up) return;
  const int next = current < 0 ? 0 : current + (up ? -1 : 1);
  if (next >= 0 && next < manager->GetRadioButtons().GetCount()) manager->SetSelection(next, 1, 1);
}

bool IsArrow(int vk) { return vk == NW_VK_LEFT || vk == NW_VK_UP || vk == NW_VK_RIGHT || vk == NW_VK_DOWN; }

// Elements that take their keys themselves: text blocks, text fields and
// both kinds of pixmaps.
bool IsTyped(const WUXElement* e) {
  const int c = e->GetClassIndex();
  return c == 16 || c == 17 || c == 11 || c == 12;
}

// The first entry of the key's slot whose mask matches the keys held now,
// whose element is sensitive and in the active window, is selected.
bool FireAccelerator(int vk) {
  const int slot = SlotOf(vk);
  if (!gCurrent || slot < 0) return false;
  const int mask = (Down(NW_VK_SHIFT) ? 4 : 0) | (Down(NW_VK_MENU) ? 2 : 0) | (Down(NW_VK_CONTROL) ? 1 : 0);
  for (const AcceleratorEntry& entry : gCurrent->slots[slot]) {
    if (entry.mask != mask || !entry.element->IsSensitive()) continue;
    if (entry.element->GetWindow() != WUXWindow::GetActiveWindow()) continue;
    entry.element->SendRecordableEvent(new WUXSelectEvent);
    return true;
  }
  return false;
}

// The key event for the window element; answers whether the key is
// swallowed.
bool SendKeyEvent(int vk) {
  WUXWindow* window = WINFindWindow(NWGetActiveWindow());
  if (!window) return false;
  WUXElement* focused = FocusElement(false);
  if (!focused || IsTyped(focused))
    return focused && focused->GetClassIndex() == 17 && (vk == NW_VK_RETURN || vk == NW_VK_TAB);
  DebugOver(3, "Sending key event to window.\n");
  const int key = WUXPixmapKeyCode(vk);
  if (!key) return false;
  auto* event = new WUXKeyPressEvent;
  event->key = key;
  event->modifier = WUXKeyModifier();
  window->SendRecordableEvent(event);
  return vk == NW_VK_TAB;
}

}  // namespace

int WINModifierMask(int code) { return (code & 1 ? 4 : 0) | (code & 2) | (code & 4 ? 1 : 0); }

void WINAddAccelerator(WUXElement* element, int modifiers, int key) {
  if (!element || modifiers == 0) return;
  const int slot = SlotOf(std::toupper(static_cast<unsigned char>(key)));
  if (slot < 0) {
    WINTrace("No slot for %c in Accelerator Table.", key);
    return;
  }
  WINWindowRecord* r = Rec(WindowOf(element));
  if (!r) return;
  if (!r->accelerators) r->accelerators = new AcceleratorTable;
  static_cast<AcceleratorTable*>(r->accelerators)
      ->slots[slot]
      .push_back(AcceleratorEntry{static_cast<unsigned char>(WINModifierMask(modifiers)), element});
}

void WINFreeAccelerators(WUXWindow* window) {
  WINWindowRecord* r = Rec(window);
  if (!r || !r->accelerators) return;
  auto* table = static_cast<AcceleratorTable*>(r->accelerators);
  if (gCurrent == table) gCurrent = nullptr;
  delete table;
  r->accelerators = nullptr;
}

void WINRemoveAccelerators(WUXElement* element) {
  WINWindowRecord* r = Rec(WindowOf(element));
  if (!r || !r->accelerators) return;
  for (auto& slot : static_cast<AcceleratorTable*>(r->accelerators)->slots)
    for (size_t i = slot.size(); i-- > 0;)
      if (slot[i].element == element) slot.erase(slot.begin() + static_cast<std::ptrdiff_t>(i));
}

void WINSetCurrentAccelerators(WUXWindow* window) {
  WINWindowRecord* r = Rec(window);
  gCurrent = r ? static_cast<AcceleratorTable*>(r->accelerators) : nullptr;
}

namespace {

// One counted hook of the GUI thread with its trace wording.
struct CountedHook {
  NWHHOOK hook;
  int count;
  int kind;
  NWHOOKPROC proc;
  const char* what;     // "key" or "mouse"
  const char* removed;  // the wording of the unhooking trace
};

CountedHook gKey{nullptr, 0, NW_WH_KEYBOARD, WINKeyboardHook, "key", "hook"};
CountedHook gMouse{nullptr, 0, NW_WH_MOUSE, WINMouseHook, "mouse", "mouse hook"};

void Install(CountedHook* h) {
  WINTrace("Install: Current %s hook count = %d\n", h->what, h->count);
  if (h->count++ == 0 && !h->hook) {
    h->hook = NWSetWindowsHookEx(h->kind, h->proc, 0, 0);
    WINTrace("Installing %s hook %p\n", h->what, static_cast<void*>(h->hook));
  }
}

void Remove(CountedHook* h) {
  WINTrace("Remove: Current %s hook count = %d\n", h->what, h->count);
  if (h->count > 0 && --h->count == 0 && h->hook) {
    WINTrace("Removing %s %p\n", h->removed, static_cast<void*>(h->hook));
    NWUnhookWindowsHookEx(h->hook);
    h->hook = nullptr;
  }
}

}  // namespace

void WINInstallHook() { Install(&gKey); }
void WINRemoveHook() { Remove(&gKey); }
void InstallMouseHook() { Install(&gMouse); }
void RemoveMouseHook() { Remove(&gMouse); }

int WINCanTakeFocus(const WUXElement* element) {
  if (!element || !element->IsVisible() || !element->IsSensitive()) return 0;
  switch (element->GetClassIndex()) {
    case 3:
    case 6:
    case 9:
    case 13:
    case 15:
    case 16:
    case 17:
    case 22:
    case 23:
      return 1;
    default:
      return 0;
  }
}

WUXElement* WINNextFocus(WUXElement* element) { return Traverse(element, 1); }
WUXElement* WINPreviousFocus(WUXElement* element) { return Traverse(element, -1); }

void WINMoveFocus(int forward) {
  WUXElement* from = FocusElement(true);
  if (!from) return;
  const char* word = forward ? "Forward" : "Backward";
  auto step = [forward](WUXElement* e) { return forward ? WINNextFocus(e) : WINPreviousFocus(e); };
  WUXElement* to = step(from);
  if (!to) return;
  WINTrace("New Focus should go to %s\n", to->GetName());
  to = RadioFocusTarget(from, to);
  if (!to) return;
  if (!NativeOf(to)) {
    WINTrace("Focus is not set on %s %s because hwnd NULL\n", to->GetName(), word);
    to = step(to);
    if (!to) return;
    WINTrace("New Focus should go to %s\n", to->GetName());
    if (!NativeOf(to)) {
      WINTrace("Focus is not set on %s %s because hwnd NULL\n", to->GetName(), word);
      return;
    }
  }
  NWSetFocus(NativeOf(to));
  NWHWND now = NWGetFocus();
  if (WUXElement* control = now ? WINFindControl(NWGetDlgCtrlID(now)) : nullptr)
    WINTrace("Focus is now at %s %s\n", control->GetName(), word);
}

NWLRESULT WINKeyboardHook(int code, NWWPARAM wParam, NWLPARAM lParam) {
  if (code != NW_HC_ACTION || (static_cast<uint32_t>(lParam) & 0x80000000u))
    return NWCallNextHookEx(gKey.hook, code, wParam, lParam);
  const int vk = static_cast<int>(wParam);
  NWHWND focus = NWGetFocus();
  WUXElement* F = focus ? WINFindControl(NWGetDlgCtrlID(focus)) : nullptr;
  const int cls = F ? F->GetClassIndex() : -1;
  if (IsArrow(vk)) {
    if (F) WINTrace("Direction pushed in %s\n", F->GetName());
    if (cls == 13) RadioArrow(F, vk);
  } else if (vk == NW_VK_RETURN) {
    if (F) WINTrace("Return pushed in %s\n", F->GetName());
    if (cls == 17) {
      static_cast<WUXTextField*>(F)->ReturnPressed();
      WINMoveFocus(1);
      return 1;
    }
    if (cls == 3) return WINWidgetCommand(F, NW_BN_CLICKED);
  } else if (vk == NW_VK_TAB) {
    const bool shift = Down(NW_VK_SHIFT);
    const bool intoText = cls == 16 && static_cast<WUXTextBlock*>(F)->GetEditable() && F->IsSensitive() && !shift;
    const bool keptByPixmap = cls == 11 && !static_cast<WUXPixmap*>(F)->GetTraversal();
    if (!intoText && !keptByPixmap) WINMoveFocus(shift ? 0 : 1);
  }
  // A fired accelerator leaves the key to the focused control but to no
  // later hook.
  if (FireAccelerator(vk)) return 0;
  if (SendKeyEvent(vk)) return 1;
  return NWCallNextHookEx(gKey.hook, code, wParam, lParam);
}

NWLRESULT WINMouseHook(int code, NWWPARAM wParam, NWLPARAM lParam) {
  WUXElement* hover = WINGetHoverElement();
  const auto* info = reinterpret_cast<const NWMouseHookStruct*>(lParam);
  if (code >= 0 && hover && info && info->hwnd != WINGetHoverWindow()) {
    NWHWND was = WINGetHoverWindow();
    // Clear first: a callback of the Leave may set a new hover.
    WINSetHover(nullptr, nullptr);
    if (hover->GetClassIndex() == 11) {
      static_cast<WUXPixmap*>(hover)->SendRecordableEvent(new WUXLeaveEvent);
      WINTrace("WUX pixmap leave event for hwnd =%p\n", static_cast<void*>(was));
    } else {
      hover->SendRecordableEvent(new WUXLeaveEvent);
      WINTrace("WUX button leave event for hwnd =%p\n", static_cast<void*>(was));
    }
  }
  return NWCallNextHookEx(gMouse.hook, code, wParam, lParam);
}
