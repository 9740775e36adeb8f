// The modal stack that disables and restores the other windows, and the
// window's resources, size, idle-time relayout and move, action buttons,
// popup and popdown, z-order and its native half's table.
#include "wux/window.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "base/low/debug.h"
#include "base/xom/dispatcher.h"
#include "wux/display.h"
#include "wux/events.h"

// Made on demand by UseModalStack. Its entries hold plain pointers to windows, so the destructor
// of a window has to take itself out.
WUXModalStack* WUXWindow::modalStack = nullptr;
// Windows that a modal popup leaves enabled; null until the first call of ModalException.
WUXArray* WUXWindow::modalExceptions = nullptr;
// Ordered from bottom to top: the last element is the topmost window, the one Popdown brings back.
WUXArray* WUXWindow::zOrder = nullptr;
// The window that gained focus last, kept by ActiveWindowChangedCB and cleared when that window is
// destroyed.
WUXWindow* WUXWindow::activeWindow = nullptr;

namespace {

// Shared by all windows: built by the first constructor to find it null, attached in SetResources
// and released by CleanupDefaults.
WUXResList* gWindowDefaults = nullptr;
// While the table, or one entry of it, is null, the matching NTV call does nothing or answers 0.
const WUXWindowHooks* gNative = nullptr;
WUXActionButtonFactory gButtonFactory = nullptr;

// Windows of class index 1 are this class or derive from it; the cast
// guards against a composite that only answers the index.
WUXWindow* AsWindow(WUXElement* element) { return dynamic_cast<WUXWindow*>(element); }

// Registers the idle function once, however often it is asked for before
// the loop is idle; false without a dispatcher.
bool RestartIdle(XOMIdleFunction::Function fn, WUXWindow* window) {
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  if (!dispatcher) return false;
  dispatcher->DeregisterIdleFunction(fn, window);
  dispatcher->RegisterIdleFunction(fn, 1, window);
  return true;
}

// Repeats until a pass no longer changes the count, so duplicates go as well; an absent element
// costs one pass.
void RemoveEvery(WUXArray& array, WUXElement* element) {
  int before;
  do {
    before = array.GetCount();
    array.Remove(element);
  } while (array.GetCount() != before);
}

}  // namespace

// The former factory is returned so that a caller can put it back; null turns AddActionButton off.
WUXActionButtonFactory WUXSetActionButtonFactory(WUXActionButtonFactory factory) {
  WUXActionButtonFactory former = gButtonFactory;
  gButtonFactory = factory;
  return former;
}

// --- WUXModalStack ------------------------------------------------------------

WUXModalStack::~WUXModalStack() {
  // Frees the entries without enabling their windows again; only Pop does that.
  for (int i = 0; i < count; ++i) delete entries[i];
  delete[] entries;
}

void WUXModalStack::Push(WUXArray windows, WUXWindow* modal) {
  if (count == capacity) {
    auto** grown = new Entry*[capacity + 10];
    std::copy(entries, entries + count, grown);
    delete[] entries;
    entries = grown;
    capacity += 10;
  }
  // Exceptions leave the list before it is stored, so they are neither disabled now nor enabled by
  // the matching Pop.
  if (const WUXArray* exceptions = WUXWindow::GetModalExceptions()) {
    for (int i = 0; i < exceptions->GetCount(); ++i) {
      WUXElement* exception = (*exceptions)[i];
      Debug("Removing %s from modal list.\n", exception->GetText());
      RemoveEvery(windows, exception);
    }
  }
  auto* entry = new Entry{windows, modal};
  // The entry is on the stack before the first window is disabled, so code run from Enable already
  // sees the new modal window through Peek.
  entries[count++] = entry;
  for (int i = 0; i < entry->windows.GetCount(); ++i) {
    WUXElement* element = entry->windows[i];
    // Only windows of class index 1 are switched; other elements stay in the list untouched, and
    // Pop skips them by the same test.
    if (element->GetClassIndex() != 1) continue;
    if (WUXWindow* window = AsWindow(element)) {
      Debug("Disabling %s\n", window->GetText());
      window->Enable(0);
    }
  }
}

// Takes off the top entry and enables its windows, then goes on until the entry below belongs to a
// window that is still showing. With entries A, B and C, where B's window is gone, popping C also
// unwinds B; if A is showing it is raised and stays, leaving a count of 1.
void WUXModalStack::Pop() {
  if (count == 0) return;
  while (count > 0) {
    // The count drops before any window is enabled, so code run from Enable no longer finds this
    // entry.
    std::unique_ptr<Entry> top(entries[--count]);
    for (int i = 0; i < top->windows.GetCount(); ++i) {
      WUXElement* element = top->windows[i];
      if (element->GetClassIndex() != 1) continue;
      if (WUXWindow* window = AsWindow(element)) {
        Debug("Reenabling %s\n", window->GetText());
        window->Enable(1);
      }
    }
    if (count == 0) break;
    WUXElement* below = entries[count - 1]->modal;
    // Delete leaves a null modal behind when the window is destroyed; such an entry is unwound
    // too, or its windows would stay disabled.
    if (!below) continue;
    const int index = below->GetClassIndex();
    if (index == 1 || index == 4) {
      WUXWindow* window = AsWindow(below);
      // A modal window that was popped down while others lay above it still has its entry; as it
      // is not showing, the loop goes on and removes that entry.
      if (window && window->IsShowing()) {
        window->NTVPopup();
        break;
      }
    } else {
      Debug("\nModal Stack unwinding further.\n");
    }
  }
  Debug("Modal stack has %d items\n", count);
}

// Null means either an empty stack or a top entry whose modal window has been destroyed.
WUXElement* WUXModalStack::Peek() const { return count > 0 ? entries[count - 1]->modal : nullptr; }

// An entry whose modal window goes is kept with a null modal, because its list is still needed to
// enable the windows it disabled. In the other entries the element is dropped from the lists.
void WUXModalStack::Delete(WUXElement* element) {
  for (int i = 0; i < count; ++i) {
    if (entries[i]->modal == element)
      entries[i]->modal = nullptr;
    else
      RemoveEvery(entries[i]->windows, element);
  }
}

// --- WUXWindow ------------------------------------------------------------------

void WUXWindow::CleanupDefaults() {
  delete gWindowDefaults;
  // Reset to null so that a window constructed later builds the defaults again rather than
  // attaching freed ones.
  gWindowDefaults = nullptr;
  FreeModalStack();
  delete modalExceptions;
  modalExceptions = nullptr;
  delete zOrder;
  zOrder = nullptr;
}

void WUXWindow::FreeModalStack() {
  delete modalStack;
  modalStack = nullptr;
}

// Creates the stack when there is none; code that only wants to look tests modalStack directly, so
// that looking creates nothing.
WUXModalStack* WUXWindow::UseModalStack() {
  if (!modalStack) modalStack = new WUXModalStack;
  return modalStack;
}

WUXWindow::WUXWindow(WUXParent* parent, const char* name, const WUXResList& resources) : WUXParent(parent, name) {
  AddCallback(WUXGainFocusEvent::Code, ActiveWindowChangedCB, EvUrgent, this, nullptr);
  // Must come before SetResources, which attaches these defaults to the window's own resources.
  if (!gWindowDefaults) gWindowDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxPopdownWindow, 1, wuxResizable, 0);
  SetResources(resources);
}

WUXWindow::~WUXWindow() {
  // Both idle functions carry a plain pointer to this window and would otherwise run on a freed
  // object.
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) {
    dispatcher->DeregisterIdleFunction(ResizeIdle, this);
    dispatcher->DeregisterIdleFunction(MoveIdle, this);
  }
  if (activeWindow == this) activeWindow = nullptr;
  RemoveCallback(WUXGainFocusEvent::Code, ActiveWindowChangedCB, EvUrgent, this, nullptr);
  // Popped down while the native half still exists, which also raises the next window in z-order
  // and pops the modal stack if this window is on top.
  if (IsRealized()) Popdown();
  DebugOver(1, "<Destroy %s>\n", name);
  // Popdown returns early for a window that is not realised or not showing, so a modal entry on
  // top may still be here.
  if (modalStack && modalStack->Peek() == this) modalStack->Pop();
  // Children go before the native window that holds them.
  DestroyChildren();
  if (IsRealized()) {
    SendEvent(new WObjectDestroyEvent);
    NTVDestroy();
  }
  // Whatever the realised state, no class-wide list may keep a pointer to
  // a window that is gone.
  if (modalStack) modalStack->Delete(this);
  if (zOrder) RemoveEvery(*zOrder, this);
  if (modalExceptions) RemoveEvery(*modalExceptions, this);
  native = nullptr;
}

// Falls back to 3 when the window has no display to ask.
int WUXWindow::DefaultMargin() const { return display ? display->GetIndent() : 3; }

void WUXWindow::SetResources(const WUXResList& resources) {
  resources.SetupCallbacks(this);
  if (resources.IsEmpty()) Debug("Resource Count is zero\n");
  window = this;
  ownResources.AttachResList(gWindowDefaults);
  _SetText(static_cast<const char*>(resources.GetPtr(wuxTitle, const_cast<char*>(""))), 0);
  // The client origin starts at the margin on both axes; RealizeShell adds the menu bar's height
  // to the vertical one.
  margin = xOrigin = yOrigin = resources.GetInt(wuxMargin, DefaultMargin());
  outerWidth = outerHeight = 0;
  menuBarHeight = actionRowHeight = 0;
  // Zero means that nothing was asked for, and RealizeShell then takes the size computed from the
  // children.
  requestedWidth = resources.GetInt(wuxXSize, 0);
  requestedHeight = resources.GetInt(wuxYSize, 0);
  windowData = resources.GetInt(wuxWindowData, -1);
  windowStyle = resources.GetInt(wuxWindowStyle, 0);
  modal = resources.GetInt(wuxModal, 0);
  width = requestedWidth;
  height = requestedHeight;
  enabled = 1;
  showing = 0;
  ownResources.CopyInt(resources, wuxPopdownWindow);
  ownResources.CopyInt(resources, wuxResizable);
  // The value -1000 stands for an offset not given; one such axis is enough for RealizeShell to
  // centre the window on both.
  x = resources.GetInt(wuxXOff, -1000);
  y = resources.GetInt(wuxYOff, -1000);
  // Read after the caller's value has been copied over the defaults, so a caller can turn off
  // popping down on close.
  if (ownResources.GetInt(wuxPopdownWindow, 1))
    AddCallback(WUXCloseRequestEvent::Code, WUXPopdownWindowCB, EvImmediate, this, nullptr);
}

// Both answers leave out the margins, and the height leaves out the action row. With a margin and
// indent of 3, buttons 60 and 80 wide need 140 + 1 + 6 = 147; children 100 wide need 106, so the
// width answered is 147 - 6 = 141.
void WUXWindow::GetExtents(int* pwidth, int* pheight) const {
  const int n = actions.GetCount();
  const int natural = n > 0 ? actions.GetXSizeTotal() + n - 1 + 2 * DefaultMargin() : 0;
  if (pwidth) *pwidth = std::max(children.GetXExtents() + 2 * margin, natural) - 2 * margin;
  if (pheight) *pheight = children.GetYExtents();
}

void WUXWindow::RecomputeSize() {
  int w, h;
  GetExtents(&w, &h);
  width = w + 2 * margin;
  height = h + 2 * margin - actionRowHeight - menuBarHeight;
}

int WUXWindow::GetClientXSize() const { return width - 2 * margin; }
int WUXWindow::GetClientYSize() const { return height - 2 * margin; }
// The inverse of the two client sizes above: the margins are added back before the window is
// resized.
void WUXWindow::ResizeClientRegion(int w, int h) { Resize(w + 2 * margin, h + 2 * margin); }

// A resize asked for by the program; sizes reported by the native window come in through _Resize.
// The request is stored even when the method then returns, so one made before realisation is
// honoured by RealizeShell.
void WUXWindow::Resize(int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  requestedWidth = w;
  requestedHeight = h;
  const int orient = IsResizable();
  if (orient == WUXONone || (w == width && h == height)) return;
  DebugOver(1, "<WUXWindow::Resize(%d,%d)>\n", w, h);
  if (orient == WUXOBoth) {
    width = w;
    height = h;
  }
  // The outer height includes both rows: 200 with an action row of 30 and a menu bar of 20 gives
  // 250. When the native window reports that same size back, _Resize sees no change and stops.
  outerWidth = w;
  outerHeight = h + actionRowHeight + menuBarHeight;
  // A window laid out again between its realisation and its first popup
  // would otherwise show off-centre, or partly off the display, at the
  // place its first size gave it.
  if (centred && !showing && parent && display) {
    Centre();
    // Centre works out the position from scratch, so the shift that realisation made to the
    // offsets has to be added again: a centre of 100 with a shift of 4 gives 104.
    x += frameDx;
    y += frameDy;
  }
  if (IsRealized()) {
    NTVChangeGeometry();
    SendEvent(new WUXGeometryEvent);
  }
}

// Takes the outer size reported by the native side and derives the inner height, never below zero:
// 250 less an action row of 30 and a menu bar of 20 leaves 200. Without a dispatcher the relayout
// runs at once.
void WUXWindow::_Resize(int w, int h) {
  if (w == outerWidth && h == outerHeight) return;
  outerWidth = w;
  outerHeight = h;
  width = std::max(w, 0);
  height = std::max(h - actionRowHeight - menuBarHeight, 0);
  // One relayout and one recorded event for a whole burst of native
  // resizes, once the loop is idle.
  if (!RestartIdle(ResizeIdle, this)) ResizeIdle(this);
}

void WUXWindow::ResizeIdle(void* data) {
  auto* window = static_cast<WUXWindow*>(data);
  // Deregistered first so that it runs once per burst; a resize caused by the layout below can
  // then register it afresh.
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->DeregisterIdleFunction(ResizeIdle, data);
  // The layout comes before the event, so that receivers find the elements in their new places.
  window->ChangeGeometry();
  window->SendRecordableEvent(new WUXGeometryEvent);
}

void WUXWindow::Move(int nx, int ny) {
  // A position set by the program ends the automatic centring that Resize would otherwise repeat
  // before the first popup.
  centred = 0;
  x = nx;
  y = ny;
  if (IsRealized()) {
    NTVChangeGeometry();
    SendEvent(new WUXWindowMotionEvent);
  }
}

// A move reported by the native side. Each change sends a plain event at once, while the
// recordable one waits for MoveIdle, so a drag records only its resting place.
void WUXWindow::_Move(int nx, int ny) {
  if (nx == x && ny == y) return;
  x = nx;
  y = ny;
  RestartIdle(MoveIdle, this);
  SendEvent(new WUXWindowMotionEvent);
}

void WUXWindow::MoveIdle(void* data) {
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->DeregisterIdleFunction(MoveIdle, data);
  static_cast<WUXWindow*>(data)->SendRecordableEvent(new WUXWindowMotionEvent);
}

// With record set, before realisation, it widens the window to fit the actions and only notes
// their positions. Without it the width stands, the elements are really moved and the sash
// follows.
void WUXWindow::LayoutActions(bool record) {
  const int n = actions.GetCount();
  if (n == 0) return;
  const int d = DefaultMargin();
  WUXElement* first = actions[0];
  if (n == 1 && first->GetClassIndex() != 3) {
    // A single non-button is a bar across the whole width.
    if (record) {
      width = std::max(width, first->GetXSize() + 2 * d);
      actionRowHeight = first->GetYSize();
      first->_Move(0, height);
    } else {
      first->SetRegion(0, height, width, first->GetYSize(), WUXJTop, WUXJLeft);
      actionRowHeight = first->GetYSize();
      // The sash is placed in window coordinates, so the menu bar's height is added to that of the
      // area above the bar.
      NTVMoveSash(menuBarHeight + height);
    }
    return;
  }
  const int total = actions.GetXSizeTotal();
  if (record) width = std::max(width, total + n - 1 + 2 * d);
  actionRowHeight = 2 * d + actions.GetYSizeMax();
  // The space left over is shared out between the buttons. With a width of 200, an indent of 3 and
  // three buttons of 50, the gap is (200 - 6 - 150) / 2 = 22, so they start at 3, 75 and 147 and
  // end at 197. In a narrow window the gap stays at 1 and the row may run past the edge.
  const int gap = n > 1 ? std::max(1, (width - 2 * d - total) / (n - 1)) : 1;
  // Positions are kept in client coordinates, whose origin is the margin.
  int at = d;
  for (int i = 0; i < n; ++i) {
    WUXElement* element = actions[i];
    if (record)
      element->_Move(at - xOrigin, height + d - yOrigin);
    else
      element->Move(at - xOrigin, height + d - yOrigin);
    at += element->GetXSize() + gap;
  }
  if (!record) NTVMoveSash(first->GetWinYOff() - d);
}

// Works from the inside out: the children give the natural size, the action row may widen it, and
// a requested size then replaces the outer one. The origins are set before LayoutActions because
// it subtracts them.
void WUXWindow::RealizeShell() {
  menuBarHeight = children.HasClass("WUXMenuItem") ? NTVGetMenubarYSize() : 0;
  width = children.GetXExtents() + 2 * margin;
  height = children.GetYExtents() + 2 * margin;
  xOrigin = margin;
  yOrigin = margin + menuBarHeight;
  LayoutActions(true);
  outerWidth = width;
  outerHeight = height + actionRowHeight + menuBarHeight;
  // A request that is too small is only reported; it still wins.
  if ((requestedWidth && requestedWidth < outerWidth) || (requestedHeight && requestedHeight < outerHeight)) {
    Debug("Warning!: Requested Window Size is < Computed Size\n");
    Debug("        : Requested size used.");
  }
  if (requestedWidth) outerWidth = requestedWidth;
  if (requestedHeight) outerHeight = requestedHeight;
  width = outerWidth;
  // The inner height is worked back from the final outer one: 300 requested, with 26 for actions
  // and 20 for the menu bar, leaves 254.
  height = outerHeight - actionRowHeight - menuBarHeight;
  // A copy is walked because computing geometry may change the list of children; the membership
  // test skips those that have left it meanwhile.
  std::vector<WUXElement*> all;
  for (int i = 0; i < children.GetCount(); ++i) all.push_back(children[i]);
  for (WUXElement* child : all)
    if (children.IsMember(child)) child->ComputeGeometry();

  int centreX = 0, centreY = 0;
  if ((x == -1000 || y == -1000) && parent && display) {
    Centre();
    centred = 1;
    centreX = x;
    centreY = y;
  }
  // Sent before the native window is made, so receivers cannot count on a native half yet.
  SendEvent(new WUXRealizeEvent);
  NTVRealize();
  // Once realised the offsets may be the client area's, inside the frame.
  frameDx = centred ? x - centreX : 0;
  frameDy = centred ? y - centreY : 0;
}

// Centres the outer size on the parent's window, or on the display when the parent has class index
// 0, then keeps it on the screen. With an indent of 3 and a screen 1024 wide, a window of 300 over
// a parent at 900 that is 100 wide starts at 800; as 1100 is past the edge, it moves to 1024 - 6 -
// 300 = 718.
void WUXWindow::Centre() {
  {
    XOMRect screen = display->GetRect();
    XOMRect reference = screen;
    WUXWindow* around = nullptr;
    if (parent->GetClassIndex() == 0) {
      around = nullptr;
    } else if (parent->IsWindow()) {
      around = static_cast<WUXWindow*>(parent);
    } else {
      around = parent->GetWindow();
    }
    if (around) reference = XOMRect(around->GetXOff(), around->GetYOff(), around->outerWidth, around->outerHeight);
    const int d = DefaultMargin();
    x = reference.x + (reference.width - outerWidth) / 2;
    y = reference.y + (reference.height - outerHeight) / 2;
    if (x <= 0) x = 0;
    if (y <= 0) y = 0;
    if (x + outerWidth > screen.x + screen.width) x = screen.x + screen.width - 2 * d - outerWidth;
    if (y + outerHeight > screen.y + screen.height) y = screen.y + screen.height - 2 * d - outerHeight;
  }
}

// The relayout after a native resize: actions are spread over the new width, and title bars are
// resized with their height kept.
void WUXWindow::ChangeGeometry() {
  LayoutActions(false);
  std::vector<WUXElement*> all;
  for (int i = 0; i < children.GetCount(); ++i) all.push_back(children[i]);
  for (WUXElement* child : all)
    if (children.IsMember(child) && std::string_view(child->GetClassName()) == "WUXTitleBar")
      child->Resize(0, child->GetYSize());
}

WUXElement* WUXWindow::AddActionButton(const char* name, const WUXResList& resources) {
  WUXResList list(resources);
  // Offsets given by the caller are overridden, since LayoutActions places the buttons.
  list.AddInt(wuxXOff, -1000);
  list.AddInt(wuxYOff, -1000);
  WUXElement* button = gButtonFactory ? gButtonFactory(this, name, list) : nullptr;
  if (!button) return nullptr;
  actions.Add(button);
  RecomputeSize();
  return button;
}

// Unlike AddActionButton this leaves the window's size alone; the element counts from the next
// layout on.
void WUXWindow::AddActionElement(WUXElement* element) {
  if (element) actions.Add(element);
}

WUXArray WUXWindow::GetWindowsToDisable(WUXDisplay* display) {
  std::vector<WUXElement*> walk;
  if (display)
    for (int i = 0; i < display->GetNumChildren(); ++i) walk.push_back(display->GetChildren()[i]);
  WUXArray result;
  // The list grows while it is walked, level by level, so it is indexed; an iterator would not
  // survive push_back. Windows inside hidden ones are reached too.
  for (size_t i = 0; i < walk.size(); ++i) {
    WUXElement* element = walk[i];
    if (!element || !element->IsWindow()) continue;
    auto* window = static_cast<WUXWindow*>(element);
    for (int c = 0; c < window->GetNumChildren(); ++c)
      if (window->GetChildren()[c]->IsWindow()) walk.push_back(window->GetChildren()[c]);
    // Windows already disabled are left out, so the Pop that later undoes this list does not
    // enable one that an earlier modal window disabled.
    if (window->IsShowing() && window->IsEnabled() && window->IsRealized()) result.Add(window);
  }
  return result;
}

// Realises the window on first use, shows it and puts it on top of the z-order; calling it on a
// visible window raises it without a second popup event.
void WUXWindow::Popup(int modalFlag, const WUXArray* disable) {
  if (!IsRealized()) RealizeShell();
  NTVPopup();
  ZOrderPromote(0);
  const int index = GetClassIndex();
  // Class index 4 stops here: it is never pushed as modal, and neither the showing flag nor the
  // event is touched.
  if (index == 4) return;
  if ((modalFlag || modal) && (index == 1 || index == 8)) {
    WUXArray windows;
    // A list given by the caller is used as it is; otherwise all windows ready for input are
    // disabled except this one, which must stay usable.
    if (disable) {
      windows = *disable;
    } else {
      windows = GetWindowsToDisable(display);
      RemoveEvery(windows, this);
    }
    UseModalStack()->Push(windows, this);
  }
  if (!showing) {
    showing = 1;
    // From the first popup on the place is settled, and a later Resize no longer centres the
    // window.
    centred = 0;
    SendEvent(new WUXPopupEvent);
  }
}

// Disables just the one other window, and only if the flag or the window's own modal resource
// makes the popup modal.
void WUXWindow::Popup(int modalFlag, WUXWindow* other) {
  WUXArray windows;
  windows.Add(other);
  Popup(modalFlag, &windows);
}

void WUXWindow::Popdown() {
  if (!IsRealized() || !showing) return;
  NTVPopdown();
  showing = 0;
  // Set directly, without the native call, so that the window counts as enabled at its next popup.
  enabled = 1;
  // When another modal window lies above, the entry stays until Pop reaches it and finds this
  // window not showing.
  if (modalStack && modalStack->Peek() == this) modalStack->Pop();
  // Must come before the top is read, or the window would raise itself again.
  ZOrderRemove();
  if (zOrder && zOrder->GetCount() > 0) {
    auto* top = static_cast<WUXWindow*>((*zOrder)[zOrder->GetCount() - 1]);
    Debug("\nZOrder popup %s\n", top->GetName());
    // The cast picks the overload, as a bare nullptr would fit both the list and the window.
    top->Popup(0, static_cast<const WUXArray*>(nullptr));
  }
  SendEvent(new WUXPopdownEvent);
}

// The state is a plain flag, not a count: one Enable(1) undoes any number of Enable(0).
void WUXWindow::Enable(int flag) {
  if (flag == enabled) return;
  enabled = flag;
  if (IsRealized()) NTVEnable();
}

// Takes effect at the next modal push; windows already disabled stay so until their entry is
// popped.
void WUXWindow::ModalException(int flag) {
  if (!modalExceptions) modalExceptions = new WUXArray;
  if (flag)
    modalExceptions->Add(this);
  else
    RemoveEvery(*modalExceptions, this);
}

// Moves the window to the end of the list, so promoting A in A, B, C gives B, C, A. A window not
// yet listed is added with flag 0 and ignored otherwise.
void WUXWindow::ZOrderPromote(int flag) {
  if (!zOrder) zOrder = new WUXArray;
  const int n = zOrder->GetCount();
  if (n > 0 && (*zOrder)[n - 1] == this) return;
  if (zOrder->IsMember(this))
    RemoveEvery(*zOrder, this);
  else if (flag)
    return;
  zOrder->Add(this);
}

void WUXWindow::ZOrderRemove() {
  if (zOrder) RemoveEvery(*zOrder, this);
}

int WUXWindow::IsObscured() { return GetNTVElement() ? NTVIsObscured() : 0; }

int WUXWindow::IsObscured(XOMRect* rect) { return GetNTVElement() ? NTVIsObscured(rect) : 0; }

// --- the native half ---------------------------------------------------------------

const WUXWindowHooks* WUXSetWindowHooks(const WUXWindowHooks* native) {
  const WUXWindowHooks* former = gNative;
  // Only the pointer is kept, so the table must live until another one replaces it.
  gNative = native;
  return former;
}

// Unlike most calls below, this one does not test the window's native record, since it runs from
// RealizeShell before there is one.
void WUXWindow::NTVRealize() {
  if (gNative && gNative->realize) gNative->realize(this);
}
void WUXWindow::NTVSetText() {
  if (native && gNative && gNative->setText) gNative->setText(this);
}
void WUXWindow::NTVSetSensitive() {
  if (native && gNative && gNative->setSensitive) gNative->setSensitive(this);
}
void WUXWindow::NTVChangeGeometry() {
  if (native && gNative && gNative->changeGeometry) gNative->changeGeometry(this);
}
void WUXWindow::NTVPopup() {
  if (native && gNative && gNative->popup) gNative->popup(this);
}
void WUXWindow::NTVPopdown() {
  if (native && gNative && gNative->popdown) gNative->popdown(this);
}
void WUXWindow::NTVEnable() {
  if (native && gNative && gNative->enable) gNative->enable(this);
}
int WUXWindow::NTVIsObscured(XOMRect* rect) {
  return native && gNative && gNative->isObscured ? gNative->isObscured(this, rect) : 0;
}
// Both pointers must be valid, as the fallback writes the stored offsets through them unchecked.
void WUXWindow::GetFramePosition(int* fx, int* fy) const {
  if (native && gNative && gNative->framePosition) {
    gNative->framePosition(this, fx, fy);
    return;
  }
  *fx = x;
  *fy = y;
}
// Asked by RealizeShell before the native window exists, hence no test of the record here either.
int WUXWindow::NTVGetMenubarYSize() { return gNative && gNative->menubarYSize ? gNative->menubarYSize(this) : 0; }
void WUXWindow::NTVMoveSash(int y) {
  if (native && gNative && gNative->moveSash) gNative->moveSash(this, y);
}
void WUXWindow::NTVDestroy() {
  if (native && gNative && gNative->destroy) gNative->destroy(this);
}

void WUXWindow::ActiveWindowChangedCB(XOMEvent* event) {
  auto* window = dynamic_cast<WUXWindow*>(event->GetTarget());
  if (!window || window == activeWindow) return;
  // The former window is told before activeWindow changes, so its callbacks still see it as the
  // active one. A repeated focus event for the same window has been dropped above.
  if (activeWindow) activeWindow->SendEvent(new WUXLoseFocusEvent);
  activeWindow = window;
}

void WUXPopdownWindowCB(XOMEvent* event) {
  Debug("<WUXPopdownWindowCB>\n");
  // The source may be the window itself or an element in it, such as a button; its window is what
  // gets popped down, and a source without one is ignored.
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  if (WUXWindow* window = source ? source->GetWindow() : nullptr) window->Popdown();
}
